// The download task and the reading side on the real clock, side by side, as
// ThreadSanitizer sees them: the offsets, the counts and the ring's bytes.
#include <gtest/gtest.h>

#include "cache_download_rig.h"
#include "http_servers.h"

namespace {

using http_test::LighttpdServer;

TEST(HttpCachedDownloadThreads, ReadingSideAndDownloadShareTheRing) {
    LighttpdServer server({.ranges = false});
    ASSERT_TRUE(server.up());
    constexpr std::size_t kSize = 2'000'000;
    const std::string content = server.AddFile("f.bin", kSize, 7);
    CacheDownload d(server.Url("f.bin"), 6, 32768);
    ASSERT_EQ(d.Start(), 0);
    std::string got;
    while (d.ReadNext(4096, &got) == 1 && got.size() < kSize) {
    }
    EXPECT_EQ(got.size(), kSize);
    EXPECT_TRUE(got == content);
    EXPECT_GT(d.slides, 40u);
    EXPECT_EQ(d.Stop(), 0);
}

TEST(HttpCachedDownloadThreads, StopWhileTheDownloadWaitsForAnObject) {
    LighttpdServer server({.ranges = false});
    ASSERT_TRUE(server.up());
    server.AddFile("f.bin", 1'000'000);
    CacheDownload d(server.Url("f.bin"), 4, 16384);
    ASSERT_EQ(d.Start(), 0);
    ASSERT_TRUE(WaitUntil([&] { return d.cache.freeObjects() == 0; }));
    EXPECT_EQ(d.Stop(), 0);
    EXPECT_TRUE(d.cache.downloadDone.load());
}

}  // namespace
