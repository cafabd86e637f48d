// The cached download and the reads from its ring on the real clock, as
// ThreadSanitizer sees them: the open's wait for a full ring, the slide's
// hand-over of a freed object, a re-open that shares the download, the stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/stream_video/stream_video_app/media_nav_file.h"
#include "dr/readers/data_cache.h"
#include "dr/readers/data_reader.h"
#include "http_servers.h"
#include "rigs/pe_config_env.h"

namespace {

TEST(MediaNavHttpCacheThreads, DownloadAndReadsShareTheRing) {
    http_test::LighttpdServer server({.ranges = false});
    ASSERT_TRUE(server.up());
    constexpr std::size_t kSize = 3u << 20;  // twice the music cache and more
    const std::string content = server.AddFile("song.bin", kSize, 3);
    PeConfigEnv env;
    ASSERT_TRUE(env.Up());
    ASSERT_EQ(mediaNavCreateHttpCache(env.pe(), false), 1);
    std::string url = server.Url("song.bin");
    int h = 0;
    ASSERT_EQ(mediaNavOpenTask(url.data(), &h), 0);
    int again = 0;
    ASSERT_EQ(mediaNavCloseTask(h), 0);
    ASSERT_EQ(mediaNavOpenTask(url.data(), &again), 0);
    EXPECT_EQ(again, h);
    std::vector<char> buf(16384);
    std::string got;
    while (got.size() < kSize) {
        unsigned n = 0;
        const int rc = mediaNavReadTask(h, static_cast<unsigned>(buf.size()), buf.data(), &n);
        got.append(buf.data(), n);
        if (rc != 0) break;
    }
    EXPECT_EQ(got.size(), kSize);
    EXPECT_TRUE(got == content);
    EXPECT_EQ(mediaNavDestroyHttpReaderTask(), 0);
    mediaNavDestroyHttpCache(env.pe());
    mediaNavSetHttpDisableTrickPlay(false);
    env.Down();
    env.ExpectNothingLeft();
}

TEST(MediaNavHttpCacheThreads, DestroyingTheCacheStopsADownloadThatWaits) {
    http_test::LighttpdServer server({.ranges = false});
    ASSERT_TRUE(server.up());
    server.AddFile("song.bin", 4u << 20);
    PeConfigEnv env;
    ASSERT_TRUE(env.Up());
    ASSERT_EQ(mediaNavCreateHttpCache(env.pe(), false), 1);
    std::string url = server.Url("song.bin");
    int h = 0;
    ASSERT_EQ(mediaNavOpenTask(url.data(), &h), 0);
    EXPECT_TRUE(mediaNavCacheView().downloadRunning);
    mediaNavDestroyHttpCache(env.pe());
    EXPECT_FALSE(mediaNavCacheView().downloadRunning);
    EXPECT_EQ(mediaNavDestroyHttpReaderTask(), -1);
    mediaNavSetHttpDisableTrickPlay(false);
    env.Down();
    env.ExpectNothingLeft();
}

}  // namespace
