// The BD virtual file system stand-in's package state: the scripted update
// states and the calls that move them, an applied update seen at the disc's
// paths by the databases' loads, and the title, profile and mount records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "drive/drive_control.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "runtime/temp_root.h"
#include "vfs/ns_vfs.h"
#include "vfs/vfs_control.h"

namespace {

namespace fs = std::filesystem;
using standin::vfs::UpdateCall;

// A path as the player sees it; root_.host() turns it into the place on the host where the tests
// write.
constexpr const char* kUpdate = "/mnt/pstor/bd_vfs/lstor/update";

std::string Fixture(const std::string& disc) { return std::string(METANAV_FIXTURES_DIR) + "/bdmv/" + disc; }

// A file's bytes as the engine reads them (through the OS layer).
std::vector<u8> PlayerBytes(const char* path) {
    // A file that does not open gives an empty vector, the same as an empty file.
    u32 file = 0;
    std::vector<u8> bytes;
    if (OS_FileOpen(path, &file) != 0) return bytes;
    u8 chunk[4096];
    u32 got = 0;
    for (;;) {
        const int r = OS_FileRead(file, chunk, sizeof chunk, &got);
        // Appended before the result is looked at, so bytes that arrive together with a nonzero
        // result are kept. A file of 5,000 bytes comes as 4,096 and then 904.
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (r != 0) break;
    }
    (void)OS_FileClose(file);
    return bytes;
}

// Loads playlist 1 through the disc's paths and returns the clip name of its first item, or an
// empty string if either call fails. The name tells which tree the playlist database has read.
std::string FirstClip() {
    tagPLAYITEM_db* item = nullptr;
    if (MPLSLoad(1, "/mnt/cdrom/BDMV/PLAYLIST/", "/mnt/cdrom/BDMV/BACKUP/PLAYLIST/") != 0 ||
        MPLSGetPlayItem(0, &item) != 0)
        return "";
    // The length is given, so the name field needs no terminator.
    return std::string(item->Clip_Information_file_name, 5);
}

class VfsUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        standin::vfs::Reset();
        DriveReset();
        ASSERT_TRUE(fs::is_directory(Fixture("hdmv"))) << "made by the fixtures target";
        ASSERT_EQ(DriveInsertDisc(Fixture("hdmv").c_str()), DRIVE_OK);
        // The update: the angle disc's index, movie objects and playlist, and
        // sounds of its own.
        const std::string update = root_.host(kUpdate);
        // Neither copy_file nor ofstream creates parent folders, so these come first.
        fs::create_directories(update + "/BDMV/PLAYLIST");
        fs::create_directories(update + "/BDMV/AUXDATA");
        for (const char* name : {"index.bdmv", "MovieObject.bdmv", "PLAYLIST/00001.mpls"})
            fs::copy_file(Fixture("angle") + "/BDMV/" + name, update + "/BDMV/" + name);
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before anything reads it.
        std::ofstream(update + "/BDMV/AUXDATA/sound.bdmv") << "the update's sounds";
        ASSERT_EQ(MPLSCreate(), 0);
    }
    void TearDown() override {
        // The databases go before the disc they were loaded from is ejected.
        EXPECT_EQ(MPLSDelete(), 0);
        (void)DriveEject();
        standin::vfs::Reset();
    }
    // Asks through the NS_VFS call, which also moves a script on by one state;
    // standin::vfs::UpdateState() looks without moving it.
    NS_VFS::eVfsState State() {
        // Starts as a value that is no state, so a call that succeeds without filling it in does
        // not pass for idle.
        NS_VFS::eVfsState state = static_cast<NS_VFS::eVfsState>(-1);
        EXPECT_TRUE(NS_VFS::GetState(&state));
        return state;
    }
    // What the disc's paths show, compared with the disc and the update.
    void ExpectShown(const std::string& from) {
        // One side is read through the player's paths and the other straight from the host, so the
        // comparison does not depend on the redirection under test.
        const std::string tree = from == "disc" ? Fixture("hdmv") : root_.host(kUpdate);
        for (const char* name :
             {"index.bdmv", "MovieObject.bdmv", "AUXDATA/sound.bdmv", "PLAYLIST/00001.mpls"}) {
            const std::string player = std::string("/mnt/cdrom/BDMV/") + name;
            EXPECT_EQ(PlayerBytes(player.c_str()), TempRoot::Read(tree + "/BDMV/" + name))
                << name << " " << from;
        }
        // The two discs' first playlists name different clips, which shows that the database's own
        // load follows the update too, not just plain file reads.
        EXPECT_EQ(FirstClip(), from == "disc" ? "00001" : "00011");
    }

    // Declared first, so it is built before the temp root and destroyed after it.
    OsLeakCheck leaks_;
    TempRoot root_{"vfs_update"};
};

TEST_F(VfsUpdate, StatesMoveAsScripted) {
    EXPECT_EQ(State(), NS_VFS::VFS_STATE_IDLE);
    standin::vfs::ScriptUpdateStates({NS_VFS::VFS_STATE_UPDATE_PENDING, NS_VFS::VFS_STATE_UPDATE_READY});
    EXPECT_EQ(State(), NS_VFS::VFS_STATE_UPDATE_PENDING);
    EXPECT_FALSE(NS_VFS::ApplyUpdate()) << "nothing ready yet";
    EXPECT_TRUE(NS_VFS::CancelUpdate());
    EXPECT_EQ(standin::vfs::UpdateState(), NS_VFS::VFS_STATE_IDLE);
    // The cancel set the state to idle but left the script alone, so the next query takes its
    // second entry.
    EXPECT_EQ(State(), NS_VFS::VFS_STATE_UPDATE_READY);
    EXPECT_FALSE(NS_VFS::CancelUpdate()) << "a ready update is applied, not cancelled";
    EXPECT_EQ(State(), NS_VFS::VFS_STATE_UPDATE_READY) << "the script has ended";
    EXPECT_FALSE(NS_VFS::GetState(nullptr));
}

TEST_F(VfsUpdate, AnAppliedUpdateIsWhatTheDiscPathsShowUntilItIsTakenBack) {
    ExpectShown("disc");
    standin::vfs::SetUpdateState(NS_VFS::VFS_STATE_UPDATE_READY);
    // The ready state alone is not enough; the folder is set only below.
    EXPECT_FALSE(NS_VFS::ApplyUpdate()) << "no update folder";
    EXPECT_FALSE(NS_VFS::FinishUpdate(true)) << "nothing applied";
    standin::vfs::SetUpdateFolder(kUpdate);

    ASSERT_TRUE(NS_VFS::ApplyUpdate());
    ExpectShown("update");
    // The databases fall back on BACKUP, so the backup path of an updated file has to show the
    // update as well.
    EXPECT_EQ(PlayerBytes("/mnt/cdrom/BDMV/BACKUP/index.bdmv"), PlayerBytes("/mnt/cdrom/BDMV/index.bdmv"))
        << "the twin does not bring the disc's back";
    EXPECT_EQ(PlayerBytes("/mnt/cdrom/BDMV/PLAYLIST/00002.mpls"),
              TempRoot::Read(Fixture("hdmv") + "/BDMV/PLAYLIST/00002.mpls"))
        << "what the update does not hold stays the disc's";
    ASSERT_TRUE(NS_VFS::FinishUpdate(true));
    EXPECT_EQ(State(), NS_VFS::VFS_STATE_UPDATE_DONE);
    ExpectShown("update");
    EXPECT_FALSE(NS_VFS::FinishUpdate(true)) << "finished once";

    // An update that is done cannot be applied again, so the state is set back to ready first.
    standin::vfs::SetUpdateState(NS_VFS::VFS_STATE_UPDATE_READY);
    ASSERT_TRUE(NS_VFS::ApplyUpdate());
    // False takes the update back: the state goes to idle rather than done, and the disc's own
    // files show again.
    ASSERT_TRUE(NS_VFS::FinishUpdate(false));
    EXPECT_EQ(State(), NS_VFS::VFS_STATE_IDLE);
    EXPECT_TRUE(standin::vfs::UpdatedPaths().empty());
    ExpectShown("disc");
}

TEST_F(VfsUpdate, InjectedFailuresAndWrongStatesRefuse) {
    // With a folder set, the refusals below can come only from the state.
    standin::vfs::SetUpdateFolder(kUpdate);
    for (NS_VFS::eVfsState state :
         {NS_VFS::VFS_STATE_IDLE, NS_VFS::VFS_STATE_UPDATE_PENDING, NS_VFS::VFS_STATE_UPDATE_DONE}) {
        standin::vfs::SetUpdateState(state);
        EXPECT_FALSE(NS_VFS::ApplyUpdate()) << state;
    }
    // Each call is paired with a state in which it would otherwise succeed, so a refusal comes
    // from the injected failure. Finish starts at ready because it has to apply first.
    const struct {
        UpdateCall call;
        NS_VFS::eVfsState state;
    } cases[] = {{UpdateCall::GetState, NS_VFS::VFS_STATE_IDLE},
                 {UpdateCall::Apply, NS_VFS::VFS_STATE_UPDATE_READY},
                 {UpdateCall::Finish, NS_VFS::VFS_STATE_UPDATE_READY},
                 {UpdateCall::Cancel, NS_VFS::VFS_STATE_UPDATE_PENDING}};
    for (const auto& c : cases) {
        standin::vfs::SetUpdateState(c.state);
        standin::vfs::FailUpdateCall(c.call, true);
        NS_VFS::eVfsState state{};
        switch (c.call) {
            case UpdateCall::GetState:
                EXPECT_FALSE(NS_VFS::GetState(&state));
                break;
            case UpdateCall::Apply:
                EXPECT_FALSE(NS_VFS::ApplyUpdate());
                break;
            case UpdateCall::Finish:
                // Only the finish is made to fail. The check after the switch expects ready again,
                // so applying by itself does not move the state on.
                EXPECT_TRUE(NS_VFS::ApplyUpdate());
                EXPECT_FALSE(NS_VFS::FinishUpdate(true));
                break;
            case UpdateCall::Cancel:
                EXPECT_FALSE(NS_VFS::CancelUpdate());
                break;
        }
        // Lifted before the next row, whose own calls must fail for their own reason only.
        standin::vfs::FailUpdateCall(c.call, false);
        EXPECT_EQ(standin::vfs::UpdateState(), c.state) << "a failed call changes nothing";
    }
}

TEST_F(VfsUpdate, TitleProfileAndMountAreRecorded) {
    EXPECT_EQ(standin::vfs::TitleNumber(), -1);
    NS_VFS::SetTitleNumber(3);
    NS_VFS::SetTitleNumber(65535);
    // The last title set wins, and 65535 comes back whole rather than as -1, which stands for no
    // title yet.
    EXPECT_EQ(standin::vfs::TitleNumber(), 65535);
    EXPECT_EQ(NS_VFS::GetBDProfile(), 5);
    standin::vfs::SetBDProfile(11);
    EXPECT_EQ(NS_VFS::GetBDProfile(), 11);
    EXPECT_TRUE(NS_VFS::SetLocalStorageMountPoint());
    EXPECT_EQ(standin::vfs::LocalStorageMounts(), 1u);
    EXPECT_TRUE(fs::is_directory(root_.host("/mnt/pstor/bd_vfs/lstor")));
    // Calls are listed in order, repeats included. The test's own controls, such as SetBDProfile,
    // leave no entry.
    EXPECT_EQ(standin::vfs::Calls(),
              (std::vector<std::string>{"SetTitleNumber(3)", "SetTitleNumber(65535)", "GetBDProfile()",
                                        "GetBDProfile()", "SetLocalStorageMountPoint()"}));
}

}  // namespace
