// What follows the end of an item: the next one, the end of the playlist
// with stop, the same item again under item loop, and an item that cannot
// start skipped after status 0 and a pause of 3500 ms.
#include "music_scenario.h"

namespace {

using music_scenario::MusicScenario;
using scenario::Event;

class MusicEndOfFile : public MusicScenario {
protected:
    static size_t Starts(const LogCapture& log) { return log.count("startPlayback: START="); }
};

TEST_F(MusicEndOfFile, AnItemThatCannotStartIsSkippedAfterAPause) {
    OnStick("tone.mp3", "music/a.mp3");
    BytesOnStick("music/b.mp3", std::string(20000, '\x5a'));
    OnStick("tone.mp3", "music/c.mp3");
    ScanStick();
    ASSERT_EQ(playlist().numItems(), 3);
    ASSERT_TRUE(StartMusic());
    LogCapture log;
    const size_t from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    const u64 refused = TimeWhen([&] { return !EventsOf({USR_EVENT_PROHIBITED}, from).empty(); }, 120000);
    ASSERT_NE(refused, 0u);
    EXPECT_EQ(Starts(log), 2u);
    const u64 third = TimeWhen([&] { return Starts(log) == 3; }, 10000);
    ASSERT_NE(third, 0u);
    EXPECT_GE(third - refused, 3500000u);
    EXPECT_LT(third - refused, 3600000u);
    ASSERT_TRUE(WaitForType(USR_EVENT_STOPPED, from));
    EXPECT_EQ(NavEvents(from),
              (std::vector<Event>{{USR_EVENT_PLAYING, 0, 0}, {USR_EVENT_PROHIBITED, 0, 0}, {USR_EVENT_STOPPED, 0, 0}}));
    // No file name is sent for a skipped item: only a host command's failure names it.
    EXPECT_TRUE(Names().empty());
    // The playlist went back to its first item: the next play goes through
    // all three again, the bad one skipped the same way.
    EXPECT_EQ(Query(NAVGET_NAV_STATE), u32{USR_EVENT_STOPPED});
    const size_t again = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(WaitForType(USR_EVENT_STOPPED, again, 120000));
    EXPECT_EQ(NavEvents(again),
              (std::vector<Event>{{USR_EVENT_PLAYING, 0, 0}, {USR_EVENT_PROHIBITED, 0, 0}, {USR_EVENT_STOPPED, 0, 0}}));
    EXPECT_EQ(Starts(log), 6u);
}

TEST_F(MusicEndOfFile, AnItemThatCannotStartInAOneItemListStops) {
    BytesOnStick("music/bad.mp3", std::string(20000, '\x5a'));
    ScanStick();
    ASSERT_TRUE(StartMusic());
    const size_t from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(WaitForType(USR_EVENT_FILE_UNPLAYABLE, from, 120000));
    EXPECT_EQ(NavEvents(from), (std::vector<Event>{{USR_EVENT_FILE_UNPLAYABLE, 0, EventsOf({85}, from)[0].p2}}));
    EXPECT_EQ(Names(), (std::vector<Named>{{USR_EVENT_FILE_UNPLAYABLE, "bad.mp3", 256}}));
    EXPECT_EQ(Query(NAVGET_NAV_STATE), u32{USR_EVENT_STOPPED});
}

TEST_F(MusicEndOfFile, ItemLoopPlaysTheSameItemAgain) {
    OnStick("tone.mp3", "music/a.mp3");
    OnStick("tone.wma", "music/b.wma");
    ScanStick();
    ASSERT_TRUE(StartMusic());
    LogCapture log;
    const size_t from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(WaitForType(USR_EVENT_PLAYING, from));
    ASSERT_EQ(Command(ZEBU_COMMAND_REPEAT, 4), 0u);
    ASSERT_TRUE(WaitForType(USR_EVENT_REPEAT, from));
    EXPECT_EQ(Query(NAVGET_REPEAT_MODE), 4u);
    ASSERT_TRUE(WaitFor([&] { return Starts(log) >= 3; }, 60000));
    EXPECT_EQ(Query(NAVGET_CURRENT_CHAPTER), 1u);
    EXPECT_EQ(log.count("File Type is WMA"), 0u);
    ASSERT_EQ(Command(ZEBU_COMMAND_STOP), 0u);
    ASSERT_TRUE(WaitForType(USR_EVENT_STOPPED, from));
    EXPECT_EQ(NavEvents(from), (std::vector<Event>{{USR_EVENT_PLAYING, 0, 0},
                                                   {USR_EVENT_REPEAT, 4, 0},
                                                   {USR_EVENT_STOPPED, 2, 0}}));
}

}  // namespace
