// The reader requests: a BCD range becomes one DRPlay of sectors, after the
// reader and the engine were stopped and the streams set up; the trick
// restart plays from the current sector.
#include "play_rig.h"

namespace vcd_play_test {
namespace {

// Drives pbc_fe_playcd_req and pbc_fe_playcd and compares the reader and engine calls they make,
// recorded as text and in order, with the lines expected. The fixture resets the disc and the play
// state before each test; inside a test, navcd::Clear separates one request from the next. Where a
// call is made to fail, the tests look at the log, the play mode and the event sent to the host as
// well.
struct RangeCase {
    u8 start[3];
    u8 end[3];
    u32 startSector;
    u32 endSector;
};

// A time becomes (minutes * 60 + seconds) * 75 + frames - 150, with its digits read as BCD:
// 12:34:56 is 754 * 75 + 56 - 150 = 56456. Times below 00:02:00 give 0 instead of wrapping:
// 00:01:74 is frame 149, one short of the pregap's end.
TEST_F(PlayTest, BcdTimesBecomeSectorsWithThePregapAsSectorZero) {
    const RangeCase cases[] = {
        {{0x00, 0x02, 0x00}, {0x00, 0x02, 0x01}, 0, 1},
        {{0x00, 0x01, 0x74}, {0x00, 0x00, 0x00}, 0, 0},
        {{0x00, 0x10, 0x00}, {0x01, 0x59, 0x74}, Sector(10), Sector(119, 74)},
        {{0x12, 0x34, 0x56}, {0x79, 0x59, 0x74}, Sector(12 * 60 + 34, 56), Sector(79 * 60 + 59, 74)},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.startSector));
        navcd::Clear();
        vcd::pbc_fe_playcd_req(0, 0, 1, c.start, c.end);
        EXPECT_EQ(ReaderPlays(), Lines{"DRPlay 1 1 " + std::to_string(c.startSector) + " " +
                                       std::to_string(c.endSector) + " 5 1"});
    }
}

// The whole list is compared, so order counts: the reader stops before the engine, and the streams
// are in place before Resume and DRPlay. 00:10:00 is 750 - 150 = sector 600, and 00:19:73 is 1498
// - 150 = 1348.
TEST_F(PlayTest, ARequestStopsBothSetsUpTheStreamsAndPrefillsAnIdleEngine) {
    const u8 start[3] = {0x00, 0x10, 0x00};
    const u8 end[3] = {0x00, 0x19, 0x73};
    // Stands for a speed left by an earlier trick play; a fresh request has to bring it back to
    // 1000.
    vcd::ulPlaySpeed = 4000;
    vcd::pbc_fe_playcd_req(2, 0x18, 0, start, end);
    EXPECT_EQ(Calls(), (Lines{"DRStop", "Stop 1", MpegAudioLine(0xC0), VideoLine(0xE2), "Resume", "GetState",
                              "Prefill 0 0", "DRPlay 1 0 600 1348 5 1"}));
    EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_PLAYING);
    EXPECT_EQ(vcd::g_track_prev.load(), 0);
    EXPECT_EQ(vcd::ulPlaySpeed.load(), 1000u);
    EXPECT_EQ(vcd::fIsStillPic.load(), 1u);

    // An audio CD track reads audio sectors; a prefilled engine is not prefilled again.
    navcd::Clear();
    navcd::AnswerOut("GetState", 3);
    vcd::pbc_fe_playcd_req(1, 0, 0, start, end);
    EXPECT_EQ(Calls(), (Lines{"DRStop", "Stop 1", "DualMono 2", AudioLine(0, 0, 2, 1), "Resume", "GetState",
                              "DRPlay 1 0 600 1348 1 1"}));
}

TEST_F(PlayTest, AQueuedRequestLeavesTheRangeInProgressAndItsStreams) {
    const u8 start[3] = {0x00, 0x10, 0x00};
    // The third argument, 1, comes back as DRPlay's second number and skips both stops and the
    // stream setup. g_track_prev keeps the 7 from ResetPlayState, where a fresh request writes 0.
    vcd::pbc_fe_playcd_req(2, 0, 1, start, start);
    EXPECT_EQ(Calls(), (Lines{"GetState", "Prefill 0 0", "DRPlay 1 1 600 600 5 1"}));
    EXPECT_EQ(vcd::g_track_prev.load(), 7);
}

TEST_F(PlayTest, ARefusedRequestEndsPlaybackInsteadOfWaitingForAnEnd) {
    LogCapture log;
    const u8 start[3] = {0x00, 0x10, 0x00};
    navcd::Answer("DRPlay", -3);
    vcd::pbc_fe_playcd_req(2, 0, 0, start, start);
    EXPECT_TRUE(log.contains("DRPlay returned error = -3"));
    EXPECT_NE(vcd::pbc_mode.load(), vcd::MODE_PLAYING);
    EXPECT_EQ(Events(), Lines{"event 3 2 0"});
}

// `mode` comes back as DRPlay's second number, `kind` decides the direction, and `cdda` goes into
// cdda_track, which turns the sector type from 5 into 1.
struct TrickCase {
    u8 mode;
    u32 speed;
    u8 kind;
    u8 cdda;
    Lines calls;
};

// Track 2 (sectors 600 to 1199) plays at sector 1000.
TEST_F(PlayTest, TheTrickRestartPlaysFromTheCurrentSector) {
    // Backward play runs from the current sector down to the track's start, forward play up to
    // 1199, which is 151 sectors short of track 3's start at 1350. The reader's speed is the rate
    // divided by 1000, negative when backward: 2000 gives -2 and 8000 gives 8.
    const TrickCase cases[] = {
        {0,
         2000,
         vcd::KIND_BACKWARD,
         0,
         {"Stop 1", "DRStop", "DRPlay 1 0 1000 600 5 -2 trick", "ConfigRate 2000 1", "SetRate 1 0 2000",
          "Run"}},
        {0,
         8000,
         vcd::KIND_FAST_SKIP,
         0,
         {"Stop 1", "DRStop", "DRPlay 1 0 1000 1199 5 8 trick", "ConfigRate 8000 0", "SetRate 0 0 8000",
          "Run"}},
        {1,
         1000,
         vcd::KIND_NORMAL,
         1,
         {"Stop 1", "DRStop", "DRPlay 1 1 1000 1199 1 1", "ConfigRate 1000 0", "SetRate 0 0 1000", "Run"}},
    };
    for (const TrickCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind));
        navcd::Clear();
        vcd::g_track = 2;
        vcd::cdda_track = c.cdda;
        vcd::ulCurrentPESector = 1000;
        // Starting from another mode shows that the restart itself sets MODE_PLAYING.
        vcd::pbc_mode = vcd::MODE_LIST_END;
        vcd::pbc_fe_playcd(c.mode, c.speed, c.kind);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(vcd::ulPlaySpeed.load(), c.speed);
        EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_PLAYING);
    }
}

TEST_F(PlayTest, TrickRestartFailures) {
    LogCapture log;
    vcd::g_track = 2;
    vcd::ulCurrentPESector = 1000;
    // The rate calls only log.
    navcd::Answer("ConfigRate", 5, 1);
    navcd::Answer("SetRate", 6, 1);
    navcd::Answer("Run", 7, 1);
    vcd::pbc_fe_playcd(0, 2000, vcd::KIND_BACKWARD);
    EXPECT_TRUE(
        log.contains("pbc_fe_playcd(): ERROR (0x5): Call to PEiStreamCtrlConfigPlayRateParam failed."));
    EXPECT_TRUE(log.contains("pbc_fe_playcd(): ERROR (0x6): Call to PEiStreamCtrlSetRate failed."));
    EXPECT_TRUE(log.contains("pbc_fe_playcd(): ERROR (0x7): Call to PEiStreamCtrlRun failed."));
    // The reader accepted the range, so playback counts as started although all three engine calls
    // reported an error.
    EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_PLAYING);
    EXPECT_EQ(Events(), Lines{});

    // A refused restart ends playback; the engine is not set running.
    navcd::Clear();
    navcd::Answer("DRPlay", -1, 1);
    vcd::pbc_fe_playcd(0, 2000, vcd::KIND_BACKWARD);
    EXPECT_TRUE(log.contains("DRPlay returned error = -1"));
    EXPECT_EQ(navcd::Starting("Run"), Lines{});
    EXPECT_EQ(Events(), Lines{"event 3 2 0"});

    // So does a current track that is not on the disc: there is no range to restart.
    navcd::Clear();
    vcd::g_track = vcd::kNoTrack;
    vcd::pbc_fe_playcd(0, 2000, vcd::KIND_BACKWARD);
    EXPECT_EQ(ReaderPlays(), Lines{});
    EXPECT_EQ(Events(), Lines{"event 3 2 0"});
}

}  // namespace
}  // namespace vcd_play_test
