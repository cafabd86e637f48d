// Time searches: an absolute disc time finds its track, a time within the
// current track becomes a disc time unless it lands too near the end.
#include "time_rig.h"

namespace vcd_time_test {
namespace {

TEST_F(TimeTest, DiscTimeSearchFindsTheVideoTrack) {
    struct Case {
        u32 time;
        u8 track;
    };
    const Case cases[] = {
        {Msf(0, 10, 0), 0},                                            // track 1 holds the files
        {Msf(0, 30, 0), 2}, {Msf(1, 57, 73), 2}, {Msf(1, 57, 74), 0},  // the end itself is outside
        {Msf(2, 0, 0), 3},  {Msf(2, 59, 0), 0},
    };
    for (const Case& c : cases) {
        u8 msf[3];
        vcd::split_msf(c.time, msf);
        EXPECT_EQ(vcd::timesearch_valid(1, msf), c.track) << Text(c.time);
    }
    LoadToc({{Msf(0, 2, 0), kDataControl}}, Msf(0, 30, 0));
    u8 msf[3] = {0x00, 0x10, 0x00};
    EXPECT_EQ(vcd::timesearch_valid(1, msf), 0);
}

TEST_F(TimeTest, SearchWithinTheTrackStopsThirtySixFramesBeforeItsEnd) {
    // Track 2: 00:30:00 to 01:57:74, so 01:27:38 in it is 36 frames before the end.
    struct Case {
        u32 offset;
        u8 end_flag;
        u8 result;
        const char* written;
    };
    const Case cases[] = {
        {Msf(0, 10, 0), 0, 2, "00:40:00"},
        {Msf(1, 27, 38), 0, 2, "01:57:38"},
        {Msf(1, 27, 39), 0, 0, "01:27:39"},  // 35 frames before the end: refused, left as given
        {Msf(5, 0, 0), 0, 0, "05:00:00"},
        {Msf(0, 10, 0), 1, 0, "00:40:00"},  // the end of play is already on its way
    };
    for (const Case& c : cases) {
        vcd::g_track = 2;
        vcd::pbc_end_flag = c.end_flag;
        u8 msf[3];
        vcd::split_msf(c.offset, msf);
        EXPECT_EQ(vcd::timesearch_valid(0, msf), c.result) << Text(c.offset);
        EXPECT_EQ(Text(msf), c.written) << Text(c.offset);
        EXPECT_EQ(Text(vcd::s_msf) + " " + Text(vcd::e_msf), "00:30:00 01:57:74");
    }
}

TEST_F(TimeTest, SearchWithinASegmentUsesTheRangeItPlays) {
    vcd::g_pbc_on = 1;
    vcd::g_track = 1;
    vcd::split_msf(Msf(0, 4, 0), vcd::s_msf);
    vcd::split_msf(Msf(0, 7, 74), vcd::e_msf);
    u8 msf[3] = {0x00, 0x02, 0x00};
    EXPECT_EQ(vcd::timesearch_valid(0, msf), 1);
    EXPECT_EQ(Text(msf), "00:06:00");
    EXPECT_EQ(Text(vcd::e_msf), "00:07:74");

    vcd::g_pbc_on = 0;  // without playback control track 1 is the files' track
    u8 again[3] = {0x00, 0x02, 0x00};
    EXPECT_EQ(vcd::timesearch_valid(0, again), 1);
    EXPECT_EQ(Text(again), "00:04:00");
    EXPECT_EQ(Text(vcd::e_msf), "00:27:74");
}

TEST_F(TimeTest, SearchWithoutATrackIsRefused) {
    vcd::g_track = vcd::kNoTrack;
    u8 msf[3] = {0x00, 0x00, 0x10};
    EXPECT_EQ(vcd::timesearch_valid(0, msf), 0);
}

}  // namespace
}  // namespace vcd_time_test
