// An item whose header gives no duration (a WMA stream whose file
// properties say 0, read from a server that gives no length, so that the
// parser cannot estimate one either): it plays to its end instead of ending
// at the timer's first cycle, and the queries answer a total of 0.
#include <fstream>
#include <iterator>

#include "http_servers.h"
#include "music_scenario.h"

namespace {

using music_scenario::MusicScenario;
using scenario::Event;

// The ASF file properties object and the place of its play and send
// durations (100 ns units) after the object's GUID.
constexpr unsigned char kFileProperties[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                               0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr size_t kPlayDurationAt = 64;
constexpr size_t kDurationsBytes = 16;

std::string WithoutDuration(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = bytes.find(std::string(reinterpret_cast<const char*>(kFileProperties), 16));
    if (at == std::string::npos) return "";
    bytes.replace(at + kPlayDurationAt, kDurationsBytes, std::string(kDurationsBytes, '\0'));
    return bytes;
}

class MusicNoDuration : public MusicScenario {};

TEST_F(MusicNoDuration, AnItemWithoutADurationPlaysToItsEnd) {
    http_test::FaultServer server;
    ASSERT_TRUE(server.up());
    const std::string bytes = WithoutDuration(scenario::Fixture("media/music/tone.wma"));
    ASSERT_FALSE(bytes.empty()) << "no file properties in tone.wma";
    std::ofstream(server.root() + "/tone.wma", std::ios::binary) << bytes;
    cds::PlaybackInfo info;
    info.url = server.Url("chunked/tone.wma");
    info.valid = true;
    info.rangeSupport = true;
    info.mediaFormat = 2;  // the library's WMA
    library_->Script("90", info);
    playlist().addItem(ScriptedLibrary::Uri("90"), STREAMING_MEDIA_WMA);
    ASSERT_TRUE(StartMusic());
    LogCapture log;
    const size_t from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(WaitForType(USR_EVENT_PLAYING, from));
    EXPECT_EQ(Query(NAVGET_PLAY_TIME, 5), 0u);
    ASSERT_TRUE(WaitForType(USR_EVENT_STOPPED, from, 120000));
    EXPECT_TRUE(log.contains("parseStream: maxBitrate=")) << log.text();
    EXPECT_TRUE(log.contains(" duration=0 ")) << "the header had a duration after all";
    // Ended by the stall rule once the decoder had presented the whole tone.
    const std::string mark = "Simulate DecodeDone Normal_PlayRate ";
    const size_t at = log.text().find(mark);
    ASSERT_NE(at, std::string::npos) << log.text();
    EXPECT_GE(std::stoi(log.text().substr(at + mark.size())), 2900);
    EXPECT_TRUE(log.contains("/0/25250 milliSecs"));
    EXPECT_EQ(NavEvents(from), (std::vector<Event>{{USR_EVENT_PLAYING, 0, 0}, {USR_EVENT_STOPPED, 0, 0}}));
}

}  // namespace
