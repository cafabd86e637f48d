// The fixture discs' menus walked by the whole engine: LID 1's still segment
// waits for a number, the numbers start the selections' lists, the links
// lead on and back, and the end list ends playback with the logo; each play
// request covers the sectors vcd-info gives for its item.
#include "recorders/log_capture.h"
#include "vcd_engine_scenario.h"

namespace vcdscen {
namespace {

struct Disc {
    const char* cue;
    u32 format;
    u32 audioChannels;  // what the host is offered while a sequence plays
};
std::ostream& operator<<(std::ostream& os, const Disc& d) { return os << d.cue; }

class MenuScenario : public VcdEngineScenario, public ::testing::WithParamInterface<Disc> {
protected:
    void SetUp() override {
        VcdEngineScenario::SetUp();
        disc_ = ReadVcdInfo(GetParam().cue);
        ASSERT_EQ(disc_.lids.count(1), 1u) << "vcd-info shows no LID 1 on " << GetParam().cue;
        ASSERT_EQ(disc_.lids.at(1).type, "selection");
        ASSERT_EQ(disc_.lids.at(1).items.size(), 1u);
    }

    const Lid& LidAt(u32 lid) const { return disc_.lids.at(lid); }
    // The request that starts the first item of a list, from the oracle.
    Play FirstPlayOf(u32 lid) const {
        const Range r = RangeOf(disc_, LidAt(lid).items.at(0));
        return {0, r.start, r.end, 5, 1, 0};
    }
    // Started on the disc, the menu's segment played and the menu waiting.
    void StartAtTheMenu() {
        ASSERT_TRUE(InsertAndStart(GetParam().cue, GetParam().format));
        const std::optional<Play> first = NextPlay(0);
        ASSERT_TRUE(first.has_value()) << "the menu's segment was never requested";
        EXPECT_EQ(*first, FirstPlayOf(1));
        ASSERT_TRUE(WaitFor(ListEnded)) << "the menu's segment does not end";
        EXPECT_EQ(CurrentLid(), 1u);
    }
    // `command` leads to `lid`: its first item is requested next.
    void ExpectListStarts(u32 command, u32 parameter, u32 lid) {
        const size_t from = Plays().size();
        ASSERT_EQ(Command(command, parameter), 0u);
        const std::optional<Play> play = NextPlay(from);
        ASSERT_TRUE(play.has_value()) << "command " << command << " " << parameter << " requested nothing";
        EXPECT_EQ(*play, FirstPlayOf(lid)) << "command " << command << " " << parameter;
        EXPECT_TRUE(WaitFor([&] { return CurrentLid() == lid; })) << "now in LID " << CurrentLid();
    }
    // The chapter event of a link to a play list: 0 next, 1 previous, and the track - 1.
    Event ChapterEventOf(uintptr_t direction, u32 lid) const {
        return {USR_EVENT_CHAPTER_CHANGE, direction, LidAt(lid).items.at(0).index + 1};
    }

    VcdInfo disc_;
};

TEST_P(MenuScenario, TheMenuSegmentPlaysThenWaitsAndOnlyItsNumbersStartItsSelections) {
    const Lid& menu = LidAt(1);
    ASSERT_EQ(menu.items[0].kind, "SEGMENT");
    ASSERT_EQ(menu.ofs.size(), 2u);
    ASSERT_EQ(menu.bsn, 1u);
    ASSERT_TRUE(InsertAndStart(GetParam().cue, GetParam().format));
    ASSERT_TRUE(NextPlay(0).has_value());
    // A segment without audio offers the host no audio stream.
    EXPECT_TRUE(WaitFor([] { return vcd::g_track.load() == 1; }));
    EXPECT_EQ(engine().GetNumberOfAudioStreams(), 0u);
    ASSERT_TRUE(WaitFor(ListEnded));
    // The menu waits without end: nothing more is requested.
    Run(5000);
    EXPECT_EQ(Plays(), std::vector<Play>{FirstPlayOf(1)});
    EXPECT_EQ(CurrentLid(), 1u);

    // Below the base selection number and beyond the last: refused, nothing plays.
    LogCapture log;
    const size_t events = EventCount();
    for (u32 illegal : {0u, 3u}) {
        ASSERT_EQ(Command(kNumber, illegal), 0u);
        EXPECT_TRUE(WaitFor([&] {
            return log.contains("pbc_make_selection - illegal selection value: " + std::to_string(illegal));
        })) << illegal;
    }
    Run(500);
    EXPECT_EQ(Plays().size(), 1u);
    EXPECT_EQ(CurrentLid(), 1u);
    EXPECT_EQ(EventsOf({USR_EVENT_PLAYING, USR_EVENT_STOPPED, USR_EVENT_CHAPTER_CHANGE}, events),
              std::vector<Event>{});

    ExpectListStarts(kNumber, 1, menu.ofs[0]);
    EXPECT_TRUE(WaitFor([] { return vcd::g_play_kind.load() == vcd::KIND_NORMAL; }));
    EXPECT_EQ(engine().GetNumberOfAudioStreams(), GetParam().audioChannels);
    // Back to the menu by the list's return link, then the second selection.
    ASSERT_EQ(LidAt(menu.ofs[0]).ret, std::optional<u32>{1});
    ExpectListStarts(kReturn, 0, 1);
    ASSERT_TRUE(WaitFor(ListEnded));
    ExpectListStarts(kNumber, 2, menu.ofs[1]);
}

TEST_P(MenuScenario, NextPreviousAndReturnFollowTheLinksVcdInfoShows) {
    ASSERT_NO_FATAL_FAILURE(StartAtTheMenu());
    const u32 first = LidAt(1).ofs[0];
    ExpectListStarts(kNumber, 1, first);
    const std::optional<u32> next = LidAt(first).next;
    ASSERT_TRUE(next.has_value());
    ASSERT_EQ(LidAt(*next).type, "play");

    size_t from = EventCount();
    ExpectListStarts(kNext, 0, *next);
    EXPECT_TRUE(WaitForEvent(ChapterEventOf(0, *next), from)) << ::testing::PrintToString(Events(from));
    ASSERT_EQ(LidAt(*next).prev, std::optional<u32>{first});
    from = EventCount();
    ExpectListStarts(kPrev, 0, first);
    EXPECT_TRUE(WaitForEvent(ChapterEventOf(1, first), from)) << ::testing::PrintToString(Events(from));

    // While a list plays its return link is taken without the return event;
    // waiting at the menu's end the event comes first.
    from = EventCount();
    ExpectListStarts(kReturn, 0, *LidAt(first).ret);
    EXPECT_EQ(EventsOf({USR_EVENT_RETURN}, from), std::vector<Event>{});
    ASSERT_TRUE(WaitFor(ListEnded));
    const std::optional<u32> menuReturn = LidAt(1).ret;
    ASSERT_TRUE(menuReturn.has_value());
    ASSERT_EQ(LidAt(*menuReturn).type, "end");
    from = EventCount();
    const size_t plays = Plays().size();
    ASSERT_EQ(Command(kReturn), 0u);
    ASSERT_TRUE(WaitForEvent({USR_EVENT_STOPPED, 2, 0}, from)) << ::testing::PrintToString(Events(from));
    EXPECT_EQ(EventsOf({USR_EVENT_RETURN, USR_EVENT_SPLASH_SCREEN, USR_EVENT_STOPPED}, from),
              (std::vector<Event>{
                  {USR_EVENT_RETURN, 0, 0}, {USR_EVENT_SPLASH_SCREEN, 3, 0}, {USR_EVENT_STOPPED, 2, 0}}));
    EXPECT_EQ(Plays().size(), plays) << "the end list requests nothing";
    EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_STOPPED);
}

// Play at the waiting menu takes its default; from there each list's end
// goes on by its next link, whose requests vcd-info's items give, to the end
// list, which shows the logo and tells the host playback came to its end.
TEST_P(MenuScenario, PlayAtTheMenuTakesTheDefaultAndTheNextLinksLeadToTheEndList) {
    ASSERT_NO_FATAL_FAILURE(StartAtTheMenu());
    const std::optional<u32> def = LidAt(1).def;
    ASSERT_TRUE(def.has_value());
    const size_t from = EventCount();
    ExpectListStarts(kPlay, 0, *def);
    EXPECT_TRUE(WaitForEvent({USR_EVENT_PLAYING, 0, 0}, from));

    std::vector<Play> chain;
    std::optional<u32> lid = def;
    for (; lid && LidAt(*lid).type == "play"; lid = LidAt(*lid).next) chain.push_back(FirstPlayOf(*lid));
    ASSERT_TRUE(lid.has_value()) << "the chain of next links ends without an end list";
    ASSERT_EQ(LidAt(*lid).type, "end");
    ASSERT_TRUE(WaitForEvent({USR_EVENT_STOPPED, 2, 0}, from, 60000))
        << ::testing::PrintToString(Events(from));
    const std::vector<Play> plays = Plays();
    ASSERT_GE(plays.size(), chain.size());
    EXPECT_EQ(std::vector<Play>(plays.end() - static_cast<std::ptrdiff_t>(chain.size()), plays.end()), chain);
    const std::vector<Event> end = EventsOf({USR_EVENT_SPLASH_SCREEN, USR_EVENT_STOPPED}, from);
    ASSERT_GE(end.size(), 2u);
    EXPECT_EQ(std::vector<Event>(end.end() - 2, end.end()),
              (std::vector<Event>{{USR_EVENT_SPLASH_SCREEN, 3, 0}, {USR_EVENT_STOPPED, 2, 0}}));
    EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_STOPPED);
}

INSTANTIATE_TEST_SUITE_P(Discs, MenuScenario,
                         ::testing::Values(Disc{"vcd.cue", MEDIA_FORMAT_VCD, 3},
                                           Disc{"svcd.cue", MEDIA_FORMAT_SVCD, 6}),
                         [](const auto& info) {
                             return std::string(info.param.format == MEDIA_FORMAT_VCD ? "Vcd" : "Svcd");
                         });

}  // namespace
}  // namespace vcdscen
