// The clip-availability checks over generated discs' playlists: which clip
// file the BD virtual file system is asked about (a play item's own clip, the
// clip of the angle in PSR 3, a sub-play-item's clip) and what it answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol_enabled.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "drive/drive_control.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "rigs/playctrl_handle_fixture.h"
#include "runtime/temp_root.h"
#include "vfs/vfs_control.h"

namespace {

// Runs the availability checks for play items and sub-play-items against a loaded playlist and
// looks at the clip path that reaches the virtual file system. Load inserts a disc and fills the
// playlist database, which has to happen before a check can find an item. PlayItem and SubPlayItem
// then clear the recorded calls, run one check and pack its result, its answer and the path asked
// about into Asked. HoldClip makes a chosen clip answer as unavailable, for a number of asks if
// one is given.
std::string Stream(const char* clip) { return std::string("/mnt/cdrom/BDMV/STREAM/") + clip + ".m2ts"; }

class ClipEnabled : public ::testing::Test {
protected:
    // Inserts the generated disc and loads one of its playlists.
    void Load(const char* disc, unsigned long playlist) {
        const std::string tree = std::string(METANAV_FIXTURES_DIR) + "/bdmv/" + disc;
        // Stops with a readable message if the disc tree was never generated, before the drive is
        // involved.
        ASSERT_TRUE(std::filesystem::is_directory(tree)) << tree << " (made by the fixtures target)";
        ASSERT_EQ(DriveInsertDisc(tree.c_str()), DRIVE_OK);
        ASSERT_EQ(MPLSCreate(), 0);
        // Set before the load, so that TearDown deletes the database even when loading the
        // playlist fails.
        created_ = true;
        ASSERT_EQ(MPLSLoad(playlist, "/mnt/cdrom/BDMV/PLAYLIST/", "/mnt/cdrom/BDMV/BACKUP/PLAYLIST/"), 0);
    }
    void SetUp() override {
        standin::vfs::Reset();
        DriveReset();
    }
    void TearDown() override {
        if (created_) {
            EXPECT_EQ(MPLSDelete(), 0);
        }
        (void)DriveEject();
        standin::vfs::Reset();
    }
    // The check's result, answer and the one path it asked about.
    struct Asked {
        int result;
        u32 enabled;
        std::string path;
    };
    Asked PlayItem(u16 item) {
        standin::vfs::ClearCalls();
        // 0xEE is neither 0 nor 1, so a check that fails without writing its answer can be told
        // from one that answers.
        u32 enabled = 0xEE;
        const int result = PbcPLCtrlIsEnabledPlayitem(&*handle_, item, &enabled);
        return {result, enabled, AskedPath()};
    }
    Asked SubPlayItem(u8 subPath, u8 item) {
        standin::vfs::ClearCalls();
        u32 enabled = 0xEE;
        const int result = PbcPLCtrlIsEnabledSubPlayitem(&*handle_, subPath, item, &enabled);
        return {result, enabled, AskedPath()};
    }
    // Takes the path out of the recorded call by cutting the 14 characters of the head and the
    // closing bracket. No call gives an empty string, which the out-of-range tests rely on; a
    // second call fails the test.
    static std::string AskedPath() {
        std::string path;
        for (const std::string& call : standin::vfs::Calls()) {
            EXPECT_TRUE(path.empty()) << "asked more than once";
            const std::string head = "IsEnabledClip(";
            EXPECT_EQ(call.compare(0, head.size(), head), 0) << call;
            path = call.substr(head.size(), call.size() - head.size() - 1);
        }
        return path;
    }

    // Members are destroyed in reverse order, so this first one outlives the handle, the temporary
    // root and the log capture.
    OsLeakCheck leaks_;
    LogCapture log_;
    TempRoot root_{"clip_enabled"};
    PlayCtrlHandle handle_;
    bool created_ = false;
};

TEST_F(ClipEnabled, AnglePlayItemAsksForTheClipOfTheAngleInPsr3) {
    ASSERT_NO_FATAL_FAILURE(Load("angle", 1));
    // Angles count from 1: 1 gives 00011 and 3 gives 00013. 0x0302 has the low byte 2 and gives
    // 00012, while 0 and 0xFF name no angle of the item and fall back to the first clip.
    const struct {
        u32 psr3;
        const char* clip;
    } cases[] = {
        {1, "00011"},    {2, "00012"}, {3, "00013"}, {0x0302, "00012"},  // only the low byte is the angle
        {4, "00011"},  // an angle the item does not have: the first
        {0xFF, "00011"}, {0, "00011"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(PbcRegSetPSR(3, c.psr3), 0);
        const Asked asked = PlayItem(0);
        EXPECT_EQ(asked.result, 0) << c.psr3;
        EXPECT_EQ(asked.enabled, 1u) << c.psr3;
        EXPECT_EQ(asked.path, Stream(c.clip)) << c.psr3;
    }

    // Only the angle's clip decides.
    standin::vfs::HoldClip(Stream("00013"));
    // With 00013 held, angle 3 is unavailable while angle 2 of the same item still plays.
    ASSERT_EQ(PbcRegSetPSR(3, 3), 0);
    EXPECT_EQ(PlayItem(0).enabled, 0u);
    ASSERT_EQ(PbcRegSetPSR(3, 2), 0);
    EXPECT_EQ(PlayItem(0).enabled, 1u);
}

TEST_F(ClipEnabled, PlayItemsOfAPlaylistAndOneBeyondIt) {
    ASSERT_NO_FATAL_FAILURE(Load("bdrom_play", 1));
    ASSERT_EQ(PbcRegSetPSR(3, 2), 0);  // not a multi-angle item: the angle does not matter
    // Two asks about 00032 are answered no and the third yes, which is the 0, 0, 1 of the loop
    // below. The asks about 00031 in between do not use up the count.
    standin::vfs::HoldClip(Stream("00032"), 2);
    EXPECT_EQ(PlayItem(0).path, Stream("00031"));
    EXPECT_EQ(PlayItem(0).enabled, 1u);
    for (u32 answer : {0u, 0u, 1u}) {
        const Asked asked = PlayItem(1);
        EXPECT_EQ(asked.result, 0);
        EXPECT_EQ(asked.path, Stream("00032"));
        EXPECT_EQ(asked.enabled, answer);
    }
    EXPECT_EQ(PlayItem(2).path, Stream("00033"));

    // The playlist has items 0 to 2, so 3 is the first index past the end.
    const Asked beyond = PlayItem(3);
    EXPECT_EQ(beyond.result, -1);
    EXPECT_EQ(beyond.enabled, 0xEEu) << "the answer is left alone";
    EXPECT_EQ(beyond.path, "") << "nothing asked";
    EXPECT_TRUE(log_.contains("PbcPLCtrlIsEnabledPlayitem: MPLSGetPlayItem failed"));
}

TEST_F(ClipEnabled, SubPlayItemAndIndexesOutOfRange) {
    ASSERT_NO_FATAL_FAILURE(Load("bdrom_play", 1));
    standin::vfs::HoldClip(Stream("00034"), 1);
    Asked asked = SubPlayItem(0, 0);
    EXPECT_EQ(asked.result, 0);
    EXPECT_EQ(asked.path, Stream("00034"));
    EXPECT_EQ(asked.enabled, 0u);
    EXPECT_EQ(SubPlayItem(0, 0).enabled, 1u);

    // Sub path 0 holds one item, so index 1 is just out of range; the 1 in brackets in the message
    // is that count.
    asked = SubPlayItem(0, 1);
    EXPECT_EQ(asked.result, -1);
    EXPECT_EQ(asked.enabled, 0xEEu);
    EXPECT_EQ(asked.path, "");
    EXPECT_TRUE(
        log_.contains("PbcPLCtrlIsEnabledSubPlayitem: sub play item 1 of sub path 0 out of range (1)"));

    // Here the sub path itself does not exist, which fails earlier and logs a different message
    // than a bad item index.
    asked = SubPlayItem(1, 0);
    EXPECT_EQ(asked.result, -1);
    EXPECT_EQ(asked.path, "");
    EXPECT_TRUE(log_.contains("PbcPLCtrlIsEnabledSubPlayitem: MPLSGetSubPath failed"));
}

TEST_F(ClipEnabled, ANullAnswerIsRefused) {
    ASSERT_NO_FATAL_FAILURE(Load("bdrom_play", 1));
    // A null answer pointer gives -2, distinct from the -1 of an index out of range.
    EXPECT_EQ(PbcPLCtrlIsEnabledPlayitem(&*handle_, 0, nullptr), -2);
    EXPECT_EQ(PbcPLCtrlIsEnabledSubPlayitem(&*handle_, 0, 0, nullptr), -2);
    EXPECT_TRUE(log_.contains("PbcPLCtrlIsEnabledPlayitem: NULL pointer!"));
    EXPECT_TRUE(log_.contains("PbcPLCtrlIsEnabledSubPlayitem: NULL pointer!"));
    // Nothing clears the call list after Load, so the pointers are seen to be refused before the
    // file system is asked.
    EXPECT_TRUE(standin::vfs::Calls().empty());
}

}  // namespace
