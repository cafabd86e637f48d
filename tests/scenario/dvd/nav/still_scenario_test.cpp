// Cell and program chain stills as the host sees them: each holds for its
// authored seconds on the navigator's 25 ms command timer and then playback
// goes on as the disc says. dvd.iso's title 2 ends its second cell in a
// 2-second cell still and then jumps to title 2 again; dvd_menu2.iso's
// title 2 ends in a 2-second PGC still and then calls the menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dvd/task/nav_task.h"
#include "core/dvd/trickmode/trickmode.h"
#include "decoder/standin_decode.h"
#include "engine/dvd_engine_scenario.h"
#include "fixtures/dvd_ifo.h"
#include "fixtures/dvd_variants.h"

namespace {

using dvdscen::Event;
using namespace dvdscen;

constexpr i64 kTickUs = 25000;  // the command timer's period

class StillScenario : public dvdscen::DvdEngineScenario {
protected:
    // From the menu, the button that jumps to `title`, reached with `keys`.
    void PlayFromMenu(const std::string& fixture, const std::vector<u32>& keys, u32 title) {
        ASSERT_TRUE(InsertAndStart(fixture));
        ASSERT_TRUE(WaitFor([] { return !navcalls::Named("PEiStreamCtrlSendDVDButtonCmd").empty(); }));
        for (u32 key : keys) ASSERT_EQ(Command(key), 0u);
        ASSERT_EQ(Command(ZEBU_COMMAND_ACTIVATE), 0u);
        ASSERT_TRUE(WaitFor([&] { return engine().GetCurrentTitle() == title && pgc_domain.load() == 3; }))
            << ::testing::PrintToString(Events());
    }
    // The time of the navigator's next call of the reader or the engine:
    // while a still holds it asks nothing of them.
    static u64 NextCallTime(std::string* name) {
        const size_t calls = navcalls::Calls().size();
        const u64 at = TimeWhen([&] { return navcalls::Calls().size() > calls; }, 10000);
        if (at != 0) *name = navcalls::Calls()[calls].name;
        return at;
    }
    // A still begins once the decoder has presented the last picture before
    // it: its decode-done event, within a tick.
    static ::testing::AssertionResult BeganAtTheLastPicture(u64 began) {
        u64 done = 0;
        for (const auto& e : standin::decode::Decoder(1).events)
            if (e.event == bdvd_decode_event_decode_done && e.ticks <= began) done = e.ticks;
        if (done != 0 && began - done < static_cast<u64>(kTickUs)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the still began at " << began << ", the decoder ran dry at " << done;
    }
    static bool Requested(u64 first, size_t from) {
        for (const Request& r : PlayRequests(from))
            if (r.first == first) return true;
        return false;
    }
};

TEST_F(StillScenario, CellStillHoldsItsSecondsThenThePostCommandsPlayTheNextTitle) {
    const dvdifo::ProgramChain chain = TitleChain("dvd.iso", 2);
    ASSERT_EQ(chain.cells.size(), 2u);
    const u32 seconds = chain.cells[1].still;
    ASSERT_EQ(seconds, 2u) << "dvd.iso's title 2 cell 2 is authored with pause=\"2\"";
    // menu_spu.xml's b2 jumps to title 2.
    ASSERT_NO_FATAL_FAILURE(PlayFromMenu("dvd.iso", {ZEBU_COMMAND_RIGHT}, 2));
    const size_t from = EventCount();
    const u64 began = TimeWhen([&] { return !EventsOf({USR_EVENT_CELL_STILL}, from).empty(); });
    ASSERT_NE(began, 0u) << ::testing::PrintToString(Events(from));
    EXPECT_TRUE(BeganAtTheLastPicture(began));
    // The still's cell is the second; its chapter is lsdvd's.
    const std::vector<u32> chapterCells = LsdvdChapterCells("dvd.iso", 2);
    u32 chapter = 0;
    for (u32 c = 0; c < chapterCells.size(); ++c)
        if (chapterCells[c] <= 2) chapter = c + 1;
    EXPECT_EQ(engine().GetCurrentChapter(), chapter);
    const size_t requests = PlayRequests().size();
    // A cell still ends two ticks after its seconds.
    std::string first;
    const u64 ended = NextCallTime(&first);
    ASSERT_NE(ended, 0u) << "the still never ended";
    EXPECT_NEAR(static_cast<i64>(ended - began), static_cast<i64>(seconds) * 1000000 + 2 * kTickUs, kTickUs)
        << "then " << first;
    EXPECT_EQ(PlayRequests().size(), requests) << "a request while the still held";
    // Title 2's post-command jumps to its title set's second title, disc title 3.
    const u64 next = dvdscen::TitleCells("dvd.iso", 3).at(0).first;
    ASSERT_TRUE(WaitFor([&] { return Requested(next, requests) && engine().GetCurrentTitle() == 3; }))
        << ::testing::PrintToString(Events(from));
    EXPECT_EQ(engine().GetCurrentChapter(), 1u);
    const std::vector<Event> after = EventsOf({USR_EVENT_CELL_STILL, USR_EVENT_AUDIO_FORMAT}, from);
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[0], (Event{USR_EVENT_CELL_STILL, 0, 0}));
    EXPECT_EQ(after[1], (Event{USR_EVENT_AUDIO_FORMAT, 0, 0})) << "title 3's AC-3 audio";
}

TEST_F(StillScenario, PgcStillHoldsItsSecondsThenThePostCommandsCallTheMenu) {
    const dvdvariants::Menu2 menu = dvdvariants::ReadMenu2();
    ASSERT_EQ(menu.stills.size(), 1u);
    const u32 title = menu.stills[0].title, seconds = menu.stills[0].seconds;
    EXPECT_EQ(TitleChain("dvd_menu2.iso", title).still, seconds) << "the disc's PGC still time";
    // The grid's button that jumps to the still title is right of button 1.
    ASSERT_EQ(menu.buttons.at(0).right, title);
    ASSERT_EQ(menu.buttons.at(title - 1).title, title);
    ASSERT_NO_FATAL_FAILURE(PlayFromMenu("dvd_menu2.iso", {ZEBU_COMMAND_RIGHT}, title));
    const size_t from = EventCount();
    const u64 began = TimeWhen([] { return pgc_still_expire.load() != kDeadlineDisarmed; });
    ASSERT_NE(began, 0u) << ::testing::PrintToString(Events(from));
    EXPECT_TRUE(BeganAtTheLastPicture(began));
    const size_t requests = PlayRequests().size();
    std::string first;
    const u64 ended = NextCallTime(&first);
    ASSERT_NE(ended, 0u) << "the still never ended";
    EXPECT_NEAR(static_cast<i64>(ended - began), static_cast<i64>(seconds) * 1000000, kTickUs);
    EXPECT_EQ(first, "PEiStreamCtrlResume") << "the still's end resumes the engine";
    EXPECT_EQ(PlayRequests().size(), requests) << "a request while the still held";
    // The post-commands call the VMG menu: it plays again from the cell it
    // first played, with a button highlighted.
    const u64 menuCell = PlayRequests().at(0).first;
    EXPECT_TRUE(WaitFor(
        [&] { return pgc_domain.load() == 1 && Requested(menuCell, requests) && HighlightedButton() != 0; }));
    EXPECT_TRUE(EventsOf({USR_EVENT_STOPPED, USR_EVENT_PROHIBITED}, from).empty())
        << ::testing::PrintToString(Events(from));
}

}  // namespace
