// The return to point A of an A-B repeat, on title 1 of dvd.iso.
#include <gtest/gtest.h>

#include "cells_rig.h"

namespace cells_test {
namespace {

class RepeatAB : public TitleOneTest {
protected:
    void SetUp() override {
        TitleOneTest::SetUp();
        Load();
        sprm[4] = 1;
        sprm[5] = 1;
        sprm[7] = 2;
        // Point A in chapter 2 (cell 2) of title 1.
        rsm_info = {};
        rsm_info.vtsn = 1;
        rsm_info.vts_start = next_vts_sa;
        rsm_info.ttn = 1;
        rsm_info.vts_ttn = 1;
        rsm_info.pgcn = 1;
        rsm_info.chapter = 2;
        rsm_info.cell = 2;
    }
    void TearDown() override {
        tt_srp[1].number_of_angles = 1;
        TitleOneTest::TearDown();
    }
};

TEST_F(RepeatAB, PlaybackGoesBackToPointAInsideItsCell) {
    const dvdifo::Cell& cell = cells()[1];
    struct Case {
        const char* what;
        u32 a;
        u32 start;
    };
    const Case cases[] = {
        {"inside the cell", cell.first + 10, cell.first + 10},
        {"past the cell's last VOBU", cell.last, cell.lastVobuStart},
        {"before the VOB set", 5, cell.first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        navcalls::Record();
        A_addr = c.a;
        repeat_A_B();
        EXPECT_EQ(Requests(),
                  (std::vector<std::vector<u64>>{{2, 1, c.start, cell.last, cell.lastVobuStart, 0}}));
        EXPECT_EQ(next_cell, 2);
        EXPECT_EQ(next_cell_v1, 2);
        EXPECT_EQ(next_pgn, 2);
        EXPECT_EQ(sprm[7], 2);
    }
}

// Playback has moved on to a title of two angles whose PGC has an angle
// block where point A's cell lies; point A's own title has one angle.
TEST_F(RepeatAB, PointAsAngleComesFromItsOwnTitleAndPgc) {
    tt_srp[1].number_of_angles = 2;
    sprm[4] = 2;
    sprm[3] = 1;
    next_pgcn = 2;
    last_start_address = 0;  // the tables in memory are another PGC's
    c_pbi[0].category[0] = 0x55;
    c_pbi[1].category[0] = 0xD5;
    angle_cell_start = 1;
    A_addr = cells()[1].first;
    repeat_A_B();
    EXPECT_EQ(sprm[3], 1);
    EXPECT_EQ(sprm[4], 1);
    EXPECT_EQ(next_pgcn, 1);
    EXPECT_EQ(c_pbi[1].category[0] & 0x30, 0) << "title 1's own cell table";
    EXPECT_EQ(Requests().size(), 1u);
}

// The reader was stopped for the return: a point A that cannot be read again
// never leaves playback waiting for a cell that is not asked for.
TEST_F(RepeatAB, APointANoLongerOnTheDiscEndsThePgcOrStops) {
    struct Case {
        const char* what;
        u8 vtsn;
        u32 vts_start;
        u8 cell;
        bool stops;
    };
    const Case cases[] = {
        // Title 1's post-commands then choose what plays.
        {"a cell the PGC lacks", 1, next_vts_sa, 9, false},
        {"a title set that cannot be read", 2, 1, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load();
        rsm_info.vtsn = c.vtsn;
        rsm_info.vts_start = c.vts_start;
        rsm_info.cell = c.cell;
        nav_state = NAV_STATE_PLAY;
        repeat_A_B();
        if (c.stops) {
            EXPECT_TRUE(Requests().empty());
            EXPECT_EQ(nav_state, NAV_STATE_STOPPED);
        } else {
            EXPECT_EQ(Requests().size(), 1u) << "the next PGC's cell";
            EXPECT_NE(nav_state, NAV_STATE_STOPPED);
            EXPECT_NE(next_cell, 9);
        }
    }
}

}  // namespace
}  // namespace cells_test
