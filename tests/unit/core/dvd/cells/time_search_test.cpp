// Playing title 1 of dvd.iso from a time: the cell the cells' playback times
// give and, inside it, the VOBU that presents that time (the time map's entry
// refined through the NAV packs' search tables); times the PGC cannot reach
// are refused.
#include <gtest/gtest.h>

#include "cells_rig.h"
#include "core/dvd/uop/nav_keys.h"
#include "recorders/log_capture.h"

namespace cells_test {
namespace {

class TimeSearch : public TitleOneTest {
protected:
    void SetUp() override {
        TitleOneTest::SetUp();
        Load();
        next_cell = 1;
        next_pgn = 1;
        sprm[4] = 1;
        sprm[5] = 1;
        sprm[7] = 1;
    }

    // Cell (0-based) of the title whose span holds `seconds`, counted from the
    // cells' playback times as lsdvd reports them (1.5 s, 1.5 s, 1 s); the time
    // before it in 1/150 s.
    static u32 CellOfTime(u32 seconds, u32* before) {
        constexpr u32 kSpan[] = {225, 225, 150};
        u32 start = 0;
        for (u32 c = 0; c < 3; ++c) {
            if (150 * seconds < start + kSpan[c]) {
                *before = start;
                return c;
            }
            start += kSpan[c];
        }
        return 3;
    }
    // The NAV pack of cell `cell` (1-based cell id) that presents `units` into
    // the cell: the last whose elapsed time is at most 74 units past it.
    u32 PackPresenting(u32 cell, u32 units) const {
        u32 lbn = 0xFFFFFFFF;
        for (const dvdifo::NavPack& p : packs_)
            if (p.fields.cellId == cell && Elapsed(p.fields.cellElapsed) <= units + 74) lbn = p.fields.pciLbn;
        return lbn;
    }
    // h:m:s:frames, 30 frames a second.
    static u32 Elapsed(u32 bcd) {
        auto two = [](u32 b) { return (b >> 4) * 10 + (b & 15); };
        const u32 frames = two(bcd & 0x3F);
        return ((two(bcd >> 24) * 60 + two(bcd >> 16 & 0xFF)) * 60 + two(bcd >> 8 & 0xFF)) * 150 + frames * 5;
    }
    u32 Base() const { return cells()[0].first - packs_[0].fields.pciLbn; }

    std::vector<dvdifo::NavPack> packs_ = dvdifo::ReadNavPacks(dvdnav_test::Fixture("dvd.iso"), 1, 1000);
};

TEST_F(TimeSearch, EachSecondPlaysTheVobuThatPresentsIt) {
    ASSERT_EQ(packs_.size(), 8u);
    // 1 s lies in cell 1, which ends at 1.5 s.
    for (u32 seconds : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(seconds);
        navcalls::Record();
        events.clear();
        u32 before = 0;
        const u32 cell = CellOfTime(seconds, &before);
        ASSERT_LT(cell, 3u);
        const u32 pack = PackPresenting(cell + 1, 150 * seconds - before);
        ASSERT_NE(pack, 0xFFFFFFFFu);
        time_search(seconds);
        EXPECT_EQ(Requests(), (std::vector<std::vector<u64>>{
                                  {2, 2, cells()[cell].first, cells()[cell].last, Base() + pack, 0}}));
        EXPECT_EQ(next_cell, cell + 1);
        EXPECT_EQ(next_cell_v1, cell + 1);
        EXPECT_EQ(next_pgn, cell + 1) << "one chapter a cell";
        EXPECT_EQ(sprm[7], cell + 1);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().type, USR_EVENT_PLAYING);
    }
}

struct Refusal {
    const char* name;
    u32 seconds;
    void (*arrange)();
};

TEST_F(TimeSearch, TimesThePgcCannotPlayAreRefusedWithoutStoppingIt) {
    const Refusal cases[] = {
        {"the title's end, 4 s", 4, [] {}},
        {"past 32 bits of 1/150 s", 0xFFFFFFFF, [] {}},
        {"a restricted target cell", 2, [] { c_pbi[1].category[1] |= 0x20; }},
        {"outside the title domain", 0, [] { pgc_domain = DOMAIN_VTS_MENU; }},
        {"a PGC without cells", 0, [] { pgc_gi.number_of_cells = 0; }},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        pgc_domain = DOMAIN_TITLE;
        u16 pgcn = 1;
        ASSERT_EQ(parse_pgci(&pgcn), 0);
        navcalls::Record();
        events.clear();
        c.arrange();
        time_search(c.seconds);
        EXPECT_TRUE(navcalls::Calls().empty()) << "neither the reader nor the engine is touched";
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, USR_EVENT_PROHIBITED);
        EXPECT_EQ(events[0].p1, 0u);
    }
}

}  // namespace
}  // namespace cells_test
