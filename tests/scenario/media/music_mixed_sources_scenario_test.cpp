// One navigation over a ranged server, a server without ranges and a local
// file: each item is read through the file source its own source calls for
// (the direct functions, the cached download, the direct functions again),
// and all three play in turn to the stop.
#include "http_servers.h"
#include "music_scenario.h"

namespace {

using music_scenario::MusicScenario;
using scenario::Event;

class MusicMixedSources : public MusicScenario {};

cds::PlaybackInfo Served(const std::string& url, bool ranges) {
    cds::PlaybackInfo info;
    info.url = url;
    info.valid = true;
    info.rangeSupport = ranges;
    return info;
}

TEST_F(MusicMixedSources, EachItemGetsTheFileSourceItsServerCallsFor) {
    http_test::LighttpdServer ranged;
    http_test::LighttpdServer plain(http_test::LighttpdServer::Options{.ranges = false});
    ASSERT_TRUE(ranged.up());
    ASSERT_TRUE(plain.up());
    for (const http_test::LighttpdServer* s : {&ranged, &plain})
        std::filesystem::copy_file(scenario::Fixture("media/music/tone.mp3"), s->root() + "/tone.mp3");
    NetworkItem("1", Served(ranged.Url("tone.mp3"), true));
    NetworkItem("2", Served(plain.Url("tone.mp3"), false));
    OnStick("tone.mp3", "music/local.mp3");
    playlist().addItem(std::string("file://") + music_scenario::kStick + "/music/local.mp3", STREAMING_MEDIA_MP3);
    LogCapture log;
    size_t from = 0;
    ASSERT_TRUE(PlayFromTheStart(from));
    ASSERT_TRUE(WaitForType(USR_EVENT_STOPPED, from, 120000));
    EXPECT_EQ(NavEvents(from), (std::vector<Event>{{USR_EVENT_PLAYING, 0, 0}, {USR_EVENT_STOPPED, 0, 0}}));
    EXPECT_EQ(log.count("startPlayback: END Status=0"), 3u) << log.text();
    // Only the second item's server refuses ranges.
    EXPECT_EQ(log.count("rangeSupport=1"), 1u);
    EXPECT_EQ(log.count("rangeSupport=0"), 1u);
    EXPECT_EQ(log.count("playMpegAudio: HttpGetRange NOT Supported!!!!!"), 1u);
    EXPECT_EQ(log.count("Simulate DecodeDone Normal_PlayRate"), 3u);
}

}  // namespace
