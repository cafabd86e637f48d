// Which cell follows, and whether it is asked of the reader ahead of time.
#include <gtest/gtest.h>

#include "cells_rig.h"
#include "core/dvd/readdir/readdir.h"
#include "drive/drive_control.h"
#include "fixtures/dvd_ifo.h"
#include "fixtures/dvd_nav_disc.h"
#include "recorders/log_capture.h"

namespace cells_test {
namespace {

constexpr u8 kSeamless = 0x08;
// The three angle values differ only in their top two bits: 1 for the first cell of a block, 2 for
// a middle one, 3 for the last. The seamless bit is separate, so it can be combined with them, as
// in kAngleFirst | kSeamless.
constexpr u8 kAngleFirst = 0x54;  // first cell of an interleaved angle block
constexpr u8 kAngleMiddle = 0x94;
constexpr u8 kAngleLast = 0xD4;

// One position in a PGC and what get_next_cell() must make of it. Cells and programs count from 1,
// and each entry of `programs` is the first cell of that program.
struct NextCase {
    const char* name;
    std::vector<CellSpec> cells;
    std::vector<u8> programs;
    u16 cell;
    u8 pgn;
    // The cases use 2 for normal play, 3 for a forward scan and 5 for a backward scan.
    u8 playerState;
    u16 angle;
    // A request for `requested` (0: none, then the mark `mode`).
    u32 requested;
    // 4 marks the end of the PGC, 5 its start in a backward scan, and 7 a next cell that must wait
    // for this one's end. It is 0 when a request is made.
    u16 mode;
    // Checked only when a cell is requested.
    u8 nextPgn;
};

class GetNextCell : public CellsTest, public ::testing::WithParamInterface<NextCase> {};

TEST_P(GetNextCell, RequestsTheFollowingCellOrMarksTheLastVobu) {
    const NextCase& c = GetParam();
    MemoryPgc(c.cells, c.programs);
    next_cell = c.cell;
    next_pgn = c.pgn;
    player_state = c.playerState;
    // SPRM 3 holds the angle number, counted from 1. It picks the cell inside an angle block.
    sprm[3] = c.angle;
    get_next_cell();
    // Without a request, last_vobu_flag and last_vobu_mode carry the decision on to
    // last_vobu_reached(). With one, both must stay 0, or the end of the cell would be handled a
    // second time.
    if (c.requested == 0) {
        EXPECT_TRUE(Requests().empty());
        EXPECT_EQ(last_vobu_flag, 1);
        EXPECT_EQ(last_vobu_mode, c.mode);
        return;
    }
    EXPECT_EQ(Requests(), (std::vector<std::vector<u64>>{Request(1, c.requested, LastVobu(c.requested))}));
    EXPECT_EQ(next_cell_v1, c.requested);
    // For angle 2 of a block starting at cell 2, cell 3 is requested and old_cell is 3 - 1 = 2.
    // For angle 1 nothing is subtracted and the two are equal.
    EXPECT_EQ(old_cell, c.requested - (c.angle > 1 ? c.angle - 1 : 0)) << "the cell before the angle offset";
    EXPECT_EQ(next_pgn_v1, c.nextPgn);
    EXPECT_EQ(last_vobu_flag, 0);
    EXPECT_EQ(last_vobu_mode, 0);
}

// The first field is the cell's category, the third its still time and the fourth its cell command
// number. A still or a command keeps the next cell from being requested ahead, even when that cell
// is seamless.
const CellSpec kPlain{}, kSeam{kSeamless}, kStill{0, 0, 3, 0}, kCommand{0, 0, 0, 1};

// The numbers after each program list are cell, program, player state, angle, requested cell, mode
// and next program. From cell 1 of the block at cells 1 to 3, play goes on at cell 4, since the
// other cells are the same scene from other angles. Scanning back from cell 4, the previous cell 3
// ends a block, so its first cell 2 is requested.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetNextCell,
    ::testing::Values(
        NextCase{"LastCellNotInterleavedEndsThePgc", {kPlain, kSeam}, {1}, 2, 1, 2, 1, 0, 4, 0},
        NextCase{"SeamlessNextCellIsRequested", {kPlain, kSeam, kPlain}, {1}, 1, 1, 2, 1, 2, 0, 1},
        NextCase{"NextProgramsCellIsRequestedWithItsProgram", {kPlain, kSeam}, {1, 2}, 1, 1, 2, 1, 2, 0, 2},
        NextCase{"StillBeforeASeamlessCellWaitsForTheEnd", {kStill, kSeam}, {1}, 1, 1, 2, 1, 0, 7, 0},
        NextCase{"CellCommandBeforeASeamlessCellWaitsForTheEnd", {kCommand, kSeam}, {1}, 1, 1, 2, 1, 0, 7, 0},
        NextCase{"NotSeamlessWaitsForTheEnd", {kPlain, kPlain}, {1}, 1, 1, 2, 1, 0, 7, 0},
        NextCase{"NotSeamlessInForwardScanIsRequested", {kPlain, kPlain}, {1}, 1, 1, 3, 1, 2, 0, 1},
        NextCase{"BackwardFromTheFirstCellEndsAtTheStart", {kPlain, kPlain}, {1}, 1, 1, 5, 1, 0, 5, 0},
        NextCase{"BackwardIntoThePreviousProgram", {kPlain, kPlain, kPlain}, {1, 3}, 3, 2, 5, 1, 2, 0, 1},
        NextCase{"BackwardIntoABlockTakesItsFirstCell",
                 {kPlain, {kAngleFirst}, {kAngleLast}, kPlain},
                 {1},
                 4,
                 1,
                 5,
                 1,
                 2,
                 0,
                 1},
        NextCase{"AngleBlockGoesOnAfterItsLastCell",
                 {{kAngleFirst}, {kAngleMiddle}, {kAngleLast}, kSeam},
                 {1},
                 1,
                 1,
                 2,
                 1,
                 4,
                 0,
                 1},
        NextCase{"AngleBlockAtTheLastProgramsEndEndsThePgc",
                 {kPlain, {kAngleFirst}, {kAngleLast}},
                 {1},
                 2,
                 1,
                 2,
                 1,
                 0,
                 4,
                 0},
        NextCase{"AngleBlockWithACellStillWaitsForTheEnd",
                 {{kAngleFirst, 0, 2}, {kAngleLast}, kSeam},
                 {1},
                 1,
                 1,
                 2,
                 1,
                 0,
                 7,
                 0},
        NextCase{"SecondAngleOfTheNextBlockIsRequested",
                 {kSeam, {kAngleFirst | kSeamless}, {kAngleLast}},
                 {1},
                 1,
                 1,
                 2,
                 2,
                 3,
                 0,
                 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CellsTest, AnAngleTheNextBlockLacksRequestsItsFirstCell) {
    MemoryPgc({kSeam, {kAngleFirst | kSeamless}, {kAngleLast}}, {1});
    next_cell = 1;
    next_pgn = 1;
    // Angle 3 would give cell 2 + 2 = 4, past the block and past the PGC's three cells. The
    // block's first cell is requested in its place, and the missing angle is logged.
    sprm[3] = 3;  // the block has two angles
    LogCapture log;
    get_next_cell();
    EXPECT_EQ(Requests(), (std::vector<std::vector<u64>>{Request(1, 2, LastVobu(2))}));
    EXPECT_TRUE(log.contains("has no angle 3")) << log.text();
}

TEST_F(CellsTest, ACurrentCellOutsideThePgcEndsItWithoutARequest) {
    MemoryPgc({kPlain, kSeam}, {1});
    // Valid cells are 1 and 2, so these are the value below the range, the one just above it and
    // the largest a byte holds.
    for (u16 bad : {0, 3, 255}) {
        next_cell = bad;
        last_vobu_flag = 0;
        get_next_cell();
        EXPECT_EQ(last_vobu_mode, 4) << bad;
    }
    EXPECT_TRUE(Requests().empty());
}

TEST_F(CellsTest, ACellWhoseSectorsLieOutsideTheVobSetIsNotRequested) {
    MemoryPgc({kPlain, kSeam}, {1});
    c_pbi[1].last_vobu_end = 200000;  // beyond the 99,990 title VOB sectors
    next_cell_v1 = 2;
    LogCapture log;
    // send_next_cell_request() answers -1 for a cell it refuses, 1 where no request is due, as in
    // first play, and 0 once the request is sent.
    EXPECT_EQ(send_next_cell_request(), -1);
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(log.contains("outside the VOB set")) << log.text();
}

TEST_F(CellsTest, FirstPlayMakesNoRequest) {
    MemoryPgc({kPlain, kSeam}, {1});
    pgc_domain = DOMAIN_FIRST_PLAY;
    next_cell_v1 = 2;
    EXPECT_EQ(send_next_cell_request(), 1);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(TitleOneTest, TheNextCellIsRequestedAtTheTitleVobsSectors) {
    Load();
    next_cell = 1;
    next_pgn = 1;
    next_cell_v1 = 2;
    ASSERT_EQ(send_next_cell_request(), 0);
    const auto calls = navcalls::Named("DRPlay");
    ASSERT_EQ(calls.size(), 1u);
    // cells() counts from 0, so index 1 is cell 2. Only the first five arguments are compared, and
    // the last three of them are the cell's first sector, its last sector and the start of its
    // last VOBU.
    EXPECT_EQ(std::vector<u64>(calls[0].args.begin(), calls[0].args.begin() + 5),
              (std::vector<u64>{2, 1, cells()[1].first, cells()[1].last, cells()[1].lastVobuStart}));
}

// Cell 2 holds a cell command, so cell 3 follows it only at its end, unless
// the layer change lies after cell 2's last sector and no later than cell 3's first.
TEST_F(TitleOneTest, ALayerChangeAtTheNextCellsStartLetsItBeRequested) {
    Load(cells()[2].first);
    // Confirms that the disc reports the layer change where the test put it before the decision is
    // checked.
    ASSERT_EQ(ReaddirIsDualLayer(), 1u);
    ASSERT_EQ(ReaddirGetLayerChangeLBA(), cells()[2].first);
    next_cell = 2;
    next_pgn = 1;
    LogCapture log;
    get_next_cell();
    EXPECT_EQ(navcalls::Named("DRPlay").size(), 1u);
    EXPECT_TRUE(log.contains("layer change, attempting to play seamlessly")) << log.text();
}

TEST_F(TitleOneTest, ALayerChangeAtThisCellsLastSectorWaitsForItsEnd) {
    // The change is at cell 2's last sector, not after it, so the exception does not apply. Cell
    // 2's command then holds the next request back, which gives mode 7.
    Load(cells()[1].last);
    ASSERT_EQ(ReaddirGetLayerChangeLBA(), cells()[1].last);
    next_cell = 2;
    next_pgn = 1;
    get_next_cell();
    EXPECT_TRUE(navcalls::Named("DRPlay").empty());
    EXPECT_EQ(last_vobu_mode, 7);
}

}  // namespace
}  // namespace cells_test
