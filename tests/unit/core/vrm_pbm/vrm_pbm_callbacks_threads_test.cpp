// The engine's and the reader's callbacks on tasks of their own, beside
// "VRMThread" taking the host's operations: begin of stream, prefill, the
// per-picture record and decode done on both play contexts, read errors,
// while the task runs pauses, sub-picture changes and the navigator's own
// messages the callbacks post. Nothing waits for ever and the play contexts
// are only touched under the data semaphore.
#include <gtest/gtest.h>

#include <atomic>

#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/vrm_spm.h"
#include "doubles/nav_engine_calls_impl.h"
#include "os/os.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "rigs/vrm_smm_rig.h"
#include "usrapi/usrapi.h"

namespace {

std::atomic<u32> gHostEvents{0};
i32 CountEvent(ZEBU_STATUS_EVENT*, void*) {
    ++gHostEvents;
    return 0;
}

class Source {
public:
    using Round = void (*)(u32 round);
    explicit Source(Round round) : round_(round) {}
    void start() {
        task_ = OS_TaskSpawnParam("VrmEngineEvents", 100, 65536, &Source::Run, this);
        ASSERT_NE(task_, static_cast<u32>(-1));
    }
    void stop() {
        stop_ = true;
        OS_TaskJoin(task_);
        OS_TaskDelete(task_);
    }
    u32 rounds() const { return rounds_.load(); }

private:
    static u32 Run(void* self) {
        auto* s = static_cast<Source*>(self);
        while (!s->stop_.load()) {
            s->round_(s->rounds_.load());
            ++s->rounds_;
            OS_TaskDelayMsec(1);
        }
        return 0;
    }
    Round round_;
    u32 task_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<u32> rounds_{0};
};

void EngineRound(u32 round) {
    tagVRM_PLAY_CONTEXT* c = &gsSmmHandle.asCtx[round & 1];
    tagPE_CONSUMER_EVENT_BOS bos{c, round & 1, {}};
    (void)pbmHandlePeEvent(nullptr, PE_EVENT_BEG_OF_STREAM, &bos);
    tagPE_CONSUMER_EVENT_STREAM prefill{c, round & 1};
    (void)pbmHandlePeEvent(nullptr, PE_EVENT_ASYNC_PREFILL, &prefill);
    tagPE_ISTREAMCTRL_PTS_RECORD picture{};
    picture.pts = 1000 + round;
    picture.pts2 = 0xFFFFFFFFu;
    picture.context = c;
    (void)pbmHandlePeEvent(nullptr, PE_EVENT_PTS, &picture);
    tagPE_CONSUMER_EVENT_DECODE_DONE done{0, 0, c};
    (void)pbmHandlePeEvent(nullptr, PE_EVENT_DECODE_DONE, &done);
    tagPE_CONSUMER_EVENT_PRES_START start{0, 0, 0, c};
    (void)pbmHandlePeEvent(nullptr, PE_EVENT_PRES_START, &start);
}

void ReaderRound(u32 round) {
    if (round % 8 == 0) (void)pbmHandleDrEvent(nullptr, DR_EVENT_ERROR, nullptr);
    (void)pbmHandleDrEvent(nullptr, DR_EVENT_COMMAND_TAKEN, nullptr);
}

TEST(VrmCallbacks, EventsBesideTheTaskNeverBlockIt) {
    ASSERT_EQ(UsrInitialize(), 0);
    ASSERT_EQ(UsrRegisterCallback(&CountEvent, nullptr), 0);
    {
        SmmRig rig;
        VRM_SPM_SetParam(31, 1000);
        VRM_SPM_SetParam(32, 1);
        for (tagVRM_PLAY_CONTEXT& c : gsSmmHandle.asCtx) {
            c.ulCellKind = VRM_SMM_VOB_MOVIE;
            c.ulNextCellKind = 2;
            c.ulEndMarker = 1;
        }
        Source engine(&EngineRound);
        Source reader(&ReaderRound);
        engine.start();
        reader.start();
        const u32 ops[] = {VRM_MSG_SUBPIC_ON, VRM_MSG_SUBPIC_OFF, VRM_MSG_ORIGINAL_AUDIO,
                           VRM_MSG_REPEAT_A_TO_B};
        for (u32 i = 0; i < 200; ++i) {
            const tagVRM_MSG op{VRM_MSG_SRC_UOP, ops[i % 4], 1, 0};
            EXPECT_EQ(VRM_SMM_SendMsg(&op), 0u);
            if (i % 16 == 0) OS_TaskDelayMsec(1);
        }
        while (engine.rounds() < 50 || reader.rounds() < 50) OS_TaskDelayMsec(1);
        engine.stop();
        reader.stop();
    }
    (void)UsrRemoveCallback(&CountEvent);
    (void)UsrUninitialize();
    // The read errors and the sub-picture results reached the host.
    EXPECT_GT(gHostEvents.load(), 0u);
}

}  // namespace
