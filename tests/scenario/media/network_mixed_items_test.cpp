// A ranged item, then an item of a server without ranges, then a local file,
// in one navigation of each navigator: each item gets the file source its own
// byte-seek flag calls for (ranged reads, the cached download, the file
// itself), so each plays whole, and the decoder is fed each item's
// elementary stream in turn.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>

#include "network_scenario.h"
#include "recorders/log_capture.h"

namespace {

using network_scenario::NetworkScenario;
using network_scenario::Serve;
using scenario::Event;

class NetworkMixedItems : public NetworkScenario {
protected:
    void SetUp() override {
        NetworkScenario::SetUp();
        ASSERT_TRUE(ranged_.up() && plain_.up());
    }
    static std::string Names(const std::map<std::string, std::vector<u8>>& fed) {
        std::string names;
        for (const auto& [name, bytes] : fed) names += " " + name + " (" + std::to_string(bytes.size()) + ")";
        return names;
    }
    static std::vector<u8> Joined(const std::vector<std::vector<u8>>& parts) {
        std::vector<u8> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    }
    static std::string Log(const http_test::LighttpdServer& s) {
        std::string text;
        for (const http_test::Request& r : s.Requests()) text += " " + r.method + " " + r.path + " " + r.range;
        return text;
    }
    // Whether `s` was read without ranges, once its log holds the item's
    // requests: lighttpd logs a request when it is done with it, so the
    // navigation is stopped first.
    bool ReadWithoutRanges(const http_test::LighttpdServer& s) {
        if (engine().m_ActiveFormat.load() != 0) (void)engine().StopNav();
        const auto gets = [&] {
            int withRange = 0, without = 0;
            for (const http_test::Request& r : s.Requests())
                if (r.method == "GET") ++(r.range != "-" ? withRange : without);
            return std::pair{withRange, without};
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (gets().first + gets().second == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto [withRange, without] = gets();
        return withRange == 0 && without > 0;
    }
    http_test::LighttpdServer ranged_{};
    http_test::LighttpdServer plain_{{.ranges = false}};
};

TEST_F(NetworkMixedItems, TheVideoNavigatorPlaysRangedThenDownloadedThenLocal) {
    Serve(ranged_, {"video/clip.mp4"});
    Serve(plain_, {"video/clip.mkv"});
    AddServed(ranged_, "video/clip.mp4", true);
    AddServed(plain_, "video/clip.mkv", false);
    AddLocal("video/clip.avi");
    const size_t from = EventCount();
    LogCapture log;
    ASSERT_TRUE(StartAndPlay(MEDIA_FORMAT_STREAM_VIDEO));
    ASSERT_TRUE(Await({USR_EVENT_STOPPED, 0, 0}, from, 240000));
    EXPECT_EQ(EventsOf({USR_EVENT_FILE_UNPLAYABLE, USR_EVENT_FILE_WITHOUT_AUDIO}, from), std::vector<Event>{});
    const auto fed = Evidence();
    ASSERT_TRUE(fed.count("decoder1-video.h264") && fed.count("decoder1-video.m4v")) << Names(fed);
    EXPECT_EQ(fed.at("decoder1-video.h264"),
              Joined({FfmpegStream("video/clip.mp4", "video"), FfmpegStream("video/clip.mkv", "video")}))
        << "the ranged item, then the downloaded one, each whole";
    EXPECT_EQ(fed.at("decoder1-video.m4v"), FfmpegStream("video/clip.avi", "video")) << "the local file";
    EXPECT_EQ(fed.at("decoder1-audio.mp3"), FfmpegStream("video/clip.avi", "audio"));
    EXPECT_TRUE(ReadWithoutRanges(plain_)) << "the other is downloaded:" << Log(plain_);
    // A clip smaller than one cache object is read whole by its first read,
    // with no range asked: the file functions each item got show the roads.
    std::vector<std::string> roads;
    const std::string text = log.text();
    for (size_t at = text.find("HttpGetRange "); at != std::string::npos; at = text.find("HttpGetRange ", at + 1))
        roads.push_back(text.compare(at, 17, "HttpGetRange NOT ") == 0 ? "download" : "direct");
    EXPECT_EQ(roads, (std::vector<std::string>{"direct", "download", "direct"}));
}

TEST_F(NetworkMixedItems, TheMusicNavigatorPlaysRangedThenDownloadedThenLocal) {
    Serve(ranged_, {"music/tone.mp3"});
    Serve(plain_, {"music/tone.mp3"});
    AddServed(ranged_, "music/tone.mp3", true);
    AddServed(plain_, "music/tone.mp3", false);
    AddLocal("music/tone.mp3");
    const size_t from = EventCount();
    ASSERT_TRUE(StartAndPlay(MEDIA_FORMAT_MUSIC));
    ASSERT_TRUE(Await({USR_EVENT_STOPPED, 0, 0}, from, 240000));
    EXPECT_EQ(FileErrors(from), std::vector<Event>{});
    const auto fed = Evidence();
    ASSERT_TRUE(fed.count("decoder1-audio.mp3"));
    const std::vector<u8> song = FfmpegStream("music/tone.mp3", "audio");
    // A song read from its start needs no range: the server's log cannot
    // tell the two ways apart, the bytes can.
    EXPECT_EQ(fed.at("decoder1-audio.mp3"), Joined({song, song, song}))
        << "three whole songs of " << song.size() << ":" << Names(fed);
}

}  // namespace
