// The time display on the rig's Video CD: every display mode, the playback
// modes that show a fixed time, SVCD halving, the cut before a run of audio
// tracks and the chapter bookkeeping.
#include <cstdio>

#include "time_rig.h"

namespace vcd_time_test {
namespace {

std::string Shown() {
    char text[16];
    std::snprintf(text, sizeof text, "%u:%02u:%02u", vcd::time_info.hours, vcd::time_info.minutes,
                  vcd::time_info.seconds);
    return text;
}

u32 Frames(u32 combined) {
    return CdBcdToBin(u8(combined >> 16)) * 4500u + CdBcdToBin(u8(combined >> 8)) * 75u + CdBcdToBin(u8(combined));
}
u32 MsfOf(u32 frames) { return Msf(frames / 4500, frames % 4500 / 75, frames % 75); }
u8 Bcd(u32 value) { return CdBinToBcd(u8(value)); }

// Track 2 (00:30:00 to 01:57:74, 6600 frames or 88 s) plays; 00:30 of it
// shown as elapsed.
class TimeDisplayTest : public TimeTest {
protected:
    void SetUp() override {
        TimeTest::SetUp();
        vcd::g_track = 2;
        vcd::g_track_prev = 2;
        vcd::g_time = 0x0030;
    }
    static std::string Refresh(i32 display_mode, u32 position) {
        vcd::time_info.displayMode = display_mode;
        At(position);
        vcd::update_timedisp_vcd();
        return Shown();
    }
};

// The disc counts from track 2 (00:30:00) to the lead-out, from track 1
// (00:02:00) while lists play: 11251 frames (150 s) to 03:00:00, or 13351
// (178 s).
TEST_F(TimeDisplayTest, DisplayModesWhilePlaying) {
    struct Case {
        i32 display;
        u32 position;
        u8 lists, version_flag;
        u32 lead_out;
        const char* shown;
    };
    const u32 lead = Msf(3, 0, 0);
    const Case cases[] = {
        {2, Msf(1, 0, 38), 0, 1, lead, "0:00:30"},  // the elapsed time as kept
        {2, Msf(1, 0, 38), 0, 2, lead, "0:00:15"}, {3, Msf(1, 0, 38), 0, 1, lead, "0:00:58"},  // 88 s - 30 s
        {3, Msf(1, 0, 38), 0, 2, lead, "0:00:29"},  // SVCD: half the length less half the elapsed
        {4, Msf(1, 0, 38), 0, 1, lead, "0:02:30"},
        {4, Msf(1, 0, 38), 0, 2, lead, "0:01:15"}, {4, Msf(1, 0, 38), 1, 1, lead, "0:02:58"},
        {4, Msf(1, 0, 38), 0, 1, Msf(75, 0, 0), "1:14:30"},
        {5, Msf(1, 0, 38), 0, 1, lead, "0:00:31"},  // 2288 frames from track 2: 38 frames round up
        {5, Msf(1, 0, 37), 0, 1, lead, "0:00:30"},  // 37 frames do not
        {5, Msf(1, 0, 38), 1, 1, lead, "0:00:59"},  // with playback control from track 1
        {5, Msf(0, 20, 0), 0, 1, lead, "0:00:00"},  // before track 2
        {6, Msf(1, 0, 38), 0, 1, lead, "0:01:59"},  // 150 s less the 31 elapsed
        {6, Msf(1, 0, 37), 0, 1, lead, "0:02:00"}, {6, Msf(1, 0, 38), 0, 2, lead, "0:01:00"},
        {0, Msf(1, 0, 38), 0, 1, lead, "0:00:30"}, {7, Msf(1, 0, 38), 0, 1, lead, "0:00:30"},
    };
    for (const Case& c : cases) {
        LoadToc({{Msf(0, 2, 0), kDataControl}, {Msf(0, 30, 0), kDataControl}, {Msf(2, 0, 0), kDataControl}},
                c.lead_out);
        vcd::g_pbc_on = c.lists;
        vcd::g_psd_read = c.lists;
        vcd::VERSION_FLG = c.version_flag;
        EXPECT_EQ(Refresh(c.display, c.position), c.shown)
            << "display " << c.display << " at " << Text(c.position) << " flag " << int(c.version_flag);
    }
    vcd::g_psd_read = 0;
}

// Elapsed and remaining are parts of the length shown, halved or not, at
// every position in the track and on the disc: the track's elapsed time is
// held to its length, and the disc counts all three from one start.
TEST_F(TimeDisplayTest, ElapsedAndRemainingAddUpToTheLengthShown) {
    auto seconds = [](i32 display, u32 position) {
        const std::string t = Refresh(display, position);
        u32 h = 0, m = 0, s = 0;
        std::sscanf(t.c_str(), "%u:%u:%u", &h, &m, &s);
        return h * 3600 + m * 60 + s;
    };
    for (const u8 flag : {1, 2})
        for (const u8 lists : {0, 1}) {
            LoadToc({{Msf(0, 2, 0), kDataControl}, {Msf(0, 30, 0), kDataControl}, {Msf(2, 0, 0), kDataControl}},
                    Msf(3, 0, 0));
            vcd::g_pbc_on = lists;
            vcd::g_psd_read = lists;
            vcd::VERSION_FLG = flag;
            const u32 disc = seconds(4, Msf(0, 30, 0));
            const u32 track = (88 / (flag == 2 ? 2 : 1));
            for (u32 frames = Frames(Msf(0, 30, 0)); frames <= Frames(Msf(2, 10, 0)); frames += 37) {
                const u32 at = MsfOf(frames);
                const u32 elapsed = (frames - Frames(Msf(0, 30, 0))) / 75;
                vcd::g_time = u16(Bcd(elapsed / 60) << 8 | Bcd(elapsed % 60));
                SCOPED_TRACE(::testing::Message() << "flag " << int(flag) << " lists " << int(lists) << " at "
                                                  << Text(at));
                EXPECT_EQ(seconds(5, at) + seconds(6, at), disc);
                EXPECT_EQ(seconds(2, at) + seconds(3, at), track);
            }
        }
    vcd::g_psd_read = 0;
}

// Between the choice of a track and its first position (the old stream is
// still being stopped) the record holds the last track's position and
// elapsed time: the new track's times start from its start.
TEST_F(TimeDisplayTest, ATrackJustChosenShowsItsStartNotTheLastTracksPosition) {
    LoadToc({{Msf(0, 2, 0), kDataControl}, {Msf(0, 30, 0), kDataControl}, {Msf(2, 0, 0), kDataControl}},
            Msf(3, 0, 0));
    vcd::g_pbc_on = 1;
    vcd::g_psd_read = 1;
    vcd::g_track = 1;
    At(Msf(0, 5, 0));  // three seconds into a segment of the data track
    vcd::g_time = 0x0003;
    vcd::g_track = 2;
    const std::pair<i32, const char*> shown[] = {
        {2, "0:00:00"},  // the track's elapsed time
        {3, "0:01:28"},  // all of it remains
        {5, "0:00:28"},  // the disc's, from track 1 while lists play: track 2's start
    };
    for (const auto& [display, text] : shown) {
        vcd::time_info.displayMode = display;
        vcd::update_timedisp_vcd();
        EXPECT_EQ(Shown(), text) << "display " << display;
    }
    vcd::g_psd_read = 0;
}

TEST_F(TimeDisplayTest, NotStartedShowsNothingAndStoppedShowsTheDisc) {
    struct Case {
        u8 mode, version_flag;
        u32 lead_out;
        const char* shown;
    };
    const Case cases[] = {
        {vcd::MODE_NOT_STARTED, 1, Msf(3, 0, 0), "0:00:00"},
        {vcd::MODE_STOPPED, 1, Msf(3, 0, 0), "0:03:00"},
        {vcd::MODE_STOPPED, 2, Msf(3, 0, 0), "0:01:30"},  // an odd minute gives half a minute
        {vcd::MODE_STOPPED, 1, Msf(75, 10, 0), "1:15:10"},
        {vcd::MODE_STOPPED, 2, Msf(75, 10, 0), "0:37:35"},
    };
    for (const Case& c : cases) {
        vcd::pbc_mode = c.mode;
        vcd::VERSION_FLG = c.version_flag;
        vcd::g_max_time = c.lead_out;
        vcd::g_track_prev = 0;
        for (const i32 display : {2, 4, 6}) {
            EXPECT_EQ(Refresh(display, Msf(2, 30, 0)), c.shown) << int(c.mode) << " " << Text(c.lead_out);
            EXPECT_EQ(vcd::g_track_prev.load(), 2) << "fixed times always count as moved on";
        }
    }
}

TEST_F(TimeDisplayTest, TrackBeforeAudioTracksEndsFiveSecondsEarlier) {
    LoadToc({{Msf(0, 2, 0), kDataControl}, {Msf(0, 30, 0), kDataControl}, {Msf(2, 0, 0), kAudioControl}},
            Msf(3, 0, 0), 2);
    EXPECT_EQ(Refresh(3, Msf(1, 0, 0)), "0:00:53");  // 6225 frames (83 s) - 30 s

    struct Case {
        u32 position;
        u8 prev;
    };
    // The track's display ends at 01:52:74; past it the track has not moved on.
    for (const Case c : {Case{Msf(1, 52, 73), 2}, Case{Msf(1, 54, 0), 0}, Case{Msf(0, 30, 0), 0}}) {
        vcd::g_track_prev = 0;
        Refresh(2, c.position);
        EXPECT_EQ(vcd::g_track_prev.load(), c.prev) << Text(c.position);
    }
    LoadVideoCd();  // without the audio run 01:54:00 lies in the track
    vcd::g_track_prev = 0;
    Refresh(2, Msf(1, 54, 0));
    EXPECT_EQ(vcd::g_track_prev.load(), 2);
}

TEST_F(TimeDisplayTest, VolumesTracksAndChapter) {
    vcd::g_info_vcd[vcd::INFO_VOLUME_COUNT + 1] = 2;
    vcd::g_info_vcd[vcd::INFO_VOLUME_NUMBER + 1] = 1;
    struct Case {
        u8 mode, track, prev, play_kind, cdda;
        u16 chapter, prev_after;
    };
    const Case cases[] = {
        {vcd::MODE_PLAYING, 3, 2, vcd::KIND_NORMAL, 0, 2, 3},
        {vcd::MODE_PLAYING, 3, 3, vcd::KIND_NORMAL, 0, 99, 3},  // unchanged: not rewritten
        {vcd::MODE_PLAYING, 3, 2, vcd::KIND_PAUSED, 1, 2, 2},   // a paused audio track
        {vcd::MODE_PLAYING, 3, 2, vcd::KIND_PAUSED, 0, 2, 3},
        {vcd::MODE_STOPPED, vcd::kNoTrack, 3, vcd::KIND_HALTED, 0, 2, 0xFF},  // the track count
        {vcd::MODE_LIST_END, vcd::kNoTrack, 3, vcd::KIND_NORMAL, 0, 0, 3},
    };
    for (const Case& c : cases) {
        vcd::pbc_mode = c.mode;
        vcd::g_track = c.track;
        vcd::g_track_prev = c.prev;
        vcd::g_play_kind = c.play_kind;
        vcd::cdda_track = c.cdda;
        vcd::time_info.chapter = 99;
        Refresh(2, Msf(2, 30, 0));
        EXPECT_EQ(vcd::time_info.chapter, c.chapter) << int(c.mode) << " track " << int(c.track);
        EXPECT_EQ(vcd::g_track_prev.load(), c.prev_after) << int(c.mode) << " track " << int(c.track);
        EXPECT_EQ(vcd::time_info.volumeCount, 2u);
        EXPECT_EQ(vcd::time_info.volumeNumber, 1u);
        EXPECT_EQ(vcd::time_info.trackCount, 2u);
    }
    vcd::cd_max_tno = 0;
    Refresh(2, 0);
    EXPECT_EQ(vcd::time_info.trackCount, 0u) << "no disc has no tracks";
}

}  // namespace
}  // namespace vcd_time_test
