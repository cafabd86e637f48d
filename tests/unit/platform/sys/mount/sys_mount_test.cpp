// The folder, link and mount calls on player paths: what a bind or a tmpfs
// shows to the engine's file and directory calls, what unmounting brings
// back, the links a bind follows, the system's refusals, the record and the
// injected failures, and the virtual drive's disc below a bind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "drive/drive_control.h"
#include "fixtures/player_files.h"
#include "runtime/temp_root.h"
#include "sys/sys.h"
#include "sys/sys_mount.h"
#include "sys/sys_mount_control.h"

namespace {

namespace fs = std::filesystem;
using standin::mounts::Call;

// The temporary mount point, the link inside it, the disc's mount point and the folder to be shown
// there, all as player paths.
constexpr const char* kTmpfs = "/mnt/pstor/bind_tmpfs_mount";
constexpr const char* kLink = "/mnt/pstor/bind_tmpfs_mount/cdrom";
constexpr const char* kDisc = "/mnt/cdrom";
constexpr const char* kUsb = "/mnt/removable/usb1/MOVIE";

using Strings = std::vector<std::string>;

// Fixture with two small trees whose files read "disc" and "usb", so the text found at a path
// tells which tree is showing. The mount table, the call record and the planned failures are
// global and are reset around each test.
class MountLayer : public ::testing::Test {
protected:
    void SetUp() override {
        standin::mounts::Reset();
        file("/mnt/cdrom/disc.txt", "disc");
        file("/mnt/removable/usb1/MOVIE/BDMV/index.bdmv", "usb");
        fs::create_directories(root_.host("/mnt/removable/usb1/MOVIE/BDMV/STREAM"));
        fs::create_directories(root_.host("/mnt/pstor"));
    }
    void TearDown() override { standin::mounts::Reset(); }

    // Writes straight to the place below the root. It passes by the mounts in force and adds
    // nothing to the call record.
    void file(const std::string& playerPath, const std::string& text) const {
        fs::create_directories(fs::path(root_.host(playerPath)).parent_path());
        std::ofstream(root_.host(playerPath)) << text;
    }
    // Everything below the root (links shown with where they point) and the
    // mounts in force: what a refused call must leave as it was.
    Strings fingerprint() const {
        Strings all;
        // Passed to the file system calls so that they report errors here instead of throwing.
        std::error_code none;
        for (auto it = fs::recursive_directory_iterator(root_.root(), none); it != fs::recursive_directory_iterator();
             it.increment(none)) {
            std::string line = it->path().string();
            if (it->is_symlink(none)) line += " -> " + fs::read_symlink(it->path(), none).string();
            all.push_back(line);
        }
        // Directory iteration has no fixed order, so the paths are sorted. The mounts are added
        // afterwards in their own order, so a change in the stacking would show too.
        std::sort(all.begin(), all.end());
        for (const auto& m : standin::mounts::Mounts()) all.push_back("mount " + m.target + " " + m.folder);
        return all;
    }
    // Turns a call's result into 0 or its error, so one comparison covers both. It must be given
    // the result directly, before another call can change errno.
    static int Errno(int result) { return result == 0 ? 0 : errno; }

    TempRoot root_{"sys_mount"};
};

// What the BD-ROM navigator does to play a folder as the disc, then undoes.
TEST_F(MountLayer, BindOfAFolderThroughATmpfsLinkShowsItAtTheDiscPathUntilUndone) {
    // A mount target has to exist already, so the folder comes first. The link can be made only
    // once the tmpfs is there to hold it, and the bind then goes through the link.
    ASSERT_EQ(SysMkdir(kTmpfs, 0777), 0);
    ASSERT_EQ(SysMount("tmpfs", kTmpfs, "tmpfs", SYS_MS_SYNCHRONOUS | SYS_MS_DIRSYNC, "nr_inodes=1k"), 0);
    ASSERT_EQ(SysSymlink(kUsb, kLink), 0);
    ASSERT_EQ(SysMount(kLink, kDisc, nullptr, SYS_MS_BIND, nullptr), 0);

    // The oldest mount comes first in the list, so entry 0 is the tmpfs. Its folder name is kept
    // for the check after the unmount.
    const std::string tmpfsFolder = standin::mounts::Mounts().at(0).folder;
    EXPECT_EQ(PlayerText("/mnt/cdrom/BDMV/index.bdmv"), "usb");
    EXPECT_EQ(PlayerListing("/mnt/cdrom"), Strings{"BDMV/"});
    EXPECT_EQ(PlayerListing("/mnt/cdrom/BDMV/"), (Strings{"STREAM/", "index.bdmv"}));
    EXPECT_EQ(PlayerText("/mnt/cdrom/disc.txt"), "<missing>") << "the bind hides what lay there";
    struct stat st {};
    EXPECT_EQ(stat(SysMappedPath("/mnt/cdrom/BDMV/STREAM").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The bind maps to the folder behind the link, with links in the path resolved, hence the
    // canonical form on the right.
    EXPECT_EQ(SysMappedPath(kDisc), fs::canonical(root_.host(kUsb)).string());
    EXPECT_EQ(fs::read_symlink(tmpfsFolder + "/cdrom").string(), root_.host(kUsb))
        << "the link holds the folder's place on this machine";
    std::ofstream(SysMappedPath("/mnt/cdrom/written")) << "through the bind";
    EXPECT_TRUE(fs::exists(root_.host("/mnt/removable/usb1/MOVIE/written"))) << "a bind shares, it does not copy";

    // Undone in reverse order: the bind, the link, the tmpfs and at last its folder, which could
    // not be removed while it was still a mount target.
    EXPECT_EQ(SysUmount(kDisc), 0);
    EXPECT_EQ(SysUnlink(kLink), 0);
    EXPECT_EQ(SysUmount(kTmpfs), 0);
    EXPECT_EQ(SysRmdir(kTmpfs), 0);

    EXPECT_EQ(PlayerText("/mnt/cdrom/disc.txt"), "disc");
    EXPECT_FALSE(fs::exists(tmpfsFolder));
    EXPECT_FALSE(fs::exists(root_.host(kTmpfs)));
    EXPECT_EQ(PlayerText("/mnt/removable/usb1/MOVIE/BDMV/index.bdmv"), "usb") << "the folder is untouched";
    EXPECT_TRUE(standin::mounts::Mounts().empty());
    // The bind is recorded with the link's path as it was passed, not with the folder it resolved
    // to. 0x90 is the synchronous and the dirsync flag combined.
    EXPECT_EQ(standin::mounts::Calls(),
              (Strings{"Mkdir(/mnt/pstor/bind_tmpfs_mount, 0777)",
                       "Mount(tmpfs, /mnt/pstor/bind_tmpfs_mount, tmpfs, 0x90, nr_inodes=1k)",
                       "Symlink(/mnt/removable/usb1/MOVIE, /mnt/pstor/bind_tmpfs_mount/cdrom)",
                       "Mount(/mnt/pstor/bind_tmpfs_mount/cdrom, /mnt/cdrom, null, 0x1000, null)",
                       "Umount(/mnt/cdrom)", "Unlink(/mnt/pstor/bind_tmpfs_mount/cdrom)",
                       "Umount(/mnt/pstor/bind_tmpfs_mount)", "Rmdir(/mnt/pstor/bind_tmpfs_mount)"}));
}

TEST_F(MountLayer, ATmpfsIsAFreshFolderOfItsOwnOutsideThePlayerTreeRemovedAtUnmount) {
    // The target holds a file beforehand, to show that a mount hides it and the unmount brings it
    // back.
    file("/mnt/pstor/a/kept.txt", "kept");
    fs::create_directories(root_.host("/mnt/pstor/b"));
    ASSERT_EQ(SysMount("tmpfs", "/mnt/pstor/a", "tmpfs", 0, nullptr), 0);
    ASSERT_EQ(SysMount("tmpfs", "/mnt/pstor/b/", "tmpfs", 0, nullptr), 0);
    // A copy of the table, so the folder names stay at hand after the mounts are gone.
    const auto mounts = standin::mounts::Mounts();
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts[1].target, "/mnt/pstor/b") << "the target is kept normalised";
    EXPECT_NE(mounts[0].folder, mounts[1].folder);
    for (const auto& m : mounts) {
        // Searching backwards from position 0 can match just at the start, so a result other than
        // 0 means the path does not begin with the player's folder.
        EXPECT_NE(m.folder.rfind(root_.dir(), 0), 0u) << m.folder << " lies in the player tree";
        EXPECT_TRUE(fs::is_empty(m.folder));
    }
    EXPECT_TRUE(PlayerListing("/mnt/pstor/a").empty()) << "fresh, whatever the target held";
    // The folder call goes through the mount as well: the new folder lands in the tmpfs and not
    // below the root.
    ASSERT_EQ(SysMkdir("/mnt/pstor/a/sub", 0755), 0);
    std::ofstream(SysMappedPath("/mnt/pstor/a/sub/new.txt")) << "new";
    EXPECT_TRUE(fs::exists(mounts[0].folder + "/sub/new.txt"));
    EXPECT_FALSE(fs::exists(root_.host("/mnt/pstor/a/sub"))) << "nothing lands below the root";
    EXPECT_TRUE(PlayerListing("/mnt/pstor/b").empty()) << "each tmpfs is its own";

    ASSERT_EQ(SysUmount("/mnt/pstor/a"), 0);
    EXPECT_FALSE(fs::exists(mounts[0].folder)) << "removed with what it held";
    // The listing has the old file alone; what was made while the tmpfs lay on top went away with
    // it.
    EXPECT_EQ(PlayerListing("/mnt/pstor/a"), Strings{"kept.txt"});
    EXPECT_TRUE(fs::exists(mounts[1].folder));
    // One mount is still in force here, so the reset has something to remove, and it empties the
    // call record too.
    standin::mounts::Reset();
    EXPECT_FALSE(fs::exists(mounts[1].folder)) << "a reset unmounts everything";
    EXPECT_TRUE(standin::mounts::Calls().empty());
}

TEST_F(MountLayer, ABindFollowsTheLinksOfItsSourceWhenMountedAndKeepsThem) {
    fs::create_directories(root_.host("/mnt/pstor/links"));
    ASSERT_EQ(SysSymlink(kUsb, "/mnt/pstor/links/folder"), 0);
    ASSERT_EQ(SysMount("/mnt/pstor/links/folder", kDisc, nullptr, SYS_MS_BIND, nullptr), 0);
    // With the link gone, the bind would break if it looked its source up on each access.
    ASSERT_EQ(SysUnlink("/mnt/pstor/links/folder"), 0);
    EXPECT_EQ(PlayerText("/mnt/cdrom/BDMV/index.bdmv"), "usb") << "resolved when mounted";

    // A source below a mount is taken through it: the second bind shows the
    // first one's folder, and keeps it when the first goes.
    fs::create_directories(root_.host("/mnt/other"));
    // The source path exists just because of the first bind, since the original disc tree has no
    // BDMV folder.
    ASSERT_EQ(SysMount("/mnt/cdrom/BDMV", "/mnt/other", nullptr, SYS_MS_BIND, nullptr), 0);
    EXPECT_EQ(PlayerText("/mnt/other/index.bdmv"), "usb");
    // Succeeds although the second bind was taken through this one. A mount counts as busy for
    // mounts on targets below it, not for ones that used it as their source.
    ASSERT_EQ(SysUmount(kDisc), 0);
    EXPECT_EQ(PlayerText("/mnt/other/index.bdmv"), "usb");
    EXPECT_EQ(PlayerText("/mnt/cdrom/disc.txt"), "disc");

    const struct {
        const char* what;
        const char* linkTo;
        int error;
    } refused[] = {
        {"a link to a file", "/mnt/cdrom/disc.txt", ENOTDIR},
        {"a dangling link", "/mnt/removable/usb9/none", ENOENT},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        // Creating a link does not check where it points, so both bad links can be made. The
        // refusal comes when the bind follows them.
        ASSERT_EQ(SysSymlink(c.linkTo, "/mnt/pstor/links/bad"), 0);
        EXPECT_EQ(Errno(SysMount("/mnt/pstor/links/bad", kDisc, nullptr, SYS_MS_BIND, nullptr)), c.error);
        ASSERT_EQ(SysUnlink("/mnt/pstor/links/bad"), 0);
    }
    // The bind on /mnt/other is the one left, so neither refused call added a mount.
    EXPECT_EQ(standin::mounts::Mounts().size(), 1u);
}

TEST_F(MountLayer, RefusalsCarryTheSystemsErrorsAndChangeNothing) {
    file("/mnt/pstor/file", "a file");
    file("/mnt/pstor/full/inside", "x");
    fs::create_directories(root_.host("/mnt/pstor/t/sub"));
    // Two nested mounts for the busy cases: a bind at t and a newer tmpfs at t/inner.
    ASSERT_EQ(SysMount(kUsb, "/mnt/pstor/t", nullptr, SYS_MS_BIND, nullptr), 0);
    // Made in the bound folder itself, so it appears through the bind at /mnt/pstor/t/inner and
    // can serve as the next target.
    fs::create_directories(root_.host("/mnt/removable/usb1/MOVIE/inner"));
    ASSERT_EQ(SysMount("tmpfs", "/mnt/pstor/t/inner", "tmpfs", 0, nullptr), 0);

    // Each entry is a call that must return -1 with the given error. They run in turn on the same
    // tree, which works because a refusal leaves it unchanged for the next.
    const struct {
        const char* what;
        std::function<int()> call;
        int error;
    } cases[] = {
        {"mkdir of an existing folder", [] { return SysMkdir("/mnt/pstor", 0777); }, EEXIST},
        {"mkdir without its parent", [] { return SysMkdir("/mnt/none/x", 0777); }, ENOENT},
        {"rmdir of a full folder", [] { return SysRmdir("/mnt/pstor/full"); }, ENOTEMPTY},
        {"rmdir of a mount target", [] { return SysRmdir("/mnt/pstor/t/inner"); }, EBUSY},
        {"rmdir of a missing folder", [] { return SysRmdir("/mnt/pstor/none"); }, ENOENT},
        {"unlink of a missing file", [] { return SysUnlink("/mnt/pstor/none"); }, ENOENT},
        {"symlink over a file", [] { return SysSymlink(kUsb, "/mnt/pstor/file"); }, EEXIST},
        {"mount on a missing target", [] { return SysMount("tmpfs", "/mnt/none", "tmpfs", 0, nullptr); }, ENOENT},
        {"mount on a file", [] { return SysMount("tmpfs", "/mnt/pstor/file", "tmpfs", 0, nullptr); }, ENOTDIR},
        {"mount on a relative target", [] { return SysMount("tmpfs", "mnt/pstor", "tmpfs", 0, nullptr); }, EINVAL},
        {"another file system", [] { return SysMount("/dev/sda1", "/mnt/pstor", "ext4", 0, nullptr); }, ENODEV},
        {"no file system", [] { return SysMount("x", "/mnt/pstor", nullptr, 0, nullptr); }, EINVAL},
        {"bind of a missing folder", [] { return SysMount("/mnt/none", "/mnt/pstor", nullptr, SYS_MS_BIND, nullptr); },
         ENOENT},
        {"bind of a file", [] { return SysMount("/mnt/pstor/file", "/mnt/cdrom", nullptr, SYS_MS_BIND, nullptr); },
         ENOTDIR},
        {"bind without a source", [] { return SysMount(nullptr, "/mnt/cdrom", nullptr, SYS_MS_BIND, nullptr); },
         EFAULT},
        {"unmount with nothing mounted", [] { return SysUmount("/mnt/cdrom"); }, EINVAL},
        {"unmount of a path below a mount", [] { return SysUmount("/mnt/pstor/t/sub"); }, EINVAL},
        {"unmount with a newer mount below", [] { return SysUmount("/mnt/pstor/t"); }, EBUSY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, so a change is blamed on the call that made it.
        const Strings before = fingerprint();
        errno = 0;
        EXPECT_EQ(c.call(), -1);
        EXPECT_EQ(errno, c.error) << std::strerror(errno);
        EXPECT_EQ(fingerprint(), before);
    }
    // The 2 stands for the two mounts made above. With 18 cases that makes 20 entries; folders and
    // files created directly are not recorded.
    EXPECT_EQ(standin::mounts::Calls().size(), 2u + std::size(cases)) << "refused calls are recorded too";
}

// Runs the same three steps for each kind of call: one let through, one failed by the plan, one
// after the plan is spent.
TEST_F(MountLayer, EachKindOfCallFailsAsInjectedAfterTheCallsLetThrough) {
    fs::create_directories(root_.host("/mnt/pstor/t"));
    // Builds a path per call number, such as /mnt/pstor/d2, so no call fails merely because an
    // earlier one used the same name.
    const auto at = [](const char* name, int n) { return "/mnt/pstor/" + std::string(name) + std::to_string(n); };
    // prepare creates what the call needs in order to succeed, so a failure can come from the plan
    // alone. make performs the call and returns its result.
    const struct {
        Call call;
        std::function<void(int)> prepare;  // for the n-th call, not counted
        std::function<int(int)> make;
    } kinds[] = {
        {Call::Mkdir, [](int) {}, [&](int n) { return SysMkdir(at("d", n).c_str(), 0755); }},
        {Call::Rmdir, [&](int n) { fs::create_directories(root_.host(at("r", n))); },
         [&](int n) { return SysRmdir(at("r", n).c_str()); }},
        {Call::Symlink, [](int) {}, [&](int n) { return SysSymlink(kUsb, at("l", n).c_str()); }},
        {Call::Unlink, [&](int n) { file(at("u", n), "u"); }, [&](int n) { return SysUnlink(at("u", n).c_str()); }},
        {Call::Mount, [](int) {}, [](int) { return SysMount(kUsb, "/mnt/pstor/t", nullptr, SYS_MS_BIND, nullptr); }},
        {Call::Umount, [](int) { ASSERT_EQ(SysMount("tmpfs", "/mnt/pstor/t", "tmpfs", 0, nullptr), 0); },
         [](int) { return SysUmount("/mnt/pstor/t"); }},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(static_cast<int>(k.call));
        // The third argument is how many calls fail and the fourth how many pass first, so here
        // call 1 succeeds, call 2 fails and call 3 succeeds.
        standin::mounts::FailNext(k.call, EROFS, 1, 1);
        k.prepare(1);
        EXPECT_EQ(k.make(1), 0) << "let through";
        k.prepare(2);
        // Taken after the preparation, so the comparison covers just the failed call.
        const Strings before = fingerprint();
        errno = 0;
        EXPECT_EQ(k.make(2), -1);
        EXPECT_EQ(errno, EROFS);
        EXPECT_EQ(fingerprint(), before) << "a failed call changes nothing";
        // For the unmount, the tmpfs of step 2 is still mounted because its removal failed. This
        // one is stacked on top, and the third call removes it.
        k.prepare(3);
        EXPECT_EQ(k.make(3), 0) << "the plan is used up";
        // The unmount's preparation mounts a tmpfs through the recorded call each time, so three
        // mounts add to its three unmounts. The other kinds prepare without recorded calls.
        EXPECT_EQ(standin::mounts::Calls().size(), k.call == Call::Umount ? 6u : 3u) << "failed calls are recorded";
        // Drops the mounts still in force and the record, so the next kind counts its calls from
        // zero.
        standin::mounts::Reset();
    }

    // Five failures are planned and then withdrawn, so the call below would fail if the second
    // plan did not replace the first.
    standin::mounts::FailNext(Call::Mkdir, EIO, 5);
    standin::mounts::FailNext(Call::Mkdir, EIO, 0);
    EXPECT_EQ(SysMkdir("/mnt/pstor/cleared", 0755), 0) << "count 0 clears the plan";
}

TEST_F(MountLayer, MountsStackAndNestAndTheNewestCoveringOneWins) {
    // Each folder has a file holding the folder's own name, so reading "which" at a path tells
    // whose contents are showing there.
    file("/mnt/pstor/A/which", "A");
    file("/mnt/pstor/B/which", "B");
    file("/mnt/pstor/t/which", "t");
    fs::create_directories(root_.host("/mnt/pstor/t/sub"));
    // Shares its first letters with the target t, to catch a comparison of paths that ignores
    // where a name ends.
    file("/mnt/pstor/tt/which", "tt");
    const auto which = [](const std::string& at) { return PlayerText(at + "/which"); };

    // Two binds on one target: the newer shows, each unmount peels one off.
    ASSERT_EQ(SysMount("/mnt/pstor/A", "/mnt/pstor/t", nullptr, SYS_MS_BIND, nullptr), 0);
    ASSERT_EQ(SysMount("/mnt/pstor/B", "/mnt/pstor/t", nullptr, SYS_MS_BIND, nullptr), 0);
    EXPECT_EQ(which("/mnt/pstor/t"), "B");
    EXPECT_EQ(which("/mnt/pstor/tt"), "tt") << "only at a '/' boundary";
    ASSERT_EQ(SysUmount("/mnt/pstor/t/"), 0);
    EXPECT_EQ(which("/mnt/pstor/t"), "A");
    ASSERT_EQ(SysUmount("/mnt/pstor/t"), 0);
    EXPECT_EQ(which("/mnt/pstor/t"), "t");
    // Two binds were mounted and two removed, so a third unmount finds nothing.
    EXPECT_EQ(Errno(SysUmount("/mnt/pstor/t")), EINVAL);

    // A mount inside a tmpfs holds the tmpfs until it goes.
    ASSERT_EQ(SysMount("tmpfs", "/mnt/pstor/t", "tmpfs", 0, nullptr), 0);
    // The new tmpfs is empty, so not even the target's own file is visible.
    EXPECT_EQ(which("/mnt/pstor/t"), "<missing>");
    ASSERT_EQ(SysMkdir("/mnt/pstor/t/in", 0755), 0);
    ASSERT_EQ(SysMount("/mnt/pstor/A", "/mnt/pstor/t/in", nullptr, SYS_MS_BIND, nullptr), 0);
    EXPECT_EQ(which("/mnt/pstor/t/in"), "A");
    EXPECT_EQ(PlayerListing("/mnt/pstor/t/in/"), (Strings{"which"})) << "a trailing '/' maps alike";
    // The bind at t/in is newer and lies below the tmpfs. It has to go first, after which both
    // unmounts succeed.
    EXPECT_EQ(Errno(SysUmount("/mnt/pstor/t")), EBUSY);
    ASSERT_EQ(SysUmount("/mnt/pstor/t/in"), 0);
    ASSERT_EQ(SysUmount("/mnt/pstor/t"), 0);

    // An older mount below a newer one is hidden by it, and back after it.
    ASSERT_EQ(SysMount("/mnt/pstor/A", "/mnt/pstor/t/sub", nullptr, SYS_MS_BIND, nullptr), 0);
    ASSERT_EQ(SysMount("/mnt/pstor/B", "/mnt/pstor/t", nullptr, SYS_MS_BIND, nullptr), 0);
    // B has no folder of that name. The newer bind at t decides the whole path below it, so the
    // older bind at t/sub does not show through.
    EXPECT_EQ(which("/mnt/pstor/t/sub"), "<missing>");
    ASSERT_EQ(SysUmount("/mnt/pstor/t"), 0) << "the mount below is older: not busy";
    // The older bind was hidden, not removed, and works again without being remounted.
    EXPECT_EQ(which("/mnt/pstor/t/sub"), "A");
    ASSERT_EQ(SysUmount("/mnt/pstor/t/sub"), 0);
    EXPECT_TRUE(standin::mounts::Mounts().empty());
}

// The drive's disc lies below any bind over its mount point: inserting and
// ejecting a disc while a folder is bound there must never write into, or
// empty, the bound folder.
TEST_F(MountLayer, TheDrivesDiscLiesBelowABindOverItsMountPoint) {
    const std::string disc = std::string(METANAV_FIXTURES_DIR) + "/bdmv/hdmv_mini";
    ASSERT_TRUE(fs::is_directory(disc)) << "made by the fixtures target";
    // Clears out the fixture's own disc text, so the mount point is empty before the drive puts a
    // disc there.
    fs::remove_all(root_.host(kDisc));
    fs::create_directories(root_.host(kDisc));
    DriveReset();
    ASSERT_EQ(SysMount(kUsb, kDisc, nullptr, SYS_MS_BIND, nullptr), 0);
    // The bound folder's listing before the drive does anything, read by its own path. Both later
    // comparisons use it.
    const Strings usb = PlayerListing(kUsb + std::string("/BDMV"));

    // Inserted while the bind covers the mount point, so the disc's files must go beneath it and
    // not into the USB folder.
    ASSERT_EQ(DriveInsertDisc(disc.c_str()), DRIVE_OK);
    EXPECT_EQ(PlayerText("/mnt/cdrom/BDMV/index.bdmv"), "usb") << "the bind still shows";
    EXPECT_EQ(PlayerListing(kUsb + std::string("/BDMV")), usb);
    ASSERT_EQ(SysUmount(kDisc), 0);
    const auto index = TempRoot::Read(disc + "/BDMV/index.bdmv");
    // An empty fixture file would make the comparison below meaningless.
    ASSERT_FALSE(index.empty());
    EXPECT_EQ(PlayerText("/mnt/cdrom/BDMV/index.bdmv"), std::string(index.begin(), index.end())) << "the disc shows";

    // Bound again over the inserted disc, so the eject has to clear the mount point underneath
    // while the path shows the USB folder.
    ASSERT_EQ(SysMount(kUsb, kDisc, nullptr, SYS_MS_BIND, nullptr), 0);
    ASSERT_EQ(DriveEject(), DRIVE_OK);
    EXPECT_EQ(PlayerListing(kUsb + std::string("/BDMV")), usb) << "ejecting empties nothing bound there";
    EXPECT_EQ(PlayerText("/mnt/cdrom/BDMV/index.bdmv"), "usb");
    // The drive's state outlives the fixture, so it is put back for the tests that follow.
    DriveReset();
}

}  // namespace
