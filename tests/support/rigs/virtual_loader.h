// The loader of the virtual drive as the reader tests bring it up: made and
// started on the disc already inserted, waited for until its unit is ready,
// and taken down again with the disc ejected.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "drive/drive_control.h"
#include "drive/loader.h"
#include "os/os.h"
#include "runtime/wait_until.h"

namespace drtest {

// Call under ASSERT_NO_FATAL_FAILURE: a loader that does not come up fails the test.
inline void StartLoader(LOADER_HANDLE& drive) {
    drive = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
    ASSERT_NE(drive, nullptr);
    ASSERT_EQ(LoaderStart(drive), LOADER_SUCCESS);
    ASSERT_TRUE(WaitUntil([&] {
        u32 ready = 0;
        return LoaderTestUnitReady(drive, &ready) == LOADER_SUCCESS && ready;
    }));
}

inline void StopLoader(LOADER_HANDLE& drive) {
    if (drive) {
        LoaderStop(drive);
        LoaderDestroy(drive);
        drive = nullptr;
    }
    DriveEject();
    DriveReset();
}

// Every read of the disc file that touches sectors [first, first + count) of
// it fails, until DriveClearFaults. Call under ASSERT_NO_FATAL_FAILURE.
inline void FailSectorsOf(const std::string& playerPath, u32 first, u32 count) {
    u32 file = 0;
    u32 lba = 0;
    ASSERT_EQ(OS_FileOpen(playerPath.c_str(), &file), 0) << playerPath;
    ASSERT_EQ(OS_FileGetLBA(file, &lba), 0);
    ASSERT_EQ(OS_FileClose(file), 0);
    ASSERT_EQ(DriveFailSectors(lba + first, count), DRIVE_OK);
}

}  // namespace drtest
