// The sub-picture clock's loop on both consumers: what ends a call at once,
// the clip-transition delay, a video clock that cannot be read, a wait on
// the wall clock since the last pack, and every way a sleeping call ends
// (the tasks being ended, a flush, a stop, trick play, the decoder stopping,
// the pending change of time base cleared).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "unit/pe/pe_consumer_dvd/consumer/subpic_sync_rig.h"

namespace {

using namespace subpicsync;

// Things that make waiting pointless, each set on a rig whose callback
// would otherwise wait: they end a call at once and end a sleeping one.
template <class Consumer>
struct Ender {
    std::string name;
    std::function<void(SyncLoopRig<Consumer>&)> apply;
};

template <class Consumer>
std::vector<Ender<Consumer>> Enders() {
    return {
        {"tasks being ended", [](auto& r) { r.consumer->m_bExitTasks = 1; }},
        {"reset", [](auto& r) { EXPECT_EQ(r.consumer->Reset(), PE_SUCCESS); }},
        {"flushing", [](auto& r) { r.consumer->m_bFlushing = 1; }},
        {"stopped", [](auto& r) { EXPECT_EQ(r.consumer->Stop(), PE_SUCCESS); }},
        {"trick play", [](auto& r) { r.SetSpeed(2000, 0, 1); }},
        {"backward play", [](auto& r) { r.SetSpeed(1000, 1, 0); }},
        {"decoder stopped", [](auto& r) { EXPECT_EQ(SPUStop(r.spu), 0); }},
    };
}

template <class Consumer>
class SubpicSyncLoop : public ::testing::Test {};
using BothConsumers = ::testing::Types<cPEConsumer_DVD, cPEConsumer_VRM>;
TYPED_TEST_SUITE(SubpicSyncLoop, BothConsumers);

constexpr long long kFarTarget = 90000LL * 3600;

TYPED_TEST(SubpicSyncLoop, NothingToTimeEndsTheCallAtOnceWithoutATime) {
    for (const auto& ender : Enders<TypeParam>()) {
        SCOPED_TRACE(ender.name);
        SyncLoopRig<TypeParam> rig;
        ender.apply(rig);
        CallOnTask call(*rig.consumer, kFarTarget);
        ASSERT_TRUE(call.Finish(100));
        EXPECT_EQ(call.Result(), PE_SUCCESS);
        EXPECT_EQ(call.Out(), kUntouched);
        EXPECT_EQ(call.ElapsedMsec(), 0u) << "it slept";
    }
}

TYPED_TEST(SubpicSyncLoop, EverySleepingCallEndsWithinOneLook) {
    for (const auto& ender : Enders<TypeParam>()) {
        SCOPED_TRACE(ender.name);
        SyncLoopRig<TypeParam> rig;
        CallOnTask call(*rig.consumer, kFarTarget);
        OS_TaskDelayMsec(200);
        ASSERT_FALSE(call.Done()) << "returned before anything ended it";
        // A stop or reset takes time of its own: the call ends while it runs
        // or within one look after it.
        const u64 applying = OS_GetTicks64();
        ender.apply(rig);
        const u64 applied = OS_GetTicks64();
        ASSERT_TRUE(call.Finish(100));
        EXPECT_EQ(call.Result(), PE_SUCCESS);
        EXPECT_EQ(call.Out(), kUntouched);
        EXPECT_GE(call.EndedAt(), applying);
        EXPECT_LE(call.EndedAt(), applied + 20 * kTicksPerMsec) << "more than one look";
    }
}

TYPED_TEST(SubpicSyncLoop, WaitsOnTheWallClockSinceTheLastPack) {
    SyncLoopRig<TypeParam> rig;
    const long long target = 90000 + 90 * 500;  // half a second after the pack
    CallOnTask call(*rig.consumer, target);
    ASSERT_TRUE(call.Finish());
    EXPECT_EQ(call.Result(), PE_SUCCESS);
    EXPECT_GE(call.Out(), target);
    EXPECT_LT(call.Out(), target + 90 * 20) << "more than one look late";
    EXPECT_GE(call.ElapsedMsec(), 500u);
    EXPECT_LE(call.ElapsedMsec(), 520u);
}

TYPED_TEST(SubpicSyncLoop, OffSpeedTakesUpTheDecoderClockUntilANewPack) {
    SyncLoopRig<TypeParam> rig;
    rig.SetSpeed(500);
    long long out = kUntouched;
    // The video clock (0) is behind the pack's: L plus the margin.
    EXPECT_EQ(rig.consumer->SubpicSyncCallback(90000 + 1500, &out), PE_SUCCESS);
    EXPECT_EQ(out, 90000 + 1500);
    EXPECT_EQ(rig.consumer->m_bSpuUseDecoderClock.load(), 1u);
    EXPECT_EQ(rig.consumer->m_SpuUseDecoderClockPts.load(), 90000u);

    // Back at normal speed, no pack since: the video clock, no margin, even
    // though a second of wall clock has passed.
    rig.SetSpeed(1000);
    OS_TaskDelayMsec(1000);
    out = kUntouched;
    EXPECT_EQ(rig.consumer->SubpicSyncCallback(90000, &out), PE_SUCCESS);
    EXPECT_EQ(out, 90000);
    EXPECT_EQ(rig.consumer->m_bSpuUseDecoderClock.load(), 1u);

    // A new pack: the mode ends; the wall clock counts again.
    rig.consumer->m_LastPackSyncPts = 180000;
    rig.consumer->m_LastPackTicks = OS_GetTicks();
    CallOnTask call(*rig.consumer, 180000 + 90 * 100);
    ASSERT_TRUE(call.Finish());
    EXPECT_EQ(rig.consumer->m_bSpuUseDecoderClock.load(), 0u);
    EXPECT_EQ(rig.consumer->m_SpuUseDecoderClockPts.load(), 0u);
    EXPECT_GE(call.ElapsedMsec(), 100u);
    EXPECT_LE(call.ElapsedMsec(), 120u);
}

TYPED_TEST(SubpicSyncLoop, PendingTimeBaseChangeHoldsALaterTargetUntilCleared) {
    SyncLoopRig<TypeParam> rig;
    rig.consumer->m_EstdStartPtm = 40000;
    rig.consumer->m_EstdEndPtm = 80000;
    // The estimate (L = 90000) is past the target, which lies beyond the VOBU.
    CallOnTask call(*rig.consumer, 85000);
    OS_TaskDelayMsec(300);
    ASSERT_FALSE(call.Done());
    rig.consumer->m_EstdEndPtm = 0;
    rig.consumer->m_EstdStartPtm = 0;
    ASSERT_TRUE(call.Finish(40));
    EXPECT_EQ(call.Result(), PE_SUCCESS);
    EXPECT_GE(call.Out(), 90000 + 90 * 300);
}

TYPED_TEST(SubpicSyncLoop, UnreadableVideoClockFailsAndTheTrampolineSaysSo) {
    SyncLoopRig<TypeParam> rig;
    rig.consumer->m_hVideoDecoder = nullptr;
    long long out = kUntouched;
    EXPECT_EQ(rig.consumer->SubpicSyncCallback(90000, &out), PE_FAILURE);
    EXPECT_EQ(out, kUntouched);
    const auto trampoline = std::is_same_v<TypeParam, cPEConsumer_DVD> ? &cPEConsumer_DVD_SubpicSyncCb
                                                                       : &cPEConsumer_VRM_SubpicSyncCb;
    EXPECT_EQ(trampoline(rig.consumer, 90000, &out), 0xFFFFFFFFu);
    EXPECT_EQ(trampoline(nullptr, 90000, &out), 0xFFFFFFFFu);
    EXPECT_EQ(out, kUntouched);
}

TYPED_TEST(SubpicSyncLoop, TrampolineReturnsZeroWithTheTime) {
    SyncLoopRig<TypeParam> rig;
    const auto trampoline = std::is_same_v<TypeParam, cPEConsumer_DVD> ? &cPEConsumer_DVD_SubpicSyncCb
                                                                       : &cPEConsumer_VRM_SubpicSyncCb;
    long long out = kUntouched;
    EXPECT_EQ(trampoline(rig.consumer, 90000, &out), 0u);
    EXPECT_EQ(out, 90000);
}

// A clip transition delays the DVD callback in 50 ms steps; the DVD-VR one
// has no such test.
TEST(SubpicSyncLoopDvd, ClipTransitionDelaysInFiftyMillisecondSteps) {
    SyncLoopRig<cPEConsumer_DVD> rig;
    rig.consumer->m_ClipState = CLIP_STATE_TRANSITIONING;
    CallOnTask call(*rig.consumer, 90000);
    OS_TaskDelayMsec(120);
    ASSERT_FALSE(call.Done());
    rig.consumer->m_ClipState = CLIP_STATE_STARTED;
    ASSERT_TRUE(call.Finish());
    EXPECT_EQ(call.ElapsedMsec(), 150u) << "the third 50 ms step sees the clip started";
    EXPECT_EQ(call.Out(), 90000 + 90 * 150);
}

TEST(SubpicSyncLoopVrm, ClipTransitionDoesNotDelay) {
    SyncLoopRig<cPEConsumer_VRM> rig;
    rig.consumer->m_ClipState = CLIP_STATE_TRANSITIONING;
    long long out = kUntouched;
    EXPECT_EQ(rig.consumer->SubpicSyncCallback(90000, &out), PE_SUCCESS);
    EXPECT_EQ(out, 90000);
}

}  // namespace
