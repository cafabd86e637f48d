// A playback-control handle over a generated disc with one playlist loaded
// and the clip-information database created, its reader and stream-control
// calls going to the recording doubles.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "drive/drive_control.h"
#include "os/os.h"
#include "plstart_doubles.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "rigs/playctrl_handle_fixture.h"
#include "runtime/temp_root.h"

class PlaylistControl : public ::testing::Test {
protected:
    void SetUp() override {
        plstart::Reset();
        DriveReset();
        handle_->abortSafe = OS_SemBCreate(0, 1);
        handle_->clipInfoMutex = OS_SemBCreate(0, 1);
        ASSERT_NE(handle_->abortSafe, 0u);
        ASSERT_NE(handle_->clipInfoMutex, 0u);
        // Never dereferenced: the doubles stand in for the reader and the
        // presentation engine.
        handle_->drHandle = &fakeReader_;
        handle_->peHandle = &fakeEngine_;
        handle_->fullScreenMode = 1;
        handle_->eventCallback = plstart::RecordEvent;
        ASSERT_EQ(MPLSCreate(), 0);
        ASSERT_EQ(ClpInfoMgrCreate(), 0);
    }
    void TearDown() override {
        EXPECT_EQ(ClpInfoMgrDelete(), 0);
        EXPECT_EQ(MPLSDelete(), 0);
        (void)DriveEject();
        (void)OS_SemDelete(handle_->clipInfoMutex);
        (void)OS_SemDelete(handle_->abortSafe);
        plstart::Reset();
    }
    // Inserts the generated disc and loads one of its playlists.
    void Load(const char* disc, unsigned long playlist) {
        const std::string tree = std::string(METANAV_FIXTURES_DIR) + "/bdmv/" + disc;
        ASSERT_TRUE(std::filesystem::is_directory(tree)) << tree << " (made by the fixtures target)";
        ASSERT_EQ(DriveInsertDisc(tree.c_str()), DRIVE_OK);
        ASSERT_EQ(MPLSLoad(playlist, "/mnt/cdrom/BDMV/PLAYLIST/", "/mnt/cdrom/BDMV/BACKUP/PLAYLIST/"), 0);
    }
    tagPLAYITEM_db Item(u16 n) {
        tagPLAYITEM_db* item = nullptr;
        EXPECT_EQ(MPLSGetPlayItem(n, &item), 0);
        return item ? *item : tagPLAYITEM_db{};
    }

    OsLeakCheck leaks_;
    LogCapture log_;
    TempRoot root_{"pbc_plstart"};
    PlayCtrlHandle handle_;
    int fakeReader_ = 0;
    int fakeEngine_ = 0;
};
