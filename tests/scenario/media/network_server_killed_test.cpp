// The server of the item playing goes away in the middle of it: the item
// ends, the next one (a local file) plays whole, and the navigation reaches
// the end of its playlist, in both navigators. The fixture clips fit in one
// read of the cache, so their data end at the end of their file, with no
// error; a clip or a song of several reads, made here, has the server go
// while its bytes are still on their way, and the reader ends the item's
// data with its error.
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

// What the navigators log of the reader's error event.
constexpr const char* kVideoReaderError = "drEvent(1235): DR event = 0x00000002 info -8";
constexpr const char* kMusicReaderError = "DREventCallback(): event = 0x00000002";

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
    // A real-clock thread kills `server` once `log` shows `seen`: the
    // reader's thread blocks in the server's socket, which holds the virtual
    // clock.
    static void KillWhenLogged(http_test::LighttpdServer& server, const LogCapture& log, const char* seen) {
        std::atomic<bool> killed{false};
        std::thread killer([&] {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!log.contains(seen) && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            server.Kill();
            killed.store(true);
        });
        const bool done = WaitFor([&] { return killed.load(); }, 600000);
        killer.join();
        ASSERT_TRUE(done);
        ASSERT_TRUE(log.contains(seen)) << "not seen before the kill: " << seen;
    }
    // `served` of `server` (slow enough to be still on its way), then
    // `local`; `server` goes once the log shows `seen`. The failed range is
    // logged and ends the cached data with the reader's error, which the
    // navigator logs as `reported`; both items play, and the playlist's end
    // is the only stop.
    void CutOffMidItem(http_test::LighttpdServer& server, u32 format, const std::string& served,
                       const std::string& local, const char* seen, const char* reported) {
        LogCapture log;
        const size_t from = EventCount();
        ASSERT_NO_FATAL_FAILURE(
            KillMidItem(server, format, served, local, [&] { KillWhenLogged(server, log, seen); }));
        const std::string text = log.text();
        const size_t failed = text.find("curl_easy_perform failed");
        ASSERT_NE(failed, std::string::npos) << "the failed range is logged";
        EXPECT_NE(text.find("mediaNavRead: read failed (-6) - no more caching", failed), std::string::npos);
        EXPECT_NE(text.find(reported, failed), std::string::npos) << "the navigator has the reader's error";
        EXPECT_EQ(text.find("EndOfFile - no more caching", failed), std::string::npos)
            << "a failed transfer is no end of file";
        EXPECT_EQ(FileErrors(from), std::vector<scenario::Event>{});
        EXPECT_EQ(EventsOf({USR_EVENT_STOPPED}, from),
                  (std::vector<scenario::Event>{{USR_EVENT_STOPPED, 0, 0}}))
            << "both items play; the playlist's end is the only stop";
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
    LogCapture log;
    ASSERT_NO_FATAL_FAILURE(KillMidItem(MEDIA_FORMAT_STREAM_VIDEO, "video/clip.mp4", "video/clip.avi"));
    EXPECT_FALSE(log.contains("DR event = 0x00000002")) << "its data ended at the end of its file";
    const auto fed = Evidence();
    ASSERT_TRUE(fed.count("decoder1-video.m4v"));
    EXPECT_EQ(fed.at("decoder1-video.m4v"), FfmpegStream("video/clip.avi", "video"));
}

TEST_F(NetworkServerKilled, ASongEndsAndTheNextPlaysWhole) {
    LogCapture log;
    ASSERT_NO_FATAL_FAILURE(KillMidItem(MEDIA_FORMAT_MUSIC, "music/tone.mp3", "music/tone.wma"));
    EXPECT_FALSE(log.contains(kMusicReaderError)) << "its data ended at the end of its file";
    const auto fed = Evidence();
    ASSERT_TRUE(fed.count("decoder1-audio.wma"));
    EXPECT_FALSE(fed.at("decoder1-audio.wma").empty());
}

TEST_F(NetworkServerKilled, AClipCutOffInTheMiddleOfItsTransferEndsAndTheNextPlaysWhole) {
    http_test::LighttpdServer server({.ranges = true, .kbytesPerSecond = 100});
    ASSERT_TRUE(server.up());
    const std::string longClip = server.root() + "/long.mp4";
    ASSERT_TRUE(network_scenario::MakeLongClip(longClip));
    // At 100 KiB/s the clip takes 15 s and more to send: the kill comes once
    // the item's start has parsed the header (in the first range), with the
    // ranges after it still to come.
    ASSERT_NO_FATAL_FAILURE(CutOffMidItem(server, MEDIA_FORMAT_STREAM_VIDEO, "long.mp4", "video/clip.avi",
                                          "Enable Http Buffer", kVideoReaderError));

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

TEST_F(NetworkServerKilled, ASongCutOffInTheMiddleOfItsTransferEndsAndTheNextPlaysWhole) {
    http_test::LighttpdServer server({.ranges = true, .kbytesPerSecond = 40});
    ASSERT_TRUE(server.up());
    const std::string longSong = server.root() + "/long.mp3";
    ASSERT_TRUE(network_scenario::MakeLongSong(longSong));
    // At 40 KiB/s the song takes 12 s to send; it plays from its first reads.
    ASSERT_NO_FATAL_FAILURE(CutOffMidItem(server, MEDIA_FORMAT_MUSIC, "long.mp3", "music/tone.wma",
                                          "startPlayback: END Status", kMusicReaderError));

    const auto fed = Evidence();
    ASSERT_TRUE(fed.count("decoder1-audio.wma"));
    EXPECT_FALSE(fed.at("decoder1-audio.wma").empty()) << "the next song plays";
    ASSERT_TRUE(fed.count("decoder1-audio.mp3"));
    const std::vector<u8>& song = fed.at("decoder1-audio.mp3");
    const std::vector<u8> all = FfmpegStreamOf(longSong, "audio");
    EXPECT_LT(song.size(), all.size()) << "the transfer was cut off";
}

}  // namespace
