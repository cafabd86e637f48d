// The keys while playing: the engine calls each makes, in order, and the play
// kind, speed, mode and A-B and repeat state they leave.
#include "key_rig.h"

namespace vcd_keys_test {
namespace {

// One key press in playing mode: the kind and speed before it, the exact calls expected, and the
// kind, speed and mode after it.
struct PlayCase {
    const char* name;
    u32 key;
    uintptr_t parameter;
    u8 kind;      // play kind before
    u32 speed;    // speed before
    Lines lines;  // recorded calls
    u8 kindAfter;
    u32 speedAfter;
    u8 modeAfter;
};

TEST_F(KeyTest, PlayModeKeysCallTheEngineInOrder) {
    // The order of the calls is part of each case. The resume key resumes the engine and then
    // sends event 2, while play sends event 2 first. Pausing sets the speed to 0 and leaving the
    // pause sets it to 1000; a stop keeps 1000 and changes the kind. The first step press pauses,
    // and a further one steps.
    const PlayCase cases[] = {
        {"stop halts",
         vcd::KEY_STOP,
         0,
         vcd::KIND_NORMAL,
         1000,
         {"Pause", "PlaneVisible 1 0", "event 3 0 0", "splash 3"},
         vcd::KIND_HALTED,
         1000,
         vcd::MODE_HALTED},
        {"pause",
         vcd::KEY_PAUSE,
         0,
         vcd::KIND_NORMAL,
         1000,
         {"Pause", "event 1 0 0"},
         vcd::KIND_PAUSED,
         0,
         vcd::MODE_PLAYING},
        {"resume",
         vcd::KEY_RESUME,
         0,
         vcd::KIND_PAUSED,
         0,
         {"Resume", "event 2 0 0"},
         vcd::KIND_NORMAL,
         1000,
         vcd::MODE_PLAYING},
        {"step while playing pauses",
         vcd::KEY_STEP,
         0,
         vcd::KIND_NORMAL,
         1000,
         {"Pause", "event 11 0 0"},
         vcd::KIND_PAUSED,
         0,
         vcd::MODE_PLAYING},
        {"step while paused steps",
         vcd::KEY_STEP,
         0,
         vcd::KIND_PAUSED,
         0,
         {"Step", "event 11 0 0"},
         vcd::KIND_PAUSED,
         0,
         vcd::MODE_PLAYING},
        {"play after pause",
         vcd::KEY_PLAY,
         0,
         vcd::KIND_PAUSED,
         0,
         {"event 2 0 0", "Resume"},
         vcd::KIND_NORMAL,
         1000,
         vcd::MODE_PLAYING},
        {"play after slow",
         vcd::KEY_PLAY,
         0,
         vcd::KIND_SLOW,
         500,
         {"event 2 0 0", "Resume"},
         vcd::KIND_NORMAL,
         1000,
         vcd::MODE_PLAYING},
        {"play after fast by rate",
         vcd::KEY_PLAY,
         0,
         vcd::KIND_FAST_RATE,
         2000,
         {"event 2 0 0", "Resume"},
         vcd::KIND_NORMAL,
         1000,
         vcd::MODE_PLAYING},
        {"play while playing without playback control",
         vcd::KEY_PLAY,
         0,
         vcd::KIND_NORMAL,
         1000,
         {},
         vcd::KIND_NORMAL,
         1000,
         vcd::MODE_PLAYING},
        {"play in an unknown kind",
         vcd::KEY_PLAY,
         0,
         vcd::KIND_HALTED,
         1000,
         {"event 0 0 0"},
         vcd::KIND_HALTED,
         1000,
         vcd::MODE_PLAYING},
        {"backward on track 1",
         vcd::KEY_BACKWARD,
         2000,
         vcd::KIND_NORMAL,
         1000,
         {"event 0 0 0"},
         vcd::KIND_NORMAL,
         1000,
         vcd::MODE_PLAYING},
        {"a key past the last",
         19,
         0,
         vcd::KIND_NORMAL,
         1000,
         {"event 0 0 0"},
         vcd::KIND_NORMAL,
         1000,
         vcd::MODE_PLAYING},
    };
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetState();
        In(vcd::MODE_PLAYING, c.kind);
        // Backward is refused on track 1, the data track; the other keys run on track 2, the first
        // video track.
        vcd::g_track = c.key == vcd::KEY_BACKWARD ? 1 : 2;
        vcd::ulPlaySpeed = c.speed;
        navcd::Clear();
        Key(c.key, c.parameter);
        EXPECT_EQ(navcd::Lines(), c.lines);
        EXPECT_EQ(vcd::g_play_kind.load(), c.kindAfter);
        EXPECT_EQ(vcd::ulPlaySpeed.load(), c.speedAfter);
        EXPECT_EQ(vcd::pbc_mode.load(), c.modeAfter);
    }
}

TEST_F(KeyTest, PlayIsIgnoredWhileAnEndOfPlayIsOnItsWay) {
    In(vcd::MODE_PLAYING, vcd::KIND_PAUSED);
    // With this flag set, play during a pause does nothing to the engine and sends no event, not
    // even a refusal. It still clears g_track_prev, which is why that starts at 3.
    vcd::pbc_end_flag = 1;
    vcd::g_track_prev = 3;
    Key(vcd::KEY_PLAY);
    EXPECT_EQ(navcd::Lines(), Lines{});
    EXPECT_EQ(vcd::g_play_kind.load(), vcd::KIND_PAUSED);
    EXPECT_EQ(vcd::g_track_prev.load(), 0);
}

// The speed is both the key's parameter and the value expected in ulPlaySpeed afterwards.
struct RateCase {
    u32 speed;
    u8 kindBefore;
    Lines lines;
    u8 kindAfter;
};

// Speeds are in thousandths of normal. Above 1000 gives event 8 and the fast kind, below it event
// 6 and slow, and exactly 1000 event 2 and normal play. The rate is configured before it is set.
TEST_F(KeyTest, FastForwardWithoutTheTrickFlagSetsTheEngineRate) {
    const RateCase cases[] = {
        {2000,
         vcd::KIND_NORMAL,
         {"ConfigRate 2000 0", "SetRate 0 0 2000", "event 8 2000 0"},
         vcd::KIND_FAST_RATE},
        {500, vcd::KIND_NORMAL, {"ConfigRate 500 0", "SetRate 0 0 500", "event 6 500 0"}, vcd::KIND_SLOW},
        {1000, vcd::KIND_SLOW, {"ConfigRate 1000 0", "SetRate 0 0 1000", "event 2 1000 0"}, vcd::KIND_NORMAL},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.speed);
        // The row for 1000 starts from slow, so that the return to the normal kind shows.
        In(vcd::MODE_PLAYING, c.kindBefore);
        navcd::Clear();
        Key(vcd::KEY_FORWARD, c.speed);
        EXPECT_EQ(navcd::Lines(), c.lines);
        EXPECT_EQ(vcd::g_play_kind.load(), c.kindAfter);
        EXPECT_EQ(vcd::ulPlaySpeed.load(), c.speed);
    }
}

TEST_F(KeyTest, FastForwardAtATrickRateHasTheReaderSkip) {
    In(vcd::MODE_PLAYING);
    // The recorder hands the handler a set trick flag from ConfigRate; that flag, not the speed,
    // is what moves fast forward from the engine to the reader.
    navcd::AnswerOut("ConfigRate.trick", 1);
    Key(vcd::KEY_FORWARD, 4000);
    const Lines lines = navcd::Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "ConfigRate 4000 0");
    // The engine is not asked to play the rate itself.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SetRate 0 0 4000"), 0);
    EXPECT_EQ(Events(), Lines{"event 8 4000 0"});
    EXPECT_EQ(vcd::g_play_kind.load(), vcd::KIND_FAST_SKIP);
    EXPECT_EQ(vcd::ulPlaySpeed.load(), 4000u);
}

TEST_F(KeyTest, FastForwardStopsWhenTheRateCannotBeConfigured) {
    In(vcd::MODE_PLAYING);
    // A result other than 0 ends the key right after ConfigRate: no rate is set, no event is sent
    // and the kind stays normal.
    navcd::Answer("ConfigRate", 1);
    Key(vcd::KEY_FORWARD, 2000);
    EXPECT_EQ(navcd::Lines(), Lines{"ConfigRate 2000 0"});
    EXPECT_EQ(vcd::g_play_kind.load(), vcd::KIND_NORMAL);
}

TEST_F(KeyTest, FastBackwardRunsFromTrackTwoOn) {
    In(vcd::MODE_PLAYING);
    // Track 2 is the lowest track on which backward is accepted; the table above has the refusal
    // on track 1.
    vcd::g_track = 2;
    Key(vcd::KEY_BACKWARD, 3000);
    EXPECT_EQ(Events(), Lines{"event 9 3000 0"});
    EXPECT_EQ(vcd::g_play_kind.load(), vcd::KIND_BACKWARD);
    EXPECT_EQ(vcd::ulPlaySpeed.load(), 3000u);
}

// The end of fast backward on the first video track, repeated, takes that
// track again: one track less would be the disc's file-system track.
TEST_F(KeyTest, FastBackwardEndNeverFallsOntoTheDataTrack) {
    In(vcd::MODE_PLAYING, vcd::KIND_BACKWARD);
    vcd::g_track = 2;
    vcd::g_repeat_mode = vcd::REPEAT_TRACK;
    vcd::pbc_end_flag = 1;
    // Called directly, as if the reader had reached the start of the track. Repeat must play track
    // 2 once more, with a single reader play.
    vcd::pbc_play_end();
    EXPECT_EQ(vcd::g_track.load(), 2);
    EXPECT_EQ(Only({"DRPlay"}).size(), 1u);
    vcd::g_repeat_mode = vcd::REPEAT_OFF;
}

// Pausing fast backward first goes back to normal reader play: forward, at
// normal speed, so that the resume does not run on fast.
TEST_F(KeyTest, PauseLeavesFastBackwardAtNormalSpeed) {
    In(vcd::MODE_PLAYING);
    vcd::g_track = 2;
    Key(vcd::KEY_BACKWARD, 3000);
    // The calls of the backward key are dropped, so the list below belongs to the pause alone.
    navcd::Clear();
    Key(vcd::KEY_PAUSE);
    const Lines plays = Only({"DRPlay", "ConfigRate"});
    ASSERT_EQ(plays.size(), 2u) << ::testing::PrintToString(navcd::Lines());
    // The text after the last space is the final argument of the reader play; the rest of the line
    // depends on the position and is not compared.
    EXPECT_EQ(plays[0].substr(plays[0].rfind(' ') + 1), "1") << plays[0];
    EXPECT_EQ(plays[1], "ConfigRate 1000 0");
    // The rate is configured back to 1000, but the stored speed is 0 as for any pause.
    EXPECT_EQ(vcd::ulPlaySpeed.load(), 0u);
}

// The playback control setting and key parameter, with the event and repeat mode they must give.
struct RepeatCase {
    u8 pbc;
    uintptr_t parameter;
    const char* event;
    u8 mode;
};

TEST_F(KeyTest, RepeatKeyParameters) {
    // Parameter 2 repeats all without playback control, but the track with it; 4 repeats the track
    // either way and 0 switches off. An unknown value such as 3 is announced as off, yet leaves
    // the stored mode as it was.
    const RepeatCase cases[] = {
        {0, 2, "event 12 1 0", vcd::REPEAT_ALL},   {1, 2, "event 12 4 0", vcd::REPEAT_TRACK},
        {0, 4, "event 12 4 0", vcd::REPEAT_TRACK}, {1, 4, "event 12 4 0", vcd::REPEAT_TRACK},
        {0, 0, "event 12 0 0", vcd::REPEAT_OFF},   {0, 3, "event 12 0 0", vcd::REPEAT_ALL},
    };
    // Playing and halted modes must answer the repeat key alike.
    for (u8 mode : {vcd::MODE_PLAYING, vcd::MODE_HALTED}) {
        for (const RepeatCase& c : cases) {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(c.pbc) + " " +
                         std::to_string(c.parameter));
            In(mode, mode == vcd::MODE_HALTED ? vcd::KIND_HALTED : vcd::KIND_NORMAL, c.pbc);
            vcd::g_repeat_mode = vcd::REPEAT_ALL;  // what a value outside the three keeps
            navcd::Clear();
            Key(vcd::KEY_REPEAT, c.parameter);
            EXPECT_EQ(navcd::Lines(), Lines{c.event});
            EXPECT_EQ(vcd::g_repeat_mode.load(), c.mode);
        }
    }
}

TEST_F(KeyTest, RepeatIsRefusedOnAStillPictureAndEndsPointA) {
    In(vcd::MODE_PLAYING);
    vcd::fIsStillPic = 1;
    Key(vcd::KEY_REPEAT, 2);
    EXPECT_EQ(navcd::Lines(), Lines{"event 0 0 0"});

    vcd::fIsStillPic = 0;
    // A range with just its start set is given up when another repeat is chosen: the count goes to
    // 0 and the new mode replaces A-B.
    vcd::A_B_count = 1;
    vcd::g_repeat_mode = vcd::REPEAT_AB;
    navcd::Clear();
    Key(vcd::KEY_REPEAT, 4);
    // Only point A was set: there is no range after B to queue.
    EXPECT_EQ(navcd::Lines(), Lines{"event 12 4 0"});
    EXPECT_EQ(vcd::A_B_count.load(), 0);
    EXPECT_EQ(vcd::g_repeat_mode.load(), vcd::REPEAT_TRACK);
}

// Play position track 2 at 00:10:00.
constexpr u32 kAtTen = 0x02001000;

// Point A is kept twice, as a number in g_ab_point_a and as bytes in a_msf, both without the track
// byte: 0x02001000 becomes 0x001000. The mode is already REPEAT_AB although B is not set yet.
TEST_F(KeyTest, ABFirstPressSetsPointAAndRepeatsTheRange) {
    In(vcd::MODE_PLAYING);
    vcd::pbc_play_time = kAtTen;
    Key(vcd::KEY_A_B);
    EXPECT_EQ(navcd::Lines(), Lines{"event 13 1 0"});
    EXPECT_EQ(vcd::A_B_count.load(), 1);
    EXPECT_EQ(vcd::g_ab_point_a, 0x001000u);
    EXPECT_EQ(vcd::combine_msf(vcd::a_msf), 0x001000u);
    EXPECT_EQ(vcd::g_repeat_mode.load(), vcd::REPEAT_AB);
}

TEST_F(KeyTest, ABSecondPressAfterADropsTheQueueAndPlaysAToB) {
    for (u8 kind : {vcd::KIND_NORMAL, vcd::KIND_PAUSED}) {
        SCOPED_TRACE(int(kind));
        ResetState();
        In(vcd::MODE_PLAYING, kind);
        vcd::pbc_play_time = kAtTen;
        Key(vcd::KEY_A_B);
        // Adding 0x0500 raises the BCD seconds from 10 to 15, which makes B 00:15:00.
        vcd::pbc_play_time = kAtTen + 0x0500;  // five seconds on
        navcd::Clear();
        Key(vcd::KEY_A_B);
        // Playing the range makes further reader calls, which are filtered out. What counts is
        // that the queue is dropped before B is announced, and that a paused play reports event 2
        // in between.
        const Lines mine = Only({"DRQueueControl", "event"});
        EXPECT_EQ(mine, kind == vcd::KIND_NORMAL
                            ? (Lines{"DRQueueControl 0 2", "event 13 2 0"})
                            : (Lines{"DRQueueControl 0 2", "event 2 0 0", "event 13 2 0"}));
        EXPECT_EQ(vcd::A_B_count.load(), 2);
        EXPECT_EQ(vcd::combine_msf(vcd::a_msf), 0x001000u);
        EXPECT_EQ(vcd::combine_msf(vcd::b_msf), 0x001500u);
        EXPECT_EQ(vcd::g_play_kind.load(), vcd::KIND_NORMAL);
        EXPECT_EQ(vcd::g_repeat_mode.load(), vcd::REPEAT_AB);
    }
}

TEST_F(KeyTest, ABSecondPressAtOrBeforeACancelsUnlessPaused) {
    // The first B equals A and the second, 00:09:00, lies one second before it; neither leaves a
    // range to play.
    for (u32 b : {0x001000u, 0x000900u}) {
        SCOPED_TRACE(b);
        ResetState();
        In(vcd::MODE_PLAYING);
        vcd::pbc_play_time = kAtTen;
        Key(vcd::KEY_A_B);
        // The position needs its track byte, 2, put back in front of the time.
        vcd::pbc_play_time = 0x02000000 | b;
        navcd::Clear();
        Key(vcd::KEY_A_B);
        EXPECT_EQ(navcd::Lines(), Lines{"event 12 0 0"});
        EXPECT_EQ(vcd::A_B_count.load(), 0);
        EXPECT_EQ(vcd::g_repeat_mode.load(), vcd::REPEAT_OFF);

        ResetState();
        In(vcd::MODE_PLAYING);
        vcd::pbc_play_time = kAtTen;
        Key(vcd::KEY_A_B);
        // Paused after A was set, so the same press of B that cancels during play is ignored here:
        // no call at all, and A stays in force.
        vcd::g_play_kind = vcd::KIND_PAUSED;
        vcd::pbc_play_time = 0x02000000 | b;
        navcd::Clear();
        Key(vcd::KEY_A_B);
        EXPECT_EQ(navcd::Lines(), Lines{});
        EXPECT_EQ(vcd::A_B_count.load(), 1);
    }
}

TEST_F(KeyTest, ABThirdPressSetsANewPointA) {
    In(vcd::MODE_PLAYING);
    vcd::pbc_play_time = kAtTen;
    Key(vcd::KEY_A_B);
    vcd::pbc_play_time = kAtTen + 0x0500;
    Key(vcd::KEY_A_B);
    vcd::pbc_play_time = kAtTen + 0x0200;
    navcd::Clear();
    Key(vcd::KEY_A_B);
    // The filter would show a dropped queue, so this also checks that a new A leaves the queue
    // alone. The new A, 00:12:00, lies inside the old range and replaces it.
    EXPECT_EQ(Only({"DRQueueControl", "event"}), Lines{"event 13 1 0"});
    EXPECT_EQ(vcd::A_B_count.load(), 1);
    EXPECT_EQ(vcd::g_ab_point_a, 0x001200u);
}

TEST_F(KeyTest, ABIsRefusedOnAStillPictureUnlessAudioPlaysAndClearsOtherRepeats) {
    In(vcd::MODE_PLAYING);
    vcd::fIsStillPic = 1;
    Key(vcd::KEY_A_B);
    EXPECT_EQ(navcd::Lines(), Lines{"event 0 0 0"});

    // The still picture flag is still set; an audio track playing is enough to let the key
    // through. Repeat all is switched off, with its own event, before A is announced.
    vcd::cdda_track = 1;
    vcd::g_repeat_mode = vcd::REPEAT_ALL;
    navcd::Clear();
    Key(vcd::KEY_A_B);
    EXPECT_EQ(navcd::Lines(), (Lines{"event 12 0 0", "event 13 1 0"}));

    // The count runs from 0 to 2; a value beyond that is logged and refused.
    vcd::A_B_count = 3;
    navcd::Clear();
    LogCapture log;
    Key(vcd::KEY_A_B);
    EXPECT_TRUE(log.contains("Incorrect info to KEY_A_B, "));
    EXPECT_EQ(navcd::Lines(), Lines{"event 0 0 0"});
}

TEST_F(KeyTest, StopWithAToBSetEndsTheRepeatAndQueuesTheRestOfTheTrack) {
    In(vcd::MODE_PLAYING);
    // Set directly, as after both A-B presses. The halt must show the same pause, plane, event and
    // logo sequence as a plain stop, and clear the count.
    vcd::A_B_count = 2;
    vcd::g_repeat_mode = vcd::REPEAT_AB;
    Key(vcd::KEY_STOP);
    EXPECT_EQ(Only({"Pause", "PlaneVisible", "event", "splash"}),
              (Lines{"Pause", "PlaneVisible 1 0", "event 3 0 0", "splash 3"}));
    EXPECT_EQ(vcd::A_B_count.load(), 0);
    EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_HALTED);
}

// A chapter number, the two settings that can refuse it, and whether it plays.
struct TrackCase {
    uintptr_t chapter;
    u8 pbc;
    u8 endFlag;
    bool plays;
};

// Chapter n is disc track n + 1, because track 1 holds data. With 5 tracks, chapters 1 to 4 are
// playable; 5 would be track 6. A good chapter is still refused with playback control on or while
// an end of play is pending.
TEST_F(KeyTest, TrackKeyRangeAndRefusals) {
    const TrackCase cases[] = {
        {0, 0, 0, false}, {5, 0, 0, false}, {6, 0, 0, false}, {1, 1, 0, false},
        {1, 0, 1, false}, {1, 0, 0, true},  {4, 0, 0, true},
    };
    for (const TrackCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.chapter) + " " + std::to_string(c.pbc) + " " +
                     std::to_string(c.endFlag));
        ResetState();
        In(vcd::MODE_PLAYING, vcd::KIND_NORMAL, c.pbc);
        vcd::pbc_end_flag = c.endFlag;
        vcd::g_track = 2;
        navcd::Clear();
        Key(vcd::KEY_TRACK, c.chapter);
        EXPECT_EQ(Events(), Lines{c.plays ? "event 2 0 0" : "event 0 0 0"});
        // A refused key must leave the track at 2.
        EXPECT_EQ(vcd::g_track.load(), c.plays ? c.chapter + 1 : 2);
    }
}

TEST_F(KeyTest, TrackKeyEndsARepeatOfTheTrack) {
    In(vcd::MODE_PLAYING);
    vcd::g_repeat_mode = vcd::REPEAT_TRACK;
    Key(vcd::KEY_TRACK, 2);
    // The repeat is ended before play is announced, otherwise the newly chosen track would start
    // under the old repeat.
    EXPECT_EQ(Events(), (Lines{"event 12 0 0", "event 2 0 0"}));
    EXPECT_EQ(vcd::g_repeat_mode.load(), vcd::REPEAT_OFF);
    EXPECT_EQ(vcd::g_track.load(), 3);
}

TEST_F(KeyTest, RandomIsRefusedWithPlaybackControl) {
    In(vcd::MODE_PLAYING, vcd::KIND_NORMAL, 1);
    Key(vcd::KEY_RANDOM);
    EXPECT_EQ(navcd::Lines(), Lines{"event 0 0 0"});
    EXPECT_EQ(vcd::g_random_mode.load(), 0);

    In(vcd::MODE_PLAYING);
    navcd::Clear();
    Key(vcd::KEY_RANDOM);
    // Without playback control the key is a toggle: the first press reports 2 and the next one 0.
    EXPECT_EQ(navcd::Lines(), Lines{"event 75 2 0"});
    navcd::Clear();
    Key(vcd::KEY_RANDOM);
    EXPECT_EQ(navcd::Lines(), Lines{"event 75 0 0"});
}

TEST_F(KeyTest, ReturnNeedsPlaybackControlAndAPlay) {
    In(vcd::MODE_PLAYING, vcd::KIND_NORMAL, 0);
    Key(vcd::KEY_RETURN);
    In(vcd::MODE_PLAYING, vcd::KIND_HALTED, 1);
    Key(vcd::KEY_RETURN);
    // The recorder is not cleared between the presses, so both refusals are seen: one for playback
    // control being off, the other for a halted kind with it on.
    EXPECT_EQ(navcd::Lines(), (Lines{"event 0 0 0", "event 0 0 0"}));
}

TEST_F(KeyTest, AudioChannelKeyGivesTheLockBack) {
    In(vcd::MODE_PLAYING);
    Key(vcd::KEY_AUDIO, 5);
    // The semaphore starts with a count of 1, so a take without waiting succeeds only if the key
    // handler has given it back.
    EXPECT_EQ(OS_SemTakeTrack(vcd::prm_sem.load(), OS_NO_WAIT, __FILE__, __LINE__), 0);
    OS_SemGive(vcd::prm_sem.load());
}

TEST_F(KeyTest, AudioChannelKeyWithoutItsLockChangesNothing) {
    In(vcd::MODE_PLAYING);
    // The handle is zeroed as it is deleted, which also keeps TearDown from deleting it a second
    // time. Without the lock the key must log and leave the stream at 1.
    OS_SemDelete(vcd::prm_sem.exchange(0));
    LogCapture log;
    Key(vcd::KEY_AUDIO, 5);
    EXPECT_TRUE(log.contains("pbc_key_proc_play: prm_sem FAILED"));
    EXPECT_EQ(vcd::current_audio_stream, 1);
    EXPECT_EQ(navcd::Lines(), Lines{});
}

// The channel is changed by the play requests' audio selection.
TEST_F(KeyTest, AudioChannelKeySelectsTheChannel) {
    In(vcd::MODE_PLAYING);
    Key(vcd::KEY_AUDIO, 5);
    // The fixture starts on stream 1, so 5 shows that the key's parameter was taken over.
    EXPECT_EQ(vcd::current_audio_stream, 5);
    EXPECT_EQ(Only({"DualMono"}), Lines{"DualMono 0"});
}

}  // namespace
}  // namespace vcd_keys_test
