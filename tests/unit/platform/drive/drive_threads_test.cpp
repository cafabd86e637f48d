// Several tasks read while the host moves the tray and changes discs: every
// read either fails cleanly or returns the bytes of the disc it read.
#include <atomic>

#include "drive_fixture.h"
#include "recorders/os_leak_check.h"

namespace drive_test {
namespace {

// Sectors in each test disc's only file. The tests write Pattern(kSectors * 2048, seed) and
// ReadLoop builds the same bytes to compare with, so both sides must use this constant. The file's
// data begins at sector 32 of the disc.
constexpr u32 kSectors = 64;

// One per task. The task alone writes the counters while it runs and the test reads them after the
// join. The atomics make the struct impossible to copy or move, which is why the test keeps it
// behind unique_ptr.
struct Reader {
    LOADER_HANDLE h;
    u32 seed;
    std::atomic<u32> good{0}, refused{0}, wrong{0};
};

u32 ReadLoop(void* arg) {
    auto* r = static_cast<Reader*>(arg);
    std::string buf(4 * 2048, '\0');
    // Seeds 1 and 2 are those of the files on discs a and b, so these are the only two right
    // answers for a read.
    const std::string a = Pattern(kSectors * 2048, 1), b = Pattern(kSectors * 2048, 2);
    u32 x = r->seed;
    for (int i = 0; i < 300; ++i) {
        x = x * 1103515245u + 12345u;
        // The low bits of this kind of generator repeat quickly, so the upper ones are used. The
        // remainder is 0 to 59, so a read starts at sector 32 to 91 and its four sectors end by
        // 94, inside the 96 sectors of the disc.
        const u32 at = 32 + (x >> 8) % (kSectors - 4);
        const int res = LoaderSectorReadAV(r->h, at, buf.data(), 4);
        if (res == LOADER_SUCCESS) {
            const size_t off = static_cast<size_t>(at - 32) * 2048;
            // All four sectors must come from one disc. A buffer with some sectors of a and some
            // of b matches neither and counts as wrong.
            const bool match = buf == a.substr(off, buf.size()) || buf == b.substr(off, buf.size());
            (match ? r->good : r->wrong)++;
        } else if (res == LOADER_NOT_READY || res == LOADER_INVALID_PARAMETER) {
            // These two results are the clean refusals; any other error is counted as wrong.
            r->refused++;
        } else {
            r->wrong++;
        }
        // The short sleeps, 19 in 300 reads, stretch the loop so that it overlaps the host's tray
        // and disc changes.
        if (i % 16 == 0) OS_TaskDelayMsec(1);
    }
    return 0;
}

class DriveThreadsTest : public DriveTest {};

TEST_F(DriveThreadsTest, ReadersSurviveTrayAndDiscChanges) {
    OsLeakCheck leaks;
    const fs::path a = dir_ / "a", b = dir_ / "b";
    WriteFile(a / "f", Pattern(kSectors * 2048, 1));
    WriteFile(b / "f", Pattern(kSectors * 2048, 2));
    ASSERT_EQ(DriveInsertDisc(a.c_str()), DRIVE_OK);
    DriveSetReadDelay(200, 50);

    std::vector<std::unique_ptr<Reader>> readers;
    std::vector<u32> tasks;
    for (u32 i = 0; i < 4; ++i) {
        // Each Reader has its own heap block, so the address handed to a task stays good when the
        // vector grows.
        readers.push_back(std::make_unique<Reader>());
        readers.back()->h = h_;
        // Different seeds send the tasks through different sector sequences.
        readers.back()->seed = i + 1;
        tasks.push_back(OS_TaskSpawnParam("DriveReader", 100, 0x10000, ReadLoop, readers.back().get(), 0));
        ASSERT_NE(tasks.back(), OS_INVALID_HANDLE);
    }
    // Five rounds of open, close, change disc and ask for the status, with the readers running all
    // the while.
    for (int i = 0; i < 20; ++i) {
        OS_TaskDelayMsec(2);
        switch (i % 4) {
            case 0:
                DriveOpenTray();
                break;
            case 1:
                DriveCloseTray();
                break;
            case 2:
                // Steps 2, 10 and 18 insert b, and steps 6 and 14 insert a, so every insertion
                // changes the disc.
                ASSERT_EQ(DriveInsertDisc((i % 8 == 2 ? b : a).c_str()), DRIVE_OK);
                break;
            case 3: {
                u32 status[2];
                EXPECT_EQ(LoaderGetStatus(h_, status), LOADER_SUCCESS);
                break;
            }
        }
    }
    for (u32 t : tasks) {
        // The join must come before the counters are read and before the readers are destroyed,
        // since the tasks write through those pointers.
        OS_TaskJoin(t);
        OS_TaskDelete(t);
    }
    u32 good = 0;
    for (const auto& r : readers) {
        EXPECT_EQ(r->wrong.load(), 0u);
        good += r->good.load();
    }
    // Without this check, a run in which every read was refused would pass.
    EXPECT_GT(good, 0u);
    DriveEject();
    leaks.expectNothingLeft();
}

struct LoggedReader {
    LOADER_HANDLE h;
    u32 first;  // each task reads its own sectors, 2 sectors a call
};

constexpr u32 kLoggedCalls = 200;

u32 LoggedReadLoop(void* arg) {
    auto* r = static_cast<LoggedReader*>(arg);
    std::string buf(2 * 2048, '\0');
    // The result is ignored because the test looks at the log. The start moves over first to first
    // + 7, so with two sectors a call a task stays within nine sectors, less than the ten between
    // tasks.
    for (u32 i = 0; i < kLoggedCalls; ++i) LoaderSectorReadAV(r->h, r->first + i % 8, buf.data(), 2);
    return 0;
}

// Reads from several tasks at once all reach the log, each task's in its order.
TEST_F(DriveThreadsTest, ReadLogTakesEveryTasksCalls) {
    const fs::path a = dir_ / "a";
    WriteFile(a / "f", Pattern(kSectors * 2048, 1));
    ASSERT_EQ(DriveInsertDisc(a.c_str()), DRIVE_OK);
    std::vector<LoggedReader> readers;
    // The tasks start at 32, 42, 52 and 62. All readers are added before any address is taken
    // below, as a growing vector would move them.
    for (u32 i = 0; i < 4; ++i) readers.push_back({h_, 32 + 10 * i});
    std::vector<u32> tasks;
    for (LoggedReader& r : readers) {
        tasks.push_back(OS_TaskSpawnParam("DriveLoggedReader", 100, 0x10000, LoggedReadLoop, &r, 0));
        ASSERT_NE(tasks.back(), OS_INVALID_HANDLE);
    }
    for (u32 t : tasks) {
        OS_TaskJoin(t);
        OS_TaskDelete(t);
    }
    // Called with null and 0 it gives the number of entries, and the second call fills the buffer.
    // The count still holds then because all the reading tasks have been joined.
    std::vector<DRIVE_READ> log(DriveGetReadLog(nullptr, 0));
    ASSERT_EQ(log.size(), readers.size() * kLoggedCalls);
    DriveGetReadLog(log.data(), static_cast<u32>(log.size()));
    std::vector<u32> next(readers.size(), 0);
    for (const DRIVE_READ& e : log) {
        // The start sector tells which task made the read: 49 gives 17 / 10 = 1, the task that
        // began at 42. A start below 32 would wrap to a huge number and fail the bound check.
        const u32 task = (e.first - 32) / 10;
        ASSERT_LT(task, readers.size()) << e.first;
        // next counts the entries seen of each task. Its starts must go 42, 43, up to 49 and then
        // 42 again, however the tasks' entries are mixed, so a lost or swapped entry shows up.
        EXPECT_EQ(e.first, readers[task].first + next[task]++ % 8);
        EXPECT_EQ(e.count, 2u);
        EXPECT_EQ(e.failed, 0u);
    }
}

}  // namespace
}  // namespace drive_test
