// Where a cell request starts: a plain start, after a trick play, after an
// angle change, after a resume; the end-address corrections; a scan into a
// restricted cell.
#include <gtest/gtest.h>

#include "cells_rig.h"
#include "recorders/log_capture.h"

namespace cells_test {
namespace {

// The two values differ only in the top bit, which tells the block's first cell from its last.
constexpr u8 kAngleFirst = 0x54;
constexpr u8 kAngleLast = 0xD4;

class SendCellAddress : public CellsTest {
protected:
    void SetUp() override {
        // The base set-up resets the navigator and starts the call recording, so the tables are
        // written after it. One program starts at cell 1 and holds all four cells.
        CellsTest::SetUp();
        // Cells 2 and 3 are an angle block of two angles.
        MemoryPgc({{}, {kAngleFirst}, {kAngleLast}, {}}, {1});
        next_pgn = 1;
    }
};

TEST_F(SendCellAddress, APlainStartQueuesTheCellAndSetsTheBookkeeping) {
    next_cell = 1;
    // Cleared so that the 5 expected below can only come from the call.
    reset_scr_flag = 0;
    send_cell_address(1);
    // Mode 1 is a plain start, and its position word holds the cell's last VOBU rather than a
    // start sector. For cell 1 that gives first 1110, last 1209 and position 1200, each being the
    // base 1010 plus the cell's own sector.
    EXPECT_EQ(Requests(), (std::vector<std::vector<u64>>{Request(1, 1, LastVobu(1))}));
    EXPECT_EQ(navcalls::Named("DRQueueControl").size(), 1u) << "queued requests dropped first";
    EXPECT_EQ(reset_scr_flag, 5);
    EXPECT_EQ(next_cell_v1, 1);
    EXPECT_EQ(next_pgn_v1, 1);
    EXPECT_EQ(ptt_v1, 0xFFFFFFFFu);
}

TEST_F(SendCellAddress, TheCurrentAngleChoosesTheBlocksCell) {
    next_cell = 2;
    // Angles count from 1 at the block's first cell, so angle 2 of the block at cell 2 is cell 2 +
    // 2 - 1 = 3. next_cell moves there, while angle_cell_start keeps the start of the block.
    sprm[3] = 2;
    send_cell_address(1);
    EXPECT_EQ(next_cell, 3);
    EXPECT_EQ(angle_cell_start, 2);
    EXPECT_EQ(Requests(), (std::vector<std::vector<u64>>{Request(1, 3, LastVobu(3))}));
}

TEST_F(SendCellAddress, TrickResumeStartsAtTheOffsetOrInTheNextCellPastTheEnd) {
    next_cell = 1;
    trick_rsm = 1;
    trick_rsm_cell = 1;
    // Sector 150 lies within cell 1 (100 to 199), so the request has mode 2 and starts there, at
    // 1160 on the disc.
    trick_resume_offset = 150;
    send_cell_address(1);
    player_state = PLAYER_STATE_FORWARD_TRICK;
    // The resume mark has to be set for each request, as it reads 0 once a request has used it.
    // Offset 420 then lies past cell 1, so the scan moves on to cell 2, where 420 is clamped to
    // 290.
    trick_rsm = 1;
    trick_resume_offset = 420;  // past cell 1's end while scanning forwards
    nav_state = NAV_STATE_FAST_FORWARD;
    send_cell_address(1);
    EXPECT_EQ(Requests(), (std::vector<std::vector<u64>>{Request(2, 1, 150), Request(2, 2, LastVobu(2))}))
        << "an offset beyond the cell is clamped to its last VOBU";
    EXPECT_EQ(trick_rsm, 0);
    EXPECT_TRUE(navcalls::Named("DRSetDVDSpeed").empty()) << "a trick resume keeps the reader's speed";
}

TEST_F(SendCellAddress, AngleChangeStartsAtTheNavPacksDestination) {
    next_cell = 2;
    angle_cell_start = 2;
    // The target angle counts from 1 but the nav pack's destinations from 0, so angle 2 reads
    // nsml_agli[1].
    angle_num_tt = 2;
    trick_rsm = 2;
    nvpck.pci.nv_pck_lbn = 210;
    nvpck.pci.nsml_agli[1] = 0x80000000u | 5;  // backwards 5 sectors: 205 lies in cell 2, clamped into cell 3
    send_cell_address(1);
    EXPECT_EQ(Requests(), (std::vector<std::vector<u64>>{Request(2, 3, First(3))}));
    EXPECT_EQ(reset_scr_flag, 4);
    EXPECT_EQ(angle_change & 1, 1);
    EXPECT_EQ(fAngleReady, 0u);

    navcalls::Clear();
    trick_rsm = 2;
    nvpck.pci.nv_pck_lbn = 300;
    // Without the top bit the distance counts forwards: 300 + 12 = 312, inside cell 3 and so used
    // unclamped.
    nvpck.pci.nsml_agli[1] = 12;
    send_cell_address(1);
    trick_rsm = 2;
    // This value means no destination and must not be added to the sector; the request falls back
    // to the first sector of cell 3.
    nvpck.pci.nsml_agli[1] = 0x7FFFFFFF;  // angle 2 has no destination here
    send_cell_address(1);
    EXPECT_EQ(Requests(), (std::vector<std::vector<u64>>{Request(2, 3, 312), Request(2, 3, First(3))}));
}

TEST_F(SendCellAddress, AnAngleTheBlockLacksStartsTheCellPlainly) {
    next_cell = 2;
    angle_cell_start = 2;
    // Angle 3 would be cell 4, which lies behind the two-angle block. The change is given up: cell
    // 2 starts in mode 1 and fAngleReady keeps the 1 from the set-up.
    angle_num_tt = 3;
    trick_rsm = 2;
    LogCapture log;
    send_cell_address(1);
    EXPECT_EQ(Requests(), (std::vector<std::vector<u64>>{Request(1, 2, LastVobu(2))}));
    EXPECT_EQ(fAngleReady, 1u);
    EXPECT_TRUE(log.contains("angle 3 of the block at cell 2")) << log.text();
}

TEST_F(SendCellAddress, MenuResumeStartsAtTheResumeNavPackMovedByTheSavedAngle) {
    struct Case {
        // The sectors are relative to the VOB set. The angle selects the cell to play, and the
        // saved nsml or sml value then moves lbn into that cell: 305 + 16 = 321 for the first
        // non-seamless row. In the seamless value the top bit does not mean backwards, so
        // 0x80000004 moves 305 forwards to 309.
        u16 cell;
        u32 nsml, sml, lbn;
        u16 angle;
        std::vector<u64> request;
    };
    const Case cases[] = {
        {1, 0, 0, 150, 1, Request(2, 1, 150)},
        {1, 0, 0, 5000, 1, Request(2, 1, LastVobu(1))},   // a stored sector outside the cell
        {2, 0x10, 0, 305, 2, Request(2, 3, 321)},         // non-seamless, forwards 16 in angle 2's cell
        {2, 0, 0x80000004u, 305, 2, Request(2, 3, 309)},  // seamless: the address's low 31 bits
        {2, 0x7FFFFFFF, 0, 305, 2, Request(2, 3, 305)},   // no destination: not moved
    };
    for (const Case& c : cases) {
        navcalls::Clear();
        next_cell = c.cell;
        sprm[3] = c.angle;
        menu_rsm = 1;
        rsm_nv_pck_lbn = c.lbn;
        rsm_nsml_agli = c.nsml;
        rsm_sml_agli = {c.sml, 0};
        send_cell_address(1);
        EXPECT_EQ(Requests(), (std::vector<std::vector<u64>>{c.request})) << c.lbn;
        EXPECT_EQ(menu_rsm, 0);
    }
}

TEST_F(SendCellAddress, CellPlayWithoutSendDoesTheBookkeepingOnly) {
    next_cell = 1;
    nav_state = NAV_STATE_FAST_BACKWARD;
    angle_change = 2;
    // The 0 holds back the DRPlay request only. The pending angle change is still dropped,
    // next_cell_v1 still follows next_cell, and the reader still gets the speed for the backward
    // scan.
    cell_play(0);
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(angle_change, 0);
    EXPECT_EQ(next_cell_v1, 1);
    EXPECT_EQ(navcalls::Named("DRSetDVDSpeed"), (std::vector<navcalls::Call>{{"DRSetDVDSpeed", {21, 1}}}));
}

TEST_F(SendCellAddress, ScanningIntoARestrictedCellReturnsToNormalPlay) {
    // This bit in the second category byte is what restricts the cell. Both player_state and
    // nav_state must leave the scan, and the host is told once that normal play is back.
    c_pbi[0].category[1] = 0x20;
    next_cell = 1;
    player_state = PLAYER_STATE_FORWARD_TRICK;
    nav_state = NAV_STATE_FAST_FORWARD;
    send_cell_address(1);
    EXPECT_EQ(player_state, PLAYER_STATE_NORMAL);
    EXPECT_EQ(nav_state, NAV_STATE_PLAY);
    EXPECT_EQ(EventTypes(), (std::vector<u32>{USR_EVENT_PLAYING}));
    EXPECT_TRUE(navcalls::Named("DRSetDVDSpeed").empty());
}

TEST_F(SendCellAddress, ACellOutsideThePgcOrDomainSendsNothing) {
    LogCapture log;
    // The chain has four cells, so 9 is refused by the cell check. The second call uses a valid
    // cell, so that only the domain can stop it.
    next_cell = 9;
    send_cell_address(1);
    next_cell = 1;
    pgc_domain = 7;
    send_cell_address(1);
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(log.contains("cell 9 outside the PGC")) << log.text();
    EXPECT_TRUE(log.contains("outside the VOB set")) << log.text();
}

TEST_F(CellsTest, TheTwoMisauthoredDiscsGetTheirEndAddressCorrected) {
    // A correction needs both the disc's code and the cell's first sector to match; the last two
    // rows each break one of these and keep their end address. The end may move either way: 6752
    // grows to 6786, while 37324 shrinks to 37129.
    struct Case {
        u32 code, first, last, sent;
        const char* line;
    };
    const Case cases[] = {
        {5, 6697, 6752, 6786, "Misauthored disc: Earthlight - sending fixup end address"},
        {6, 36868, 37324, 37129, "Misauthored disc: AI - sending fixup end address"},
        {5, 6698, 6752, 6752, nullptr},  // another cell of that disc
        {0, 6697, 6752, 6752, nullptr},  // another disc
    };
    MemoryPgc({{}}, {1});
    next_cell = 1;
    for (const Case& c : cases) {
        navcalls::Clear();
        misauthored_dvd = c.code;
        // The table holds sectors relative to the VOB set, so the base is taken off here and added
        // again by the request: 6697 is stored as 5687.
        c_pbi[0].first_vobu_start = c.first - kBase;
        c_pbi[0].last_vobu_start = c.first - kBase;
        c_pbi[0].last_vobu_end = c.last - kBase;
        LogCapture log;
        send_cell_address(1);
        const auto calls = navcalls::Named("DRPlay");
        ASSERT_EQ(calls.size(), 1u);
        // Words 2 and 3 are the first and last sector; only the last may be changed.
        EXPECT_EQ(calls[0].args[2], c.first);
        EXPECT_EQ(calls[0].args[3], c.sent) << c.code << " " << c.first;
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line)) << log.text();
        }
    }
}

}  // namespace
}  // namespace cells_test
