// The timers' set-up and tear-down, the prohibited report and the
// sub-picture stop.
#include <gtest/gtest.h>

#include "core/dvd/streams/hw_init.h"
#include "core/dvd/uop/nav_keys.h"
#include "core/dvd/readdir/readdir.h"
#include "core/dvd/trickmode/trickmode.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "usrapi/usrapi.h"

namespace {

TEST(NavTimers, CreatedTimersAreDeletedWithNothingLeft) {
    // Taken before the timers are created, so that whatever they still hold at the end counts as
    // left over.
    OsLeakCheck leaks;
    CreateNavCmdTimer();
    CreateNavTimer();
    EXPECT_NE(timer_nav_cmd, 0u);
    EXPECT_NE(timer_nav, 0u);
    DisableNavCmdTimer();
    DeleteNavCmdTimer();
    DeleteNavTimer();
    EXPECT_EQ(timer_nav_cmd, 0u);
    EXPECT_EQ(timer_nav, 0u);
    DeleteNavCmdTimer();  // absent timers are skipped
    DeleteNavTimer();
    DisableNavCmdTimer();
    leaks.expectNothingLeft();
}

TEST(NavTimers, ClearingDisarmsTheDeadlinesTheSkipOnlyWithAll) {
    // Gives the five deadlines a value other than kDeadlineDisarmed, which is what armed means to
    // these checks.
    const auto arm = [] {
        for (auto* d :
             {&highlight_expire, &button_sl_expire, &cell_still_expire, &pgc_still_expire, &skip_expire})
            *d = 7;
    };
    arm();
    clear_nav_timers();
    for (auto* d : {&highlight_expire, &button_sl_expire, &cell_still_expire, &pgc_still_expire})
        EXPECT_EQ(d->load(), kDeadlineDisarmed);
    // The skip deadline must outlive clear_nav_timers; only clear_all_timers below takes it down.
    EXPECT_EQ(skip_expire, 7u);
    // The first clearing disarmed four of the five, so they are armed again to show that the
    // second one reaches them as well.
    arm();
    clear_all_timers();
    for (auto* d :
         {&highlight_expire, &button_sl_expire, &cell_still_expire, &pgc_still_expire, &skip_expire})
        EXPECT_EQ(d->load(), kDeadlineDisarmed);
}

TEST(NavTimers, TimeDisplayStartsFromZeroWithBothWordsSet) {
    bin_bound_time = bin_chap_time = bin_title_time = 5;
    // Both words start at 0, so the 1 found in each was written by init_dvddisptimer.
    time_info->title_word = time_info->seq_title_word = 0;
    init_dvddisptimer();
    EXPECT_EQ(bin_bound_time + bin_chap_time + bin_title_time, 0u);
    EXPECT_EQ(time_info->title_word, 1u);
    EXPECT_EQ(time_info->seq_title_word, 1u);
}

// Copies the event into the struct that was registered with the callback, so the test does not
// depend on the event after the callback returns.
i32 Keep(ZEBU_STATUS_EVENT* e, void* self) {
    *static_cast<ZEBU_STATUS_EVENT*>(self) = *e;
    return 0;
}

TEST(NavProhibited, ReportsTheEventAndLogsAFailedReport) {
    ASSERT_EQ(UsrInitialize(), 0);
    // Start values that differ from the expected event in each checked field, p2 included, which
    // has to become 0.
    ZEBU_STATUS_EVENT seen{99, 9, 9, 9};
    ASSERT_EQ(UsrRegisterCallback(Keep, &seen), 0);
    uop_prohibited_msg(1);
    EXPECT_EQ(seen.type, static_cast<u32>(USR_EVENT_PROHIBITED));
    EXPECT_EQ(seen.p1, 1u);
    EXPECT_EQ(seen.p2, 0u);
    // Removed before the test ends, because the registration holds the address of a local
    // variable.
    UsrRemoveCallback(Keep);
    UsrUninitialize();

    LogCapture log;
    // The registry has been shut down by now, so the report has nowhere to go and the failure must
    // appear in the log.
    uop_prohibited_msg(0);
    EXPECT_TRUE(log.contains("UsrEventHandler FAILURE, src/core/dvd/nav_task")) << log.text();
}

TEST(SubpictureStop, ClearsOnlyTheDecodeFlagAndRemovesASelectedStream) {
    LogCapture log;
    gSPUSubStreamID = 0;
    // Three flags are raised, so that a stop which cleared the whole word would be noticed.
    gSPUStateInfo = SPU_STATE_DECODING | SPU_STATE_PAUSED | SPU_STATE_HIDDEN;
    stop_spu_decode();
    EXPECT_EQ(gSPUStateInfo, SPU_STATE_PAUSED | SPU_STATE_HIDDEN);
    EXPECT_FALSE(log.contains("PEiStreamCtrlDemuxRemoveSubpic")) << "no stream selected: nothing to remove";

    gSPUSubStreamID = 0x21;
    gSPUStateInfo = SPU_STATE_DECODING;
    stop_spu_decode();  // no engine here: the removal fails and says so
    EXPECT_EQ(gSPUStateInfo, 0);
    EXPECT_EQ(spu_get_id(), 0x21) << "the selection stays";
    EXPECT_TRUE(log.contains("src/core/dvd/hw_init")) << log.text();
    // The selection is a global that outlives this test, and the stop leaves it set, so it is put
    // back by hand.
    gSPUSubStreamID = 0;
}

TEST(DriveStart, ClearsTheReadFlagAndSucceeds) {
    // Raised first, so that the 0 at the end is the work of start_drive.
    read_in_progress = 1;
    EXPECT_EQ(start_drive(1), 0);
    EXPECT_EQ(read_in_progress, 0);
}

}  // namespace
