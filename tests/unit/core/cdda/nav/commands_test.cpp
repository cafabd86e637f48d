// Host commands to task messages, and the task's handling of each message on
// cdda.cue: what the reader and the engine are asked, the state and the
// events the host sees.
#include "nav_rig.h"

namespace cdda_nav_test {
namespace {

// One host command and its outcome on a disc of three tracks. A queued message reads as command,
// track, rate, then a flag that is 1 when the engine's event handler posted it, then two more
// flags. A row sets either queued or prohibited, and the null one means that list must be empty.
struct HostCase {
    u32 command;
    u32 parameter;
    const char* queued;      // the message as Text(), or null
    const char* prohibited;  // the prohibited event otherwise
};

// Current track 2 of three.
TEST_F(NavTest, HostCommandsBecomeOneMessageOrAreRefused) {
    // The rate parameter is in thousandths of normal speed and is divided down: 500 gives 0 and is
    // refused, 1000 gives 1 and becomes a plain play of current track 2, 4000 gives fast forward
    // at 4, and 2000 backward gives -2. Chapters 9 and 300 are both queued as 4, one past the last
    // track, so 300 does not wrap to 44 in the 8-bit track. PlayTrackByNumber shows the task
    // refusing that 4.
    const HostCase cases[] = {
        {ZEBU_COMMAND_PAUSE_ON, 0, "1 0 1 0 0 0", nullptr},
        {ZEBU_COMMAND_PAUSE_TOGGLE, 0, "1 0 1 0 0 0", nullptr},
        {ZEBU_COMMAND_PAUSE_OFF, 0x102, "0 2 1 0 0 0", nullptr},
        {ZEBU_COMMAND_PLAY, 3, "0 3 1 0 0 0", nullptr},
        {ZEBU_COMMAND_STOP, 0, "2 0 1 0 0 0", nullptr},
        {ZEBU_COMMAND_NEXT_CHAPTER, 0, "3 0 1 0 0 1", nullptr},
        {ZEBU_COMMAND_PREV_CHAPTER, 0, "4 0 1 0 0 0", nullptr},
        {ZEBU_COMMAND_RESTART_CHAPTER, 0, "8 2 1 0 0 0", nullptr},
        {ZEBU_COMMAND_FWD_PLAY, 500, nullptr, "prohibited 3 12"},
        {ZEBU_COMMAND_FWD_PLAY, 1000, "0 2 1 0 0 0", nullptr},
        {ZEBU_COMMAND_FWD_PLAY, 4000, "5 2 4 0 0 0", nullptr},
        {ZEBU_COMMAND_BWD_PLAY, 2000, "6 2 -2 0 0 0", nullptr},
        {ZEBU_COMMAND_BWD_PLAY, 999, nullptr, "prohibited 3 13"},
        {ZEBU_COMMAND_REPEAT, 5, "9 0 1 0 0 0", nullptr},
        {ZEBU_COMMAND_REPEAT, 6, "9 0 1 0 0 0", nullptr},
        {ZEBU_COMMAND_REPEAT, 4, "10 0 1 0 0 0", nullptr},
        {ZEBU_COMMAND_REPEAT, 1, "11 0 1 0 0 0", nullptr},
        {ZEBU_COMMAND_REPEAT, 2, "11 0 1 0 0 0", nullptr},
        {ZEBU_COMMAND_REPEAT, 0, "12 0 1 0 0 0", nullptr},
        {ZEBU_COMMAND_REPEAT, 3, nullptr, "prohibited 3 16"},
        {ZEBU_COMMAND_REPEAT, 7, nullptr, "prohibited 3 16"},
        {ZEBU_COMMAND_GOTO_CHAPTER, 3, "8 3 1 0 0 0", nullptr},
        {ZEBU_COMMAND_GOTO_CHAPTER, 9, "8 4 1 0 0 0", nullptr},
        {ZEBU_COMMAND_GOTO_CHAPTER, 300, "8 4 1 0 0 0", nullptr},
        {ZEBU_COMMAND_RANDOM, 0, "13 0 1 0 0 0", nullptr},
        {ZEBU_COMMAND_PLAY_LOCATION, 0, nullptr, "prohibited 3 6"},
        {ZEBU_COMMAND_GOTO_TIME, 0, nullptr, "prohibited 3 31"},
    };
    Playing(2);
    for (const HostCase& k : cases) {
        SCOPED_TRACE(std::to_string(k.command) + " " + std::to_string(k.parameter));
        navcd::Clear();
        // The handler returns 0 for a refused command too, so the host learns of a refusal from
        // the prohibited event and not from the result.
        EXPECT_EQ(CddaAppCommandHandler(ZEBU_COMMAND(k.command), k.parameter), 0);
        // Queued() also empties the queue. Without that the two-deep queue would be full after two
        // rows and the later commands would be lost.
        EXPECT_EQ(Queued(), k.queued ? Lines{k.queued} : Lines{});
        EXPECT_EQ(Events(), k.prohibited ? Lines{k.prohibited} : Lines{});
    }
}

// The queue holds two messages, so the third stop is the one lost. The handler still returns 0 and
// the log line is the sole trace of the loss. The engine's end of stream behaves differently, as
// its second stop waits for room.
TEST_F(NavTest, AFullQueueLosesTheCommandWithoutWaiting) {
    Playing(1);
    LogCapture log;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CddaAppCommandHandler(ZEBU_COMMAND_STOP, 0), 0);
    EXPECT_EQ(Queued().size(), 2u);
    EXPECT_TRUE(log.contains("CddaAppCommandHandler(): ERROR (0x2): OS_MsgQSend."));
}

TEST_F(NavTest, StoppedTheTaskDropsEverythingButPlay) {
    Playing(2, 0, CDDA_STATE_STOPPED);
    // The loop starts at 1 because 0 is the play command, the one a stopped task accepts.
    for (u8 command = 1; command <= 13; ++command) {
        // The end message is what makes the task finish at teardown, so it is not among the
        // messages a stopped task drops.
        if (command == CDDA_CMD_END) continue;
        Run(Msg(command, 2, 1));
    }
    Run(Msg(CDDA_CMD_PREFILL_DONE));
    // Dropped means silent: no reader or engine call, and not even a prohibited event.
    EXPECT_EQ(navcd::Lines(), Lines{});
    EXPECT_EQ(CddaAppControl.playState, CDDA_STATE_STOPPED);
    EXPECT_EQ(CddaAppControl.repeatMode, CDDA_REPEAT_OFF);
    EXPECT_EQ(CddaAppControl.randomFlag, 0u);

    Run(Msg(CDDA_CMD_PLAY));
    // Nothing was playing, so there is no DRStop or Stop, and the engine runs before the reader
    // starts. The range is track 2 from its first sector, 300, to 449, one before track 3 begins
    // at 450.
    EXPECT_EQ(navcd::Lines(),
              (Lines{"SetRate 0 0 1000", "Run", "DRPlay 1 0 300 449 1 1", "event 2 0 0", "event 93 0 0"}));
    EXPECT_EQ(CddaAppControl.playState, CDDA_STATE_PLAYING);
}

TEST_F(NavTest, PlayResumesFromThePositionAndFastPlayFollowsItsTrack) {
    Playing(2, 350, CDDA_STATE_PAUSED);
    Run(Msg(CDDA_CMD_PLAY, 0, 1));
    // Resuming replaces the range being read: reader and engine stop first, then the reader starts
    // at the kept position 350 and ends at the track's last sector, 449. Unlike a start from
    // stopped, the reader plays before the engine runs, and event 93 is not sent.
    EXPECT_EQ(navcd::Lines(), (Lines{"DRStop", "Stop 0", "DRPlay 1 0 350 449 1 1", "SetRate 0 0 1000", "Run",
                                     "event 2 0 0"}));
    EXPECT_EQ(CddaAppControl.playState, CDDA_STATE_PLAYING);

    navcd::Clear();
    Run(Msg(CDDA_CMD_FAST_FORWARD, 2, 4));
    // The last DRPlay number is the signed rate. SetRate takes direction, a fast flag and the
    // speed in thousandths without a sign, so 4 becomes 0 1 4000 here and -2 becomes 1 1 2000
    // further down.
    EXPECT_EQ(navcd::Lines(), (Lines{"DRStop", "Stop 0", "DRPlay 1 0 350 449 1 4", "SetRate 0 1 4000", "Run",
                                     "event 8 4000 0"}));
    EXPECT_EQ(CddaAppControl.playState, CDDA_STATE_FAST_FORWARD);
    EXPECT_EQ(CddaAppGetPlayRate(), 4000);

    // The event handler's continuation into the next track keeps the speed.
    navcd::Clear();
    // The message carries rate 0, so the speed of 4 has to come from what the task kept from the
    // earlier command. The second DRPlay number is 1 for such a continuation and 0 for a host
    // command.
    Run(Msg(CDDA_CMD_FAST_FORWARD, 3, 0, 1));
    EXPECT_EQ(navcd::Starting("DRPlay"), Lines{"DRPlay 1 1 450 749 1 4"});
    EXPECT_EQ(CddaAppControl.currentTrack, 3);

    navcd::Clear();
    CddaAppControl.ulCurrentPETime = 600;
    Run(Msg(CDDA_CMD_FAST_BACKWARD, 3, -2));
    // Going backward, the start lies above the end: from position 600 down to 450, the first
    // sector of track 3.
    EXPECT_EQ(navcd::Lines(), (Lines{"DRStop", "Stop 0", "DRPlay 1 0 600 450 1 -2", "SetRate 1 1 2000", "Run",
                                     "event 9 2000 0"}));
    EXPECT_EQ(CddaAppControl.playState, CDDA_STATE_FAST_BACKWARD);

    navcd::Clear();
    Run(Msg(CDDA_CMD_FAST_BACKWARD, 2, 0, 1));
    // A continuation backward enters the earlier track at its end, 449, and reads down to 300.
    EXPECT_EQ(navcd::Starting("DRPlay"), Lines{"DRPlay 1 1 449 300 1 -2"});
}

// Pause-off right after a track change, before the engine reported a
// position of the new track: playback resumes at the track, not at sector 0.
TEST_F(NavTest, ResumeBeforeTheFirstPositionStartsAtTheTrack) {
    Playing(3, 0, CDDA_STATE_FAST_FORWARD);
    Run(Msg(CDDA_CMD_PLAY));
    // Position 0 lies below track 3's first sector, 450, so the whole track is played. The rate is
    // 1 again, as play does not carry over the fast forward speed.
    EXPECT_EQ(navcd::Starting("DRPlay"), Lines{"DRPlay 1 0 450 749 1 1"});
}

// Pausing and resuming leave the reader alone, since the range being read stays valid. The state
// and the event follow a successful engine call, so after a failed pause the host hears nothing
// and the state still says playing.
TEST_F(NavTest, PauseTogglesAndAFailureKeepsTheState) {
    Playing(1, 10);
    Run(Msg(CDDA_CMD_PAUSE_TOGGLE));
    Run(Msg(CDDA_CMD_PAUSE_TOGGLE));
    EXPECT_EQ(navcd::Lines(), (Lines{"Pause", "event 1 0 0", "Resume", "event 2 0 0"}));
    navcd::Clear();
    navcd::Answer("Pause", -1);
    Run(Msg(CDDA_CMD_PAUSE_TOGGLE));
    EXPECT_EQ(Events(), Lines{});
    EXPECT_EQ(CddaAppControl.playState, CDDA_STATE_PLAYING);
}

// A later play starts from track 1, because stop resets the current track along with the repeat
// mode.
TEST_F(NavTest, StopGoesBackToTheFirstTrackAndClearsRepeat) {
    Playing(3, 500);
    CddaAppControl.repeatMode = CDDA_REPEAT_ALL;
    CddaAppControl.randomFlag = 1;
    Run(Msg(CDDA_CMD_STOP));
    EXPECT_EQ(navcd::Lines(), (Lines{"DRStop", "Stop 0", "event 3 1 0"}));
    EXPECT_EQ(CddaAppControl.playState, CDDA_STATE_STOPPED);
    EXPECT_EQ(CddaAppControl.currentTrack, 1);
    EXPECT_EQ(CddaAppControl.repeatMode, CDDA_REPEAT_OFF);
    EXPECT_EQ(CddaAppControl.randomFlag, 1u);  // random survives stop
}

// One step from a given track. In an "event 10" line the first number is 0 for next and 1 for
// previous, and the second is the track reached.
struct StepCase {
    u8 command;
    u8 from;
    u32 repeat;
    const char* play;  // DRPlay line, or null when refused
    const char* event;
};

// The two ends of the disc differ. Without repeat all, next on track 3 is refused, while previous
// on track 1 starts track 1 again. With repeat all both wrap, from 3 to 1 and from 1 to 3.
TEST_F(NavTest, NextAndPreviousWithAndWithoutRepeatAll) {
    const StepCase cases[] = {
        {CDDA_CMD_NEXT, 1, CDDA_REPEAT_OFF, "DRPlay 1 0 300 449 1 1", "event 10 0 2"},
        {CDDA_CMD_NEXT, 3, CDDA_REPEAT_OFF, nullptr, "prohibited 0 0"},
        {CDDA_CMD_NEXT, 3, CDDA_REPEAT_ALL, "DRPlay 1 0 0 299 1 1", "event 10 0 1"},
        {CDDA_CMD_PREVIOUS, 3, CDDA_REPEAT_OFF, "DRPlay 1 0 300 449 1 1", "event 10 1 2"},
        {CDDA_CMD_PREVIOUS, 1, CDDA_REPEAT_OFF, "DRPlay 1 0 0 299 1 1", "event 10 1 1"},
        {CDDA_CMD_PREVIOUS, 1, CDDA_REPEAT_ALL, "DRPlay 1 0 450 749 1 1", "event 10 1 3"},
    };
    for (const StepCase& k : cases) {
        SCOPED_TRACE(std::to_string(k.command) + " from " + std::to_string(k.from));
        Playing(k.from, 20);
        CddaAppControl.repeatMode = k.repeat;
        navcd::Clear();
        // A fresh capture per row keeps the rollover line of one row from satisfying another.
        LogCapture log;
        Run(Msg(k.command));
        EXPECT_EQ(navcd::Starting("DRPlay"), k.play ? Lines{k.play} : Lines{});
        EXPECT_EQ(Events(), Lines{k.event});
        if (!k.play) {
            EXPECT_TRUE(log.contains("cddaAppTask(): LastTrack rollover only allowed in CDDA_REPEAT_ALL"));
        }
        EXPECT_EQ(CddaAppControl.playState, CDDA_STATE_PLAYING);
        // Position 20 is dropped even when the step is refused, and the state stays playing in
        // that case as well.
        EXPECT_EQ(CddaAppControl.ulCurrentPETime, 0u);
    }
}

TEST_F(NavTest, PlayTrackByNumber) {
    Playing(1, 40);
    Run(Msg(CDDA_CMD_PLAY_TRACK, 3, 1));
    EXPECT_EQ(navcd::Lines(), (Lines{"DRStop", "Stop 0", "SetRate 0 0 1000", "Run", "DRPlay 1 0 450 749 1 1",
                                     "event 2 0 0", "event 93 0 0"}));
    // Tracks 0 and 4 lie just outside 1 to 3. They are refused before the reader or the engine is
    // touched, so track 3 keeps playing.
    for (u8 track : {u8(0), u8(4)}) {
        navcd::Clear();
        Run(Msg(CDDA_CMD_PLAY_TRACK, track));
        EXPECT_EQ(navcd::Lines(), Lines{"prohibited 0 0"});
    }
    EXPECT_EQ(CddaAppControl.currentTrack, 3);
}

TEST_F(NavTest, CommandsOutsideTheTableAreRefused) {
    Playing(2, 320);
    // The values are the first one past the table and the largest signed and unsigned bytes. Read
    // as signed, 0xFF would be -1 and pass a check of the upper bound alone.
    for (u8 command : {u8(CDDA_CMD_LIMIT), u8(0x7F), u8(0xFF)}) Run(Msg(command, 2));
    EXPECT_EQ(navcd::Lines(), (Lines{"prohibited 0 0", "prohibited 0 0", "prohibited 0 0"}));
    EXPECT_EQ(CddaAppControl.playState, CDDA_STATE_PLAYING);
}

// Nothing plays after a failed run or reader play: the navigator says it
// stopped instead of claiming to play.
TEST_F(NavTest, ACommandThatCannotPlayLeavesTheNavigatorStopped) {
    for (const char* failing : {"Run", "DRPlay"}) {
        for (u8 command : {CDDA_CMD_NEXT, CDDA_CMD_PREVIOUS, CDDA_CMD_PLAY_TRACK}) {
            SCOPED_TRACE(std::string(failing) + " " + std::to_string(command));
            Playing(2, 20);
            // Record comes before Answer so that the failure set in the previous round is gone.
            // Otherwise Run would still fail when DRPlay is the call under test.
            navcd::Record();
            navcd::Answer(failing, -1);
            LogCapture log;
            // Track 1 matters to the play-track command alone. From track 2 all three commands
            // have a valid target, so the failing call is the reason for the stop and not a
            // refusal.
            Run(Msg(command, 1));
            EXPECT_EQ(CddaAppControl.playState, CDDA_STATE_STOPPED);
            EXPECT_EQ(Events(), Lines{"event 3 1 0"});
            // The result -1 is logged as 0xFFFFFFFF, and the engine's run appears under its full
            // name, PEiStreamCtrlRun.
            EXPECT_TRUE(log.contains(std::string("cddaAppTask(): ERROR (0xFFFFFFFF): Call to ") +
                                     (failing[0] == 'R' ? "PEiStreamCtrlRun" : "DRPlay") + " failed."));
        }
    }
    // From the stopped state a failed play stays stopped, without an event.
    Playing(1, 0, CDDA_STATE_STOPPED);
    navcd::Record();
    navcd::Answer("DRPlay", -1);
    Run(Msg(CDDA_CMD_PLAY));
    EXPECT_EQ(CddaAppControl.playState, CDDA_STATE_STOPPED);
    EXPECT_EQ(Events(), Lines{});
}

// A is set at sector 100 of track 1. The host reads mode 5 while A alone is set and 6 once the
// loop runs.
TEST_F(NavTest, ABSetsAThenBThenLoopsAndRepeatOffPlaysOn) {
    Playing(1, 100);
    Run(Msg(CDDA_CMD_AB));
    EXPECT_EQ(navcd::Lines(), Lines{"event 13 1 0"});
    EXPECT_EQ(CddaAppGetRepeatMode(), 5u);

    // B before A is refused.
    navcd::Clear();
    // Sector 50 lies before A at 100. The refusal leaves A in place, so the later B at 350 still
    // gives the range 100 to 350.
    CddaAppControl.ulCurrentPETime = 50;
    LogCapture log;
    Run(Msg(CDDA_CMD_AB));
    EXPECT_EQ(navcd::Lines(), Lines{"prohibited 2 0"});
    EXPECT_TRUE(log.contains("CddaAppControl.ulCurrentPETime < CddaAppControl.ulRepeatATime!"));

    // B in the next track: A..B plays across the boundary, current back to A's track.
    navcd::Clear();
    Playing(2, 350);
    Run(Msg(CDDA_CMD_AB));
    EXPECT_EQ(navcd::Lines(), (Lines{"DRStop", "Stop 0", "DRPlay 1 0 100 350 1 1", "SetRate 0 0 1000", "Run",
                                     "event 13 2 0"}));
    EXPECT_EQ(CddaAppGetRepeatMode(), 6u);
    EXPECT_EQ(CddaAppControl.currentTrack, 1);
    EXPECT_EQ(CddaAppControl.ulCurrentPETime, 100u);

    // Positions past track 2's start move the track shown with the loop.
    u32 position = 299;
    // The first report after a track change is discarded. Marking track 1 as already reported lets
    // 299, its last sector, count at once, and 300 is then the first sector of track 2.
    CddaAppControl.lastPositionTrack = 1;
    EXPECT_EQ(CddaAppEventHandler(CDDA_EVENT_SOURCE_PE, PE_EVENT_POSITION, &position), 0);
    EXPECT_EQ(CddaAppControl.currentTrack, 1);
    position = 300;
    EXPECT_EQ(CddaAppEventHandler(CDDA_EVENT_SOURCE_PE, PE_EVENT_POSITION, &position), 0);
    EXPECT_EQ(CddaAppControl.currentTrack, 2);
    EXPECT_EQ(CddaAppControl.trackStart, kTrack2);
    EXPECT_EQ(CddaAppControl.ulCurrentPETime, 300u);

    // The end of B starts A again.
    navcd::Clear();
    // The handler moves the current track back to 1 itself, before the task has seen the message
    // it queued.
    EXPECT_EQ(CddaAppEventHandler(CDDA_EVENT_SOURCE_PE, PE_EVENT_END_OF_STREAM, nullptr), 0);
    EXPECT_EQ(Queued(), Lines{"9 0 0 1 0 0"});
    EXPECT_EQ(CddaAppControl.currentTrack, 1);
    Run(Msg(CDDA_CMD_AB, 0, 0, 1));
    // DRGetStatus comes from the handler asking whether the reader has work left, the other calls
    // from the task. Starting the loop again sends no event to the host.
    EXPECT_EQ(navcd::Lines(), (Lines{"DRGetStatus 0 1", "DRStop", "Stop 0", "DRPlay 1 1 100 350 1 1",
                                     "SetRate 0 0 1000", "Run"}));

    // Repeat off plays on from the position to the track's end.
    navcd::Clear();
    CddaAppControl.ulCurrentPETime = 200;
    Run(Msg(CDDA_CMD_REPEAT_OFF));
    // The loop's range ended at 350, inside track 2, so it has to be replaced by one from 200 to
    // track 1's last sector, 299.
    EXPECT_EQ(navcd::Lines(), (Lines{"DRStop", "Stop 0", "DRPlay 1 0 200 299 1 1", "SetRate 0 0 1000", "Run",
                                     "event 12 0 0"}));
    EXPECT_EQ(CddaAppGetRepeatMode(), 0u);
    EXPECT_EQ(CddaAppControl.abState, 0);
}

TEST_F(NavTest, RepeatModesAsTheHostSeesThem) {
    Playing(1, 10);
    Run(Msg(CDDA_CMD_REPEAT_TRACK));
    EXPECT_EQ(CddaAppGetRepeatMode(), 4u);
    Run(Msg(CDDA_CMD_REPEAT_ALL));
    EXPECT_EQ(CddaAppGetRepeatMode(), 2u);
    Run(Msg(CDDA_CMD_REPEAT_OFF));
    EXPECT_EQ(CddaAppGetRepeatMode(), 0u);
    // Changing these modes makes no reader or engine call, because they matter when the range
    // ends. Repeat all is 1 in the event but 2 in the query, so the two numberings must not be
    // mixed.
    EXPECT_EQ(navcd::Lines(), (Lines{"event 12 4 0", "event 12 1 0", "event 12 0 0"}));
}

}  // namespace
}  // namespace cdda_nav_test
