// The download task on lighttpd with range requests off, as the cache exists
// for: one GET for the whole file, every read served from the ring.
#include <gtest/gtest.h>

#include "cache_download_rig.h"
#include "http_servers.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

namespace {

using http_test::LighttpdServer;

// CacheDownload runs the real task on its own thread, which fills the ring and reports through the
// cache's flags and the record's status. The test's thread reads along, leaves the ring full, or
// waits for the task to fail. Where a test stops the download, the final status is checked after
// Stop, which joins the task. The ring holds 8 * 65536 = 524288 bytes.
constexpr unsigned kObjects = 8;
constexpr unsigned kObjectSize = 65536;

TEST(HttpCachedDownload, WholeFileThroughASmallerRingWithOneGet) {
    LighttpdServer server({.ranges = false});
    ASSERT_TRUE(server.up());
    constexpr std::size_t kSize = 1'500'000;  // about 23 objects: the ring turns more than twice
    const std::string content = server.AddFile("f.bin", kSize);
    OsLeakCheck leaks;
    const u32 readers = readerOpenCountX();
    {
        CacheDownload d(server.Url("f.bin"), kObjects, kObjectSize);
        ASSERT_EQ(d.Start(), 0);
        EXPECT_NE(d.handle, 0);
        std::string got;
        // The size check ends the loop: a read at the end of a finished download also returns 1,
        // with no bytes.
        while (d.ReadNext(10'000, &got) == 1 && got.size() < kSize) {
        }
        EXPECT_EQ(got.size(), kSize);
        EXPECT_TRUE(got == content) << "the ring's bytes are the file's";
        EXPECT_GT(d.slides, 10u);
        // One slide may go untaken: once the download has its last object, a freed one stays free,
        // and Slide then returns early because freeObjects is no longer 0.
        EXPECT_EQ(d.takenAfterSlide + 1 >= d.slides, true) << "the download took each freed object";
        EXPECT_TRUE(d.cache.downloadDone.load());
        EXPECT_FALSE(d.cache.downloadFailed.load()) << "the data end at the end of the file";
        EXPECT_EQ(d.cache.endByte.load(), static_cast<i64>(kSize));
        EXPECT_EQ(d.Stop(), 0) << "the stop joins the task";
        // 22 full objects hold 1441792 bytes, which leaves 58208 for the last one.
        EXPECT_EQ(d.record.status.load(), kReaderEndOfData) << "the last object was partly filled";
    }
    EXPECT_EQ(readerOpenCountX(), readers) << "the task closed its reader";
    leaks.expectNothingLeft();
    const std::vector<http_test::Request> requests = server.Requests(2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "HEAD");
    EXPECT_EQ(requests[1].method, "GET") << "one GET per file";
    EXPECT_EQ(requests[1].range, "-");
}

TEST(HttpCachedDownload, FullRingWaitsUntilStopped) {
    LighttpdServer server({.ranges = false});
    ASSERT_TRUE(server.up());
    server.AddFile("f.bin", 3'000'000);
    LogCapture log;
    CacheDownload d(server.Url("f.bin"), kObjects, kObjectSize);
    ASSERT_EQ(d.Start(), 0);
    ASSERT_TRUE(WaitUntil([&] { return d.cache.freeObjects() == 0; }, 30000));
    // Nobody reads: the download waits a second at a time, a line every fifth.
    BKNI_Sleep(5500);
    EXPECT_FALSE(d.cache.downloadDone.load());
    EXPECT_TRUE(log.contains("CopyDataToCache: waitCnt=5")) << log.text();
    EXPECT_EQ(d.Stop(), 0);
    EXPECT_TRUE(log.contains("CopyDataToCache: Stop Read Now!"));
    EXPECT_TRUE(d.cache.downloadDone.load()) << "a stopped download is done";
    EXPECT_FALSE(d.cache.downloadFailed.load()) << "our own stop is no failure";
    EXPECT_EQ(d.record.status.load(), kReaderEndOfData);
    std::vector<char> buf(100);
    unsigned got = 0;
    // Nothing was read, so Slide never ran and offset 0 is still the oldest byte held.
    EXPECT_EQ(d.cache.checkDataCache(100, buf.data(), &got, 0), 1) << "what arrived stays readable";
}

TEST(HttpCachedDownload, ServerLostMidBodyMarksTheDataFailed) {
    http_test::FaultServer server;
    ASSERT_TRUE(server.up());
    const std::string content = server.AddFile("f.bin", 300'000);
    CacheDownload d(server.Url("reset/f.bin"), kObjects, kObjectSize);
    ASSERT_EQ(d.Start(), 0);
    // No reader is needed here: 300000 bytes fit in the ring, so the task cannot block on a full
    // one. downloadDone is set on failure too, which is what lets a waiting ReadNext give up.
    ASSERT_TRUE(WaitUntil([&] { return d.cache.downloadDone.load(); }, 30000));
    EXPECT_TRUE(d.cache.downloadFailed.load());
    EXPECT_LT(d.cache.endByte.load(), static_cast<i64>(content.size()));
    // The join succeeds even though the transfer failed; the failure shows only in the flag and
    // the status.
    EXPECT_EQ(d.Stop(), 0);
    EXPECT_EQ(d.record.status.load(), kReaderReadFailed) << "the transfer's result is its failure";
}

TEST(HttpCachedDownload, FailedOpenEndsTheTaskWithMinusOne) {
    OsLeakCheck leaks;
    {
        CacheDownload d("/mnt/removable/usb/none.bin", kObjects, kObjectSize);
        // This is the task's own status, not the -100 that Start returns when the task cannot be
        // spawned.
        EXPECT_EQ(d.Start(), -1);
        EXPECT_EQ(d.handle, 0);
    }
    leaks.expectNothingLeft();
    // Called directly on the test's thread, as a null record needs no task.
    EXPECT_EQ(httpCachedFileReaderTask(nullptr), -2);
}

}  // namespace
