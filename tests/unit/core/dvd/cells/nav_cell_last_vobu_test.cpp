// The end of a cell: stills, A-B repeat at the PGC's end, cell commands, the
// PGC's end and its still.
#include <gtest/gtest.h>

#include "cells_rig.h"
#include "recorders/log_capture.h"

namespace cells_test {
namespace {

// Every test here starts from the same position: a PGC of three plain cells whose programs start
// at cells 1 and 3, with cell 1 of program 1 playing. The tests call last_vobu_reached() or
// play_after_last_vobu() directly, then compare the navigator's globals, the recorded events and
// the requests sent to the reader.
class CellEnd : public CellsTest {
protected:
    void SetUp() override {
        CellsTest::SetUp();
        MemoryPgc({{}, {}, {}}, {1, 3});
        next_cell = 1;
        next_pgn = 1;
        // Mode 7 is the mark get_next_cell() leaves when the following cell was not requested
        // ahead, so the decision falls to the cell's end.
        last_vobu_mode = 7;
    }
};

TEST_F(CellEnd, ACellStillHoldsForFortyTicksASecondAfterTwoMore) {
    struct Case {
        u8 still;
        u32 counter, expire;
    };
    // A still of 2 from counter 100 gives 100 + 2 * 40 + 2 = 182. From 0xFFFFFFF0, 40 ticks wrap
    // to 24, the usual two make 26 and the two for passing 0xFFFFFFFE make 28. A still of 255 arms
    // no deadline, yet the state still becomes NAV_STATE_STILL.
    const Case cases[] = {
        {2, 100, 182},
        {2, 0, 80},                    // from a counter of 0, no extra ticks
        {1, 0xFFFFFFF0u, 28},          // past 0xFFFFFFFE: two more, as every deadline
        {255, 100, kDeadlineDisarmed}  // infinite
    };
    // The call clears last_vobu_mode and changes nav_state, so each pass sets both again. The
    // events are cleared too, since the comparison expects exactly one per pass.
    for (const Case& c : cases) {
        events.clear();
        c_pbi[0].still_time = c.still;
        nav_timer_counter = c.counter;
        cell_still_expire = kDeadlineDisarmed;
        nav_state = NAV_STATE_PLAY;
        last_vobu_mode = 7;
        EXPECT_EQ(last_vobu_reached(), 0);
        EXPECT_EQ(cell_still_expire, c.expire) << int(c.still) << " at " << c.counter;
        EXPECT_EQ(nav_state, NAV_STATE_STILL);
        EXPECT_EQ(EventTypes(), (std::vector<u32>{57}));
        EXPECT_EQ(last_vobu_mode, 0);
    }
    // Checked once after the loop: no case asked the reader for the next cell while its still was
    // held.
    EXPECT_TRUE(Requests().empty());
}

// The cell has a still of 2, but during a forward scan the deadline stays disarmed and the
// prepared next cell is requested at once. The return value is 1 here, against 0 when a still
// begins.
TEST_F(CellEnd, NoStillWhileScanningOrRepeatingAtThePgcEnd) {
    c_pbi[0].still_time = 2;
    // The _v1 pair names the cell and program to play next. When they are taken over, next_cell
    // moves from 1 to 2.
    next_cell_v1 = 2;
    next_pgn_v1 = 1;
    player_state = PLAYER_STATE_FORWARD_TRICK;
    EXPECT_EQ(last_vobu_reached(), 1);
    EXPECT_EQ(cell_still_expire, kDeadlineDisarmed);
    EXPECT_EQ(next_cell, 2) << "the next cell plays";
    EXPECT_EQ(Requests(), (std::vector<std::vector<u64>>{Request(1, 2, LastVobu(2))}));
}

TEST_F(CellEnd, NothingWhileAButtonSelectionIsPendingOrAfterAStop) {
    c_pbi[0].still_time = 2;
    // Any value other than kDeadlineDisarmed means a button selection is still counting down. The
    // end of the cell then does nothing, not even start the still set above.
    button_sl_expire = 40;
    EXPECT_EQ(last_vobu_reached(), 0);
    button_sl_expire = kDeadlineDisarmed;
    nav_state = NAV_STATE_STOPPED;
    last_vobu_mode = 7;
    EXPECT_EQ(last_vobu_reached(), 0);
    // After a stop the one visible effect is this flag. No event is sent and no engine or drive
    // call is made.
    EXPECT_EQ(track_buffer_empty, 1);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(navcalls::Calls().empty());
    // Puts back the global that the stopped case set.
    track_buffer_empty = 0;
}

// With A_B_count at 1 only point A is set, so reaching the PGC's end supplies point B from the
// current NAV pack. The first half has A before B and returns to A; the second has A after B and
// drops the repeat.
TEST_F(CellEnd, OnlyPointAAtTheLastProgramMakesThePgcEndPointB) {
    next_cell = 3;
    next_pgn = 2;
    // Mode 4 is the mark for the end of the PGC, as get_next_cell() sets it when no cell follows.
    last_vobu_mode = 4;
    A_B_count = 1;
    repeat_mode = 4;
    next_vts_sa = 1000;
    // Point A in chapter 1 (program 1, cell 1) of this PGC, read again on the return.
    ptt_srpti.number_of_titles = 1;
    ttu_srp_num[0] = 2;
    ptt_srp_buf[0] = {1, 1};
    ptt_srp_buf[1] = {1, 2};
    ptt_srp[0] = ptt_srp_buf;
    next_pgcn = 1;
    // The saved point names the title set that is already current, with the same number and start
    // sector, and chapter 1, cell 1 of PGC 1 as set up in the tables above.
    rsm_info = {};
    rsm_info.vtsn = next_vtsn;
    rsm_info.vts_start = next_vts_sa;
    rsm_info.ttn = rsm_info.vts_ttn = rsm_info.pgcn = 1;
    rsm_info.chapter = 1;
    rsm_info.cell = 1;
    // Point B is this pack's sector counted from kBase, so B_addr becomes kBase + 390. A at kBase
    // + 120 lies before it, and the count goes to 2.
    nvpck.pci.nv_pck_lbn = 390;
    A_addr = kBase + 120;  // before B: back to A
    EXPECT_EQ(last_vobu_reached(), 0);
    EXPECT_EQ(B_addr, kBase + 390);
    EXPECT_EQ(A_B_count, 2);
    EXPECT_EQ(repeat_mode, 4);
    const std::vector<u32> types = EventTypes();
    // Guards the iterator range below. Only the first two events are compared, as the return to A
    // may send more.
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(std::vector<u32>(types.begin(), types.begin() + 2),
              (std::vector<u32>{USR_EVENT_PLAYING, USR_EVENT_REPEAT}));
    ASSERT_EQ(Requests().size(), 1u) << "read again from point A";
    EXPECT_EQ(Requests()[0][2], kBase + 120);

    events.clear();
    next_cell = 3;  // the return to A moved it
    next_pgn = 2;
    A_B_count = 1;
    // 395 is past B at 390, so the count and the repeat mode go back to 0 and the user gets a
    // prohibited event with p1 of 2.
    A_addr = kBase + 395;  // not before B: cancelled, refused
    last_vobu_mode = 4;
    pgc_gi.still_time = 255;  // the PGC's end then holds
    EXPECT_EQ(last_vobu_reached(), 1);
    EXPECT_EQ(A_B_count, 0);
    EXPECT_EQ(repeat_mode, 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, static_cast<u32>(USR_EVENT_PROHIBITED));
    EXPECT_EQ(events[0].p1, 2u);
    // Clears the chapter table this test built, so that no later test finds its title.
    ptt_srpti = {};
    ptt_srp[0] = nullptr;
}

TEST_F(CellEnd, ACellCommandNumberBeyondThePgcsCommandsGoesOn) {
    pgc_cmdti.cell_count = 1;
    // Command numbers count from 1, so 2 is one past the PGC's single cell command. It is skipped
    // and cell 2 is requested as if the cell had no command.
    c_pbi[0].cell_cmd = 2;  // the PGC has one
    old_cell = 1;
    next_cell_v1 = 2;
    next_pgn_v1 = 1;
    EXPECT_EQ(last_vobu_reached(), 1);
    EXPECT_EQ(next_cell, 2);
    EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(CellEnd, BackwardScanAtThePgcStartPlaysItForwards) {
    // Mode 5 is the mark for a backward scan that has reached the first cell and has no earlier
    // cell to go to.
    last_vobu_mode = 5;
    player_state = PLAYER_STATE_BACKWARD_TRICK;
    nav_state = NAV_STATE_FAST_BACKWARD;
    angle_change = 2;
    EXPECT_EQ(last_vobu_reached(), 0);
    EXPECT_EQ(player_state, PLAYER_STATE_NORMAL);
    EXPECT_EQ(nav_state, NAV_STATE_PLAY);
    // The programs started again (the player ran them to the first cell's
    // request, which took the angle resume).
    EXPECT_EQ(pgc_mode, PGC_MODE_POST_COMMANDS);
    EXPECT_EQ(navcalls::Named("DRSetDVDSpeed"), (std::vector<navcalls::Call>{{"DRSetDVDSpeed", {20, 0}}}));
    ASSERT_FALSE(EventTypes().empty());
    EXPECT_EQ(EventTypes()[0], static_cast<u32>(USR_EVENT_PLAYING));
    // Clears the angle resume state so that it does not reach the next test.
    trick_rsm = 0;
}

TEST_F(CellEnd, ThePgcEndArmsItsStillOrRunsThePostCommands) {
    struct Case {
        u8 still;
        u32 counter, expire;
        u16 mode;
        u32 state;
    };
    // Without a still the post-commands run: this PGC has none and nothing
    // follows it, so playback stops.
    const Case cases[] = {
        {3, 10, 130, PGC_MODE_STOP, NAV_STATE_PLAY},
        {1, 0xFFFFFFFAu, 36, PGC_MODE_STOP, NAV_STATE_PLAY},  // 40 ticks on, two more past 0xFFFFFFFE
        {255, 10, kDeadlineDisarmed, PGC_MODE_STOP, NAV_STATE_PLAY},
        {0, 10, kDeadlineDisarmed, PGC_MODE_STOP, NAV_STATE_STOPPED},
    };
    for (const Case& c : cases) {
        nav_state = NAV_STATE_PLAY;
        // Cell 3 of program 2 is the last of the PGC, so no next cell exists and the end of the
        // PGC is what gets handled.
        next_cell = 3;
        next_pgn = 2;
        pgc_mode = PGC_MODE_STOP;
        pgc_still_expire = kDeadlineDisarmed;
        pgc_gi.still_time = c.still;
        nav_timer_counter = c.counter;
        play_after_last_vobu();
        EXPECT_EQ(pgc_still_expire, c.expire) << int(c.still);
        EXPECT_EQ(pgc_mode, c.mode) << int(c.still);
        EXPECT_EQ(nav_state, c.state) << int(c.still);
    }
    EXPECT_TRUE(Requests().empty());
}

TEST_F(CellEnd, AfterATrickPlayTheNextCellPlaysAtNormalSpeedWithItsChapter) {
    player_state = PLAYER_STATE_FORWARD_TRICK;
    next_cell_v1 = 3;
    next_pgn_v1 = 2;
    navcalls::AnswerEngineState(3);
    play_after_last_vobu();
    EXPECT_EQ(player_state, PLAYER_STATE_NORMAL);
    EXPECT_EQ(next_cell, 3);
    EXPECT_EQ(next_pgn, 2);
    // The order matters: the speed goes back to normal and the drive stops before the engine is
    // resumed, queried, stopped and prefilled for the new cell. Only these leading calls are
    // compared; later ones may follow.
    const std::vector<std::string> expected{"DRSetDVDSpeed",       "DRStop",
                                            "PEiStreamCtrlResume", "PEiStreamCtrlGetState",
                                            "PEiStreamCtrlStop",   "PEiStreamCtrlPrefill"};
    const auto names = navcalls::Names();
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + expected.size()), expected);
    EXPECT_EQ(Requests(), (std::vector<std::vector<u64>>{Request(1, 3, LastVobu(3))}));
}

TEST_F(CellEnd, NoRequestedCellEndsThePgc) {
    // Cells count from 1, so 0 names none. It is logged and handled as the end of the PGC, not
    // sent to the reader.
    next_cell_v1 = 0;
    LogCapture log;
    nav_state = NAV_STATE_PLAY;
    play_after_last_vobu();
    // The PGC ended: its post-commands (none) ran and nothing follows it.
    EXPECT_EQ(nav_state, NAV_STATE_STOPPED);
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(log.contains("next cell 0 outside the PGC")) << log.text();
}

}  // namespace
}  // namespace cells_test
