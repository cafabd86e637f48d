// The BD-J module stand-in loads the objects of a disc in the virtual drive:
// the authored BD-J fixture's object files are found under the disc mount
// while the disc is in, and not once it is ejected.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bdj/bdj.h"
#include "bdj/bdj_control.h"
#include "drive/drive_control.h"
#include "recorders/os_leak_check.h"
#include "runtime/temp_root.h"

namespace {

class BdjDisc : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.made());
        standin::bdj::Reset();
        DriveReset();
        DriveSetTimings(0, 0, 0);
    }
    void TearDown() override {
        standin::bdj::Reset();
        DriveReset();
    }
    OsLeakCheck leaks_;
    TempRoot temp_{"bdj_disc", "root"};
};

TEST_F(BdjDisc, LoadsTheObjectsOfTheInsertedDisc) {
    const std::string tree = std::string(METANAV_FIXTURES_DIR) + "/bdmv/bdj";
    ASSERT_TRUE(std::filesystem::is_directory(tree)) << tree << ": the build authors it (target fixtures)";
    ASSERT_EQ(DriveInsertDisc(tree.c_str()), DRIVE_OK);

    BDJ_HANDLE handle = BDJ_NO_HANDLE;
    ASSERT_EQ(BDJ_OpenBDJModule(&handle, BDJ_MOD_THREAD_PRIORITY_LEVEL, nullptr), 0);
    standin::bdj::ObjectConfig unbound;
    unbound.discUnbound = 1;
    standin::bdj::SetObject("00003", unbound);
    struct Case {
        const char* path;
        int result;
        u32 discUnbound;
    };
    for (const Case& c :
         {Case{"/mnt/cdrom/BDMV/BDJO/00000.bdjo", 0, 0}, Case{"/mnt/cdrom/BDMV/BDJO/00003.bdjo", 0, 1},
          Case{"/mnt/cdrom/BDMV/BDJO/00009.bdjo", -1, 5}, Case{"/mnt/cdrom/BDMV/BDJO/", -1, 5}}) {
        u32 flag = 5;
        EXPECT_EQ(BDJ_LoadBDJO(handle, c.path, &flag), c.result) << c.path;
        EXPECT_EQ(flag, c.discUnbound) << c.path;
    }

    ASSERT_EQ(DriveEject(), DRIVE_OK);
    u32 flag = 5;
    EXPECT_EQ(BDJ_LoadBDJO(handle, "/mnt/cdrom/BDMV/BDJO/00000.bdjo", &flag), -1) << "no disc";
    EXPECT_EQ(standin::bdj::LoadedPath(), "/mnt/cdrom/BDMV/BDJO/00003.bdjo");
}

}  // namespace
