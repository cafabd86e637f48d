// The BD virtual file system stand-in's clips: present in the package or
// not, and held as not yet downloaded for a number of queries or until a
// virtual time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "runtime/temp_root.h"
#include "vfs/ns_vfs.h"
#include "vfs/vfs_control.h"

namespace {

constexpr const char* kClip = "/mnt/cdrom/BDMV/STREAM/00001.m2ts";

class VfsClips : public ::testing::Test {
protected:
    void SetUp() override {
        standin::vfs::Reset();
        Make("/mnt/cdrom/BDMV/STREAM/00001.m2ts");
    }
    void TearDown() override { standin::vfs::Reset(); }
    void Make(const std::string& playerPath) {
        std::filesystem::create_directories(std::filesystem::path(root_.host(playerPath)).parent_path());
        std::ofstream(root_.host(playerPath)) << "clip";
    }
    OsLeakCheck leaks_;
    TempRoot root_{"vfs_clips"};
};

TEST_F(VfsClips, EnabledWhenInThePackage) {
    // The file lies under lower-case folders but is asked for in upper case, and must still be
    // found.
    Make("/mnt/cdrom/bdmv/stream/00002.m2ts");  // as a plain ISO 9660 disc shows it
    EXPECT_TRUE(NS_VFS::IsEnabledClip(kClip));
    EXPECT_TRUE(NS_VFS::IsEnabledClip("/mnt/cdrom/BDMV/STREAM/00002.m2ts"));
    EXPECT_FALSE(NS_VFS::IsEnabledClip("/mnt/cdrom/BDMV/STREAM/00003.m2ts"));
    EXPECT_FALSE(NS_VFS::IsEnabledClip("/mnt/cdrom/BDMV/STREAM"));
    EXPECT_FALSE(NS_VFS::IsEnabledClip(nullptr));
    // A refused null query is recorded all the same.
    EXPECT_EQ(standin::vfs::Calls().back(), "IsEnabledClip(null)");
}

TEST_F(VfsClips, HeldForANumberOfQueries) {
    // Queries 1 to 3 use up the hold and the 4th succeeds. The count of 5 below includes the
    // refused ones.
    standin::vfs::HoldClip(kClip, 3);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(NS_VFS::IsEnabledClip(kClip)) << i;
    EXPECT_TRUE(NS_VFS::IsEnabledClip(kClip));
    EXPECT_TRUE(NS_VFS::IsEnabledClip(kClip)) << "out of the set for good";
    EXPECT_EQ(standin::vfs::ClipQueries(kClip), 5u);

    standin::vfs::HoldClip(kClip, 0);
    EXPECT_TRUE(NS_VFS::IsEnabledClip(kClip));
    // With no count given, the hold is ended here by ReleaseClip.
    standin::vfs::HoldClip(kClip);
    EXPECT_FALSE(NS_VFS::IsEnabledClip(kClip));
    standin::vfs::ReleaseClip(kClip);
    EXPECT_TRUE(NS_VFS::IsEnabledClip(kClip));
}

TEST_F(VfsClips, HeldUntilAVirtualTime) {
    // The largest count keeps the queries from ending the hold, so only time can. Ticks are
    // microseconds: 500'000 is 500 ms, still held at 499 and free at exactly 500.
    standin::vfs::HoldClip(kClip, ~0u, OS_GetTicks64() + 500'000);
    EXPECT_FALSE(NS_VFS::IsEnabledClip(kClip));
    OS_TaskDelayMsec(499);
    EXPECT_FALSE(NS_VFS::IsEnabledClip(kClip));
    OS_TaskDelayMsec(1);
    EXPECT_TRUE(NS_VFS::IsEnabledClip(kClip));
}

TEST_F(VfsClips, AMissingClipStaysDisabledOutOfTheSet) {
    const char* missing = "/mnt/cdrom/BDMV/STREAM/00009.m2ts";
    // The hold covers the first query only; the second fails because the file is absent. Once the
    // file exists, the clip is enabled with no further call.
    standin::vfs::HoldClip(missing, 1);
    EXPECT_FALSE(NS_VFS::IsEnabledClip(missing));
    EXPECT_FALSE(NS_VFS::IsEnabledClip(missing));
    Make(missing);
    EXPECT_TRUE(NS_VFS::IsEnabledClip(missing)) << "downloaded";
}

}  // namespace
