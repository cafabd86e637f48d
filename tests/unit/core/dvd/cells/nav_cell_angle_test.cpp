// Angle changes with the reader, the resets before a jump and the disc reports.
#include <gtest/gtest.h>

#include <algorithm>

#include "cells_rig.h"
#include "core/dvd/task/nav_task.h"
#include "recorders/log_capture.h"

namespace cells_test {
namespace {

// The seamless values differ from the non-seamless pair below only in bit 0.
constexpr u8 kSeamlessAngleFirst = 0x55;
constexpr u8 kSeamlessAngleLast = 0xD5;
constexpr u8 kAngleFirst = 0x54;
constexpr u8 kAngleLast = 0xD4;

// Each test starts from Block(), sets what the reader will answer, and then calls one of the two
// angle change functions directly. The recorded reader calls and the angle flags show the outcome.
class AngleChange : public CellsTest {
protected:
    // Leaves playback in cell 2, the first angle's cell, at sector 240 with a change to angle 2
    // asked for. The target is therefore cell 3, sectors 300 to 399 of the VOB set.
    void Block(u8 first, u8 last) {
        MemoryPgc({{}, {first}, {last}, {}}, {1});
        next_cell = 2;
        next_pgn = 1;
        // The tests expect angle 2's cell, so the 0x80 bit is not part of the angle number.
        angle_num_tt = 0x80 | 2;
        angle_cell_start = 2;
        // These ids match the position table's entry for cell 2 (VOB 1, cell 2). A seamless change
        // copies them to last_vobu_c_idn and last_vobu_vob_idn.
        nvpck.dsi.vobu_c_idn = 2;
        nvpck.dsi.vobu_vob_idn = 1;
        nvpck.pci.nv_pck_lbn = 240;
    }
    // The reader's position as one word, with the VOB id above bit 16 and the cell id below: VOB
    // 1, cell 2 is 0x10002. MemoryPgc gives each cell VOB 1 and its own number, so a position is
    // found by that pair.
    static uintptr_t Position(u16 vob, u8 cell) { return static_cast<uintptr_t>(vob) << 16 | cell; }
};

TEST_F(AngleChange, SeamlessTellsTheReaderTheTargetCellUnderAHeldQueue) {
    Block(kSeamlessAngleFirst, kSeamlessAngleLast);
    navcalls::AnswerReaderPosition(Position(1, 2));
    send_seamless_angle_change();
    // The target goes out as disc sectors: cell 3 runs from 1010 + 300 = 1310 to 1010 + 399 =
    // 1409.
    EXPECT_EQ(navcalls::Named("DRSetDVDAngle"),
              (std::vector<navcalls::Call>{{"DRSetDVDAngle", {2, kBase + First(3), kBase + Last(3)}}}));
    // The second word is the command: 1 holds the queue, 2 drops what is queued, 0 releases it.
    // The hold comes first so that the reader cannot start a queued cell of the old angle during
    // the change.
    EXPECT_EQ(navcalls::Named("DRQueueControl"),
              (std::vector<navcalls::Call>{
                  {"DRQueueControl", {0, 1}}, {"DRQueueControl", {0, 2}}, {"DRQueueControl", {0, 0}}}));
    EXPECT_EQ(angle_change & 1, 1);
    EXPECT_EQ(fAngleReady, 0u);
    EXPECT_EQ(last_vobu_c_idn, 2);
    EXPECT_EQ(last_vobu_vob_idn, 1);
}

TEST_F(AngleChange, ARefusedSeamlessChangeWaitsForTheNextNavPack) {
    Block(kSeamlessAngleFirst, kSeamlessAngleLast);
    navcalls::AnswerReaderPosition(Position(1, 3));
    // Any answer but 0 is a refusal here. The call itself sets angle_change to 2, which marks the
    // change as still pending, and fAngleReady stays 1. The queue must be released all the same,
    // or the reader would stay held.
    navcalls::Answer("DRSetDVDAngle", 1);
    send_seamless_angle_change();
    EXPECT_EQ(angle_change, 2);
    EXPECT_EQ(fAngleReady, 1u);
    EXPECT_EQ(navcalls::Named("DRQueueControl").back(), (navcalls::Call{"DRQueueControl", {0, 0}}));
}

// The cell table names the target angle's cell; a disc that places it past
// the title VOBs must not send the reader there.
TEST_F(AngleChange, ASeamlessTargetOutsideTheVobSetIsNotSentToTheReader) {
    Block(kSeamlessAngleFirst, kSeamlessAngleLast);
    // Index 2 is cell 3, the target. Its start is still inside the VOB set, so the end has to be
    // checked as well.
    c_pbi[2].last_vobu_end = 100000;  // the VOB set ends at 99,989
    navcalls::AnswerReaderPosition(Position(1, 2));
    LogCapture log;
    send_seamless_angle_change();
    EXPECT_TRUE(navcalls::Named("DRSetDVDAngle").empty());
    EXPECT_TRUE(log.contains("Failed to calculate new angle cell!")) << log.text();
    EXPECT_EQ(navcalls::Named("DRQueueControl").back(), (navcalls::Call{"DRQueueControl", {0, 0}}));
}

TEST_F(AngleChange, AnUnknownReaderPositionLeavesTheChangePending) {
    Block(kSeamlessAngleFirst, kSeamlessAngleLast);
    angle_change = 2;
    // No cell in the table has VOB 7 and cell 9, so the reader cannot be placed before, in or
    // after the block.
    navcalls::AnswerReaderPosition(Position(7, 9));
    LogCapture log;
    send_seamless_angle_change();
    EXPECT_EQ(angle_change, 2);
    EXPECT_TRUE(navcalls::Named("DRSetDVDAngle").empty());
    EXPECT_TRUE(log.contains("send_seamless_angle_change: Unknown cell position!")) << log.text();
    // Two calls and not three: the queued requests are not dropped, as nothing would replace them.
    EXPECT_EQ(navcalls::Named("DRQueueControl").size(), 2u) << "held and released";
}

TEST_F(AngleChange, AReaderPastTheBlockGetsTheNextCellInstead) {
    Block(kSeamlessAngleFirst, kSeamlessAngleLast);
    c_pbi[3].category[0] = 0x08;  // cell 4 follows seamlessly
    next_cell = 4;
    angle_change = 2;
    // The reader has already left the block at cells 2 and 3, so the angle can no longer be
    // changed there. The pending change is cleared instead of being kept for the next nav pack.
    navcalls::AnswerReaderPosition(Position(1, 4));
    send_seamless_angle_change();
    EXPECT_EQ(angle_change, 0);
    EXPECT_TRUE(navcalls::Named("DRSetDVDAngle").empty());
    EXPECT_EQ(last_vobu_mode, 4) << "cell 4 is the last: its end ends the PGC";
}

TEST_F(AngleChange, AFailedHoldOrStatusIsLoggedAndTheQueueReleased) {
    Block(kSeamlessAngleFirst, kSeamlessAngleLast);
    LogCapture log;
    // The status is read after the hold, so this failure has to release the queue on its way out.
    navcalls::Answer("DRGetStatus", -4);
    send_seamless_angle_change();
    EXPECT_TRUE(log.contains("send_seamless_angle_change: Failed to get DR status!")) << log.text();
    EXPECT_EQ(navcalls::Named("DRQueueControl").back(), (navcalls::Call{"DRQueueControl", {0, 0}}));
    navcalls::Clear();
    // Now the hold itself fails. It is the first call, so the change ends there with neither a
    // status request nor a release.
    navcalls::Answer("DRQueueControl", -1);
    send_seamless_angle_change();
    EXPECT_TRUE(log.contains("send_seamless_angle_change: Failed to disable DR queue!")) << log.text();
    EXPECT_EQ(navcalls::Names(), (std::vector<std::string>{"DRQueueControl"}));
}

TEST_F(AngleChange, NonSeamlessRestartsAtTheNavPacksDestinationInTheTargetCell) {
    Block(kAngleFirst, kAngleLast);
    // Destinations count from the nav pack at sector 240, and the result is kept between cell 3's
    // start, 300, and its last VOBU, 390. So 240 - 10 = 230 is raised to 300, 240 + 200 = 440 is
    // lowered to 390, and 240 + 80 = 320 stays.
    struct Case {
        u32 destination, position;
    };
    const Case cases[] = {
        {60, 300},                // 240 + 60
        {0x80000000u | 10, 300},  // backwards into cell 2: clamped to cell 3's start
        {0x7FFFFFFF, 300},        // none: the cell's start
        {200, LastVobu(3)},       // beyond the cell: its last VOBU
        {80, 320},
    };
    for (const Case& c : cases) {
        navcalls::Clear();
        nvpck.pci.nsml_agli[1] = c.destination;
        send_nonseamless_angle_change();
        EXPECT_EQ(Requests(), (std::vector<std::vector<u64>>{Request(2, 3, c.position)})) << c.destination;
    }
    EXPECT_EQ(angle_change & 1, 1);
    EXPECT_EQ(fAngleReady, 0u);
}

TEST_F(AngleChange, NonSeamlessToAnAngleTheBlockLacksLeavesPlaybackAlone) {
    Block(kAngleFirst, kAngleLast);
    // Angle 3 would be cell 4, outside the block. This is found before the reset, so neither the
    // reader nor the engine is called and playback runs on; the change is dropped, not left
    // pending.
    angle_num_tt = 3;
    angle_change = 2;
    send_nonseamless_angle_change();
    EXPECT_TRUE(navcalls::Calls().empty());
    EXPECT_EQ(angle_change, 0);
}

TEST_F(AngleChange, NonSeamlessWhileScanningBackwardsKeepsTheSkip) {
    Block(kAngleFirst, kAngleLast);
    player_state = PLAYER_STATE_BACKWARD_TRICK;
    nav_state = NAV_STATE_FAST_BACKWARD;
    // The rate the engine reports before the reset. Its 4 and 4000 must come back in the single
    // PEiStreamCtrlSetRate below, since the reset returns the player to normal speed.
    navcalls::AnswerRate({1, 0, 1, 4, 0, 0, 4000, 0});
    nvpck.pci.nsml_agli[1] = 60;
    send_nonseamless_angle_change();
    EXPECT_EQ(player_state, PLAYER_STATE_BACKWARD_TRICK) << "the states are kept across the reset";
    EXPECT_EQ(nav_state, NAV_STATE_FAST_BACKWARD);
    const auto rates = navcalls::Named("PEiStreamCtrlSetRate");
    ASSERT_EQ(rates.size(), 1u);
    EXPECT_EQ(rates[0].args, (std::vector<u64>{1, 1, 4, 4000}));
    const auto names = navcalls::Names();
    const auto play = std::find(names.begin(), names.end(), "DRPlay");
    // Searched from the back because the reset sets a speed too; the last call is the one that
    // restores the skip. The expression below turns the reverse iterator into a forward index:
    // with four names and the match at index 2, the distance to rend is 3, less 1 is 2.
    const auto skip = std::find(names.rbegin(), names.rend(), "DRSetDVDSpeed");
    ASSERT_NE(play, names.end());
    ASSERT_NE(skip, names.rend());
    EXPECT_LT(names.rend() - skip - 1, play - names.begin()) << "the skip is set before the request";
    EXPECT_EQ(navcalls::Named("DRSetDVDSpeed").back().args[1], 1u) << "in trick mode";
}

TEST_F(CellsTest, TheResetBeforeAJumpStopsTheReaderAndFlushesTheEngine) {
    last_vobu_flag = 1;
    wait_decode_done = 1;
    player_state = PLAYER_STATE_FORWARD_TRICK;
    abort_drive_reset_channel();
    // The whole list is compared, so the order counts too: the reader is set back to normal speed
    // and stopped before the engine is flushed, as data still arriving would otherwise follow the
    // flush.
    EXPECT_EQ(navcalls::Calls(), (std::vector<navcalls::Call>{{"DRSetDVDSpeed", {20, 0}},
                                                              {"DRStop", {}},
                                                              {"PEiStreamCtrlFlush", {0}},
                                                              {"PEiStreamCtrlResume", {}}}));
    EXPECT_EQ(last_vobu_flag, 0);
    EXPECT_EQ(wait_decode_done, 0u);
    EXPECT_EQ(nav_pack_abort, 1);
    EXPECT_EQ(player_state, PLAYER_STATE_NORMAL);
    last_vobu_flag = 2;
    abort_drive_reset_channel();
    EXPECT_EQ(last_vobu_flag, 2) << "only a mark of 1 is dropped";
    // The reset leaves this at 1, so the test puts it back by hand.
    nav_pack_abort = 0;
}

TEST_F(CellsTest, ClearingTheReaderQueueWaitsForAPendingLastVobuAction) {
    // With the mark at 1 the function returns without touching the reader, because the queue still
    // matters to the action that is due. Once the mark is 0 the same call sends the drop command.
    last_vobu_flag = 1;
    clear_loader_queue();
    EXPECT_TRUE(navcalls::Calls().empty());
    last_vobu_flag = 0;
    clear_loader_queue();
    EXPECT_EQ(navcalls::Calls(), (std::vector<navcalls::Call>{{"DRQueueControl", {0, 2}}}));
}

TEST_F(CellsTest, AnEmptyReaderQueueIsNoFailureToClearIt) {
    struct Case {
        i32 answer;
        bool failure;
    };
    // -1: nothing was queued; -3 and -4: no stream or no prefetcher.
    for (const Case& c : {Case{0, false}, Case{-1, false}, Case{-3, true}, Case{-4, true}}) {
        SCOPED_TRACE(c.answer);
        LogCapture log;
        navcalls::Record();
        navcalls::Answer("DRQueueControl", c.answer);
        // A mark of 1 would end the call before DRQueueControl, and the answer set above would
        // never be seen.
        last_vobu_flag = 0;
        clear_loader_queue();
        EXPECT_EQ(log.contains("clear_loader_queue: DRQueueControl FAILED"), c.failure) << log.text();
    }
}

TEST_F(CellsTest, DiscErrorsReportReadErrorsOrAStop) {
    struct Case {
        u8 type;
        ZEBU_STATUS_EVENT event;
    };
    for (const Case& c : {Case{4, {USR_EVENT_READ_ERROR, 0, 0, 0}}, Case{1, {USR_EVENT_STOPPED, 1, 0, 0}},
                          Case{0, {USR_EVENT_STOPPED, 1, 0, 0}}}) {
        events.clear();
        disc_type = c.type;
        // Set to non-zero values so that the checks below can see the error handling end a running
        // repeat.
        repeat_mode = 4;
        A_B_count = 1;
        disc_error_handle();
        // The event under test is the last one, so an empty list must stop the test before back()
        // is used.
        ASSERT_FALSE(events.empty()) << int(c.type);  // after the logo's own
        EXPECT_EQ(events.back().type, c.event.type) << int(c.type);
        EXPECT_EQ(events.back().p1, c.event.p1) << int(c.type);
        EXPECT_EQ(nav_state, NAV_STATE_STOPPED);
        EXPECT_EQ(repeat_mode, 0);
        EXPECT_EQ(A_B_count, 0);
    }
    disc_error_flag = 0;
}

TEST_F(CellsTest, AnInvalidDiscKeepsPlaybackFromStarting) {
    // A result of 1 keeps playback from starting and 0 lets it go on. Type 255 is refused without
    // telling the host, while 0 and 1 each send one event. The full list is compared, so an extra
    // event fails as well.
    struct Case {
        u8 type;
        int result;
        std::vector<u32> events;
    };
    const Case cases[] = {{255, 1, {}},
                          {0, 1, {USR_EVENT_MEDIUM_FORMATS}},
                          {1, 1, {USR_EVENT_STOPPED}},
                          {2, 0, {}},
                          {3, 0, {}}};
    for (const Case& c : cases) {
        events.clear();
        EXPECT_EQ(check_invalid_disc(c.type), c.result) << int(c.type);
        EXPECT_EQ(EventTypes(), c.events) << int(c.type);
    }
}

}  // namespace
}  // namespace cells_test
