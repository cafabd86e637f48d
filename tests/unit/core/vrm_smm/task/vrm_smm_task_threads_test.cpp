// "VRMThread" on the real clock: the reader's and engine's callbacks (here,
// plain threads), the still timers and a host thread post at once while the
// task works slowly; every message arrives once, each producer's in order,
// and nobody but the host waits.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "core/vrm/pbm/vrm_pbm.h"
#include "doubles/nav_engine_calls_impl.h"
#include "rigs/vrm_smm_rig.h"
#include "runtime/attached_thread.h"

namespace {

std::mutex gLock;
std::map<u32, std::vector<u32>> gByProducer;  // a2 (producer) -> a1 (sequence)
std::atomic<u32> gTimeouts{0};
std::atomic<bool> gFlushOnEvents{false};
std::atomic<u32> gEvents{0};

void Keep(const tagVRM_MSG& msg) {
    std::lock_guard lock(gLock);
    gByProducer[msg.a2].push_back(static_cast<u32>(msg.a1));
}

}  // namespace

u32 VRM_MSM_HandleMessage(const tagVRM_MSG* msg) {
    if (msg->source == VRM_MSG_SRC_UOP && msg->id == VRM_MSG_EXIT) {
        gsVrmHandle.ulThreadRun.store(0);
        return 0;
    }
    if (msg->source == VRM_MSG_SRC_SMM) {
        // The navigator flushes on its own task, from the handlers of events.
        if (gFlushOnEvents.load() && gEvents.fetch_add(1) % 4 == 0) (void)VRM_SMM_FlushMsg();
        return VRM_NOT_TAKEN;
    }
    Keep(*msg);
    return 0;
}
u32 VRM_SMM_StillOff(void) {
    gTimeouts.fetch_add(1);
    return 0;
}
u32 smmPgPlayState(u32) { return 0; }
u32 smmPlPlayState(u32) { return 0; }
u32 smmPgTrickState(u32) { return 0; }
u32 smmPlTrickState(u32) { return 0; }
u32 smmCellTrickState(u32) { return 0; }
u32 smmCellPlayState(u32) { return 0; }

namespace {

TEST(VrmSmmTaskThreads, ProducersNeverLoseOrReorder) {
    constexpr u32 kProducers = 4;
    constexpr u32 kEach =
        100;  // 400 in all: within the queue and its overflow list even if the task never ran
    constexpr u32 kHost = 100;
    SmmRig rig;
    gByProducer.clear();
    gTimeouts.store(0);
    SmmRig::SetMain(VRM_SMM_STATE_INIT);  // source-1 messages are dropped after the dispatcher
    std::vector<std::unique_ptr<AttachedThread>> producers;
    for (u32 p = 1; p <= kProducers; ++p)
        producers.push_back(std::make_unique<AttachedThread>("producer", [p] {
            // Repeat notices: the dispatcher keeps them, so their order shows.
            for (u32 i = 0; i < kEach; ++i)
                ASSERT_EQ(VRM_SMM_PostMsg(VRM_MSG_SRC_DAM, VRM_MSG_DAM_EP, i, p), 0u);
        }));
    auto host = std::make_unique<AttachedThread>("host", [] {
        for (u32 i = 0; i < kHost; ++i) {
            const tagVRM_MSG msg{VRM_MSG_SRC_UOP, VRM_MSG_SUBPIC_ON, i, 0};
            ASSERT_EQ(VRM_SMM_SendMsg(&msg), 0u);
        }
    });
    ASSERT_EQ(OS_TimerSetMsec(gsSmmHandle.ulStillTimer, 5), OS_OK);
    ASSERT_EQ(OS_TimerSetMsec(gsSmmHandle.ulStillTrickTimer, 7), OS_OK);
    producers.clear();
    host.reset();
    for (int waited = 0; waited < 2000; ++waited) {
        {
            std::lock_guard lock(gLock);
            size_t all = 0;
            for (const auto& [p, seq] : gByProducer) all += seq.size();
            if (all == kProducers * kEach + kHost && gTimeouts.load() == 2) break;
        }
        (void)OS_TaskDelayMsec(5);
    }
    std::lock_guard lock(gLock);
    ASSERT_EQ(gByProducer.size(), kProducers + 1);
    for (const auto& [p, seq] : gByProducer) {
        SCOPED_TRACE(p);
        ASSERT_EQ(seq.size(), p == 0 ? kHost : kEach);
        for (u32 i = 0; i < seq.size(); ++i) ASSERT_EQ(seq[i], i);
    }
    EXPECT_EQ(gTimeouts.load(), 2u);
}

// Flushes on the task while others post: the host's operations all stay, in order.
TEST(VrmSmmTaskThreads, FlushWhilePosting) {
    SmmRig rig;
    gByProducer.clear();
    gEvents.store(0);
    gFlushOnEvents.store(true);
    std::atomic<bool> stop{false};
    auto events = std::make_unique<AttachedThread>("events", [&] {
        // Bursts of events, as a reader delivering a range posts them.
        while (!stop.load()) {
            for (int i = 0; i < 8; ++i) (void)VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, VRM_MSG_STREAM_BEGIN);
            (void)OS_TaskDelayMsec(1);
        }
    });
    auto host = std::make_unique<AttachedThread>("host", [] {
        for (u32 i = 0; i < 50; ++i) {
            const tagVRM_MSG msg{VRM_MSG_SRC_UOP, VRM_MSG_STOP, i, 0};
            ASSERT_EQ(VRM_SMM_SendMsg(&msg), 0u);
            if (i % 5 == 4) (void)OS_TaskDelayMsec(1);
        }
    });
    host.reset();
    stop.store(true);
    events.reset();
    for (int waited = 0; waited < 2000; ++waited) {
        {
            std::lock_guard lock(gLock);
            if (gByProducer[0].size() == 50) break;
        }
        (void)OS_TaskDelayMsec(5);
    }
    gFlushOnEvents.store(false);
    EXPECT_GT(gEvents.load(), 4u);
    std::lock_guard lock(gLock);
    ASSERT_EQ(gByProducer[0].size(), 50u);
    for (u32 i = 0; i < 50; ++i) EXPECT_EQ(gByProducer[0][i], i);
}

}  // namespace
