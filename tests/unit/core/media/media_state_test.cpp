#include "core/media/media_state.h"

#include <gtest/gtest.h>

#include <cstring>

#include "doubles/os_faults.h"
#include "recorders/log_capture.h"
#include "runtime/wait_until.h"
#include "unit/core/media/media_test_rig.h"

namespace mediatest {
namespace {

using StateRecord = MediaRig;

TEST_F(StateRecord, ANewRecordIsAllZero) {
    MediaStateManager state;
    EXPECT_EQ(state.GetPlaybackState(), MEDIA_PLAYBACK_STOPPED);
    const _tagPE_ISTREAMCTRL_PLAYRATE rate = state.GetPlaybackRate();
    const _tagPE_ISTREAMCTRL_PLAYRATE zero{};
    EXPECT_EQ(std::memcmp(&rate, &zero, sizeof rate), 0);
    EXPECT_EQ(state.GetAudioStream(), 0);
    EXPECT_EQ(state.GetSubtitleStream(), 0);
    EXPECT_EQ(state.GetSubtitleDisplay(), 0);
    EXPECT_EQ(state.GetCurrentClip(), 0u);
    EXPECT_EQ(state.GetCurrentClipPoint(), 0u);
    EXPECT_EQ(state.GetRepeatMode(), ZEBU_INFO_REPEAT_OFF);
    EXPECT_EQ(state.GetRepeatStart(), 0u);
    EXPECT_EQ(state.GetRepeatEnd(), 0u);
}

TEST_F(StateRecord, TheRateComesOutAsACopy) {
    _tagPE_ISTREAMCTRL_PLAYRATE rate{1, 2, 1, 3, 4, 5, 3000, 0};
    State().SetPlaybackRate(rate);
    rate.rate = 7;
    _tagPE_ISTREAMCTRL_PLAYRATE copy = State().GetPlaybackRate();
    EXPECT_EQ(copy.rate, 3000u);
    copy.direction = 0;
    EXPECT_EQ(State().GetPlaybackRate().direction, 1u);
}

TEST_F(StateRecord, TheMediaTimeFollowsTheRecordedClipAndPoint) {
    ThreeClips();
    State().SetCurrentClip(1);
    State().SetCurrentClipPoint(1000 + 5 * kSecond);
    EXPECT_EQ(State().GetMediaTime(), 65 * kSecond);

    LogCapture log;
    State().SetCurrentClip(3);
    EXPECT_EQ(State().GetMediaTime(), 0u);
    EXPECT_TRUE(log.contains("src/core/media/media_state, ")) << log.text();
    EXPECT_TRUE(log.contains(": Failed to get clip\n"));
    manager_->Clips().noPath = true;
    EXPECT_EQ(State().GetMediaTime(), 0u);
    EXPECT_TRUE(log.contains("Failed to get clip path"));
}

TEST_F(StateRecord, WithoutAClipManagerTheMediaTimeIsZero) {
    manager_->DeleteClipManager();
    LogCapture log;
    EXPECT_EQ(State().GetMediaTime(), 0u);
    EXPECT_TRUE(log.contains("Failed to get clip manager"));
}

TEST_F(StateRecord, WithoutALockEveryLockCallLogsAndReturns) {
    os_faults::Arm({.call = os_faults::Call::SemBNamed, .name = "MediaStateManager::StateLock"});
    LogCapture log;
    MediaStateManager state;
    EXPECT_TRUE(os_faults::Disarm());
    EXPECT_TRUE(log.contains("Failed to create sem"));
    state.TakeLock();
    state.TakeLock();  // not held: it would otherwise wait for ever
    state.GiveLock();
    EXPECT_TRUE(log.contains("State lock not initialized"));
}

TEST_F(StateRecord, CommandsThatWriteRateAndRepeatWaitForTheLock) {
    // While a reader holds the state lock, the rate and repeat commands cannot
    // write their sets; they do once it is given back.
    ThreeClips();
    ASSERT_EQ(Host(ZEBU_COMMAND_GOTO_TIME, 0), 0);
    State().TakeLock();
    ASSERT_EQ(Host(ZEBU_COMMAND_PAUSE_ON, 0, false), 0);
    ASSERT_EQ(Host(ZEBU_COMMAND_REPEAT, ZEBU_INFO_REPEAT_ALL, false), 0);
    // The engine has its rate, the record not yet.
    ASSERT_TRUE(WaitUntil([] { return mediacalls::Named("PEiStreamCtrlSetRate").size() == 1; }, 5000));
    OS_TaskDelayMsec(100);
    EXPECT_EQ(State().GetPlaybackState(), MEDIA_PLAYBACK_PLAYING);
    EXPECT_EQ(State().GetRepeatMode(), ZEBU_INFO_REPEAT_OFF);
    State().GiveLock();
    EXPECT_TRUE(WaitUntil([this] { return State().GetRepeatMode() == ZEBU_INFO_REPEAT_ALL; }, 5000));
    EXPECT_EQ(State().GetPlaybackState(), MEDIA_PLAYBACK_PAUSED);
    EXPECT_EQ(State().GetRepeatEnd(), kMediaTimeOpenEnd);
}

TEST_F(StateRecord, NoCommandTakesTheLockTwice) {
    // Every command that takes the lock runs to its end with nobody else
    // holding it: a second take inside one of them would never return.
    ThreeClips();
    ASSERT_EQ(Host(ZEBU_COMMAND_GOTO_TIME, 0), 0);
    State().SetCurrentClipPoint(Clip(0).GetBegin() + 40 * kSecond);
    for (const auto& [code, parameter] : std::vector<std::pair<ZEBU_COMMAND, unsigned int>>{
             {ZEBU_COMMAND_NEXT_CHAPTER, 0}, {ZEBU_COMMAND_RESTART_CHAPTER, 0}, {ZEBU_COMMAND_FWD_PLAY, 4000},
             {ZEBU_COMMAND_PAUSE_ON, 0}, {ZEBU_COMMAND_REPEAT, 4}, {ZEBU_COMMAND_REPEAT, 5},
             {ZEBU_COMMAND_REPEAT, 6}, {ZEBU_COMMAND_AUDIO_STREAM, 2}})
        (void)Host(code, parameter);
    // A reader still gets the lock afterwards.
    State().TakeLock();
    State().GiveLock();
}

}  // namespace
}  // namespace mediatest
