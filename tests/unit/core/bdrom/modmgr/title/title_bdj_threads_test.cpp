// A BD-J title start against the BD-J module stand-in (its thread runs the
// object's script) on the generated disc hdmv_mini in the virtual drive: the
// object of the entry's name is loaded from the disc and run; one that is not
// on the disc, or does not run, fails the start and leaves the records; with
// BD-J disabled the module is never called.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bdj/bdj_control.h"
#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "core/bdrom/movieobjdb/movieobjdb.h"
#include "drive/drive_control.h"
#include "recorders/log_capture.h"
#include "rigs/modmgr_handle_fixture.h"
#include "rigs/playctrl_handle_fixture.h"
#include "runtime/temp_root.h"
#include "runtime/wait_until.h"
#include "vfs/vfs_control.h"

namespace {

constexpr u32 kBDJTitle = 3;
constexpr const char* kObjectPath = "/mnt/cdrom/BDMV/BDJO/00005.bdjo";

std::string Tree() { return std::string(METANAV_FIXTURES_DIR) + "/bdmv/hdmv_mini"; }

class BDJTitleStart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.made());
        standin::bdj::Reset();
        standin::vfs::Reset();
        DriveReset();
        DriveSetTimings(0, 0, 0);
    }
    void TearDown() override {
        (void)MvObjDelete();
        (void)IndexDelete();
        standin::bdj::Reset();
        standin::vfs::Reset();
        DriveReset();
    }
    // The disc in the drive, without the files of BDMV/ named; its index and
    // movie objects loaded; the module open as creation opens it.
    void Insert(const std::vector<std::string>& missing = {}) {
        const std::string copy = temp_.dir() + "/disc";
        std::filesystem::copy(Tree(), copy, std::filesystem::copy_options::recursive);
        for (const std::string& file : missing)
            ASSERT_TRUE(std::filesystem::remove(copy + "/BDMV/" + file)) << file;
        ASSERT_EQ(DriveInsertDisc(copy.c_str()), DRIVE_OK);
        ASSERT_EQ(IndexCreate(), 0);
        ASSERT_EQ(IndexLoad("/mnt/cdrom/BDMV/index.bdmv", "/mnt/cdrom/BDMV/BACKUP/index.bdmv"), 0);
        ASSERT_EQ(MvObjCreate(), 0);
        ASSERT_EQ(MvObjLoad(), 0);
    }
    void Open() {
        ASSERT_EQ(BDJ_OpenBDJModule(&bdj_handle, BDJ_MOD_THREAD_PRIORITY_LEVEL, nullptr), 0);
        bdjModuleOpen = 1;
        mm->bdjEnabled = 1;
    }

    TempRoot temp_{"modmgr_title", "root"};
    LogCapture log_;
    PlayCtrlHandle pbc_;
    ModMgrHandle mm{MODMGR_TITLE_NONE, MODMGR_STATE_NO_TITLE};
};

TEST_F(BDJTitleStart, LoadsTheEntrysObjectFromTheDiscAndRunsIt) {
    Insert();
    Open();
    standin::bdj::ObjectConfig object;
    object.discUnbound = 1;
    std::string error;
    ASSERT_TRUE(standin::bdj::ParseScript("sleep 10\n", object.script, error)) << error;
    standin::bdj::SetObject("00005", object);
    mm->current.titleNumber = 2;  // the title a terminate ended

    EXPECT_EQ(ModMgrStartTitle(kBDJTitle, 0, 1), 0) << log_.text();

    EXPECT_EQ(standin::bdj::LoadedPath(), kObjectPath);
    EXPECT_EQ(disc_unbound_app, 1u);
    EXPECT_EQ(mm->titleType, MODMGR_TITLE_BDJ_MOVIE);
    EXPECT_EQ(mm->state, MODMGR_STATE_TITLE_ACTIVE);
    EXPECT_EQ(standin::vfs::TitleNumber(), 2);  // the package of the title left
    EXPECT_TRUE(WaitUntil([] { return standin::bdj::ScriptsFinished() == 1; }));
    const auto calls = standin::bdj::Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], std::string("LoadBDJO(") + kObjectPath + ")");
    EXPECT_EQ(calls.back(), "RunBDJO()");
}

TEST_F(BDJTitleStart, ObjectMissingFromTheDiscIsNotRun) {
    Insert({"BDJO/00005.bdjo"});
    Open();

    EXPECT_EQ(ModMgrStartTitle(kBDJTitle, 0, 1), -1);

    EXPECT_TRUE(log_.contains(std::string("ModMgrStartTitle: Failed to load BD-J object ") + kObjectPath));
    const auto calls = standin::bdj::Calls();
    EXPECT_EQ(calls.back(), std::string("LoadBDJO(") + kObjectPath + ")");
    EXPECT_EQ(mm->titleType, MODMGR_TITLE_NONE);
    EXPECT_EQ(mm->state, MODMGR_STATE_NO_TITLE);
    EXPECT_EQ(mm->current.valid, 0u);
}

TEST_F(BDJTitleStart, ObjectThatDoesNotRunFailsTheStart) {
    Insert();
    Open();
    standin::bdj::SetRunResult(-1);

    EXPECT_EQ(ModMgrStartTitle(kBDJTitle, 0, 1), -1);

    EXPECT_TRUE(log_.contains(std::string("ModMgrStartTitle: Failed to run BD-J object ") + kObjectPath));
    EXPECT_EQ(standin::bdj::Calls().back(), "RunBDJO()");
    EXPECT_EQ(standin::bdj::ScriptsFinished(), 0u);
    EXPECT_EQ(mm->titleType, MODMGR_TITLE_NONE);
}

TEST_F(BDJTitleStart, WithBDJDisabledTheModuleIsNeverCalled) {
    Insert();

    EXPECT_EQ(ModMgrStartTitle(kBDJTitle, 0, 1), -1);

    EXPECT_TRUE(standin::bdj::Calls().empty());
    EXPECT_TRUE(log_.contains("ModMgrStartTitle: BD-J is disabled, BD-J title refused!"));
    EXPECT_EQ(mm->titleType, MODMGR_TITLE_NONE);
}

}  // namespace
