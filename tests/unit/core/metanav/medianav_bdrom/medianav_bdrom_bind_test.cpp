// The BD-ROM adapter's binding through the platform's own mount layer: a
// folder of BD-ROM content on a USB-style path shows under "/mnt/cdrom" to
// the engine's file calls while the adapter lives and no longer once it is
// gone; a binding that fails at any step leaves no mount, tmpfs or link. The
// BD-ROM application and the virtual file system stay scripted
// (adapter_calls.h).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "adapter_calls.h"
#include "core/metanav/adapters/medianav_bdrom.h"
#include "recorders/log_capture.h"
#include "doubles/nav_engine_calls.h"
#include "os/os.h"
#include "sys/sys.h"
#include "sys/sys_mount_control.h"
#include "runtime/temp_root.h"
#include "util/env.h"

namespace {

using Strings = std::vector<std::string>;
namespace mounts = standin::mounts;

constexpr const char* kUsbFolder = "/mnt/removable/usb1/MOVIE";
constexpr const char* kIndexOnDisc = "/mnt/cdrom/BDMV/index.bdmv";

class BdromBind : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnvSet("bdnav_disable_precache", "y"), 0);
        TempRoot::Write(root_.host(std::string(kUsbFolder) + "/BDMV/index.bdmv"), {'I', 'N', 'D', 'X'});
        std::filesystem::create_directories(root_.host("/mnt/cdrom"));
        std::filesystem::create_directories(root_.host("/mnt/pstor"));
        mounts::Reset();
        navcalls::Record();
        adaptercalls::Record();
        adaptercalls::RealMounts();
    }
    void TearDown() override {
        adaptercalls::PassThrough();
        navcalls::PassThrough();
        mounts::Reset();
        (void)EnvUnset("bdnav_disable_precache");
    }

    cMediaNav_BDROM* Build() { return new cMediaNav_BDROM(&loader_, &dr_, &pe_, kUsbFolder, 0x130240); }

    // Whether the engine's file calls find the content's index under the disc path.
    static bool IndexShowsOnTheDisc() {
        u32 exists = 0;
        return OS_FileExists(kIndexOnDisc, &exists) == 0 && exists != 0;
    }
    // The tmpfs mount point or the link inside it, as the engine sees them.
    bool BindingLeftovers() const {
        struct stat st{};
        return lstat(SysMappedPath(cMediaNav_BDROM::kTmpfsMount).c_str(), &st) == 0 ||
               lstat(SysMappedPath(cMediaNav_BDROM::kTmpfsLink).c_str(), &st) == 0;
    }

    TempRoot root_{"bdrom_bind"};
    LogCapture log_;

private:
    int loader_ = 0, dr_ = 0, pe_ = 0;
};

TEST_F(BdromBind, TheFolderShowsUnderTheDiscPathWhileTheAdapterLives) {
    ASSERT_FALSE(IndexShowsOnTheDisc());
    cMediaNav_BDROM* nav = Build();
    ASSERT_EQ(nav->IsAlive(), 1u);
    EXPECT_EQ(mounts::Calls(),
              (Strings{"Mkdir(/mnt/pstor/bind_tmpfs_mount, 0777)",
                       "Mount(tmpfs, /mnt/pstor/bind_tmpfs_mount, tmpfs, 0x90, nr_inodes=1k)",
                       "Symlink(/mnt/removable/usb1/MOVIE, /mnt/pstor/bind_tmpfs_mount/cdrom)",
                       "Mount(/mnt/pstor/bind_tmpfs_mount/cdrom, /mnt/cdrom, null, 0x1000, null)"}));
    EXPECT_TRUE(IndexShowsOnTheDisc());
    u64 size = 0;
    EXPECT_EQ(OS_FileSize(kIndexOnDisc, &size), 0);
    EXPECT_EQ(size, 4u);
    // The folder itself is not touched.
    EXPECT_EQ(std::filesystem::directory_entry(root_.host(kUsbFolder)).is_directory(), true);

    mounts::ClearCalls();
    delete nav;
    EXPECT_EQ(mounts::Calls(), (Strings{"Umount(/mnt/cdrom)", "Unlink(/mnt/pstor/bind_tmpfs_mount/cdrom)",
                                        "Umount(/mnt/pstor/bind_tmpfs_mount)", "Rmdir(/mnt/pstor/bind_tmpfs_mount)"}));
    EXPECT_TRUE(mounts::Mounts().empty());
    EXPECT_FALSE(IndexShowsOnTheDisc());
    EXPECT_FALSE(BindingLeftovers());
    EXPECT_TRUE(std::filesystem::exists(root_.host(std::string(kUsbFolder) + "/BDMV/index.bdmv")));
}

struct Step {
    const char* name;
    mounts::Call call;
    unsigned after;  // calls of that kind that succeed first
    int error;
};

class BdromBindSteps : public BdromBind, public ::testing::WithParamInterface<Step> {};

TEST_P(BdromBindSteps, AFailingStepLeavesNoMountTmpfsOrLinkAndTheDestructionUnmountsNothing) {
    const Step c = GetParam();
    mounts::FailNext(c.call, c.error, 1, c.after);
    cMediaNav_BDROM* nav = Build();
    EXPECT_EQ(nav->IsAlive(), 1u);
    EXPECT_TRUE(mounts::Mounts().empty());
    EXPECT_FALSE(BindingLeftovers());
    EXPECT_FALSE(IndexShowsOnTheDisc());
    // Played as the optical disc: through the virtual file system, with BD-J.
    EXPECT_EQ(adaptercalls::Starting("BDROMAppInitialize"), (Strings{"BDROMAppInitialize 1 0x130240"}));

    mounts::ClearCalls();
    delete nav;
    EXPECT_TRUE(mounts::Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Steps, BdromBindSteps,
                         ::testing::Values(Step{"MountPoint", mounts::Call::Mkdir, 0, EACCES},
                                           Step{"Tmpfs", mounts::Call::Mount, 0, ENOMEM},
                                           Step{"Link", mounts::Call::Symlink, 0, EIO},
                                           Step{"Bind", mounts::Call::Mount, 1, EPERM}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
