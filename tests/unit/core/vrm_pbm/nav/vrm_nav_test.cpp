// The whole navigator started as its start-up does it (register file, disc
// information of the ntsc fixture disc, "VRMThread", the playback manager)
// with the reader's and stream control's calls recorded: user operations
// posted through the task's queue reach the reader as plays of the first
// cell's range, and stops tell the host in the order it expects.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/vrm_ifo.h"
#include "core/vrm/vrm_spm.h"
#include "doubles/nav_engine_calls_impl.h"
#include "fixtures/dvdvr_drive.h"
#include "runtime/wait_until.h"
#include "usrapi/usrapi.h"

namespace {

struct HostEvent {
    u32 type;
    uintptr_t p1;
    bool operator==(const HostEvent&) const = default;
};

class VrmNav : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(UsrInitialize(), 0);
        ASSERT_EQ(UsrRegisterCallback(&VrmNav::On, this), 0);
        navcalls::Record();
        navcalls::RecordHookups();
        ASSERT_EQ(VRM_SPM_Init(), 0u);
        VRM_SPM_SetParam(34, 1);
        VRM_SPM_SetParam(15, 0);
        ASSERT_EQ(VRM_IFO_Init(), 0u);
        ASSERT_EQ(VRM_SMM_Init(), 0u);
        ASSERT_EQ(VRM_PBM_Init(0, &pe_, &dr_), 0u);
    }
    void TearDown() override {
        EXPECT_EQ(VRM_PBM_Deinit(), 0u);
        EXPECT_EQ(VRM_SMM_Deinit(), 0u);
        EXPECT_EQ(VRM_IFO_Deinit(), 0u);
        navcalls::PassThrough();
        (void)UsrRemoveCallback(&VrmNav::On);
        (void)UsrUninitialize();
    }
    static i32 On(ZEBU_STATUS_EVENT* e, void* self) {
        auto* me = static_cast<VrmNav*>(self);
        std::lock_guard lock(me->m_);
        me->events_.push_back({e->type, e->p1});
        return 0;
    }
    std::vector<HostEvent> Events() {
        std::lock_guard lock(m_);
        return events_;
    }
    static void Send(u32 id, u32 a1 = 0, u32 a2 = 0) {
        const tagVRM_MSG m{VRM_MSG_SRC_UOP, id, a1, a2};
        ASSERT_EQ(VRM_SMM_SendMsg(&m), 0u);
    }

    DiscInDrive disc_{"ntsc"};
    int pe_ = 0;
    int dr_ = 0;
    std::mutex m_;
    std::vector<HostEvent> events_;
};

TEST_F(VrmNav, AllProgramsFromTheStartPlayTheFirstCellThenStopTwiceEndsInInit) {
    Send(VRM_MSG_PG_SET_PLAY);
    ASSERT_TRUE(WaitUntil([] { return !navcalls::Named("DRPlay").empty(); }));
    const auto play = navcalls::Named("DRPlay").front().args;
    // The main stream, a movie, from the program's start, for one of the
    // navigator's two play contexts.
    EXPECT_EQ(play[0], 0u);
    EXPECT_EQ(play[1], 0u);
    EXPECT_LE(play[6], play[7]);
    // Program 1's first cell is VOB 1 from 0 to 6 s.
    EXPECT_EQ(play[9] - play[8], 6u * 90000);
    const auto context = play.back();
    EXPECT_TRUE(context == reinterpret_cast<uintptr_t>(&gsSmmHandle.asCtx[0]) ||
                context == reinterpret_cast<uintptr_t>(&gsSmmHandle.asCtx[1]));
    ASSERT_TRUE(WaitUntil([] { return VRM_SMM_GetState(VRM_SMM_VAR_MAIN) == VRM_SMM_STATE_PLAY; }));
    // The engine prefills the main input for the same play.
    const auto prefill = navcalls::Named("PEiStreamCtrlPrefillParameter");
    ASSERT_FALSE(prefill.empty());
    EXPECT_EQ(prefill.front().args, (std::vector<u64>{0, 1, context}));

    Send(VRM_MSG_STOP);
    ASSERT_TRUE(WaitUntil([] { return VRM_SMM_GetState(VRM_SMM_VAR_MAIN) == VRM_SMM_STATE_STOP; }));
    Send(VRM_MSG_STOP);
    ASSERT_TRUE(WaitUntil([] { return VRM_SMM_GetState(VRM_SMM_VAR_MAIN) == VRM_SMM_STATE_INIT; }));
    ASSERT_TRUE(WaitUntil([&] { return Events().size() >= 4; }));
    // {31, 1} {8, 0}, then {31, 1} {9, 0}.
    EXPECT_EQ(Events(), (std::vector<HostEvent>{{61, 1}, {3, 0}, {61, 1}, {3, 1}}));
}

TEST_F(VrmNav, APlayOfAProgramTheDiscLacksIsReportedAndReadsNothing) {
    Send(VRM_MSG_PG_PLAY, 9);
    ASSERT_TRUE(WaitUntil([&] { return !Events().empty(); }));
    EXPECT_EQ(Events().back(), (HostEvent{USR_EVENT_READ_ERROR, 61}));
    EXPECT_TRUE(navcalls::Named("DRPlay").empty());
}

}  // namespace
