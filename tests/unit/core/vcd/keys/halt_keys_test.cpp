// Halted mode: the first stop press pauses with the logo and keeps the
// position, play resumes there and takes up what came while halted, the
// second stop stops.
#include "key_rig.h"

namespace vcd_keys_test {
namespace {

TEST_F(KeyTest, PlayAfterTheFirstStopResumesWhereItHalted) {
    In(vcd::MODE_PLAYING);
    // The top byte is the track and the other three are minute, second and frame in BCD: track 2
    // at 00:10:00. The halt must leave the value untouched.
    vcd::pbc_play_time = 0x02001000;
    Key(vcd::KEY_STOP);
    EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_HALTED);
    EXPECT_EQ(vcd::pbc_play_time.load(), 0x02001000u);

    navcd::Clear();
    Key(vcd::KEY_PLAY);
    // Play announces itself before the engine resumes; then the video plane is shown again and the
    // logo is taken away, undoing what the stop press did.
    EXPECT_EQ(navcd::Lines(), (Lines{"event 2 0 0", "Resume", "PlaneVisible 1 1", "splash 0"}));
    EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_PLAYING);
    EXPECT_EQ(vcd::g_play_kind.load(), vcd::KIND_NORMAL);
    EXPECT_EQ(vcd::ulPlaySpeed.load(), 1000u);
}

TEST_F(KeyTest, ListEndStopHaltsTooWithTheTimerStopped) {
    In(vcd::MODE_LIST_END, vcd::KIND_NORMAL, 1);
    Key(vcd::KEY_STOP);
    // At the list end the plane is hidden before the pause, while a stop during play pauses first.
    // The comparison is of the whole ordered list, so swapping the two calls in either handler
    // breaks its test.
    EXPECT_EQ(navcd::Lines(), (Lines{"PlaneVisible 1 0", "Pause", "event 3 0 0", "splash 3"}));
    EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_HALTED);
    EXPECT_EQ(vcd::g_play_kind.load(), vcd::KIND_HALTED);
}

TEST_F(KeyTest, ResumeTakesUpAHeldEndOfPlay) {
    In(vcd::MODE_HALTED, vcd::KIND_HALTED);
    // An end of play that arrived during the halt is kept in this flag; the resume must clear it
    // when it acts on it, or the same end would run twice.
    vcd::pbc_play_end_msg = 1;
    Key(vcd::KEY_PLAY);
    EXPECT_EQ(vcd::pbc_play_end_msg, 0);
    // The resume comes first; the end it held then runs as it would have:
    // without playback control the next track starts.
    const Lines resumed = Only({"Resume", "PlaneVisible", "splash"});
    ASSERT_GE(resumed.size(), 3u);
    EXPECT_EQ(Lines(resumed.begin(), resumed.begin() + 3), (Lines{"Resume", "PlaneVisible 1 1", "splash 0"}));
    // The fixture starts on track 2, so one step forward is track 3, started by exactly one reader
    // play.
    EXPECT_EQ(vcd::g_track.load(), 3);
    EXPECT_EQ(Only({"DRPlay"}).size(), 1u);
}

TEST_F(KeyTest, ResumeArmsAWaitInProgressAgainAtTheListEnd) {
    In(vcd::MODE_HALTED, vcd::KIND_HALTED, 1);
    // A wait still running decides where the resume goes: with 5 left the mode returns to list end
    // instead of playing, and the remaining time is kept.
    vcd::ulPauseTime = 5;
    Key(vcd::KEY_PLAY);
    EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_LIST_END);
    EXPECT_EQ(vcd::ulPauseTime.load(), 5u);
    EXPECT_EQ(vcd::g_play_kind.load(), vcd::KIND_NORMAL);
}

TEST_F(KeyTest, HaltedKeysThatStartOrStopDropWhatWasHeldAndOthersKeepIt) {
    const u32 dropping[] = {vcd::KEY_STOP,   vcd::KEY_TRACK, vcd::KEY_TIME_SEARCH, vcd::KEY_RANDOM,
                            vcd::KEY_REPEAT, vcd::KEY_NEXT,  vcd::KEY_PREVIOUS,    vcd::KEY_RETURN,
                            vcd::KEY_PBC,    vcd::KEY_NUMBER};
    for (u32 key : dropping) {
        SCOPED_TRACE(key);
        // In sets just the mode, kind and playback control, so the track, repeat and held values
        // changed by the previous key must be reset here.
        ResetState();
        In(vcd::MODE_HALTED, vcd::KIND_HALTED, 1);  // several of them are refused on the way
        vcd::pbc_play_end_msg = 1;
        vcd::ulPauseTime = 5;
        Key(key);
        EXPECT_EQ(vcd::pbc_play_end_msg, 0);
        EXPECT_EQ(vcd::ulPauseTime.load(), 0u);
    }
    const u32 keeping[] = {vcd::KEY_FORWARD, vcd::KEY_BACKWARD, vcd::KEY_PAUSE, vcd::KEY_RESUME,
                           vcd::KEY_STEP,    vcd::KEY_A_B,      vcd::KEY_AUDIO, 19};
    for (u32 key : keeping) {
        SCOPED_TRACE(key);
        ResetState();
        In(vcd::MODE_HALTED, vcd::KIND_HALTED, 1);
        vcd::pbc_play_end_msg = 1;
        vcd::ulPauseTime = 5;
        navcd::Clear();
        // 1000 is a speed the forward key accepts while playing, so the refusal is due to the
        // halt. Number 19 lies past the last key and is refused in the same way.
        Key(key, 1000);
        EXPECT_EQ(navcd::Lines(), Lines{"event 0 0 0"});
        EXPECT_EQ(vcd::pbc_play_end_msg, 1);
        EXPECT_EQ(vcd::ulPauseTime.load(), 5u);
        EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_HALTED);
    }
}

TEST_F(KeyTest, HaltedKeysNeedingNoPlaybackControlAreRefusedWithIt) {
    for (u32 key : {vcd::KEY_TRACK, vcd::KEY_TIME_SEARCH, vcd::KEY_RANDOM}) {
        SCOPED_TRACE(key);
        In(vcd::MODE_HALTED, vcd::KIND_HALTED, 1);
        navcd::Clear();
        // Chapter 1 is one the track key would take with playback control off, which leaves
        // playback control as the reason for the refusal.
        Key(key, 1);
        EXPECT_EQ(navcd::Lines(), Lines{"event 0 0 0"});
    }
}

TEST_F(KeyTest, SecondStopStops) {
    In(vcd::MODE_HALTED, vcd::KIND_HALTED);
    vcd::g_random_mode = vcd::kRandomShuffle;
    Key(vcd::KEY_STOP);
    // The second word of event 3 tells the stops apart: 0 for the halt of the first press, 1 for
    // the full stop. Shuffle survives no full stop.
    EXPECT_EQ(Events(), Lines{"event 3 1 0"});
    EXPECT_EQ(vcd::g_random_mode.load(), 0);
}

// The common stop sets the mode.
TEST_F(KeyTest, SecondStopLeavesTheNavigatorStopped) {
    In(vcd::MODE_HALTED, vcd::KIND_HALTED);
    Key(vcd::KEY_STOP);
    EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_STOPPED);
    EXPECT_EQ(vcd::g_track.load(), vcd::kNoTrack);
    EXPECT_EQ(navcd::Starting("splash"), Lines{"splash 3"});
}

TEST_F(KeyTest, HaltedTrackKeyPlaysTheTrack) {
    In(vcd::MODE_HALTED, vcd::KIND_HALTED);
    Key(vcd::KEY_TRACK, 2);
    ExpectPlayingAnnounced();
    // Track 1 holds data, so chapter 2 is disc track 3.
    EXPECT_EQ(vcd::g_track.load(), 3);
}

}  // namespace
}  // namespace vcd_keys_test
