// Track times from the table of contents and the position and track queries
// built on them, on the three-track Video CD of the rig.
#include "time_rig.h"

namespace vcd_time_test {
namespace {

struct TrackCase {
    u8 track_bcd;
    u16 result;
    const char* start;
    const char* end;
};

TEST_F(TimeTest, TrackTimesEndBeforeTheNextTrackOrTheLeadOut) {
    const TrackCase cases[] = {
        {0x01, 0, "00:02:00", "00:27:74"},  // 00:30:00 - 151 frames
        {0x02, 0, "00:30:00", "01:57:74"},
        {0x03, 0, "02:00:00", "02:57:74"},  // the last track: lead-out 03:00:00 - 151 frames
        {0x04, 0xFFFF, "00:00:00", "00:00:00"},
        {0x00, 0xFFFF, "00:00:00", "00:00:00"},
        {0x1A, 0xFFFF, "00:00:00", "00:00:00"},  // not BCD
        {0xFF, 0xFFFF, "00:00:00", "00:00:00"},  // no track
    };
    for (const TrackCase& c : cases) {
        u8 start[3] = {0x77, 0x77, 0x77}, end[3] = {0x77, 0x77, 0x77};
        EXPECT_EQ(vcd::com_tno_time_get(c.track_bcd, start, end), c.result) << int(c.track_bcd);
        EXPECT_EQ(Text(start), c.start) << int(c.track_bcd);
        EXPECT_EQ(Text(end), c.end) << int(c.track_bcd);
    }
}

// Damaged tables index nothing: each case spoils one field of the rig's TOC.
TEST_F(TimeTest, DamagedTableOfContentsGivesNoTimes) {
    struct Damage {
        const char* what;
        u32 entry, byte;
        u8 value;
        u8 track_bcd;
    };
    const Damage cases[] = {
        {"first track not BCD", 0, 2, 0x0C, 0x02},         {"first track 0: no track 0", 0, 2, 0x00, 0x00},
        {"last track not BCD", 1, 2, 0xB0, 0x02},          {"start not BCD", 4, 3, 0x6A, 0x02},
        {"next start not BCD", 5, 4, 0x7F, 0x02},          {"lead-out not BCD", 2, 2, 0xA0, 0x03},
        {"lead-out inside the pre-gap", 2, 2, 0x00, 0x03},  // 00:00:00 cannot lose 151 frames
        {"last track beyond the table", 1, 2, 0x05, 0x04},  // track 4 has no entry: its next is zero
    };
    for (const Damage& d : cases) {
        LoadVideoCd();
        vcd::g_toc_info[d.entry][d.byte] = d.value;
        u8 start[3], end[3];
        EXPECT_EQ(vcd::com_tno_time_get(d.track_bcd, start, end), 0xFFFF) << d.what;
        EXPECT_EQ(Text(start) + " " + Text(end), "00:00:00 00:00:00") << d.what;
    }
}

TEST_F(TimeTest, TrackSecondsStopAtTheVideoTrackCount) {
    struct Case {
        u8 track;
        u32 result, start, end;
    };
    // Two video tracks: 2 is the largest number asked for.
    for (const Case c : {Case{1, 1, 2, 27}, Case{2, 1, 30, 117}, Case{3, 0, 0, 0}, Case{0, 0, 0, 0}}) {
        u32 start = 0, end = 0;
        EXPECT_EQ(vcd::get_track_time(c.track, &start, &end), c.result) << int(c.track);
        EXPECT_EQ(start, c.start) << int(c.track);
        EXPECT_EQ(end, c.end) << int(c.track);
    }
    EXPECT_EQ(vcd::get_max_number_track(), 2);
    vcd::cd_max_tno = 0;  // nothing loaded
    EXPECT_EQ(vcd::get_max_number_track(), 0);
}

TEST_F(TimeTest, CurrentTrackEnclosesThePositionWithBothEnds) {
    struct Case {
        u32 position;
        u8 track;
    };
    const Case cases[] = {
        {Msf(0, 2, 0), 1},   {Msf(0, 27, 74), 1}, {Msf(0, 28, 0), 0},  // the pre-gap of track 2
        {Msf(0, 30, 0), 2},  {Msf(1, 57, 74), 2}, {Msf(2, 0, 0), 3},
        {Msf(2, 57, 74), 3}, {Msf(2, 58, 0), 0},  {Msf(0, 0, 0), 0},
    };
    for (const Case& c : cases) {
        vcd::pbc_play_time = c.position;
        EXPECT_EQ(vcd::vcd_current_track(), c.track) << Text(c.position);
    }
    vcd::cd_max_tno = 0;
    vcd::pbc_play_time = Msf(0, 30, 0);
    EXPECT_EQ(vcd::vcd_current_track(), 0);
}

TEST_F(TimeTest, PlayingTimesInSeconds) {
    vcd::g_track = 2;
    At(Msf(1, 2, 74));
    vcd::g_time = 0x0132;  // 01:32 elapsed
    EXPECT_EQ(vcd::get_disk_playing_time(), 62u);
    EXPECT_EQ(vcd::get_title_time(), 92u);
    EXPECT_EQ(vcd::get_track_num(), 2);
    EXPECT_EQ(vcd::get_vcd_max_time(), 180u);
    vcd::VERSION_FLG = 2;  // SVCD and HQ-VCD times are twice the real ones
    EXPECT_EQ(vcd::get_vcd_max_time(), 90u);
}

TEST_F(TimeTest, FirstVideoTrackAndDataTracks) {
    EXPECT_EQ(vcd::first_video_track(), 2);
    LoadToc({{Msf(0, 2, 0), kDataControl},
             {Msf(0, 30, 0), kDataControl},
             {Msf(1, 0, 0), kAudioControl},
             {Msf(1, 30, 0), kAudioControl}},
            Msf(2, 0, 0), 2);
    const bool data[] = {false, true, true, false, false, false};
    for (u8 track = 0; track <= 5; ++track) EXPECT_EQ(vcd::is_data_track(track), data[track]) << int(track);
    EXPECT_FALSE(vcd::is_data_track(100));
    EXPECT_FALSE(vcd::is_data_track(0xFF));
    vcd::g_toc_info[4][1] = 0x3C;  // a track number that is not BCD
    EXPECT_EQ(vcd::first_video_track(), vcd::kNoTrack);
}

TEST_F(TimeTest, TrackEndBeyondTheRangeStepsBack) {
    struct Case {
        u8 track;
        u32 e_msf;
        u8 result;
    };
    const Case cases[] = {
        {2, Msf(0, 50, 0), 1},   // the range ends inside track 2
        {2, Msf(1, 57, 74), 2},  // exactly at its end
        {3, Msf(2, 10, 0), 3},   // the last track stays
        {0xFF, Msf(1, 0, 0), 0xFF},
    };
    for (const Case& c : cases) {
        vcd::g_track = c.track;
        vcd::split_msf(c.e_msf, vcd::e_msf);
        EXPECT_EQ(vcd::check_g_track_end(), c.result) << int(c.track) << " " << Text(c.e_msf);
        EXPECT_EQ(vcd::g_track.load(), c.result);
    }
}

}  // namespace
}  // namespace vcd_time_test
