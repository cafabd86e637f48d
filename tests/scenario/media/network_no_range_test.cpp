// Items of a server that refuses byte ranges play through the cached
// download (one transfer for the header pass and the play), in both
// navigators, and the decoder is fed ffmpeg's elementary streams byte for
// byte; an HTTP item carries no subtitle tracks.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "network_scenario.h"

namespace {

using network_scenario::NetworkScenario;
using network_scenario::Serve;
using scenario::Event;

// Each test makes its own server in its body, since the range setting is chosen per test. The
// fixture adds only the two helpers that read the server's request log.
class NetworkNoRange : public NetworkScenario {
protected:
    // lighttpd logs a request once it is done with it, on its own time.
    static int Gets(const http_test::LighttpdServer& server, const std::string& path) {
        // Only GETs of exactly this path count, so a HEAD of the same item leaves the number
        // alone. The path is the one in the request, with its leading slash, unlike the fixture
        // names given to Serve.
        int n = 0;
        for (const http_test::Request& r : server.Requests())
            n += r.method == "GET" && r.path == path;
        return n;
    }
    // Returns at the first logged GET, or silently after 10 s of real time. On a timeout the
    // caller's check for one GET then fails with 0.
    static void AwaitLog(const http_test::LighttpdServer& server, const std::string& path) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Gets(server, path) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

TEST_F(NetworkNoRange, AClipPlaysThroughOneDownloadAndTheDecoderGetsFfmpegsStreams) {
    http_test::LighttpdServer server({.ranges = false});
    ASSERT_TRUE(server.up());
    Serve(server, {"video/clip.mp4"});
    // The flag is handed to the navigator as the item's rangeSupport, so it has to agree with the
    // server's own setting above.
    AddServed(server, "video/clip.mp4", false);
    // Taken before the start, so an event raised before its Await begins is still found.
    const size_t from = EventCount();
    ASSERT_TRUE(StartAndPlay(MEDIA_FORMAT_STREAM_VIDEO));
    ASSERT_TRUE(Await({USR_EVENT_PLAYING, 0, 0}, from));
    ASSERT_TRUE(Await({USR_EVENT_STOPPED, 0, 0}, from));
    EXPECT_EQ(EventsOf({USR_EVENT_FILE_UNPLAYABLE, USR_EVENT_FILE_WITHOUT_AUDIO}, from), std::vector<Event>{});
    // Evidence stops the recorder before reading its files, so it comes after the wait for the
    // stop; earlier, the streams would be cut short.
    const auto fed = Evidence();
    ASSERT_TRUE(fed.count("decoder1-video.h264") && fed.count("decoder1-audio.aac"));
    EXPECT_EQ(fed.at("decoder1-video.h264"), FfmpegStream("video/clip.mp4", "video"));
    EXPECT_EQ(fed.at("decoder1-audio.aac"), FfmpegStream("video/clip.mp4", "audio"));
    AwaitLog(server, "/video/clip.mp4");
    EXPECT_EQ(Gets(server, "/video/clip.mp4"), 1) << "one download for both passes";
    for (const http_test::Request& r : server.Requests()) EXPECT_EQ(r.range, "-") << "no range asked for";
}

TEST_F(NetworkNoRange, ASongPlaysThroughOneDownloadWithFfmpegsFrames) {
    http_test::LighttpdServer server({.ranges = false});
    ASSERT_TRUE(server.up());
    Serve(server, {"music/tone.mp3"});
    AddServed(server, "music/tone.mp3", false);
    const size_t from = EventCount();
    ASSERT_TRUE(StartAndPlay(MEDIA_FORMAT_MUSIC));
    ASSERT_TRUE(Await({USR_EVENT_STOPPED, 0, 0}, from));
    EXPECT_EQ(EventsOf({USR_EVENT_FILE_UNPLAYABLE, USR_EVENT_FILE_WITHOUT_AUDIO, USR_EVENT_FILE_UNPLAYABLE_87,
                        USR_EVENT_FILE_UNPLAYABLE_88},
                       from),
              std::vector<Event>{});
    const auto fed = Evidence();
    ASSERT_TRUE(fed.count("decoder1-audio.mp3"));
    EXPECT_EQ(fed.at("decoder1-audio.mp3"), FfmpegStream("music/tone.mp3", "audio"));
    AwaitLog(server, "/music/tone.mp3");
    EXPECT_EQ(Gets(server, "/music/tone.mp3"), 1) << "one download for both passes";
}

TEST_F(NetworkNoRange, AnHttpClipCarriesNoSubtitleTrackWhereTheLocalCopyHasOne) {
    http_test::LighttpdServer server;  // ranges: the set of direct functions
    ASSERT_TRUE(server.up());
    Serve(server, {"video/clip.mkv"});
    // The local copy goes first and so is chapter 1, the served one chapter 2. Both are the same
    // fixture, so only the way it is read differs.
    AddLocal("video/clip.mkv");
    AddServed(server, "video/clip.mkv", true);
    const size_t from = EventCount();
    ASSERT_TRUE(StartAndPlay(MEDIA_FORMAT_STREAM_VIDEO));
    ASSERT_TRUE(Await({USR_EVENT_PLAYING, 0, 0}, from));
    EXPECT_EQ(Query(NAVGET_NUMBER_OF_SUBTITLE_STREAMS), 1u) << "the local copy's subtitle";
    // Until the chapter changes, the query would still answer for the local copy.
    ASSERT_TRUE(WaitFor([&] { return Query(NAVGET_CURRENT_CHAPTER) == 2; }, 60000));
    // With no navigator Query returns 0xDEAD, so a 0 here is not a missing answer.
    EXPECT_EQ(Query(NAVGET_NUMBER_OF_SUBTITLE_STREAMS), 0u) << "none over HTTP";
    EXPECT_GE(Query(NAVGET_NUMBER_OF_AUDIO_STREAMS), 1u);
    // The server lives only as long as this body, so the playlist has to end first.
    ASSERT_TRUE(Await({USR_EVENT_STOPPED, 0, 0}, from));
}

}  // namespace
