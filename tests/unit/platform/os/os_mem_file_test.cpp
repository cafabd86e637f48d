/*
 * Checks the OS layer's block pool, its counted heap calls, and its file and directory calls
 * against real files. The pool test works in a buffer of its own. The OsFiles tests run on a
 * temporary tree filled before each test, and reach it through paths such as /mnt/cdrom that the
 * layer resolves below the temporary root. Where leaks are checked, OsLeakCheck is created before
 * the first handle and asked only after the handles are closed. LogCapture surrounds the calls
 * whose warnings matter, so a line it finds belongs to them.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>


#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "os/os.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "runtime/temp_root.h"
#include "sys/sys.h"

namespace {

TEST(OsMemory, PoolHandsOutEachBlockOnceAndRefusesForeignFrees) {
    OsLeakCheck leaks;
    // 101 bytes hold four blocks of 24; the 5 left over must not become a fifth block.
    std::vector<u8> memory(4 * 24 + 5);
    const u32 pool = OS_CreateMemPool(memory.data(), static_cast<u32>(memory.size()), 24);
    ASSERT_NE(pool, 0u);
    std::set<void*> blocks;
    // The set drops duplicates, so a size of 4 means four different addresses, and the null count
    // below rules out a failed allocation among them.
    for (int i = 0; i < 4; ++i) blocks.insert(OS_MemPoolAlloc(pool, 24));
    EXPECT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks.count(nullptr), 0u);
    EXPECT_EQ(OS_MemPoolAlloc(pool, 24), nullptr) << "exhausted";
    EXPECT_EQ(OS_MemPoolAlloc(pool, 25), nullptr) << "larger than a block";
    {
        LogCapture log;
        // One byte into the buffer is inside the pool's memory but not the start of a block.
        EXPECT_EQ(OS_MemPoolFree(pool, memory.data() + 1), -1);
        void* first = *blocks.begin();
        EXPECT_EQ(OS_MemPoolFree(pool, first), 0);
        EXPECT_EQ(OS_MemPoolFree(pool, first), -1) << "double free";
        EXPECT_TRUE(log.contains("already free"));
        // This was the only free block, so even a request for 8 bytes must return it. It also
        // shows that the refused second free did not spoil the pool.
        EXPECT_EQ(OS_MemPoolAlloc(pool, 8), first);
    }
    EXPECT_EQ(OS_DeleteMemPool(pool), 0);
    leaks.expectNothingLeft();
}

TEST(OsMemory, AllocationsAreCountedUntilFreed) {
    OS_ACCOUNTING before{}, during{}, after{};
    OS_GetAccounting(&before);
    void* a = OS_MemAlloc(100);
    // A request for zero bytes still counts as one allocation: the count rises by 2 while the
    // bytes rise by just 100.
    void* b = OS_MemAlloc(0);
    OS_GetAccounting(&during);
    EXPECT_EQ(during.allocations, before.allocations + 2);
    EXPECT_EQ(during.allocatedBytes, before.allocatedBytes + 100);
    OS_MemFree(a);
    OS_MemFree(b);
    // Freeing null must not be counted, or the total would end one below where it started.
    OS_MemFree(nullptr);
    OS_GetAccounting(&after);
    EXPECT_EQ(after.allocations, before.allocations);
}

// Builds a small disc tree with one file of 16 known bytes and one empty file, which the tests
// open by their paths on the device.
class OsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.made());
        std::filesystem::create_directories(root_ / "mnt/cdrom/BDMV");
        // The unnamed stream closes at the end of the statement, so the bytes are on file before a
        // test reads them.
        std::ofstream(root_ / "mnt/cdrom/BDMV/index.bdmv") << "INDX0200abcdefgh";
        std::ofstream(root_ / "mnt/cdrom/empty");
    }
    TempRoot temp_{"os"};
    // Must stay below temp_, because members are initialised in order of declaration and this one
    // asks temp_ for its path.
    const std::filesystem::path root_{temp_.root()};
};

TEST_F(OsFiles, ReadsSeeksAndEndOfFileBelowTheRootDirectory) {
    OsLeakCheck leaks;
    u32 f = 0;
    ASSERT_EQ(OS_FileOpen("/mnt/cdrom/BDMV/index.bdmv", &f), 0);
    ASSERT_NE(f, 0u);
    char buf[16];
    u32 got = 0;
    EXPECT_EQ(OS_FileRead(f, buf, 8, &got), 0);
    EXPECT_EQ(got, 8u);
    EXPECT_EQ(std::string(buf, 8), "INDX0200");
    // The cast wraps -4 to 2^64 - 4; added to the file size of 16 it wraps back round to 12, the
    // position checked next.
    EXPECT_EQ(OS_FileSeek(f, OS_SEEK_END, static_cast<u64>(-4)), 0);
    u64 at = 0;
    EXPECT_EQ(OS_FileTell(f, &at), 0);
    EXPECT_EQ(at, 12u);
    // Asks for 16 bytes where 4 remain: a short read reports end of file and still delivers what
    // it got.
    EXPECT_EQ(OS_FileRead(f, buf, 16, &got), OS_FILE_EOF);
    EXPECT_EQ(got, 4u) << "the bytes before the end are valid";
    EXPECT_EQ(std::string(buf, 4), "efgh");
    EXPECT_EQ(OS_FileRead(f, buf, 16, nullptr), OS_FILE_EOF);
    EXPECT_EQ(OS_FileSeek(f, 3, 0), -1) << "unknown origin";
    EXPECT_EQ(OS_FileClose(f), 0);
    EXPECT_EQ(OS_FileClose(f), -1);

    u64 size = 0;
    EXPECT_EQ(OS_FileSize("/mnt/cdrom/BDMV/index.bdmv", &size), 0);
    EXPECT_EQ(size, 16u);
    // 7 is neither answer, so the call must write the value. A missing file is a successful call
    // that answers 0, not an error.
    u32 exists = 7;
    EXPECT_EQ(OS_FileExists("/mnt/cdrom/BDMV/index.bdmv", &exists), 0);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(OS_FileExists("/mnt/cdrom/BDMV/none", &exists), 0);
    EXPECT_EQ(exists, 0u);
    EXPECT_NE(OS_FileOpen("/mnt/cdrom/none", &f), 0);
    leaks.expectNothingLeft();
}

// A FIFO, a device or a socket where a disc's file should be is a missing
// file: the open neither waits for a writer nor hands out endless zeros.
TEST_F(OsFiles, OnlyRegularFilesOpenAndOnlyDirectoriesListTheRestIsMissingWithALogLine) {
    OsLeakCheck leaks;
    namespace fs = std::filesystem;
    const fs::path dir = root_ / "mnt/cdrom/odd";
    fs::create_directories(dir);
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    // A link provides a character device without mknod, which needs privileges, and shows that the
    // check looks at the link's target.
    fs::create_symlink("/dev/zero", dir / "zero");
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string sockPath = (dir / "sock").string();
    // sun_path is a short fixed array, so a long temporary path must stop the test here rather
    // than be cut off by snprintf and bound under another name.
    ASSERT_LT(sockPath.size(), sizeof address.sun_path);
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", sockPath.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(sock, 1), 0);  // a listening socket, which a blocking open could wait on too
    // One path that must not open, with the warning expected for it.
    struct Case {
        const char* path;
        const char* logged;  // null: no line
    };
    for (const Case c : {Case{"/mnt/cdrom/odd/fifo", "is a FIFO, not a regular file: taken as missing"},
                         Case{"/mnt/cdrom/odd/zero", "is a character device, not a regular file"},
                         Case{"/mnt/cdrom/odd/sock", nullptr}}) {  // refused by open itself
        SCOPED_TRACE(c.path);
        LogCapture log;
        const u64 before = OS_GetTicks64();
        // Non-zero at first, so the check for 0 shows that a failed open clears the handle.
        u32 f = 7;
        EXPECT_EQ(OS_FileOpen(c.path, &f), -1);
        EXPECT_EQ(f, 0u);
        EXPECT_EQ(OS_FileOpenAV(c.path, &f), -1);
        EXPECT_EQ(OS_Open(c.path, 0, &f), -1);
        u32 d = 0;
        OS_DIRENTRY entry{};
        EXPECT_NE(OS_OpenDirectoryAndReadFirstEntry(c.path, 0, &d, &entry), 0) << "no directory either";
        // One limit for the four opens together: 100000 ticks are a tenth of a second, and an open
        // waiting for a writer would never get this far.
        EXPECT_LT(OS_GetTicks64() - before, 100000u) << "the opens did not wait";
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
        }
    }
    close(sock);
    // A directory is no file, and a file no directory.
    {
        LogCapture log;
        u32 f = 0;
        EXPECT_EQ(OS_FileOpen("/mnt/cdrom/BDMV", &f), -1);
        EXPECT_TRUE(log.contains("is a directory, not a regular file")) << log.text();
        u32 d = 0;
        OS_DIRENTRY entry{};
        EXPECT_NE(OS_OpenDirectoryAndReadFirstEntry("/mnt/cdrom/BDMV/index.bdmv", 0, &d, &entry), 0);
        // The warming open takes either, as the mount point's ioctl needs.
        ASSERT_EQ(OS_Open("/mnt/cdrom/BDMV", 0, &f), 0);
        EXPECT_EQ(OS_Close(f), 0);
    }
    // The regular file beside them and the directory still open as they are.
    u32 f = 0;
    ASSERT_EQ(OS_FileOpen("/mnt/cdrom/BDMV/index.bdmv", &f), 0);
    char buf[4];
    EXPECT_EQ(OS_FileRead(f, buf, 4, nullptr), 0) << "reads block as usual";
    EXPECT_EQ(OS_FileClose(f), 0);
    u32 d = 0;
    OS_DIRENTRY entry{};
    ASSERT_EQ(OS_OpenDirectoryAndReadFirstEntry("/mnt/cdrom/BDMV", 0, &d, &entry), 0);
    EXPECT_STREQ(entry.name, "index.bdmv");
    EXPECT_EQ(OS_CloseDirectory(d), 0);
    leaks.expectNothingLeft();
}

TEST_F(OsFiles, DirectoryListingAndTheLbaOfAFileWithoutADisc) {
    OsLeakCheck leaks;
    u32 dir = 0;
    OS_DIRENTRY entry{};
    ASSERT_EQ(OS_OpenDirectoryAndReadFirstEntry("/mnt/cdrom", 0, &dir, &entry), 0);
    // Opening the directory already delivered the first entry, so the set starts with it and the
    // loop adds the rest. A set is used because the order of a listing is not fixed, and the exact
    // comparison also proves that "." and ".." are left out.
    std::set<std::pair<std::string, u32>> seen{{entry.name, entry.isDirectory}};
    while (OS_ReadNextDirectoryEntry(dir, &entry) == 0) seen.insert({entry.name, entry.isDirectory});
    EXPECT_EQ(seen, (std::set<std::pair<std::string, u32>>{{"BDMV", 1}, {"empty", 0}}));
    EXPECT_EQ(OS_CloseDirectory(dir), 0);
    EXPECT_NE(OS_OpenDirectoryAndReadFirstEntry("/mnt/none", 0, &dir, &entry), 0);

    u32 f = 0;
    ASSERT_EQ(OS_Open("/mnt/cdrom/empty", 0, &f), 0);
    u32 lba = 0;
    EXPECT_EQ(OS_FileGetLBA(f, &lba), -1) << "no drive answers yet";
    EXPECT_EQ(OS_Close(f), 0);
    leaks.expectNothingLeft();
}

}  // namespace
