// The server of the item playing goes away in the middle of it: the item
// ends, the next one (a local file) plays whole, and the navigation reaches
// the end of its playlist, in both navigators. The fixture clips fit in one
// read of the cache; a clip of several reads, made here, has the server go
// while its bytes are still on their way.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "network_scenario.h"
#include "recorders/log_capture.h"

namespace {

using network_scenario::NetworkScenario;
using network_scenario::Serve;

class NetworkServerKilled : public NetworkScenario {
protected:
    // `served` from a slow server (still being fetched when it goes), then
    // `local` from the stick.
    void KillMidItem(u32 format, const std::string& served, const std::string& local) {
        http_test::LighttpdServer server({.ranges = true, .kbytesPerSecond = 40});
        ASSERT_TRUE(server.up());
        Serve(server, {served});
        const size_t from = EventCount();
        ASSERT_NO_FATAL_FAILURE(KillMidItem(server, format, served, local, [&] {
            // Playing, and the rest of the item still on its way.
            ASSERT_TRUE(Await({USR_EVENT_PLAYING, 0, 0}, from));
        }));
    }
    template <typename Until>
    void KillMidItem(http_test::LighttpdServer& server, u32 format, const std::string& served,
                     const std::string& local, Until until) {
        AddServed(server, served, true);
        AddLocal(local);
        const size_t from = EventCount();
        ASSERT_TRUE(StartAndPlay(format));
        ASSERT_NO_FATAL_FAILURE(until());
        server.Kill();
        ASSERT_TRUE(WaitFor([&] { return Query(NAVGET_CURRENT_CHAPTER) == 2; }, 120000))
            << "the next item did not start; events:" << ::testing::PrintToString(Events(from));
        ASSERT_TRUE(Await({USR_EVENT_STOPPED, 0, 0}, from, 240000)) << "no end of the playlist";
    }
};

TEST_F(NetworkServerKilled, AClipEndsAndTheNextPlaysWhole) {
    ASSERT_NO_FATAL_FAILURE(KillMidItem(MEDIA_FORMAT_STREAM_VIDEO, "video/clip.mp4", "video/clip.avi"));
    const auto fed = Evidence();
    ASSERT_TRUE(fed.count("decoder1-video.m4v"));
    EXPECT_EQ(fed.at("decoder1-video.m4v"), FfmpegStream("video/clip.avi", "video"));
}

TEST_F(NetworkServerKilled, ASongEndsAndTheNextPlaysWhole) {
    ASSERT_NO_FATAL_FAILURE(KillMidItem(MEDIA_FORMAT_MUSIC, "music/tone.mp3", "music/tone.wma"));
    const auto fed = Evidence();
    ASSERT_TRUE(fed.count("decoder1-audio.wma"));
    EXPECT_FALSE(fed.at("decoder1-audio.wma").empty());
}

TEST_F(NetworkServerKilled, AClipCutOffInTheMiddleOfItsTransferEndsAndTheNextPlaysWhole) {
    http_test::LighttpdServer server({.ranges = true, .kbytesPerSecond = 100});
    ASSERT_TRUE(server.up());
    const std::string longClip = server.root() + "/long.mp4";
    ASSERT_TRUE(network_scenario::MakeLongClip(longClip));
    LogCapture log;
    const size_t from = EventCount();
    // At 100 KiB/s the clip takes 15 s and more to send. The reader's
    // thread blocks in the server's socket, which holds the virtual clock, so
    // a thread of the real clock kills the server once the item's start has
    // parsed the header (in the first range): the ranges after it are still
    // to come.
    ASSERT_NO_FATAL_FAILURE(KillMidItem(server, MEDIA_FORMAT_STREAM_VIDEO, "long.mp4", "video/clip.avi", [&] {
        std::atomic<bool> killed{false};
        std::thread killer([&] {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!log.contains("Enable Http Buffer") && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            server.Kill();
            killed.store(true);
        });
        const bool seen = WaitFor([&] { return killed.load(); }, 600000);
        killer.join();
        ASSERT_TRUE(seen);
        ASSERT_TRUE(log.contains("Enable Http Buffer")) << "the header was not parsed";
    }));
    // The range that finds no server is logged and ends the cached data: the
    // clip ends where its bytes stop, as at the end of its file.
    const std::string text = log.text();
    const size_t failed = text.find("curl_easy_perform failed");
    ASSERT_NE(failed, std::string::npos) << "the failed range is logged";
    EXPECT_NE(text.find("mediaNavRead: EndOfFile - no more caching", failed), std::string::npos);
    EXPECT_EQ(FileErrors(from), std::vector<scenario::Event>{});
    EXPECT_EQ(EventsOf({USR_EVENT_STOPPED}, from), (std::vector<scenario::Event>{{USR_EVENT_STOPPED, 0, 0}}))
        << "both clips play; the playlist's end is the only stop";

    // The decoder was fed a beginning of the long clip, then the next clip whole.
    const auto fed = Evidence();
    ASSERT_TRUE(fed.count("decoder1-video.m4v"));
    ASSERT_TRUE(fed.count("decoder1-video.h264"));
    EXPECT_EQ(fed.at("decoder1-video.m4v"), FfmpegStream("video/clip.avi", "video")) << "the next clip whole";
    const std::vector<u8>& video = fed.at("decoder1-video.h264");
    const std::vector<u8> all = FfmpegStreamOf(longClip, "video");
    EXPECT_LT(video.size(), all.size()) << "the transfer was cut off";
    EXPECT_TRUE(video.size() <= all.size() && std::equal(video.begin(), video.end(), all.begin()))
        << "what came of the long clip is its beginning";
}

}  // namespace
