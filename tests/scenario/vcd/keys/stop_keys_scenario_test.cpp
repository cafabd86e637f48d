// Stopping and the playback-control switch through the whole engine: the
// first stop halts behind the logo and play resumes there, the second stops
// and play starts the disc's lists again; keys given while halted keep or
// drop the wait that the halt interrupted; the PBC key plays the disc track
// by track and back with its lists.
#include "key_scenario.h"

namespace {

using keyscen::Event;
using keyscen::ReaderPlay;

constexpr u32 kPlayStatePlaying = 2;
constexpr u32 kPlayStateStopped = 3;
// vcd-info's LSN of segment 0, the menu's play item on vcd.cue.
constexpr u32 kMenuSegment = 225;

class StopKeys : public keyscen::VcdKeyScenario {
protected:
    // vcd.cue's menu, then its selection 1: list 2 plays track 2.
    void PlayFirstSequence() {
        lsn_ = TrackSectors("vcd.cue");
        ASSERT_EQ(lsn_.size(), 4u);
        ASSERT_TRUE(InsertAndStart("vcd.cue", MEDIA_FORMAT_VCD, true));
        ASSERT_TRUE(AwaitPlay(0));
        ASSERT_EQ(Plays().front().start, kMenuSegment);
        Run(500);
        const size_t from = PlayCount();
        ASSERT_EQ(Command(ZEBU_COMMAND_NUMBER, 1), 0u);
        ASSERT_TRUE(AwaitPlay(from));
        ASSERT_EQ(Plays(from).front().start, lsn_[2]);
        Run(500);
    }
    ::testing::AssertionResult Gives(u32 command, const std::vector<Event>& expected, u32 parameter = 0) {
        const size_t from = EventCount();
        if (Key(command, parameter) != 0)
            return ::testing::AssertionFailure() << "command " << command << " refused";
        if (NavEvents(from) != expected)
            return ::testing::AssertionFailure()
                   << "command " << command << " gave " << ::testing::PrintToString(NavEvents(from));
        return ::testing::AssertionSuccess();
    }
    std::vector<u32> lsn_;
};

TEST_F(StopKeys, TheFirstStopHaltsAndResumesThereTheSecondStopsAndPlayStartsTheListsAgain) {
    ASSERT_NO_FATAL_FAILURE(PlayFirstSequence());
    const size_t plays = PlayCount();
    const size_t pauses = keyscen::WatchStarting("Pause").size();
    ASSERT_TRUE(Gives(ZEBU_COMMAND_STOP, {{USR_EVENT_STOPPED, 0, 0}, {USR_EVENT_SPLASH_SCREEN, 3, 0}}));
    EXPECT_EQ(keyscen::WatchStarting("Pause").size(), pauses + 1) << "the picture is held";
    EXPECT_EQ(VcdAppGetPlayState(), kPlayStateStopped);
    const u32 stood = vcd::ulCurrentPESector.load();

    // Play resumes the held picture: no new reader request.
    ASSERT_TRUE(Gives(ZEBU_COMMAND_PLAY, {{USR_EVENT_PLAYING, 0, 0}}));
    EXPECT_EQ(PlayCount(), plays);
    EXPECT_EQ(vcd::ulCurrentPESector.load(), stood);
    EXPECT_EQ(VcdAppGetPlayState(), kPlayStatePlaying);
    EXPECT_EQ(VcdAppGetCurrentChapter(), 1u) << "still track 2";

    ASSERT_TRUE(Gives(ZEBU_COMMAND_STOP, {{USR_EVENT_STOPPED, 0, 0}, {USR_EVENT_SPLASH_SCREEN, 3, 0}}));
    ASSERT_TRUE(Gives(ZEBU_COMMAND_STOP, {{USR_EVENT_STOPPED, 1, 0}, {USR_EVENT_SPLASH_SCREEN, 3, 0}}));
    EXPECT_EQ(VcdAppGetPlayState(), kPlayStateStopped);
    // Stopped, a further stop changes nothing.
    ASSERT_TRUE(Gives(ZEBU_COMMAND_STOP, {}));

    // From the full stop play starts the first list again: the menu.
    const size_t again = PlayCount();
    const size_t from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(AwaitPlay(again));
    EXPECT_EQ(Plays(again).front().start, kMenuSegment);
    EXPECT_TRUE(Saw({USR_EVENT_PLAYING, 0, 0}, from));
}

// vcd_pbc.cue's list 2 waits 1 s after each item. A stop during that wait
// halts it; what the halted keys do with it shows once play resumes.
struct HaltedKey {
    const char* name;
    u32 command;  // 0: none
    u32 parameter;
    std::vector<Event> events;
    bool waitKept;
};
void PrintTo(const HaltedKey& k, std::ostream* os) { *os << k.name; }

class HaltedWait : public StopKeys, public ::testing::WithParamInterface<HaltedKey> {};

TEST_P(HaltedWait, TheResumeArmsTheWaitAgainUnlessAKeyDroppedIt) {
    const HaltedKey k = GetParam();
    ASSERT_TRUE(InsertAndStart("vcd_pbc.cue", MEDIA_FORMAT_VCD, true));
    ASSERT_TRUE(AwaitPlay(0));
    Run(500);
    // Selection 1, taken at the end of the menu's item, plays list 2.
    ASSERT_EQ(Command(ZEBU_COMMAND_NUMBER, 1), 0u);
    ASSERT_TRUE(WaitFor(
        [] { return vcd::pbc_mode.load() == vcd::MODE_LIST_END && vcd::ulPauseTime.load() == 1; }, 30000))
        << "list 2's first item did not end in its wait";
    const size_t plays = PlayCount();
    ASSERT_TRUE(Gives(ZEBU_COMMAND_STOP, {{USR_EVENT_STOPPED, 0, 0}, {USR_EVENT_SPLASH_SCREEN, 3, 0}}));
    Run(2000);
    EXPECT_EQ(PlayCount(), plays) << "the wait ran on while halted";
    if (k.command != 0) {
        ASSERT_TRUE(Gives(k.command, k.events, k.parameter));
    }

    ASSERT_TRUE(Gives(ZEBU_COMMAND_PLAY, {{USR_EVENT_PLAYING, 0, 0}}));
    // The wait's full second from the resume, then the list's next item.
    Run(600);
    EXPECT_EQ(PlayCount(), plays);
    if (k.waitKept) {
        EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_LIST_END);
        ASSERT_TRUE(WaitFor([&] { return PlayCount() > plays; }, 1000));
        EXPECT_EQ(vcd::g_list_item, 1u);
    } else {
        Run(3000);
        EXPECT_EQ(PlayCount(), plays) << "a dropped wait came back";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HaltedWait,
    ::testing::Values(HaltedKey{"NoKey", 0, 0, {}, true},
                      // Pause is refused while halted and leaves the wait.
                      HaltedKey{"Pause", ZEBU_COMMAND_PAUSE_ON, 0, {{USR_EVENT_PROHIBITED, 0, 0}}, true},
                      HaltedKey{"Repeat", ZEBU_COMMAND_REPEAT, 0, {{USR_EVENT_REPEAT, 0, 0}}, false},
                      // Refused without a track order, and dropping the wait all the same.
                      HaltedKey{
                          "TimeSearch", ZEBU_COMMAND_GOTO_TIME, 1, {{USR_EVENT_PROHIBITED, 0, 0}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StopKeys, ThePbcKeyPlaysTrackByTrackAndBackWithTheLists) {
    ASSERT_NO_FATAL_FAILURE(PlayFirstSequence());
    EXPECT_EQ(VcdAppIsPBCOn(), 1u);
    const size_t off = PlayCount();
    ASSERT_EQ(Key(ZEBU_COMMAND_MENU, 0, 500), 0u);
    EXPECT_EQ(VcdAppIsPBCOn(), 0u);
    // Without lists the disc starts at its first video track.
    ASSERT_TRUE(AwaitPlay(off));
    EXPECT_EQ(Plays(off).back(), (ReaderPlay{0, lsn_[2], TrackEnd(lsn_, 2), 5, 1, 0}));
    // Now the number key is a track key: 2 plays track 3.
    const size_t track = PlayCount();
    ASSERT_EQ(Key(ZEBU_COMMAND_NUMBER, 2), 0u);
    ASSERT_TRUE(AwaitPlay(track));
    EXPECT_EQ(Plays(track).front().start, lsn_[3]);

    const size_t on = PlayCount();
    ASSERT_EQ(Key(ZEBU_COMMAND_MENU, 0, 500), 0u);
    EXPECT_EQ(VcdAppIsPBCOn(), 1u);
    ASSERT_TRUE(AwaitPlay(on));
    EXPECT_EQ(Plays(on).back().start, kMenuSegment) << "list 1 again";

    // Stopped, the key only switches: nothing starts until play.
    ASSERT_EQ(Key(ZEBU_COMMAND_STOP), 0u);
    ASSERT_EQ(Key(ZEBU_COMMAND_STOP), 0u);
    const size_t stopped = PlayCount();
    ASSERT_EQ(Key(ZEBU_COMMAND_MENU, 0, 500), 0u);
    EXPECT_EQ(VcdAppIsPBCOn(), 0u);
    EXPECT_EQ(PlayCount(), stopped);
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(AwaitPlay(stopped));
    EXPECT_EQ(Plays(stopped).front().start, lsn_[2]);
}

}  // namespace
