// The virtual package at a title change, over the file-system stand-in: what
// each update state and mode does, each failing step logged with the rest
// still made, and an applied update's databases read again through the
// package (the disc is the angle disc: one title, one movie object, no
// sounds; the update brings hdmv_mini's four titles, five objects and two
// sounds).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config_doubles.h"
#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "core/bdrom/movieobjdb/movieobjdb.h"
#include "core/bdrom/sounddb/sounddb.h"
#include "drive/drive_control.h"
#include "recorders/log_capture.h"
#include "rigs/modmgr_handle_fixture.h"
#include "runtime/temp_root.h"
#include "vfs/vfs_control.h"

namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;
using standin::vfs::UpdateCall;

constexpr const char* kUpdate = "/mnt/pstor/bd_vfs/lstor/update";
// What follows an attempt to apply an update: streams are stopped before any database is read
// again. The tests expect this full list even when the apply or one of the loads fails.
const Calls kReload = {"PEiStreamCtrlStop(0)", "IndexLoad()", "MvObjLoad()", "SOUNDDBLoad()"};

std::string Fixture(const std::string& disc) { return std::string(METANAV_FIXTURES_DIR) + "/bdmv/" + disc; }

class VfsTitleChange : public ::testing::Test {
protected:
    void SetUp() override {
        standin::vfs::Reset();
        DriveReset();
        ASSERT_TRUE(fs::is_directory(Fixture("angle"))) << "made by the fixtures target";
        ASSERT_EQ(DriveInsertDisc(Fixture("angle").c_str()), DRIVE_OK);
        const std::string update = root_.host(kUpdate);
        // This makes BDMV and AUXDATA in one step; copy_file creates no directories, so the copies
        // below would fail without it.
        fs::create_directories(update + "/BDMV/AUXDATA");
        for (const char* name : {"index.bdmv", "MovieObject.bdmv", "AUXDATA/sound.bdmv"})
            fs::copy_file(Fixture("hdmv_mini") + "/BDMV/" + name, update + "/BDMV/" + name);
        ASSERT_EQ(IndexCreate(), 0);
        ASSERT_EQ(MvObjCreate(), 0);
        ASSERT_EQ(SOUNDDBCreate(), 0);
        // The disc's own index and objects are loaded first, giving counts of 1 and 1. A later 4
        // or 5 can therefore only come from the update.
        ASSERT_EQ(IndexLoad("/mnt/cdrom/BDMV/index.bdmv", "/mnt/cdrom/BDMV/BACKUP/index.bdmv"), 0);
        ASSERT_EQ(MvObjLoad(), 0);
        ASSERT_EQ(*IndexGetNumberOfTitles(), 1);
        ASSERT_EQ(*MvObjGetNumberOfMvObjs(), 1);
        // This comes last because the loads above were noted by the doubles and would otherwise
        // open the first test's call list.
        Prepare(NS_VFS::VFS_STATE_IDLE);
    }
    void TearDown() override {
        (void)SOUNDDBDelete();
        (void)MvObjDelete();
        (void)IndexDelete();
        (void)DriveEject();
        standin::vfs::Reset();
    }
    // The file system in `state` with the update folder set, no call noted.
    void Prepare(NS_VFS::eVfsState state) {
        // Table tests call Prepare for every row and rely on it to drop the failure injected for
        // the row before.
        standin::vfs::Reset();
        standin::vfs::SetUpdateFolder(kUpdate);
        standin::vfs::SetUpdateState(state);
        // Cleared after the setters, so a test's list begins with the title change's own first
        // call.
        standin::vfs::ClearCalls();
        cfgdoubles::Reset();
    }
    void Update(const std::string& name, const std::string& bytes) {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before anything reads it. Only the copy under the temporary root changes, not
        // the shared fixture.
        std::ofstream(root_.host(kUpdate) + "/BDMV/" + name, std::ios::trunc) << bytes;
    }

    TempRoot root_{"modmgr_vfs"};
    ModMgrHandle mm_{MODMGR_TITLE_HDMV_MOVIE, MODMGR_STATE_TITLE_ACTIVE};
};

TEST_F(VfsTitleChange, StatesAndModes) {
    struct Row {
        const char* what;
        NS_VFS::eVfsState state;
        // As the rows show, mode 0 leaves a ready update alone, mode 1 applies it, and mode 2
        // mounts the local storage without asking for the state. A pending update is cancelled in
        // modes 0 and 1 alike.
        u32 mode;
        i32 result;
        Calls vfs;     // the file system's calls
        Calls engine;  // stream control and the database loads
        NS_VFS::eVfsState after;
    };
    using S = NS_VFS::eVfsState;
    const Row rows[] = {
        {"nothing pending", NS_VFS::VFS_STATE_IDLE, 1, 0, {"GetState()"}, {}, NS_VFS::VFS_STATE_IDLE},
        {"update done",
         NS_VFS::VFS_STATE_UPDATE_DONE,
         1,
         0,
         {"GetState()"},
         {},
         NS_VFS::VFS_STATE_UPDATE_DONE},
        {"cancel, mode 1",
         NS_VFS::VFS_STATE_UPDATE_PENDING,
         1,
         0,
         {"GetState()", "CancelUpdate()"},
         {},
         NS_VFS::VFS_STATE_IDLE},
        {"cancel, mode 0",
         NS_VFS::VFS_STATE_UPDATE_PENDING,
         0,
         0,
         {"GetState()", "CancelUpdate()"},
         {},
         NS_VFS::VFS_STATE_IDLE},
        {"ready, not to apply",
         NS_VFS::VFS_STATE_UPDATE_READY,
         0,
         0,
         {"GetState()"},
         {},
         NS_VFS::VFS_STATE_UPDATE_READY},
        {"ready, applied",
         NS_VFS::VFS_STATE_UPDATE_READY,
         1,
         0,
         {"GetState()", "ApplyUpdate()", "FinishUpdate(true)"},
         kReload,
         NS_VFS::VFS_STATE_UPDATE_DONE},
        {"local storage",
         NS_VFS::VFS_STATE_UPDATE_READY,
         2,
         0,
         {"SetLocalStorageMountPoint()"},
         {},
         NS_VFS::VFS_STATE_UPDATE_READY},
        {"unknown state", static_cast<S>(7), 1, -1, {"GetState()"}, {}, static_cast<S>(7)},
    };
    for (const Row& row : rows) {
        Prepare(row.state);
        LogCapture log;
        EXPECT_EQ(ModMgrVFSTitleChange(row.mode), row.result) << row.what;
        EXPECT_EQ(standin::vfs::Calls(), row.vfs) << row.what;
        EXPECT_EQ(cfgdoubles::Calls(), row.engine) << row.what;
        EXPECT_EQ(standin::vfs::UpdateState(), row.after) << row.what;
        // The unknown state is the one row with a nonzero result, so the result also tells whether
        // this line is expected. In all other rows the line must be absent.
        EXPECT_EQ(log.contains("ModMgrVFSTitleChange: Invalid VFS state"), row.result != 0) << log.text();
    }
}

TEST_F(VfsTitleChange, LocalStorageModeLogsItsLine) {
    LogCapture log;
    EXPECT_EQ(ModMgrVFSTitleChange(2), 0);
    EXPECT_TRUE(log.contains("======> ModMgrVFSTitleChange 2 - SetLocalStorageMountPoint")) << log.text();
    EXPECT_EQ(standin::vfs::LocalStorageMounts(), 1u);
}

TEST_F(VfsTitleChange, FailingCallsOfTheFileSystem) {
    struct Row {
        NS_VFS::eVfsState state;
        UpdateCall failing;
        Calls vfs;
        Calls engine;
        // The complete set of failure lines for the row, since their number is checked as well as
        // their text.
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {NS_VFS::VFS_STATE_UPDATE_READY,
         UpdateCall::GetState,
         {"GetState()"},
         {},
         {"ModMgrVFSTitleChange: Failed to get VFS state"}},
        {NS_VFS::VFS_STATE_UPDATE_PENDING,
         UpdateCall::Cancel,
         {"GetState()", "CancelUpdate()"},
         {},
         {"ModMgrVFSTitleChange: Failed to cancel VFS update"}},
        // Nothing applied, so nothing to finish either; the databases are
        // read again all the same, from the disc, which has no sounds.
        {NS_VFS::VFS_STATE_UPDATE_READY,
         UpdateCall::Apply,
         {"GetState()", "ApplyUpdate()", "FinishUpdate(true)"},
         kReload,
         {"ModMgrVFSTitleChange: Failed to apply VFS update",
          "ModMgrVFSTitleChange: Failed to finish the VFS update",
          "ModMgrVFSTitleChange: Failed to load sound database"}},
        {NS_VFS::VFS_STATE_UPDATE_READY,
         UpdateCall::Finish,
         {"GetState()", "ApplyUpdate()", "FinishUpdate(true)"},
         kReload,
         {"ModMgrVFSTitleChange: Failed to finish the VFS update"}},
    };
    for (const Row& row : rows) {
        Prepare(row.state);
        standin::vfs::FailUpdateCall(row.failing, true);
        LogCapture log;
        // The last expected file system call serves as the row's label in a failure message.
        EXPECT_EQ(ModMgrVFSTitleChange(1), -1) << row.vfs.back();
        EXPECT_EQ(standin::vfs::Calls(), row.vfs);
        EXPECT_EQ(cfgdoubles::Calls(), row.engine) << row.vfs.back();
        for (const std::string& line : row.lines)
            EXPECT_EQ(log.count(line), 1u) << line << "\n" << log.text();
        // Counting the common prefix catches failure lines the row does not list: the Apply row
        // names three lines, so exactly three may appear.
        EXPECT_EQ(log.count("ModMgrVFSTitleChange: Failed"), row.lines.size()) << log.text();
    }
}

TEST_F(VfsTitleChange, FailingLoadIsLoggedAndTheOtherLoadsStillRun) {
    struct Row {
        const char* failing;
        const char* line;
    };
    for (const Row& row : {Row{"IndexLoad()", "ModMgrVFSTitleChange: Failed to load index database"},
                           Row{"MvObjLoad()", "ModMgrVFSTitleChange: Failed to load mobj database"},
                           Row{"SOUNDDBLoad()", "ModMgrVFSTitleChange: Failed to load sound database"}}) {
        Prepare(NS_VFS::VFS_STATE_UPDATE_READY);
        // Set after Prepare, whose Reset would clear it. The double then returns -1 without
        // running the real loader.
        cfgdoubles::Fail(row.failing);
        LogCapture log;
        EXPECT_EQ(ModMgrVFSTitleChange(1), -1) << row.failing;
        // The list stays complete even when IndexLoad, the first of the three, fails, so a failed
        // load must not end the sequence early.
        EXPECT_EQ(cfgdoubles::Calls(), kReload) << row.failing;
        EXPECT_EQ(log.count("ModMgrVFSTitleChange: Failed"), 1u) << log.text();
        EXPECT_TRUE(log.contains(row.line)) << log.text();
    }
}

TEST_F(VfsTitleChange, AppliedUpdateIsWhatTheDatabasesHoldAfterwards) {
    Prepare(NS_VFS::VFS_STATE_UPDATE_READY);
    u8 attributes[3];
    // Shows that sound 0 is unknown before the change, so the lookup that succeeds below has to
    // come from the update.
    ASSERT_NE(SOUNDDBGetSoundInfo(0, attributes), 0) << "the disc has no sounds";
    EXPECT_EQ(ModMgrVFSTitleChange(1), 0);
    EXPECT_EQ(*IndexGetNumberOfTitles(), 4);
    EXPECT_EQ(*MvObjGetNumberOfMvObjs(), 5);
    // Index 1 is the second of the update's two sounds, so this also shows that more than the
    // first entry was read.
    EXPECT_EQ(SOUNDDBGetSoundInfo(1, attributes), 0);
}

TEST_F(VfsTitleChange, UpdateWithUnreadableIndexStillBringsItsOtherDatabases) {
    // No failure is injected here: the real IndexLoad meets the bad file and fails by itself,
    // unlike in the test with injected load failures.
    Update("index.bdmv", "not an index");
    Prepare(NS_VFS::VFS_STATE_UPDATE_READY);
    LogCapture log;
    EXPECT_EQ(ModMgrVFSTitleChange(1), -1);
    EXPECT_TRUE(log.contains("ModMgrVFSTitleChange: Failed to load index database")) << log.text();
    EXPECT_EQ(*MvObjGetNumberOfMvObjs(), 5);
    u8 attributes[3];
    EXPECT_EQ(SOUNDDBGetSoundInfo(1, attributes), 0);
}

TEST_F(VfsTitleChange, ModeZeroLeavesAReadyUpdateForALaterChange) {
    Prepare(NS_VFS::VFS_STATE_UPDATE_READY);
    EXPECT_EQ(ModMgrVFSTitleChange(0), 0);
    EXPECT_EQ(*IndexGetNumberOfTitles(), 1);
    EXPECT_TRUE(standin::vfs::UpdatedPaths().empty());
    // There is no Prepare between the two changes, so this works only if mode 0 left the update
    // ready and its folder in place.
    EXPECT_EQ(ModMgrVFSTitleChange(1), 0);
    EXPECT_EQ(*IndexGetNumberOfTitles(), 4);
}

TEST(VfsDeleteList, LogsOneEntry) {
    LogCapture log;
    ModMgrVFSDeleteList("eng", "old trailer removed");
    // Null arguments are logged as empty strings. The newline in the text expected below shows
    // that nothing follows "text: ".
    ModMgrVFSDeleteList(nullptr, nullptr);
    EXPECT_TRUE(log.contains("ModMgrVFSDeleteList, lang: eng, text: old trailer removed")) << log.text();
    EXPECT_TRUE(log.contains("ModMgrVFSDeleteList, lang: , text: \n")) << log.text();
}

}  // namespace
