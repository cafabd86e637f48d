// The music navigator's own play clock on the virtual clock: the stall rule
// that ends an item whose decoder stops (11 cycles of 250 ms locally, 101
// over the network), fast forward moving the position by elapsed time and
// rate, and a rewind that reaches the start restarting the item.
#include "http_servers.h"
#include "music_scenario.h"

namespace {

using music_scenario::MusicScenario;
using scenario::Event;

class MusicTimer : public MusicScenario {
protected:
    void BeforeDown() override {
        standin::decode::HoldBuffer(1, 0);
        MusicScenario::BeforeDown();
    }
    // The decoder presents the first buffer of the item and no more.
    static void StallAfterTheFirstBuffer() { standin::decode::HoldBuffer(1, 2); }

    // The one "Simulate DecodeDone" line of normal play: position/duration/stall.
    static std::string EndLine(const LogCapture& log) {
        const std::string text = log.text();
        const std::string mark = "Simulate DecodeDone Normal_PlayRate ";
        const size_t at = text.find(mark);
        if (at == std::string::npos) return "";
        return text.substr(at + mark.size(), text.find(" milliSecs", at) - at - mark.size());
    }
    static std::string StallOf(const std::string& line) { return line.substr(line.rfind('/') + 1); }
};

TEST_F(MusicTimer, ALocalItemWhoseDecoderStallsEndsAfterElevenCycles) {
    ASSERT_TRUE(LongMp3OnStick("music/long.mp3", 20));
    ScanStick();
    ASSERT_TRUE(StartMusic());
    StallAfterTheFirstBuffer();
    LogCapture log;
    const size_t from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(WaitForType(USR_EVENT_STOPPED, from));
    const std::string line = EndLine(log);
    EXPECT_EQ(StallOf(line), "2750") << line;  // 11 x 250 > 2500
    EXPECT_EQ(NavEvents(from), (std::vector<Event>{{USR_EVENT_PLAYING, 0, 0}, {USR_EVENT_STOPPED, 0, 0}}));
}

TEST_F(MusicTimer, ANetworkItemWhoseDecoderStallsEndsAfterOneHundredAndOneCycles) {
    http_test::LighttpdServer server;
    ASSERT_TRUE(server.up());
    ASSERT_TRUE(LongMp3OnStick("served/long.mp3", 20));
    std::filesystem::copy_file(env_.Path(std::string(music_scenario::kStick) + "/served/long.mp3"),
                               server.root() + "/long.mp3");
    cds::PlaybackInfo info;
    info.url = server.Url("long.mp3");
    info.valid = true;
    info.rangeSupport = true;
    info.fileSize = static_cast<i64>(std::filesystem::file_size(server.root() + "/long.mp3"));
    library_->Script("77", info);
    playlist().addItem(ScriptedLibrary::Uri("77"), STREAMING_MEDIA_MP3);
    ASSERT_TRUE(StartMusic());
    StallAfterTheFirstBuffer();
    LogCapture log;
    const size_t from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(WaitForType(USR_EVENT_STOPPED, from, 120000));
    const std::string line = EndLine(log);
    EXPECT_EQ(StallOf(line), "25250") << line;  // 101 x 250 > 10 x 2500
    EXPECT_EQ(NavEvents(from), (std::vector<Event>{{USR_EVENT_PLAYING, 0, 0}, {USR_EVENT_STOPPED, 0, 0}}));
}

// From a time search to 10 s: fast forward at 2000 adds 500 ms a cycle (2 s
// of the item per second on the clock, as the seconds shown grow) and ends
// the item once less than a second is left, back at normal speed.
TEST_F(MusicTimer, FastForwardAdvancesByElapsedTimeAndRate) {
    ASSERT_TRUE(LongMp3OnStick("music/long.mp3", 20));
    ScanStick();
    ASSERT_TRUE(StartMusic());
    const size_t from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(WaitForType(USR_EVENT_PLAYING, from));
    const u32 duration = Query(NAVGET_PLAY_TIME, 5);
    ASSERT_GE(duration, 19u);
    LogCapture log;
    ASSERT_EQ(Command(ZEBU_COMMAND_GOTO_TIME, 10), 0u);
    ASSERT_EQ(Command(ZEBU_COMMAND_FWD_PLAY, 2000), 0u);
    ASSERT_TRUE(WaitForType(USR_EVENT_FAST_FORWARD, from));
    EXPECT_EQ(Query(NAVGET_NAV_STATE), u32{USR_EVENT_FAST_FORWARD});
    EXPECT_EQ(Query(NAVGET_PLAY_RATE), 2000u);
    const u32 before = Query(NAVGET_PLAY_TIME, 0);
    EXPECT_GE(before, 10u);
    Run(2000);
    EXPECT_EQ(Query(NAVGET_PLAY_TIME, 0), before + 4);
    ASSERT_TRUE(WaitForType(USR_EVENT_STOPPED, from));
    const std::string text = log.text();
    const std::string mark = "Simulate DecodeDone at ";
    const size_t at = text.find(mark);
    ASSERT_NE(at, std::string::npos) << text;
    const int position = std::stoi(text.substr(at + mark.size()));
    const int total = std::stoi(text.substr(text.find('/', at) + 1));
    EXPECT_LT(total - position, 1000);
    EXPECT_GE(total - position, 500);
    EXPECT_EQ(NavEvents(from), (std::vector<Event>{{USR_EVENT_PLAYING, 0, 0},
                                                   {USR_EVENT_TIME_SEARCH, 0, 0},
                                                   {USR_EVENT_FAST_FORWARD, 2000, 0},
                                                   {USR_EVENT_STOPPED, 0, 0}}));
}

TEST_F(MusicTimer, ARewindThatReachesTheStartRestartsTheItem) {
    ASSERT_TRUE(LongMp3OnStick("music/long.mp3", 20));
    ScanStick();
    ASSERT_TRUE(StartMusic());
    const size_t from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(WaitForType(USR_EVENT_PLAYING, from));
    LogCapture log;
    ASSERT_EQ(Command(ZEBU_COMMAND_GOTO_TIME, 4), 0u);
    ASSERT_EQ(Command(ZEBU_COMMAND_BWD_PLAY, 2000), 0u);
    ASSERT_TRUE(WaitFor([&] { return log.contains("Rewinding - Simulate DecodeDone"); }));
    ASSERT_TRUE(WaitFor([&] { return log.contains("jumpToTime: Time=0"); }));
    ASSERT_TRUE(WaitFor([&] { return Query(NAVGET_NAV_STATE) == USR_EVENT_PLAYING; }));
    EXPECT_EQ(Query(NAVGET_CURRENT_CHAPTER), 1u);
    EXPECT_EQ(NavEvents(from), (std::vector<Event>{{USR_EVENT_PLAYING, 0, 0},
                                                   {USR_EVENT_TIME_SEARCH, 0, 0},
                                                   {USR_EVENT_FAST_BACKWARD, 2000, 0}}));
}

}  // namespace
