// dvd.iso's title 1 searched as the host searches it: go to chapter lands on
// the first cell of lsdvd's chapter, and go to time on the VOBU that the time
// map and the refinement through the NAV packs' search tables give, checked
// against the cell times and NAV packs libdvdread reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/dvd_engine_scenario.h"
#include "fixtures/dvd_ifo.h"

namespace {

using dvdscen::Event;
using namespace dvdscen;

u32 FromBcd(u32 byte) { return (byte >> 4) * 10 + (byte & 0xF); }

// A BCD hours:minutes:seconds:frames time in 1/150 s (frame bits 7-6: 3 at
// 30 frames a second, 1 at 25).
i64 Units(u32 bcd) {
    const i64 seconds = (FromBcd(bcd >> 24) * 60 + FromBcd(bcd >> 16 & 0xFF)) * 60 + FromBcd(bcd >> 8 & 0xFF);
    const i64 rate = (bcd >> 6 & 3) == 3 ? 30 : 25;
    return seconds * 150 + FromBcd(bcd & 0x3F) * 150 / rate;
}

class SearchScenario : public dvdscen::DvdEngineScenario {
protected:
    void PlayTitle1() {
        cells_ = PlayTitle1FromMenu();
        ASSERT_EQ(cells_.size(), 3u);
    }
    // The first request the host command gives.
    ::testing::AssertionResult Searches(u32 command, u32 parameter, Request* first) {
        if (!WaitFor(TakesSkips)) return ::testing::AssertionFailure() << "the navigator takes no search";
        const size_t requests = PlayRequests().size();
        if (Command(command, parameter) != 0)
            return ::testing::AssertionFailure() << "the command was refused";
        if (!WaitFor([&] { return PlayRequests().size() > requests; }))
            return ::testing::AssertionFailure()
                   << "no request; events " << ::testing::PrintToString(Events());
        *first = PlayRequests(requests).front();
        return ::testing::AssertionSuccess();
    }
    std::vector<dvdifo::Cell> cells_;
};

TEST_F(SearchScenario, GoToChapterLandsOnTheChaptersFirstCell) {
    const std::vector<u32> chapterCells = LsdvdChapterCells("dvd.iso", 1);
    ASSERT_EQ(chapterCells.size(), 3u);
    ASSERT_NO_FATAL_FAILURE(PlayTitle1());
    for (u32 chapter : {3u, 1u, 2u}) {
        SCOPED_TRACE("chapter " + std::to_string(chapter));
        const size_t from = EventCount();
        Request first;
        ASSERT_TRUE(Searches(ZEBU_COMMAND_GOTO_CHAPTER, chapter, &first));
        const dvdifo::Cell& cell = cells_[chapterCells[chapter - 1] - 1];
        EXPECT_EQ(first, (Request{cell.first, cell.last, cell.lastVobuStart}));
        EXPECT_TRUE(WaitFor([&] { return engine().GetCurrentChapter() == chapter; }));
        // A chapter search reports playing, never a chapter skip.
        ASSERT_TRUE(WaitForEvent({USR_EVENT_PLAYING, 0, 0}, from)) << ::testing::PrintToString(Events(from));
        EXPECT_TRUE(EventsOf({USR_EVENT_CHAPTER_CHANGE, USR_EVENT_PROHIBITED}, from).empty())
            << ::testing::PrintToString(Events(from));
    }
    // A chapter the title does not have is refused and asks nothing of the reader.
    for (u32 chapter : {0u, 4u}) {
        SCOPED_TRACE("chapter " + std::to_string(chapter));
        ASSERT_TRUE(WaitFor(TakesSkips));
        const size_t from = EventCount();
        const size_t requests = PlayRequests().size();
        ASSERT_EQ(Command(ZEBU_COMMAND_GOTO_CHAPTER, chapter), 0u);
        EXPECT_TRUE(WaitForEvent({USR_EVENT_PROHIBITED, 0, 0}, from))
            << ::testing::PrintToString(Events(from));
        EXPECT_EQ(PlayRequests().size(), requests);
    }
}

TEST_F(SearchScenario, GoToTimeLandsOnTheVobuOfTheRefinement) {
    const dvdifo::ProgramChain chain = TitleChain("dvd.iso", 1);
    ASSERT_EQ(chain.cells.size(), 3u);
    const u32 vobSector = dvdifo::ReadTitleSets(Fixture("dvd.iso"))[0].vobSector;
    const auto packs = dvdifo::ReadNavPacks(Fixture("dvd.iso"), 1, 1000);
    ASSERT_NO_FATAL_FAILURE(PlayTitle1());

    i64 total = 0;
    for (const dvdifo::PgcCell& c : chain.cells) total += Units(c.playbackTime);
    for (u32 seconds = 0; seconds * 150 < total; ++seconds) {
        SCOPED_TRACE(std::to_string(seconds) + " s");
        // The cell: the first that ends after the time; the target is counted
        // from the cell's start.
        u32 cell = 0;
        i64 before = 0;
        for (u32 c = 1; c <= chain.cells.size() && cell == 0; ++c) {
            const i64 with = before + Units(chain.cells[c - 1].playbackTime);
            if (150 * i64{seconds} < with)
                cell = c;
            else
                before = with;
        }
        ASSERT_NE(cell, 0u);
        const i64 target = 150 * i64{seconds} - before;
        Request first;
        ASSERT_TRUE(Searches(ZEBU_COMMAND_GOTO_TIME, seconds, &first));
        const dvdifo::Cell& want = cells_[cell - 1];
        EXPECT_EQ(first.first, want.first);
        EXPECT_EQ(first.last, want.last);
        // The NAV packs of the cell in order, with the refinement's difference.
        std::vector<std::pair<u64, i64>> vobus;
        for (const dvdifo::NavPack& p : packs) {
            const u64 at = u64{vobSector} + p.fields.pciLbn;
            if (at >= want.first && at <= want.last)
                vobus.push_back({at, target - Units(p.fields.cellElapsed)});
        }
        const auto landed = std::find_if(vobus.begin(), vobus.end(),
                                         [&](const auto& v) { return v.first == first.position; });
        ASSERT_NE(landed, vobus.end()) << "sector " << first.position << " is no NAV pack of cell " << cell;
        // Done within 74/150 s at or after the time, or one next-VOBU step
        // from a VOBU that starts less than half a second before it.
        const bool settled = landed->second >= -74 && landed->second <= 0;
        const bool stepped =
            landed != vobus.begin() && std::prev(landed)->second >= 1 && std::prev(landed)->second <= 74;
        EXPECT_TRUE(settled || stepped) << "D " << landed->second;
    }
}

}  // namespace
