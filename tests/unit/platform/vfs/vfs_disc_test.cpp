// The BD virtual file system stand-in's disc: the package of the disc in the
// virtual drive shown at its mount point (walked as the navigator's cache
// task walks it), the finish it awaits, its removal and refusals, the
// disc-unbound switch and where the local storage is mounted.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "drive/drive_control.h"
#include "os/os.h"
#include "fixtures/player_files.h"
#include "runtime/temp_root.h"
#include "sys/sys_mount.h"
#include "sys/sys_mount_control.h"
#include "vfs/ns_vfs.h"
#include "vfs/vfs_control.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using standin::vfs::DiscCall;

constexpr const char* kPackage = "/mnt/bdd";

std::string Disc() { return std::string(METANAV_FIXTURES_DIR) + "/bdmv/hdmv_mini"; }

// The first sector of a file as the engine opens it.
u32 Lba(const std::string& path) {
    u32 file = 0;
    u32 lba = 0;
    // A failed open and a failed LBA query both give 0, so callers must rule out 0 before they
    // compare two results.
    if (OS_FileOpen(path.c_str(), &file) != 0) return 0;
    if (OS_FileGetLBA(file, &lba) != 0) lba = 0;
    (void)OS_FileClose(file);
    return lba;
}

// The package, the mount table and the virtual drive all keep state outside the fixture. SetUp
// clears the three and makes the mount point, since an insertion at a missing folder is refused.
class VfsDisc : public ::testing::Test {
protected:
    void SetUp() override {
        standin::vfs::Reset();
        standin::mounts::Reset();
        DriveReset();
        ASSERT_TRUE(fs::is_directory(Disc())) << "made by the fixtures target";
        fs::create_directories(root_.host(kPackage));
    }
    // Taken down from the top: the reset removes the package, then the disc it shows leaves the
    // drive, then whatever mounts remain are dropped.
    void TearDown() override {
        standin::vfs::Reset();
        (void)DriveEject();
        standin::mounts::Reset();
    }
    bool Finish(bool keep) { return NS_VFS::FinishUpdate(keep); }

    TempRoot root_{"vfs_disc"};
};

TEST_F(VfsDisc, TheInsertedDiscShowsAtTheMountPointAwaitsOneFinishAndGoesWhenRemoved) {
    ASSERT_EQ(DriveInsertDisc(Disc().c_str()), DRIVE_OK);
    // Putting a disc in the drive is not yet an insertion for the file system; only InsertDisc
    // below opens something to finish.
    EXPECT_FALSE(Finish(true)) << "nothing awaits a finish yet";

    ASSERT_TRUE(NS_VFS::InsertDisc(kPackage));
    EXPECT_EQ(standin::vfs::DiscMountPoint(), kPackage);
    Strings clips;
    // The expected names come from the fixture folder itself. directory_iterator gives no fixed
    // order, so they are sorted before the comparison, and the check for an empty list keeps two
    // empty listings from passing as equal.
    for (const auto& entry : fs::directory_iterator(Disc() + "/BDMV/STREAM")) clips.push_back(entry.path().filename());
    std::sort(clips.begin(), clips.end());
    ASSERT_FALSE(clips.empty());
    EXPECT_EQ(PlayerListing("/mnt/bdd/BDMV/STREAM/"), clips);
    // A listing shows names only; opening each clip shows that its path through the mount point
    // also leads to a file.
    for (const std::string& name : clips) {
        u32 file = 0;
        EXPECT_EQ(OS_Open(("/mnt/bdd/BDMV/STREAM/" + name).c_str(), 0, &file), 0) << name;
        (void)OS_Close(file);
    }
    const std::string clip = "/BDMV/STREAM/" + clips.front();
    // Lba() gives 0 on failure, so without this line two failed lookups would pass as the same
    // sector.
    EXPECT_NE(Lba("/mnt/cdrom" + clip), 0u);
    EXPECT_EQ(Lba(kPackage + clip), Lba("/mnt/cdrom" + clip)) << "the package reaches the disc itself";
    // The package gets an entry in the mount table, marked as not made by the engine, yet leaves
    // no trace in the list of the engine's mount calls.
    EXPECT_TRUE(standin::mounts::Calls().empty()) << "not an engine call";
    ASSERT_EQ(standin::mounts::Mounts().size(), 1u);
    EXPECT_EQ(standin::mounts::Mounts()[0].target, kPackage);
    EXPECT_FALSE(standin::mounts::Mounts()[0].byEngine);
    // The refusal must not disturb the first insertion, whose finish is still pending and succeeds
    // next.
    EXPECT_FALSE(NS_VFS::InsertDisc(kPackage)) << "a disc is in already";

    EXPECT_TRUE(Finish(true));
    EXPECT_FALSE(Finish(true)) << "finished once";
    EXPECT_EQ(standin::vfs::UpdateState(), NS_VFS::VFS_STATE_IDLE) << "an insertion is no update";

    ASSERT_TRUE(NS_VFS::RemoveDisc());
    EXPECT_TRUE(PlayerListing(kPackage).empty());
    EXPECT_EQ(standin::vfs::DiscMountPoint(), "");
    EXPECT_FALSE(NS_VFS::RemoveDisc()) << "no disc left";

    ASSERT_TRUE(NS_VFS::InsertDisc(kPackage));
    EXPECT_TRUE(Finish(false)) << "either argument commits an insertion";
    ASSERT_TRUE(NS_VFS::RemoveDisc());
    // Inserted and removed with no finish between: the removal itself must drop the pending one.
    ASSERT_TRUE(NS_VFS::InsertDisc(kPackage));
    ASSERT_TRUE(NS_VFS::RemoveDisc());
    EXPECT_FALSE(Finish(true)) << "a removed disc awaits nothing";

    // Refused calls are recorded as well: the second InsertDisc, the second RemoveDisc and the
    // finishes that returned false are all in the list, in call order.
    EXPECT_EQ(standin::vfs::Calls(),
              (Strings{"FinishUpdate(true)", "InsertDisc(/mnt/bdd)", "InsertDisc(/mnt/bdd)", "FinishUpdate(true)",
                       "FinishUpdate(true)", "RemoveDisc()", "RemoveDisc()", "InsertDisc(/mnt/bdd)",
                       "FinishUpdate(false)", "RemoveDisc()", "InsertDisc(/mnt/bdd)", "RemoveDisc()",
                       "FinishUpdate(true)"}));
}

// The package holds "/mnt/cdrom" as the engine sees it when the disc goes in.
TEST_F(VfsDisc, APackageShowsAFolderBoundAtTheDiscPath) {
    // No disc goes into the drive in this test, so what the package shows can come only from the
    // bound folder.
    TempRoot::Write(root_.host("/mnt/removable/usb1/MOVIE/BDMV/index.bdmv"), {'u', 's', 'b'});
    fs::create_directories(root_.host("/mnt/cdrom"));
    ASSERT_EQ(SysMount("/mnt/removable/usb1/MOVIE", "/mnt/cdrom", nullptr, SYS_MS_BIND, nullptr), 0);
    ASSERT_TRUE(NS_VFS::InsertDisc(kPackage));
    EXPECT_EQ(PlayerText("/mnt/bdd/BDMV/index.bdmv"), "usb");
    ASSERT_TRUE(NS_VFS::RemoveDisc());
    EXPECT_EQ(PlayerText("/mnt/cdrom/BDMV/index.bdmv"), "usb") << "the engine's bind stays";
    // RemoveDisc took away the package's own entry; the one left is the bind.
    EXPECT_EQ(standin::mounts::Mounts().size(), 1u);
}

TEST_F(VfsDisc, RefusedInsertionsAndRemovalsChangeNothing) {
    EXPECT_FALSE(NS_VFS::InsertDisc(kPackage)) << "no disc at /mnt/cdrom";
    // From here a disc is present, so each refusal that follows has its own cause: a null path, a
    // missing folder, then the forced failure.
    ASSERT_EQ(DriveInsertDisc(Disc().c_str()), DRIVE_OK);
    EXPECT_FALSE(NS_VFS::InsertDisc(nullptr));
    EXPECT_FALSE(NS_VFS::InsertDisc("/mnt/none")) << "a missing mount point";
    // The forced failure holds until it is switched off, so each one is cleared before a call that
    // has to succeed.
    standin::vfs::FailDiscCall(DiscCall::Insert, true);
    EXPECT_FALSE(NS_VFS::InsertDisc(kPackage));
    standin::vfs::FailDiscCall(DiscCall::Insert, false);
    EXPECT_TRUE(standin::mounts::Mounts().empty());
    EXPECT_EQ(standin::vfs::DiscMountPoint(), "");
    EXPECT_FALSE(Finish(true)) << "a refused insertion awaits no finish";

    ASSERT_TRUE(NS_VFS::InsertDisc(kPackage));
    standin::vfs::FailDiscCall(DiscCall::Remove, true);
    // A failed removal must leave the package mounted and readable, not half taken down.
    EXPECT_FALSE(NS_VFS::RemoveDisc());
    EXPECT_FALSE(PlayerListing("/mnt/bdd/BDMV").empty()) << "still shown";
    standin::vfs::FailDiscCall(DiscCall::Remove, false);

    // The package is still in at this point, so the reset has something to remove; it empties the
    // call list too.
    standin::vfs::Reset();
    EXPECT_TRUE(standin::mounts::Mounts().empty()) << "a reset takes the disc out";
    EXPECT_TRUE(PlayerListing(kPackage).empty());
    EXPECT_EQ(standin::vfs::Calls(), Strings{});
}

TEST_F(VfsDisc, DiscUnboundSwitchAndTheLocalStoragesMountPoint) {
    EXPECT_FALSE(standin::vfs::DiscUnbound());
    NS_VFS::EnableDiscUnbound();
    EXPECT_TRUE(standin::vfs::DiscUnbound());
    NS_VFS::DisableDiscUnbound();
    EXPECT_FALSE(standin::vfs::DiscUnbound());

    const std::string internal = "/mnt/pstor/bd_vfs/lstor";
    EXPECT_EQ(NS_VFS::GetLocalStorageMountPoint(), internal);
    ASSERT_TRUE(NS_VFS::PrepareLocalStorageMountPoint(1, "/mnt/removable/usb1"));
    EXPECT_EQ(NS_VFS::GetLocalStorageMountPoint(), "/mnt/removable/usb1");
    // Kinds 1 and 2 are accepted in this test and 3 is not. The path differs from the current one,
    // so a refused call that still stored it would show.
    EXPECT_FALSE(NS_VFS::PrepareLocalStorageMountPoint(3, "/mnt/removable/usb2"));
    EXPECT_EQ(NS_VFS::GetLocalStorageMountPoint(), "/mnt/removable/usb1") << "a refused kind moves nothing";
    ASSERT_TRUE(NS_VFS::PrepareLocalStorageMountPoint(2, nullptr));
    EXPECT_EQ(NS_VFS::GetLocalStorageMountPoint(), internal);

    standin::vfs::ChooseLocalStorage("/mnt/removable/usb2");
    // The choice moves the mount point itself, while the storage path adds "/BUDA" below it. For
    // the internal storage both are the same path, as checked further down.
    EXPECT_EQ(NS_VFS::GetLocalStorageMountPoint(), "/mnt/removable/usb2");
    EXPECT_EQ(standin::vfs::LocalStoragePath(), "/mnt/removable/usb2/BUDA");
    // Switched on only so that the reset has something to clear.
    NS_VFS::EnableDiscUnbound();
    standin::vfs::Reset();
    EXPECT_EQ(NS_VFS::GetLocalStorageMountPoint(), internal);
    EXPECT_FALSE(standin::vfs::DiscUnbound());
    standin::vfs::ChooseLocalStorage("/mnt/removable/usb3");
    standin::vfs::ChooseLocalStorage("");
    EXPECT_EQ(NS_VFS::GetLocalStorageMountPoint(), internal);
    EXPECT_EQ(standin::vfs::LocalStoragePath(), internal);
    EXPECT_EQ(standin::vfs::Calls(), (Strings{"GetLocalStorageMountPoint()", "GetLocalStorageMountPoint()"}));
}

}  // namespace
