// The dispatch of a key message: refused before the start, the saved
// location's slot checked in every started mode, numbers as tracks without
// playback control.
#include "key_rig.h"

namespace vcd_keys_test {
namespace {

// A refusal in this rig is the single line "event 0 0 0"; any other recorded call, mode change or
// queued key fails the loop. The state is set again for each key, so one key's effect cannot hide
// another's.
TEST_F(KeyTest, EveryKeyIsRefusedBeforeTheDiscStarted) {
    for (u32 key = 0; key <= vcd::KEY_LOCATION; ++key) {
        SCOPED_TRACE(key);
        In(vcd::MODE_NOT_STARTED);
        navcd::Clear();
        // KEY_TRACK gets chapter 1, which is accepted while playing, so its refusal here comes
        // from the mode and not from the number.
        Key(key, key == vcd::KEY_TRACK ? 1 : 0);
        EXPECT_EQ(navcd::Lines(), Lines{"event 0 0 0"});
        EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_NOT_STARTED);
        EXPECT_EQ(vcd::g_play_kind.load(), vcd::KIND_NORMAL);
        EXPECT_EQ(QueuedKeys(), Lines{});
    }
}

TEST_F(KeyTest, ALocationKeyWithoutARecordOrWithAShortOneOnlyLogs) {
    vcd::tagNAV_VCD_LOCATION shortRecord{};
    // One byte short of the 16 that the list test passes for a usable record.
    shortRecord.size = 15;
    shortRecord.mode = vcd::MODE_PLAYING;
    for (vcd::tagNAV_VCD_LOCATION* record : {static_cast<vcd::tagNAV_VCD_LOCATION*>(nullptr), &shortRecord}) {
        for (u8 mode : {vcd::MODE_STOPPED, vcd::MODE_PLAYING, vcd::MODE_LIST_END, vcd::MODE_HALTED}) {
            SCOPED_TRACE(int(mode));
            In(mode);
            navcd::Clear();
            LogCapture log;
            Key(vcd::KEY_LOCATION, reinterpret_cast<uintptr_t>(record));
            EXPECT_TRUE(log.contains("Invalid location handle or size, "));
            EXPECT_EQ(navcd::Lines(), Lines{});
            EXPECT_EQ(vcd::pbc_mode.load(), mode);
        }
    }
}

TEST_F(KeyTest, WithoutPlaybackControlANumberPlaysTheTrackAfterIt) {
    // Raised from the disc's 5 so that number 5, which means track 6, is in range.
    vcd::g_track_last = 10;
    In(vcd::MODE_PLAYING);
    Key(vcd::KEY_NUMBER, 5);
    EXPECT_EQ(vcd::g_track.load(), 6);
    EXPECT_EQ(Events(), Lines{"event 2 0 0"});

    navcd::Clear();
    Key(vcd::KEY_NUMBER, 0);
    // Number 10 would be track 11, one past the last; 0 is refused too. Neither moves the track
    // from 6.
    Key(vcd::KEY_NUMBER, 10);
    EXPECT_EQ(Events(), (Lines{"event 0 0 0", "event 0 0 0"}));
    EXPECT_EQ(vcd::g_track.load(), 6);
}

TEST_F(KeyTest, AModeWithoutHandlerIsLoggedAndChangesNothing) {
    In(3);
    LogCapture log;
    Key(vcd::KEY_PLAY);
    EXPECT_TRUE(log.contains("pbc_key_proc: UNKNOWN!!!!!"));
    EXPECT_EQ(navcd::Lines(), Lines{});
}

}  // namespace
}  // namespace vcd_keys_test
