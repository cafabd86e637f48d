// The task's messages one at a time: the start-up state, the position
// reports, a disc that cannot start, the exit message, the common stop and
// the logo.
#include "pbc_rig.h"

namespace vcd_pbc_test {
namespace {

using namespace vcd;

TEST_F(PbcTest, TheTaskStartsFromItsOwnState) {
    EXPECT_NE(g_lot_addr, nullptr);
    ASSERT_NE(g_psd_addr, nullptr);
    EXPECT_EQ(g_psd_addr[0], 0xFF);
    EXPECT_EQ(g_psd_addr[kPsdBytes - 1], 0xFF);
    EXPECT_EQ(g_lot_addr[kLotBytes - 1], 0xFF);
    EXPECT_EQ(g_current_psd, g_psd_addr);
    EXPECT_EQ(g_previous_psd, g_psd_addr);
    EXPECT_NE(apause_timer, 0u);
    EXPECT_EQ(pbc_mode, MODE_NOT_STARTED);
    EXPECT_EQ(g_track, kNoTrack);
    EXPECT_EQ(g_scene, 1);
    EXPECT_EQ(g_loop_count, 1);
    EXPECT_EQ(ulPlaySpeed, 1000u);
    EXPECT_EQ(s_msf[0] & e_msf[1] & a_msf[2] & b_msf[0], 0xFF);
    EXPECT_EQ(g_pbc_on, 1) << "kept between discs";
}

TEST_F(PbcTest, PositionsGiveTheDiscTimeAndTheElapsedTime) {
    struct Case {
        uintptr_t kind;
        uintptr_t sector;
        u32 play_time;  // with g_track 2
        u16 time;
    };
    const Case cases[] = {
        {1, 0, 0x02000200, 0x0002},  // sector 0 lies at 00:02:00
        {1, 4350 + 74, 0x02010074, 0x0100},
        {0x11, 449849, 0x02995974, 0x9959},  // only the low bits count
        // Elapsed within the track; the track's start is not known without a TOC: from the disc's start.
        {2, 4350, 0x02010000, 0x0100},
        {2, 4500 * 60 - 150 + 75 * 30, 0x02603000, 0x6030},
    };
    // The reader plays the whole disc.
    g_range_first = 0;
    g_range_last = 0xFFFFFFFF;
    for (const Case& c : cases) {
        g_track = 2;
        pbc_fe_msf_rcv(VcdMessage{VCD_MSG_POSITION, c.kind, c.sector, 0});
        EXPECT_EQ(pbc_play_time, c.play_time) << c.sector;
        EXPECT_EQ(g_time, c.time) << c.sector;
    }
    // 100 minutes cannot be written: the report is dropped.
    pbc_fe_msf_rcv(VcdMessage{VCD_MSG_POSITION, 1, 4500 * 100, 0});
    EXPECT_EQ(pbc_play_time, 0x02603000u);
    EXPECT_EQ(g_time, 0x6030);
    // Outside the ranges asked for since the last request (a stream given up
    // still draining), and after a stop: dropped.
    g_range_first = 1000;
    g_range_last = 2000;
    for (uintptr_t sector : {999u, 2001u, 4350u}) {
        pbc_fe_msf_rcv(VcdMessage{VCD_MSG_POSITION, 2, sector, 0});
        EXPECT_EQ(pbc_play_time, 0x02603000u) << sector;
    }
    pbc_fe_msf_rcv(VcdMessage{VCD_MSG_POSITION, 2, 2000, 0});
    EXPECT_EQ(pbc_play_time, 0x02002850u);
    pbc_stop_com();
    pbc_fe_msf_rcv(VcdMessage{VCD_MSG_POSITION, 2, 1500, 0});
    EXPECT_EQ(pbc_play_time, 0u);
}

TEST_F(PbcTest, ADiscThatCannotBeReadDoesNotStart) {
    LogCapture log;
    pbc_run_message(VcdMessage{VCD_MSG_START, 0, 0, 0});
    EXPECT_TRUE(log.contains("pbc_start_vcd() -- load_cd_toc FAILED"));
    EXPECT_NE(pbc_mode, MODE_PLAYING);
    EXPECT_TRUE(navcd::Starting("event 2 ").empty()) << "no playing reported";
    EXPECT_TRUE(navcd::Starting("DRPlay").empty());
}

TEST_F(PbcTest, MessagesAreDispatchedUntilTheExit) {
    LogCapture log;
    pbc_run_message(VcdMessage{99, 0, 0, 0});
    EXPECT_TRUE(log.contains("Message not recognized!"));
    EXPECT_EQ(fKillVCDTask, 0u);
    g_pbc_on = 0;
    pbc_mode = MODE_STOPPED;
    g_play_kind = KIND_NORMAL;
    pbc_end_flag = 1;
    pbc_run_message(VcdMessage{VCD_MSG_PLAY_END, 0, 0, 0});
    EXPECT_EQ(pbc_end_flag, 0) << "message 8 is the end of play";
    g_range_first = 0;
    g_range_last = 100;
    pbc_run_message(VcdMessage{VCD_MSG_POSITION, 1, 0, 0});
    EXPECT_EQ(pbc_play_time & 0xFFFFFF, 0x000200u) << "message 5 is a position";
    pbc_run_message(VcdMessage{VCD_MSG_EXIT, 0, 0, 0});
    EXPECT_EQ(fKillVCDTask, 1u);
    EXPECT_TRUE(log.contains("pbc_main() -- MSG_PBC_TASK_EXIT"));
    fKillVCDTask = 0;
}

TEST_F(PbcTest, TheCommonStopClearsPlaybackAndRepeat) {
    Put(4, PlayListDesc{.items = {2}});
    g_current_psd = g_previous_psd = At(4);
    pbc_mode = MODE_PLAYING;
    g_play_kind = KIND_PAUSED;
    g_track = 3;
    g_scene = 4;
    pbc_end_flag = 1;
    pbc_play_time = 0x03001000;
    g_time = 0x0008;
    ulPlaySpeed = 0;
    s_msf[0] = e_msf[0] = 0;
    A_B_count = 1;
    g_repeat_mode = REPEAT_AB;
    (void)OS_TimerSetMsec(apause_timer, 5000);
    pbc_stop_com();
    EXPECT_EQ(navcd::Lines(), (Lines{"event 12 0 0", "DRStop"}));
    EXPECT_EQ(pbc_mode, MODE_STOPPED);
    EXPECT_EQ(g_play_kind, KIND_HALTED);
    EXPECT_EQ(g_track, kNoTrack);
    EXPECT_EQ(g_scene, 1);
    EXPECT_EQ(pbc_end_flag, 0);
    EXPECT_EQ(pbc_play_time, 0u);
    EXPECT_EQ(g_time, 0);
    EXPECT_EQ(ulPlaySpeed, 1000u);
    EXPECT_EQ(s_msf[0] & e_msf[0], 0xFF);
    EXPECT_EQ(A_B_count, 0);
    EXPECT_EQ(g_repeat_mode, REPEAT_OFF);
    EXPECT_EQ(g_current_psd, g_psd_addr);
    EXPECT_EQ(g_previous_psd, g_psd_addr);
    EXPECT_EQ(TimerMsec(), 0u);
    // A repeat mode alone is cleared the same way.
    navcd::Clear();
    g_repeat_mode = REPEAT_TRACK;
    pbc_stop_com();
    EXPECT_EQ(navcd::Lines(), (Lines{"event 12 0 0", "DRStop"}));
}

TEST_F(PbcTest, TheLogoStopsAnEngineOnAStream) {
    struct Case {
        i64 state;
        Lines display;
        Lines hide;
    };
    const Case cases[] = {
        {2, {"GetState", "splash 3", "PlaneVisible 1 1"}, {"GetState", "splash 0", "PlaneVisible 1 1"}},
        {3,
         {"GetState", "Stop 0", "splash 3", "PlaneVisible 1 1"},
         {"GetState", "Stop 0", "DRStop", "splash 0", "PlaneVisible 1 1"}},
    };
    for (const Case& c : cases) {
        navcd::AnswerOut("GetState", c.state);
        navcd::Clear();
        logo_display();
        EXPECT_EQ(navcd::Lines(), c.display) << c.state;
        navcd::Clear();
        pbc_mode = MODE_HALTED;
        logo_hide();
        EXPECT_EQ(navcd::Lines(), c.hide) << c.state;
        // Hidden off a stream, the navigator stops and plays anew.
        EXPECT_EQ(Queued(), c.state >= 3 ? Lines{"1 0 0"} : Lines{}) << c.state;
        EXPECT_EQ(pbc_mode, c.state >= 3 ? MODE_STOPPED : MODE_HALTED) << c.state;
    }
    LogCapture log;
    navcd::Answer("Stop", -5);
    logo_display();
    EXPECT_TRUE(log.contains("PEiStreamCtrlStop() -- error = -5"));
    navcd::AnswerOut("GetState", 0);
}

}  // namespace
}  // namespace vcd_pbc_test
