// The loader of the virtual drive as the reader tests bring it up: made and
// started on the disc already inserted, waited for until its unit is ready,
// and taken down again with the disc ejected.
#pragma once

#include <gtest/gtest.h>

#include "drive/drive_control.h"
#include "drive/loader.h"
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

}  // namespace drtest
