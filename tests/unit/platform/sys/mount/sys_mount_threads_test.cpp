// Paths mapped and files opened by the engine's tasks while mounts come and
// go: every answer is one that some state of the table gives, and mounts on
// separate targets made from two threads at once do not disturb each other.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "os/os.h"
#include "runtime/attached_thread.h"
#include "fixtures/player_files.h"
#include "runtime/temp_root.h"
#include "sys/sys.h"
#include "sys/sys_mount.h"
#include "sys/sys_mount_control.h"

namespace {

namespace fs = std::filesystem;

// Both tests undo their mounts within each round, so this count only sets how often the threads
// can interleave.
constexpr int kRounds = 150;

// The mount table outlives a test, so it is reset on both sides. TearDown runs before root_ is
// destroyed, so the mounts go while their host folders still have an owner.
class MountThreads : public ::testing::Test {
protected:
    void SetUp() override { standin::mounts::Reset(); }
    void TearDown() override { standin::mounts::Reset(); }
    // An ofstream makes no folders, hence the parents first. The temporary stream closes at the
    // end of its statement, so the text is on disk before a test reads it.
    void file(const std::string& playerPath, const std::string& text) const {
        fs::create_directories(fs::path(root_.host(playerPath)).parent_path());
        std::ofstream(root_.host(playerPath)) << text;
    }
    TempRoot root_{"mount_threads"};
};

TEST_F(MountThreads, ReadersSeeTheDiscTheBoundFolderOrTheTmpfsNeverAnythingElse) {
    file("/mnt/cdrom/which", "disc");
    file("/mnt/removable/usb1/MOVIE/which", "usb");
    const std::string disc = root_.host("/mnt/cdrom/which");
    // Mapped paths are compared as strings, and a bound folder is expected in its canonical form,
    // which differs from root_.host() when the temp folder is reached through a symbolic link.
    const std::string usb = fs::canonical(root_.host("/mnt/removable/usb1/MOVIE")).string() + "/which";

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<int> reads{0};
    std::vector<std::unique_ptr<AttachedThread>> readers;
    for (const char* name : {"reader1", "reader2", "reader3"}) {
        readers.push_back(std::make_unique<AttachedThread>(name, [&] {
            while (!stop.load()) {
                // Mapping and reading are two calls, and the table may change between them. Each
                // answer is therefore checked against every state, never against the other: "usb"
                // as the path with "disc" as the text is no error.
                const std::string mapped = SysMappedPath("/mnt/cdrom/which");
                const bool known = mapped == disc || mapped == usb ||
                                   mapped.find("/metanav_tmpfs_") != std::string::npos;
                const std::string text = PlayerText("/mnt/cdrom/which");
                if (!known || (text != "disc" && text != "usb" && text != "<missing>")) ++wrong;
                ++reads;
                (void)OS_TaskYield();
            }
        }));
    }
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_EQ(SysMount("/mnt/removable/usb1/MOVIE", "/mnt/cdrom", nullptr, SYS_MS_BIND, nullptr), 0);
        (void)OS_TaskYield();
        // The tmpfs is stacked on the bind, so a round needs two unmounts: the first uncovers the
        // bound folder, the second the disc.
        ASSERT_EQ(SysMount("tmpfs", "/mnt/cdrom", "tmpfs", 0, nullptr), 0);
        (void)OS_TaskYield();
        ASSERT_EQ(SysUmount("/mnt/cdrom"), 0);
        ASSERT_EQ(SysUmount("/mnt/cdrom"), 0);
        (void)OS_TaskYield();
    }
    stop = true;
    // The readers loop until they see the flag, so it is set before they are destroyed, and the
    // counters are read after that.
    readers.clear();
    EXPECT_EQ(wrong.load(), 0);
    // Without this, zero wrong answers could also mean that no reader ever ran.
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(PlayerText("/mnt/cdrom/which"), "disc");
    EXPECT_TRUE(standin::mounts::Mounts().empty());
}

TEST_F(MountThreads, MountsOnSeparateTargetsFromTwoThreadsAtOnceStayApart) {
    file("/mnt/pstor/a/which", "a");
    file("/mnt/pstor/src/which", "src");
    fs::create_directories(root_.host("/mnt/pstor/b"));
    std::atomic<int> failures{0};
    // Filled by the tmpfs thread alone and read after the block that holds both threads, so it has
    // no lock; the failure count is shared by both and is atomic.
    std::vector<std::string> tmpfsFolders;
    {
        AttachedThread binder("binder", [&] {
            for (int round = 0; round < kRounds; ++round) {
                if (SysMount("/mnt/pstor/src", "/mnt/pstor/a", nullptr, SYS_MS_BIND, nullptr) != 0) ++failures;
                if (PlayerText("/mnt/pstor/a/which") != "src") ++failures;
                if (SysUmount("/mnt/pstor/a") != 0) ++failures;
                (void)OS_TaskYield();
            }
        });
        AttachedThread tmpfs("tmpfs", [&] {
            for (int round = 0; round < kRounds; ++round) {
                if (SysMount("tmpfs", "/mnt/pstor/b", "tmpfs", 0, nullptr) != 0) ++failures;
                // The host folder behind "b" stays empty, so the listing below has an entry only
                // if "in" went into the mounted tmpfs.
                if (SysMkdir("/mnt/pstor/b/in", 0755) != 0) ++failures;
                if (!PlayerListing("/mnt/pstor/b").size()) ++failures;
                // The binder's mount may be in the table too, hence the filter. One entry matches
                // per round, which gives the 150 folders expected at the end.
                for (const auto& m : standin::mounts::Mounts())
                    if (m.target == "/mnt/pstor/b") tmpfsFolders.push_back(m.folder);
                if (SysUmount("/mnt/pstor/b") != 0) ++failures;
                (void)OS_TaskYield();
            }
        });
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(PlayerText("/mnt/pstor/a/which"), "a");
    EXPECT_TRUE(PlayerListing("/mnt/pstor/b").empty());
    EXPECT_TRUE(standin::mounts::Mounts().empty());
    ASSERT_EQ(tmpfsFolders.size(), static_cast<size_t>(kRounds));
    // Each unmount must have removed the host folder that backed its tmpfs.
    for (const auto& folder : tmpfsFolders) EXPECT_FALSE(fs::exists(folder)) << folder;
}

}  // namespace
