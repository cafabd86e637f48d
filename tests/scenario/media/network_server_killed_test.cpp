// The server of the item playing goes away in the middle of it: the item
// ends, the next one (a local file) plays whole, and the navigation reaches
// the end of its playlist, in both navigators.
#include <gtest/gtest.h>

#include "network_scenario.h"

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
        AddServed(server, served, true);
        AddLocal(local);
        const size_t from = EventCount();
        ASSERT_TRUE(StartAndPlay(format));
        // Playing, and the rest of the item still on its way.
        ASSERT_TRUE(Await({USR_EVENT_PLAYING, 0, 0}, from));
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

}  // namespace
