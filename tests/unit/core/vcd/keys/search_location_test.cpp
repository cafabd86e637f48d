// Time search, saved locations and random order on the rig's disc.
#include "key_rig.h"

namespace vcd_keys_test {
namespace {

// The time bytes are BCD, so printing them in hex gives the digits as read: the bytes 01 04 00
// become "01:04:00". The result is a one-entry list, so a failed comparison shows the whole time
// as text.
Lines Msf(const u8* msf) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X", msf[0], msf[1], msf[2]);
    return {text};
}

// An hour is longer than track 2 lasts. The refusal must log, send its one event and leave the
// track alone. Comparing the full call list, not just the events, also shows that no drive call
// was made.
TEST_F(KeyTest, ATimeSearchPastTheTrackIsRefused) {
    In(vcd::MODE_PLAYING);
    vcd::g_track = 2;
    LogCapture log;
    Key(vcd::KEY_TIME_SEARCH, 3600);
    EXPECT_TRUE(log.contains("timesearch invalid"));
    EXPECT_EQ(navcd::Lines(), Lines{"event 0 0 0"});
    EXPECT_EQ(vcd::g_track.load(), 2);
}

// Input and expected start of one search. With flag 1, 60 s after 00:04:00 is 01:04:00. With flag
// 2 the same 60 s count as 120 on the disc, giving 02:04:00, and with flag 3, 90 s count as 180,
// giving 03:04:00.
struct SearchCase {
    u8 versionFlag;
    u32 seconds;
    const char* start;
};

// Track 2 starts at 00:04:00; SVCD and HQ-VCD times are half the disc's.
TEST_F(KeyTest, ATimeSearchPlaysFromTheTimeInTheTrack) {
    const SearchCase cases[] = {{1, 60, "01:04:00"}, {2, 60, "02:04:00"}, {3, 90, "03:04:00"}};
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(int(c.versionFlag));
        ResetState();
        ServeToc();
        vcd::VERSION_FLG = c.versionFlag;
        // The search starts from a pause with both A-B points set, so the checks below can show
        // that it cancels A-B first (event 12) and then returns to normal play (event 2).
        In(vcd::MODE_PLAYING, vcd::KIND_PAUSED);
        vcd::g_track = 2;
        vcd::g_repeat_mode = vcd::REPEAT_AB;
        vcd::A_B_count = 2;
        navcd::Clear();
        Key(vcd::KEY_TIME_SEARCH, c.seconds);
        EXPECT_EQ(Msf(vcd::s_msf), Lines{c.start});
        EXPECT_EQ(Events(), (Lines{"event 12 0 0", "event 2 0 0"}));
        EXPECT_EQ(vcd::g_play_kind.load(), vcd::KIND_NORMAL);
        EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_PLAYING);
        EXPECT_EQ(vcd::A_B_count.load(), 0);
    }
}

// The time is stored high byte first, whatever the byte order of the host: 0x03061020 becomes 03
// 06 10 20.
vcd::tagNAV_VCD_LOCATION Location(u8 mode, u8 pbc, u8 track, u16 scene, u32 time) {
    vcd::tagNAV_VCD_LOCATION r{};
    r.size = 16;
    r.mode = mode;
    r.pbcOn = pbc;
    r.track = track;
    r.scene = scene;
    r.playTime[0] = u8(time >> 24);
    r.playTime[1] = u8(time >> 16);
    r.playTime[2] = u8(time >> 8);
    r.playTime[3] = u8(time);
    return r;
}

// Playback control is on at the start and off in the record, so finding it off proves that the
// record's state was restored. Unlike the time search, the stored time is not doubled for flag 2:
// bytes 06 10 20 give 06:10:00 for both flags, with the frames dropped.
TEST_F(KeyTest, ALocationStopsThenRestoresItsStateAndSearchesItsDiscTime) {
    for (u8 flag : {u8(1), u8(2)}) {
        SCOPED_TRACE(int(flag));
        ResetState();
        ServeToc();
        vcd::VERSION_FLG = flag;
        In(vcd::MODE_PLAYING, vcd::KIND_NORMAL, 1);
        vcd::tagNAV_VCD_LOCATION record = Location(vcd::MODE_PLAYING, 0, 3, 7, 0x03061020);
        navcd::Clear();
        vcd::play_location(&record);
        const Lines events = Events();
        // An assertion that ends the test here, because front() on an empty list is undefined.
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front(), "event 3 1 0");
        EXPECT_EQ(vcd::g_pbc_on.load(), 0);
        EXPECT_EQ(vcd::g_scene.load(), 7);
        EXPECT_EQ(vcd::g_track.load(), 3);
        EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_PLAYING);
        // The disc's own time, to the second, on every kind of disc.
        EXPECT_EQ(Msf(vcd::s_msf), Lines{"06:10:00"});
    }
}

TEST_F(KeyTest, ALocationInTheLastVideoTrackEndsBeforeTheAudioTracks) {
    In(vcd::MODE_STOPPED, vcd::KIND_HALTED);
    vcd::tagNAV_VCD_LOCATION record = Location(vcd::MODE_PLAYING, 0, 4, 1, 0x04120000);
    // The two margins add up to 526 frames, which is 7 seconds and 1 frame at 75 frames a second.
    // Taken from 20:00:00 that leaves 19:52:74.
    vcd::play_location(&record);
    // Track 5 starts at 20:00:00: 151 frames, then 375 more.
    EXPECT_EQ(Msf(vcd::e_msf), Lines{"19:52:74"});
    // Nothing was playing, so no stop event comes before the play event, unlike a location taken
    // during play.
    EXPECT_EQ(Events(), Lines{"event 2 0 0"});
}

TEST_F(KeyTest, ANullLocationOnlyLogs) {
    In(vcd::MODE_PLAYING);
    LogCapture log;
    vcd::play_location(nullptr);
    EXPECT_TRUE(log.contains("Location handle is NULL!"));
    EXPECT_EQ(navcd::Lines(), Lines{});
    EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_PLAYING);
}

TEST_F(KeyTest, ALocationKeyPlaysTheSlotsRecordAndGivesTheSlotBack) {
    In(vcd::MODE_STOPPED, vcd::KIND_HALTED);
    const vcd::tagNAV_VCD_LOCATION record = Location(vcd::MODE_PLAYING, 0, 3, 1, 0x03061020);
    std::vector<vcd::tagNAV_VCD_LOCATION*> taken;
    // Takes slots until none is left. The only slot that can be free after the key is then the one
    // the key gave back.
    for (vcd::tagNAV_VCD_LOCATION* slot = vcd::location_slot_take(&record); slot;
         slot = vcd::location_slot_take(&record))
        taken.push_back(slot);
    ASSERT_FALSE(taken.empty());
    // The key's parameter carries the slot's address as an integer, so it must point to a slot
    // that is still taken.
    Key(vcd::KEY_LOCATION, reinterpret_cast<uintptr_t>(taken.back()));
    EXPECT_EQ(Msf(vcd::s_msf), Lines{"06:10:00"});
    // The key's slot is free again.
    vcd::tagNAV_VCD_LOCATION* again = vcd::location_slot_take(&record);
    EXPECT_EQ(again, taken.back());
    // The retaken slot replaces its old entry, so the loop below releases each slot once.
    taken.pop_back();
    taken.push_back(again);
    for (auto* slot : taken) vcd::location_slot_release(slot);
}

TEST_F(KeyTest, RandomOnPutsTheCurrentTrackFirstInANewOrder) {
    const u32 seed = 11;
    vcd::com_random_set_test_seed(&seed);
    vcd::g_track = 4;
    vcd::pbc_shuffle();
    vcd::com_random_set_test_seed(nullptr);
    EXPECT_EQ(vcd::g_random_mode.load(), vcd::kRandomShuffle);
    // The checks below read four entries, so a shorter order must end the test here.
    ASSERT_EQ(vcd::g_pg_entry_max, 4);
    EXPECT_EQ(vcd::g_pg_entry[0], 4);
    // Sorting a copy checks that each video track appears exactly once, without depending on the
    // order the seed produces.
    std::vector<u16> order(vcd::g_pg_entry, vcd::g_pg_entry + 4);
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<u16>{2, 3, 4, 5}));
    EXPECT_EQ(vcd::g_pg_play_point, 0);

    // The same call switches random off when it is on.
    vcd::pbc_shuffle();
    EXPECT_EQ(vcd::g_random_mode.load(), 0);
}

TEST_F(KeyTest, NextAndPreviousWithoutPlaybackControlFollowTheTrackOrder) {
    In(vcd::MODE_PLAYING);
    // The video tracks are 2 to 5, so next wraps from 5 to 2, while previous from 3 simply steps
    // back to 2. The second number of event 10 tells the direction: 0 for next, 1 for previous.
    vcd::g_track = 5;  // the last track
    Key(vcd::KEY_NEXT);
    // Repeat off: past the last track the order starts again.
    EXPECT_EQ(vcd::g_track.load(), 2);
    EXPECT_EQ(Events(), Lines{"event 10 0 1"});

    vcd::g_track = 3;
    navcd::Clear();
    Key(vcd::KEY_PREVIOUS, 1);
    EXPECT_EQ(vcd::g_track.load(), 2);
    EXPECT_EQ(Events(), Lines{"event 10 1 1"});
}

}  // namespace
}  // namespace vcd_keys_test
