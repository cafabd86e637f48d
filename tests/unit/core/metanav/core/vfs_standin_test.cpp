// The BD virtual file system stand-in keeps its local storage below the
// platform root, where the engine's tests look for it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/metanav_env.h"
#include "vfs/ns_vfs.h"
#include "vfs/vfs_control.h"

namespace {

bool IsDir(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(VfsStandin, LocalStorageFoldersAndTheirSpace) {
    MetaNavEnv env;  // a root of its own
    EXPECT_TRUE(NS_VFS::PrepareLocalStorageMountPoint(2, nullptr));
    EXPECT_TRUE(IsDir(env.Path("/mnt/pstor/bd_vfs/lstor")));
    EXPECT_EQ(standin::vfs::LocalStoragePath(), "/mnt/pstor/bd_vfs/lstor");

    EXPECT_TRUE(NS_VFS::PrepareLocalStorageMountPoint(1, "/mnt/usba"));
    EXPECT_TRUE(IsDir(env.Path("/mnt/usba/BUDA")));
    EXPECT_EQ(NS_VFS::GetLstPath("/mnt/usba"), "/mnt/usba/BUDA");
    EXPECT_FALSE(NS_VFS::PrepareLocalStorageMountPoint(3, "/mnt/usba"));
    EXPECT_FALSE(NS_VFS::PrepareLocalStorageMountPoint(1, nullptr));

    EXPECT_GT(NS_VFS::GetLstTotalSpace("/mnt/usba/BUDA"), 0);
    EXPECT_GE(NS_VFS::GetLstFreeSpace("/mnt/usba/BUDA"), 0);
    EXPECT_EQ(NS_VFS::GetLstTotalSpace("/mnt/nowhere"), -1);
    EXPECT_EQ(NS_VFS::GetLstFreeSpace(nullptr), -1);

    EXPECT_EQ(NS_VFS::SyncToMounts("/mnt/pstor/bd_vfs/lstor"), 1);
    u32 rate = 0;
    EXPECT_FALSE(NS_VFS::ThroughputTestGetResult(&rate));
    EXPECT_FALSE(NS_VFS::ThroughputTestRun("sda1", "/mnt/missing", "vfat"));
    EXPECT_TRUE(NS_VFS::ThroughputTestRun("sda1", "/mnt/usba", "vfat"));
    EXPECT_TRUE(NS_VFS::ThroughputTestGetResult(&rate));
    EXPECT_GT(rate, 0u);

    const auto calls = standin::vfs::Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "PrepareLocalStorageMountPoint(2, null)");
}

TEST(VfsStandin, OpenModuleNeedsTheRootAndEachOpenIsClosedOnce) {
    MetaNavEnv env;
    EXPECT_FALSE(NS_VFS::OpenModule(nullptr, "/mnt/pstor/ps"));  // not made yet
    ASSERT_EQ(env.Up({.initialize = false}), 0u);                // makes it
    standin::vfs::FailOpenModule(1);
    EXPECT_FALSE(NS_VFS::OpenModule(nullptr, "/mnt/pstor/ps"));
    EXPECT_FALSE(standin::vfs::IsOpen());
    EXPECT_TRUE(NS_VFS::OpenModule(nullptr, "/mnt/pstor/ps"));

    // The BD-ROM navigator's open on its local storage while the engine holds
    // the module: the storage is re-pointed, the persistent root kept.
    EXPECT_TRUE(NS_VFS::OpenModule("/mnt/pstor/bd_vfs/lstor", nullptr));
    EXPECT_EQ(standin::vfs::OpenCount(), 2u);
    EXPECT_EQ(standin::vfs::LocalStoragePath(), "/mnt/pstor/bd_vfs/lstor");
    EXPECT_EQ(standin::vfs::PersistentRoot(), "/mnt/pstor/ps");

    EXPECT_TRUE(NS_VFS::CloseModule());  // the navigator's
    EXPECT_TRUE(standin::vfs::IsOpen());
    EXPECT_EQ(standin::vfs::PersistentRoot(), "/mnt/pstor/ps");
    EXPECT_TRUE(NS_VFS::CloseModule());  // the engine's
    EXPECT_FALSE(standin::vfs::IsOpen());
    EXPECT_EQ(standin::vfs::PersistentRoot(), "");
    EXPECT_FALSE(NS_VFS::CloseModule());  // nothing left to close
    EXPECT_FALSE(NS_VFS::OpenModule(nullptr, "/mnt/nowhere"));
    EXPECT_FALSE(standin::vfs::IsOpen());
}

}  // namespace
