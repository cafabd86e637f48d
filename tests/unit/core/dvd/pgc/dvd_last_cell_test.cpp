/*
 * Runs is_last_cell() on small hand-made cell tables and checks the two flags it writes: whether
 * there is no neighbouring cell in the direction of play, and whether reading ends with the
 * current cell. Load() fills the global cell tables, sprm[3] selects the angle, and the call works
 * from those globals. A second fixture adds a title of three angles and a scripted play rate, so
 * that backward play can be tested with the same tables. The globals outlive a test, so SetUp and
 * TearDown put back those that would steer a later one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/pgc/pgc_play.h"
#include "doubles/engine_fault_doubles.h"
#include "recorders/log_capture.h"

namespace {

// The top two bits give the place in the block and the next two the block type: 0x50 is place 1 of
// type 1, 0x90 place 2, 0xD0 place 3.
constexpr u8 kNone = 0x00, kFirst = 0x50, kMiddle = 0x90, kLast = 0xD0;  // angle-block cells

// The still time comes last and has a default, so most tables can name just category, VOB and cell
// id.
struct Cell {
    u8 category;
    u16 vob;
    u8 id;
    u8 still = 0;
};

// With no presentation engine to ask, play is forward.
class LastCellTest : public ::testing::Test {
protected:
    void Load(const std::vector<Cell>& cells) {
        // Both tables are cleared whole, so cells of a longer PGC loaded earlier cannot be met by
        // a walk that goes past the new count.
        std::memset(c_pbi, 0, sizeof c_pbi);
        std::memset(c_posi, 0, sizeof c_posi);
        pgc_gi.number_of_cells = static_cast<u8>(cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            c_pbi[i].category[0] = cells[i].category;
            c_pbi[i].still_time = cells[i].still;
            c_posi[i] = {cells[i].vob, cells[i].id};
        }
    }
    void SetUp() override { tPE = nullptr; }
    // The still test sets next_cell, which would otherwise change the result of later calls.
    void TearDown() override { next_cell = 0; }
};

TEST_F(LastCellTest, ForwardOverAngleBlocks) {
    // 1 | 2 3 4 (angles 1-3 of one block) | 5 | 6 7 (a block ending the PGC)
    const std::vector<Cell> pgc = {{kNone, 1, 1}, {kFirst, 2, 1}, {kMiddle, 3, 1}, {kLast, 4, 1},
                                   {kNone, 6, 1}, {kFirst, 7, 1}, {kLast, 8, 1}};
    // Every cell in this table has id 1, so the result rests on the VOB number alone. From cell 1
    // with angle 2, the block starting at cell 2 gives cell 3, whose VOB 3 is not 1 + 1, so last
    // is 1. Angle 9 would give cell 10 of 7, so there is no neighbour.
    struct Row {
        u32 cell;
        u16 angle;
        u32 no_neighbour;
        u32 last;
        const char* why;
    };
    const Row rows[] = {
        {1, 2, 0, 1, "angle 2 of the block (vob 3) follows: not vob 2, same cell id"},
        {1, 1, 0, 0, "angle 1 (vob 2) is the next VOB"},
        {2, 1, 0, 1, "after angle 1 the walk finds cell 5 (vob 6): neither vob 2 nor 3, same id"},
        {4, 1, 0, 1, "cell 5 (vob 6) after vob 4 is not the next VOB"},
        {5, 2, 0, 1, "angle 2 of the last block (vob 8) is vob 6 + 2, not + 1"},
        {5, 1, 0, 0, "angle 1 of the last block (vob 7) is the next VOB"},
        {6, 1, 1, 1, "the walk runs past the last cell"},
        {7, 1, 1, 1, "the last cell of the PGC"},
        {1, 9, 1, 1, "an angle past the block names no cell of the PGC"},
    };
    for (const Row& row : rows) {
        Load(pgc);
        sprm[3] = row.angle;
        // 7 is neither of the expected values, so a flag that the call leaves unwritten fails the
        // comparison.
        u32 no_neighbour = 7, last = 7;
        is_last_cell(row.cell, &no_neighbour, &last);
        EXPECT_EQ(no_neighbour, row.no_neighbour) << row.cell << ": " << row.why;
        EXPECT_EQ(last, row.last) << row.cell << ": " << row.why;
    }
}

// Which neighbour the test picked shows in the last-cell flag: every cell
// gets a VOB of its own, and only the expected neighbour continues the
// current cell's VOB, so it alone gives 0 (any other cell gives 1).
class LastCellDirectionTest : public LastCellTest {
protected:
    void SetUp() override {
        LastCellTest::SetUp();
        // Title 1 selects tt_srp[0], whose angle count goes into the backward calculation of the
        // neighbour.
        sprm[4] = 1;
        tt_srpti.number_of_titles = 1;
        tt_srp[0].number_of_angles = 3;
    }
    void TearDown() override {
        faults::ClearStreamRate();
        tt_srpti = {};
        tt_srp[0] = {};
        sprm[4] = 0;
        LastCellTest::TearDown();
    }
    struct Row {
        const char* why;
        std::vector<u8> categories;
        u32 cell;
        u16 angle;
        u32 neighbour;  // 0: none
    };
    void Check(const Row& row) {
        SCOPED_TRACE(row.why);
        std::vector<Cell> cells;
        // VOB numbers go up in steps of 3 (10, 13, 16), so no cell is one above another by
        // accident. With cell 5 current (VOB 22) and neighbour 3 expected, cell 3 changes from 16
        // to 23 and is the only one to continue it, even though it lies earlier in the table.
        for (std::size_t i = 0; i < row.categories.size(); ++i)
            cells.push_back({row.categories[i], static_cast<u16>(10 + 3 * i), 1});
        if (row.neighbour) cells[row.neighbour - 1].vob = static_cast<u16>(cells[row.cell - 1].vob + 1);
        Load(cells);
        sprm[3] = row.angle;
        u32 no_neighbour = 7, last = 7;
        is_last_cell(row.cell, &no_neighbour, &last);
        EXPECT_EQ(no_neighbour, row.neighbour == 0 ? 1u : 0u);
        EXPECT_EQ(last, row.neighbour == 0 ? 1u : 0u);
    }
    // Direction 1 is backward and 0 forward. The speed is the same in every case, so only the
    // direction can change the outcome.
    static _tagPE_ISTREAMCTRL_PLAYRATE Rate(u32 direction) {
        _tagPE_ISTREAMCTRL_PLAYRATE rate{};
        rate.direction = direction;
        rate.rate = 2000;
        return rate;
    }
};

TEST_F(LastCellDirectionTest, BackwardOverAngleBlocks) {
    // Scripted once before the loop, so this answer has to last for the calls of all rows.
    faults::ScriptStreamRate(0, Rate(1));
    // 1 | 2 3 4 (angles 1-3) | 5 | 6 7 8 (angles 1-3)
    const std::vector<u8> pgc = {kNone, kFirst, kMiddle, kLast, kNone, kFirst, kMiddle, kLast};
    // 1 2 3 (angles 1-3) | 4 5 6 (angles 1-3)
    const std::vector<u8> adjacent = {kFirst, kMiddle, kLast, kFirst, kMiddle, kLast};
    // Going backward, the block is entered at its last cell, so the angle is counted from that end
    // with the title's angle count. From cell 4 of the adjacent blocks, angle 3 gives 3 + 3 - 3 =
    // 3, while angle 9 gives 9 of 6 cells, which is no neighbour.
    const Row rows[] = {
        {"nothing precedes cell 1", pgc, 1, 1, 0},
        {"a preceding cell outside a block", pgc, 2, 1, 1},
        {"a preceding cell outside a block, whatever the angle", pgc, 6, 2, 5},
        {"angle 1 of the block before: L + A - angles = 4 + 1 - 3", pgc, 5, 1, 2},
        {"angle 2 of the block before", pgc, 5, 2, 3},
        {"angle 3 of the block before", pgc, 5, 3, 4},
        {"inside a block the walk leaves it for the cell before it", pgc, 4, 3, 1},
        {"from the block's second angle too", pgc, 3, 2, 1},
        {"inside the second block", pgc, 8, 3, 5},
        {"a block at the PGC's start has nothing before it", adjacent, 2, 2, 0},
        {"the walk stops at the last cell of the block before", adjacent, 5, 2, 2},
        {"the first cell of a block after a block", adjacent, 4, 3, 3},
        {"an angle past the title's angles names no cell of the PGC", adjacent, 4, 9, 0},
    };
    for (const Row& row : rows) Check(row);
}

TEST_F(LastCellDirectionTest, TheRateDecidesTheDirection) {
    const std::vector<u8> pgc = {kNone, kFirst, kMiddle, kLast, kNone};
    faults::ScriptStreamRate(0, Rate(0));
    Check({"forward play: angle 2 of the block after", pgc, 1, 2, 3});
    // The scripted rate says backward, yet the result must be that of forward play: when the query
    // fails, the direction it delivered is ignored.
    faults::ScriptStreamRate(-1, Rate(1));
    Check({"a failed rate query counts as forward", pgc, 1, 2, 3});
    faults::ScriptStreamRate(0, Rate(1));
    Check({"backward play: nothing before cell 1", pgc, 1, 2, 0});
    faults::ScriptStreamRate(0, Rate(1));
    Check({"backward play: angle 2 of the block before", pgc, 5, 2, 3});
}

TEST_F(LastCellTest, AStillAtTheNextCellKeepsReading) {
    // Cell 2 ends the PGC, which in the forward table above gives 1 for both flags. Here it has a
    // still time of 3 and next_cell names it, and last becomes 0 although there is no neighbour.
    Load({{kNone, 1, 1}, {kNone, 5, 1, 3}});
    next_cell = 2;
    u32 no_neighbour = 7, last = 7;
    is_last_cell(2, &no_neighbour, &last);
    EXPECT_EQ(no_neighbour, 1u);
    EXPECT_EQ(last, 0u);
}

TEST_F(LastCellTest, BadArgumentsLeaveTheFlags) {
    Load({{kNone, 1, 1}, {kNone, 2, 1}});
    LogCapture log;
    u32 no_neighbour = 7, last = 7;
    is_last_cell(1, nullptr, &last);
    is_last_cell(1, &no_neighbour, nullptr);
    EXPECT_TRUE(log.contains("is_last_cell(): NULL pointer!"));
    for (u32 bad : {0u, 3u}) {
        // Cleared for each number, so the message logged for cell 0 cannot pass for the one
        // expected for cell 3.
        log.clear();
        is_last_cell(bad, &no_neighbour, &last);
        EXPECT_TRUE(log.contains("is_last_cell(): invalid cell number")) << bad;
    }
    EXPECT_EQ(no_neighbour, 7u);
    EXPECT_EQ(last, 7u);
}

}  // namespace
