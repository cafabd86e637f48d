// A DVD-Video disc ready for the navigator's readers, in a platform root of
// its own: the virtual drive reset with zero timings, the disc inserted, the
// navigator's loader created, started and set as tLoader, the directory read,
// and, when asked, the video manager loaded. Going away unloads the tables,
// clears tLoader, destroys the loader and resets the drive.
//
//   class MyTest : public dvdnav_test::DvdNavDiscTest {};
//   TEST_F(MyTest, X) { ASSERT_TRUE(disc.insert(dvdnav_test::Fixture("dvd.iso"), true)); ... }
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/dvd/dvd_sector_buffer.h"
#include "core/dvd/dvd_vtsi.h"
#include "core/dvd/readdir.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "temp_root.h"

namespace dvdnav_test {

inline std::string Fixture(const std::string& name) { return std::string(METANAV_FIXTURES_DIR) + "/" + name; }

class DvdNavDisc {
public:
    DvdNavDisc() {
        EXPECT_TRUE(temp_.made());
        DriveReset();
        DriveSetTimings(0, 0, 0);
        loader_ = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
        EXPECT_NE(loader_, nullptr);
        if (loader_) {
            EXPECT_EQ(LoaderStart(loader_), LOADER_SUCCESS);
        }
        tLoader = loader_;
        read_in_progress = 0;
        sbuf = lbuf;
    }
    ~DvdNavDisc() {
        UnloadVTSI();
        UnloadVMGI();
        tLoader = nullptr;
        if (loader_) {
            (void)LoaderStop(loader_);
            (void)LoaderDestroy(loader_);
        }
        DriveReset();
    }
    DvdNavDisc(const DvdNavDisc&) = delete;
    DvdNavDisc& operator=(const DvdNavDisc&) = delete;

    // Inserts `path` (an image or a tree holding VIDEO_TS), reads its
    // directory, and with `loadVmgi` loads the video manager. False, with the
    // failure reported, when any step fails.
    bool insert(const std::string& path, bool loadVmgi = false, const DRIVE_DISC_OPTIONS& options = {}) {
        const int inserted = DriveInsertDiscWith(path.c_str(), &options);
        EXPECT_EQ(inserted, DRIVE_OK) << path;
        if (inserted != DRIVE_OK) return false;
        std::memset(discId, 0, sizeof discId);
        const int dir = read_directory(discId, sizeof discId);
        EXPECT_EQ(dir, kReaddirOk) << "read_directory on " << path;
        if (dir != kReaddirOk) return false;
        if (!loadVmgi) return true;
        const int vmgi = get_vmgi_ifo(video_ts.ifoLba, 0);
        EXPECT_EQ(vmgi, 0) << "get_vmgi_ifo on " << path;
        return vmgi == 0;
    }

    static DRIVE_INFO info() {
        DRIVE_INFO i{};
        DriveGetInfo(&i);
        return i;
    }
    LOADER_HANDLE loader() const { return loader_; }
    const TempRoot& temp() const { return temp_; }

    u8 discId[32]{};

private:
    TempRoot temp_{"dvdnav", "root"};  // discs a test writes go beside the root
    LOADER_HANDLE loader_ = nullptr;
};

class DvdNavDiscTest : public ::testing::Test {
protected:
    DvdNavDisc disc;
};

}  // namespace dvdnav_test
