// The host's queries read the task's state: the play-state and repeat maps,
// the saved location, the audio count, the play time and rate, and the stubs.
#include <cstring>

#include "vcd_app_rig.h"

namespace vcd_app_test {
namespace {

// Sets the navigator's shared variables by hand, calls one host query and compares the answer,
// without a disc or a running task. Some queries translate internal values into the host's
// numbering, as play kind 1 into state 2; others copy or combine several variables. The current
// audio and the play time are read under a semaphore, and both answer 0 when it does not exist,
// before the set-up or after the tear-down. Output variables and records are filled with a marker
// beforehand, so that a missing or stray write shows.
TEST_F(AppTest, PlayKindsMapToHostPlayStates) {
    const std::pair<u8, u32> cases[] = {{1, 2}, {0, 3}, {2, 1}, {3, 6},  {4, 8},
                                        {5, 8}, {6, 9}, {7, 0}, {200, 0}};
    for (const auto& [kind, state] : cases) {
        SCOPED_TRACE(int(kind));
        vcd::g_play_kind = kind;
        LogCapture log;
        EXPECT_EQ(VcdAppGetPlayState(), state);
        EXPECT_EQ(log.contains("VcdAppGetPlayState: PlayState unknown! " + std::to_string(kind)), state == 0);
    }
}

struct RepeatCase {
    u8 mode;
    u8 abCount;
    u32 host;
};

TEST_F(AppTest, RepeatModesMapToHostRepeatValues) {
    // These are the values ZEBU_COMMAND_REPEAT takes, so the host reads back its own numbers.
    // REPEAT_AB alone is not enough to choose one: the count makes it 5 with point A set and 6
    // with the A-B running. The unknown mode 3 answers 0, the same as off.
    const RepeatCase cases[] = {
        {vcd::REPEAT_OFF, 0, 0}, {vcd::REPEAT_ALL, 0, 2}, {vcd::REPEAT_TRACK, 0, 4},
        {vcd::REPEAT_AB, 1, 5},  {vcd::REPEAT_AB, 2, 6},  {3, 0, 0},
    };
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(int(c.mode) * 10 + c.abCount);
        vcd::g_repeat_mode = c.mode;
        vcd::A_B_count = c.abCount;
        EXPECT_EQ(VcdAppGetRepeatMode(), c.host);
    }
}

TEST_F(AppTest, GetLocationRefusesBadRecordsAndAnUnstartedNavigator) {
    vcd::tagNAV_VCD_LOCATION record{};
    // A pattern instead of zeros, because a refused call that cleared the record would otherwise
    // go unnoticed.
    std::memset(&record, 0xAA, sizeof record);
    const vcd::tagNAV_VCD_LOCATION untouched = record;
    vcd::pbc_mode = vcd::MODE_PLAYING;
    // Each row breaks one rule and keeps the others, so each result belongs to one cause. The last
    // row has a good record and size: the mode alone refuses it.
    const struct {
        vcd::tagNAV_VCD_LOCATION* record;
        u32 size;
        u8 mode;
        i32 result;
        const char* line;
    } cases[] = {
        {nullptr, 16, vcd::MODE_PLAYING, -2, "VcdAppGetLocation: NULL pointer!"},
        {&record, 15, vcd::MODE_PLAYING, -3, "VcdAppGetLocation: Invalid size!"},
        {&record, 16, vcd::MODE_NOT_STARTED, -1, "VcdAppGetLocation: vcd nav not started!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        vcd::pbc_mode = c.mode;
        LogCapture log;
        EXPECT_EQ(VcdAppGetLocation(c.record, c.size), c.result);
        EXPECT_TRUE(log.contains(c.line));
        EXPECT_EQ(std::memcmp(&record, &untouched, sizeof record), 0);
    }
}

TEST_F(AppTest, GetLocationWritesTheOfferedSizeAndThePosition) {
    vcd::pbc_mode = vcd::MODE_LIST_END;
    vcd::g_pbc_on = 1;
    vcd::g_track = 2;
    vcd::g_scene = 0x0103;
    // The four bytes are stored highest first, 02 00 12 34, whatever the byte order of the
    // machine.
    vcd::pbc_play_time = 0x02001234;
    // Twice the size of the record, leaving room to see a write past its end.
    u8 bytes[32];
    std::memset(bytes, 0xAA, sizeof bytes);
    auto* record = reinterpret_cast<vcd::tagNAV_VCD_LOCATION*>(bytes);
    EXPECT_EQ(VcdAppGetLocation(record, 32), 0);
    // The size field repeats the 32 the host offered, not the 16 bytes a record needs.
    EXPECT_EQ(record->size, 32u);
    EXPECT_EQ(record->mode, vcd::MODE_LIST_END);
    EXPECT_EQ(record->pbcOn, 1);
    EXPECT_EQ(record->track, 2);
    EXPECT_EQ(record->scene, 0x0103);
    EXPECT_EQ(std::vector<u8>(record->playTime, record->playTime + 4),
              (std::vector<u8>{0x02, 0x00, 0x12, 0x34}));
    // Bytes 7, 14, 15 and everything past the record stay the host's.
    EXPECT_EQ(bytes[7], 0xAA);
    for (u32 i = 14; i < sizeof bytes; ++i) EXPECT_EQ(bytes[i], 0xAA) << i;
    EXPECT_EQ(VcdAppGetLocationHandleSize(), 16u);
}

struct AudioCase {
    u8 track;
    u32 noAudio;
    u8 kind;
    u32 type;
    u32 count;
};

TEST_F(AppTest, AudioCountFollowsTheSegmentThePlayKindAndTheDiscType) {
    // The no-audio flag counts on track 1 only: the same flag on track 2 still gives 3. A normally
    // playing VCD has 3 choices, SVCD and HQVCD have 6, and a paused or halted disc has 0 whatever
    // its type.
    const AudioCase cases[] = {
        {1, 1, vcd::KIND_NORMAL, vcd::VCD_TYPE_VCD, 0},  // a segment without audio
        {1, 0, vcd::KIND_NORMAL, vcd::VCD_TYPE_VCD, 3},  {2, 1, vcd::KIND_NORMAL, vcd::VCD_TYPE_VCD, 3},
        {2, 0, vcd::KIND_NORMAL, vcd::VCD_TYPE_SVCD, 6}, {2, 0, vcd::KIND_NORMAL, vcd::VCD_TYPE_HQVCD, 6},
        {2, 0, vcd::KIND_PAUSED, vcd::VCD_TYPE_VCD, 0},  {2, 0, vcd::KIND_HALTED, vcd::VCD_TYPE_SVCD, 0},
    };
    for (const AudioCase& c : cases) {
        SCOPED_TRACE(int(c.track) * 1000 + c.noAudio * 100 + c.kind * 10 + c.type);
        vcd::g_track = c.track;
        vcd::fTrackNoAudio = c.noAudio;
        vcd::g_play_kind = c.kind;
        vcd::g_vcd_ver = c.type;
        // Starts at 99, so that an expected 0 has to be written by the query.
        u32 count = 99;
        EXPECT_EQ(VcdAppGetNumberOfAudio(&count), 0);
        EXPECT_EQ(count, c.count);
    }
    EXPECT_EQ(VcdAppGetNumberOfAudio(nullptr), -1);
}

TEST_F(AppTest, ChaptersTracksAndSettingsReadTheState) {
    // Track 1 of a video CD holds its file system, so chapters start at track 2 and run one behind
    // the tracks: last track 5 gives 4 chapters, and track 3 is chapter 2.
    vcd::g_track_last = 5;
    vcd::g_track = 3;
    EXPECT_EQ(VcdAppGetNumberOfChapters(), 4);
    EXPECT_EQ(VcdAppGetCurrentChapter(), 2);
    // No track and no table of contents yet: none, never a count below 0.
    vcd::g_track = vcd::kNoTrack;
    EXPECT_EQ(VcdAppGetCurrentChapter(), 0);
    vcd::g_track_last = 0;
    EXPECT_EQ(VcdAppGetNumberOfChapters(), 0);

    // Before a disc the setting; with one, the control in force: none
    // without lists, whatever the setting, which stays.
    const u8 mode = vcd::pbc_mode;
    struct PbcCase {
        u8 mode, setting;
        u32 psd;
        u8 answer;
    };
    // Before a disc 0xFF comes back as it was set, not reduced to 0 or 1. The two playing rows
    // differ only in the lists read: with 0 the setting 1 is answered with 0, with 112 it is
    // answered with 1.
    for (const PbcCase& c : {PbcCase{vcd::MODE_NOT_STARTED, 0, 0, 0}, PbcCase{vcd::MODE_NOT_STARTED, 1, 0, 1},
                             PbcCase{vcd::MODE_NOT_STARTED, 0xFF, 0, 0xFF}, PbcCase{vcd::MODE_PLAYING, 1, 0, 0},
                             PbcCase{vcd::MODE_PLAYING, 1, 112, 1}, PbcCase{vcd::MODE_STOPPED, 0, 112, 0}}) {
        vcd::pbc_mode = c.mode;
        vcd::g_psd_read = c.psd;
        VcdAppSetPBCMode(c.setting);
        EXPECT_EQ(VcdAppIsPBCOn(), c.answer) << int(c.mode) << " " << int(c.setting) << " " << c.psd;
        EXPECT_EQ(vcd::g_pbc_on.load(), c.setting);
    }
    vcd::pbc_mode = mode;
    vcd::g_psd_read = 0;
    vcd::g_random_mode = vcd::kRandomShuffle;
    EXPECT_EQ(VcdAppGetRandomMode(), vcd::kRandomShuffle);
    EXPECT_EQ(VcdAppGetTitleInfo(), 2048u);
}

TEST_F(AppTest, CurrentAudioIsReadUnderTheParameterSemaphore) {
    vcd::current_audio_stream = 4;
    LogCapture log;
    EXPECT_EQ(VcdAppGetCurrentAudio(), 0);  // no semaphore before the set-up
    EXPECT_TRUE(log.contains("VcdAppGetCurrentAudio: no parameter semaphore"));
    // Created free to take: the first read below returns although nobody has given the semaphore.
    vcd::prm_sem = OS_SemBCreate(0, 1);
    EXPECT_EQ(VcdAppGetCurrentAudio(), 4);
    // Given back: a second read does not wait.
    EXPECT_EQ(VcdAppGetCurrentAudio(), 4);
    OS_SemDelete(vcd::prm_sem.exchange(0));
}

TEST_F(AppTest, PlayTimeSelectsTheDisplayModeAndSumsTheShownTime) {
    // Stopped: the display shows the disc's total time, 62:05, in every mode.
    vcd::pbc_mode = vcd::MODE_STOPPED;
    vcd::VERSION_FLG = 1;
    // The digits are packed two to a byte, 62 minutes and 05 seconds. That is 62 * 60 + 5 = 3725
    // seconds, the same as the 1:02:05 put into the record below.
    vcd::g_max_time = 0x620500;
    // Without this semaphore the query answers 0, as the end of the test shows.
    vcd::time_sem = OS_SemBCreate(0, 1);
    // The display numbers do not follow the order of the host's modes, so they need a table and
    // not an offset. The invalid mode 7 is logged and then shown like mode 2, as display 5.
    const std::pair<u8, i32> modes[] = {{0, 2}, {1, 3}, {2, 5}, {3, 6}, {4, 4}, {7, 5}};
    for (const auto& [mode, display] : modes) {
        SCOPED_TRACE(int(mode));
        vcd::time_info.hours = 1;
        vcd::time_info.minutes = 2;
        vcd::time_info.seconds = 5;
        LogCapture log;
        EXPECT_EQ(VcdAppGetPlayTime(mode), 3725u);
        EXPECT_EQ(vcd::time_info.displayMode, display);
        EXPECT_EQ(log.contains("VcdAppGetPlayTime: invalid mode 7"), mode == 7);
    }
    // Torn down, the record's semaphore is gone: host threads asking at once
    // get 0 and leave the record alone.
    OS_SemDelete(vcd::time_sem.exchange(0));
    // Mode 4 would set the display to 4, so a 2 that stays proves the record was not touched.
    vcd::time_info.displayMode = 2;
    EXPECT_EQ(VcdAppGetPlayTime(4), 0u);
    EXPECT_EQ(vcd::time_info.displayMode, 2);
}

TEST_F(AppTest, PlayRateIsSignedByDirection) {
    navcd::AnswerOut("GetRate", 2000);
    EXPECT_EQ(VcdAppGetPlayRate(), 2000);
    navcd::AnswerOut("GetRate.direction", 1);
    // The rate of 2000 is still in force; only the direction has changed, and 1 turns the sign.
    EXPECT_EQ(VcdAppGetPlayRate(), -2000);
    // The call now fails while 2000 is still set as its output, so the 0 shows that the rate of a
    // failed call is not used.
    navcd::Answer("GetRate", -1);
    LogCapture log;
    EXPECT_EQ(VcdAppGetPlayRate(), 0);
    EXPECT_TRUE(log.contains("VcdAppGetPlayRate -- VcdAppGetPlayRate() failed!"));
}

TEST_F(AppTest, StubbedQueriesAndSettingsOnlyLog) {
    LogCapture log;
    EXPECT_EQ(VcdAppGetNumberOfTitles(), 0u);
    EXPECT_EQ(VcdAppGetCurrentTitle(), 0u);
    (void)VcdAppSetDigitalAudioOutput(1);
    (void)VcdAppSetAspectRatio(1);
    (void)VcdAppSetVideoFormat(1);
    // Counted twice because the query for the current title logs this same line.
    EXPECT_EQ(log.count("VcdAppGetNumberOfTitles: stubbed"), 2u);
    EXPECT_TRUE(log.contains("VcdAppSetDigitalAudioOutput: stubbed"));
    EXPECT_TRUE(log.contains("VcdAppSetAspectRatio: stubbed"));
    EXPECT_TRUE(log.contains("VcdAppSetVideoFormat: stubbed"));
    // The three settings reach neither the engine nor the task.
    EXPECT_EQ(navcd::Lines(), Lines{});
    EXPECT_EQ(Queued(), Lines{});
}

}  // namespace
}  // namespace vcd_app_test
