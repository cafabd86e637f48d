// A playback-control handle over a generated disc with one playlist loaded
// and playing (as far as the handle knows): PSR 6 and 7 name the playlist
// and its first item, and the reader's current and next contexts are the
// fixture's own; the reader and stream-control calls go to the recording
// doubles (angle_doubles.h).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "angle_doubles.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "drive/drive_control.h"
#include "os/os.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "rigs/playctrl_handle_fixture.h"
#include "runtime/temp_root.h"

class LoadedPlaylist : public ::testing::Test {
protected:
    void SetUp() override {
        angletest::Reset();
        DriveReset();
        handle_->abortSafe = OS_SemBCreate(0, 1);
        ASSERT_NE(handle_->abortSafe, 0u);
        // Never dereferenced: the doubles stand in for the reader and stream control.
        handle_->drHandle = &fakeReader_;
        handle_->peHandle = &fakeEngine_;
        handle_->eventCallback = angletest::RecordEvent;
        handle_->engineState = PBC_STATE_PLAYING;
        handle_->playRate = 1000;
        ASSERT_EQ(MPLSCreate(), 0);
        angletest::Scripted().current = &current_;
        angletest::Scripted().next = nullptr;
    }
    void TearDown() override {
        EXPECT_EQ(MPLSDelete(), 0);
        (void)DriveEject();
        (void)OS_SemDelete(handle_->abortSafe);
        angletest::Reset();
    }
    // Inserts the generated disc, loads one of its playlists and makes its
    // first item the one playing and read.
    void Load(const char* disc, u32 playlist) {
        const std::string tree = std::string(METANAV_FIXTURES_DIR) + "/bdmv/" + disc;
        ASSERT_TRUE(std::filesystem::is_directory(tree)) << tree << " (made by the fixtures target)";
        ASSERT_EQ(DriveInsertDisc(tree.c_str()), DRIVE_OK);
        ASSERT_EQ(MPLSLoad(playlist, "/mnt/cdrom/BDMV/PLAYLIST/", "/mnt/cdrom/BDMV/BACKUP/PLAYLIST/"), 0);
        ASSERT_EQ(PbcRegSetPSR(6, playlist), 0);
        ASSERT_EQ(PbcRegSetPSR(7, 0), 0);
        current_.playlist = playlist;
        current_.playItem = 0;
        current_.shuffleIndex = 255;
        next_.playlist = playlist;
        next_.playItem = 0;
    }
    tagPLAYITEM_db Item(u16 n) {
        tagPLAYITEM_db* item = nullptr;
        EXPECT_EQ(MPLSGetPlayItem(n, &item), 0);
        return item ? *item : tagPLAYITEM_db{};
    }
    std::string LogText() const {
        std::string out;
        for (const std::string& line : angletest::Log()) out += line + "\n";
        return out;
    }
    // Every queue the change disabled was enabled again, the last of its calls.
    void ExpectQueuesEnabledAgain() {
        const auto queue = angletest::Lines("DRQueueControl(");
        ASSERT_FALSE(queue.empty()) << LogText();
        EXPECT_EQ(queue.back().substr(queue.back().size() - 2), "0)") << LogText();
        size_t disabled = 0, enabled = 0;
        for (const std::string& line : queue) {
            disabled += line.ends_with(",1)");
            enabled += line.ends_with(",0)");
        }
        EXPECT_EQ(disabled, enabled) << LogText();
    }

    OsLeakCheck leaks_;
    LogCapture log_;
    TempRoot root_{"pbc_angle"};
    PlayCtrlHandle handle_;
    tagPBC_STREAM_CONTEXT current_{};
    tagPBC_STREAM_CONTEXT next_{};
    int fakeReader_ = 0;
    int fakeEngine_ = 0;
};
