#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "fixtures/media_tree.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "streaming/filereader/scanner.h"

using cds::Scanner;

namespace {

struct Scanning {
    const char* folder;
    std::vector<std::string> want;
    std::atomic<int> wrong{0};
};

u32 ScanMany(void* arg) {
    auto* s = static_cast<Scanning*>(arg);
    for (int i = 0; i < 100; ++i) {
        std::vector<std::string> names;
        const int r = Scanner::Scan(s->folder, Scanner::FILTER_DIR, names);
        if (r != static_cast<int>(s->want.size()) || names != s->want) s->wrong.fetch_add(1);
        OS_TaskYield();
    }
    return 0;
}

}  // namespace

// The folder filter builds paths from the shared folder of the scan in
// progress; overlapping scans of folders holding the same names as folders in
// one and as files in the other must each see their own folder.
TEST(ScannerThreads, OverlappingScansEachSeeTheirOwnFolder) {
    MediaTree tree;
    Scanner::Create();
    OsLeakCheck leaks;
    tree.dir("/a/d1");
    tree.dir("/a/d2");
    tree.file("/a/e1");
    tree.file("/b/d1");
    tree.file("/b/d2");
    tree.dir("/b/e1");
    Scanning a{"/a", {"d1", "d2"}};
    Scanning b{"/b", {"e1"}};
    const u32 ta = OS_TaskSpawnParam("scanA", 100, 65536, ScanMany, &a, 0);
    const u32 tb = OS_TaskSpawnParam("scanB", 100, 65536, ScanMany, &b, 0);
    ASSERT_NE(ta, OS_INVALID_HANDLE);
    ASSERT_NE(tb, OS_INVALID_HANDLE);
    EXPECT_EQ(OS_TaskJoin(ta), 0);
    EXPECT_EQ(OS_TaskJoin(tb), 0);
    OS_TaskDelete(ta);
    OS_TaskDelete(tb);
    EXPECT_EQ(a.wrong.load(), 0);
    EXPECT_EQ(b.wrong.load(), 0);
    leaks.expectNothingLeft();
    Scanner::Destroy();
}
