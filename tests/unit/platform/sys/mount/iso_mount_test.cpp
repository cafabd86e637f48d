// Image mounts of the mount layer: an ISO image's files shown at the target
// as the virtual drive extracts them, the forced unmount, the record of both
// calls, their refusals and injected failures.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/update_files.h"
#include "runtime/temp_root.h"
#include "sys/sys.h"
#include "sys/sys_mount.h"
#include "sys/sys_mount_control.h"

namespace {

namespace fs = std::filesystem;
namespace uf = update_files;
using standin::mounts::Call;
using Strings = std::vector<std::string>;

// Both are player paths. The root's host() turns them into real places below the temporary folder,
// while the mount calls take them as they are.
constexpr const char* kImage = "/mnt/removable/usb1/update.iso";
constexpr const char* kTarget = "/mnt/pstor/isoimage";

// Starts each test with an empty mount table and call record, a real image and an existing target
// folder. The mount state is global, so it is reset again in the tear-down, while the temporary
// root still exists.
class IsoMount : public ::testing::Test {
protected:
    void SetUp() override {
        standin::mounts::Reset();
        uf::Copy("usb-iso/update.iso", root_.host(kImage));
        fs::create_directories(root_.host(kTarget));
    }
    void TearDown() override { standin::mounts::Reset(); }

    // The defaults describe the mount that succeeds, so a refusal test changes just the argument
    // it is about.
    int Mount(const char* image = kImage, unsigned long flags = SYS_MS_RDONLY) {
        return SysMount(image, kTarget, "iso9660", flags, nullptr);
    }
    // Where the engine's calls find a player path now.
    std::string Mapped(const std::string& playerPath) const { return SysMappedPath(playerPath.c_str()); }

    TempRoot root_{"isomount"};
};

TEST_F(IsoMount, TheImagesFilesAppearAtTheTargetUntilTheForcedUnmount) {
    ASSERT_EQ(Mount(), 0) << std::strerror(errno);
    for (const char* file : {"product_software_update.dat", "boot.img", "kernel.img", "rootfs.img"}) {
        SCOPED_TRACE(file);
        // The files are read through the mapping and compared byte for byte with the loose copies
        // of the same update among the fixtures.
        EXPECT_EQ(TempRoot::Read(Mapped(std::string(kTarget) + "/" + file)), uf::Read(uf::Path(std::string("usb/") + file)));
    }
    const auto mounts = standin::mounts::Mounts();
    ASSERT_EQ(mounts.size(), 1u);
    // Copied now because the mount's entry is gone after the unmount, when the folder's absence is
    // checked.
    const std::string folder = mounts[0].folder;
    EXPECT_EQ(mounts[0].fsType, "iso9660");

    ASSERT_EQ(SysUmount2(kTarget, SYS_MNT_FORCE), 0);
    EXPECT_TRUE(standin::mounts::Mounts().empty());
    EXPECT_FALSE(fs::exists(folder)) << "the extracted files go with the mount";
    EXPECT_FALSE(fs::exists(Mapped(std::string(kTarget) + "/boot.img")));
    EXPECT_TRUE(fs::is_directory(root_.host(kTarget))) << "the mount point itself stays";
    EXPECT_EQ(TempRoot::Read(root_.host(kImage)), uf::Read(uf::Path("usb-iso/update.iso"))) << "the image is unchanged";

    // The record holds the player paths as passed, with flags in hex. The path look-ups and file
    // reads in between add no entries.
    EXPECT_EQ(standin::mounts::Calls(),
              (Strings{"Mount(/mnt/removable/usb1/update.iso, /mnt/pstor/isoimage, iso9660, 0x1, null)",
                       "Umount2(/mnt/pstor/isoimage, 0x1)"}));
}

TEST_F(IsoMount, RefusalsAsTheSystemGivesThem) {
    // Both have the image extension, so they must be refused for what they are and not for their
    // names.
    uf::Copy("damaged/short.dat", root_.host("/mnt/removable/usb1/short.iso"));
    fs::create_directories(root_.host("/mnt/removable/usb1/folder.iso"));
    struct Case {
        const char* name;
        const char* image;
        unsigned long flags;
        int error;
    };
    const Case cases[] = {
        {"writable", kImage, 0, EROFS},
        {"no such image", "/mnt/removable/usb1/none.iso", SYS_MS_RDONLY, ENOENT},
        {"not an image", "/mnt/removable/usb1/short.iso", SYS_MS_RDONLY, EINVAL},
        {"a folder", "/mnt/removable/usb1/folder.iso", SYS_MS_RDONLY, ENOTBLK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that an error left by the case before cannot satisfy the check.
        errno = 0;
        EXPECT_EQ(Mount(c.image, c.flags), -1);
        EXPECT_EQ(errno, c.error);
    }
    EXPECT_TRUE(standin::mounts::Mounts().empty());
    // Also shows that none of the refused mounts left something behind to unmount.
    EXPECT_EQ(SysUmount2(kTarget, SYS_MNT_FORCE), -1) << "nothing mounted";
    EXPECT_EQ(errno, EINVAL);
    // A real mount must be in force here. Without one the next call would give EINVAL for having
    // nothing to unmount, and the flag would go untested.
    ASSERT_EQ(Mount(), 0);
    EXPECT_EQ(SysUmount2(kTarget, 0x2), -1) << "an unknown flag";
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(standin::mounts::Mounts().size(), 1u);
}

TEST_F(IsoMount, InjectedFailuresAreRecordedAndChangeNothing) {
    standin::mounts::FailNext(Call::Mount, EBUSY);
    EXPECT_EQ(Mount(), -1);
    EXPECT_EQ(errno, EBUSY);
    EXPECT_TRUE(standin::mounts::Mounts().empty());
    // The same call now succeeds, so the injected failure was spent on one call and left no
    // half-made mount.
    ASSERT_EQ(Mount(), 0);
    standin::mounts::FailNext(Call::Umount2, EBUSY);
    EXPECT_EQ(SysUmount2(kTarget, SYS_MNT_FORCE), -1);
    EXPECT_EQ(errno, EBUSY);
    EXPECT_EQ(standin::mounts::Mounts().size(), 1u);
    EXPECT_EQ(SysUmount2(kTarget, SYS_MNT_FORCE), 0);
    // Two mounts and two unmounts; the failed one of each pair counts.
    EXPECT_EQ(standin::mounts::Calls().size(), 4u);
}

}  // namespace
