// The navigator's timers armed on the OS layer's real timers: the command
// timer's deadlines, the navigation timer's SPRM 9 and the watchdog run on
// the timer thread while the test, standing in for "NavTask", reads the
// queue.
#include <gtest/gtest.h>

#include <vector>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/trickmode/trickmode.h"
#include "os/os.h"
#include "runtime/wait_until.h"

namespace {

class RealTimers : public ::testing::Test {
protected:
    void SetUp() override {
        queue_nav = OS_MsgQCreate(kNavQueueDepth, sizeof(tagNAV_MSG), 0);
        ASSERT_NE(queue_nav.load(), 0u);
        clear_all_timers();
        WAIT_NEXT_CMD = 0;
        nv_pck_ready = 1;
        wait_first_nvpck = 0;
        adjust_nv_tmr = 0;
        pgc_domain = DOMAIN_TITLE;
        player_state = PLAYER_STATE_NORMAL;
        set_sprm(9, 0);
    }
    void TearDown() override {
        DeleteNavCmdTimer();
        DeleteNavTimer();
        clear_all_timers();
        OS_MsgQDelete(queue_nav.exchange(0));
    }
    // The next message, waiting up to a few seconds; 0xFFFFFFFF for none.
    static u32 Next() {
        if (!WaitUntil([] { return OS_MsgQNumMsgs(queue_nav.load()) > 0; }, 5000)) return 0xFFFFFFFF;
        tagNAV_MSG msg{};
        if (OS_MsgQReceive(queue_nav.load(), &msg, sizeof msg, OS_NO_WAIT) != OS_OK) return 0xFFFFFFFF;
        return static_cast<u32>(msg.id);
    }
};

TEST_F(RealTimers, CommandTimerFiresItsDeadlinesOnlyWhileEnabled) {
    CreateNavCmdTimer();
    ASSERT_NE(timer_nav_cmd, 0u);
    const u32 start = nav_timer_counter;
    OS_TaskDelayMsec(100);
    EXPECT_EQ(nav_timer_counter, start) << "created stopped";
    EnableNavCmdTimer();
    highlight_expire = nav_deadline_in(4);
    button_sl_expire = nav_deadline_in(8);
    EXPECT_EQ(Next(), NAV_MSG_HIGHLIGHT_START);
    EXPECT_EQ(Next(), NAV_MSG_BUTTON_SELECT_END);
    DisableNavCmdTimer();
    // A tick under way when the timer stopped may still end, late on a busy
    // machine: the counter is taken once it holds for a few periods.
    u32 stopped = nav_timer_counter;
    ASSERT_TRUE(WaitUntil([&] {
        const u32 before = stopped;
        OS_TaskDelayMsec(100);
        stopped = nav_timer_counter;
        return stopped == before;
    })) << "the stopped timer kept ticking";
    skip_expire = nav_deadline_in(2);
    OS_TaskDelayMsec(200);
    EXPECT_EQ(nav_timer_counter, stopped);
    EXPECT_EQ(OS_MsgQNumMsgs(queue_nav.load()), 0);
    EnableNavCmdTimer();
    EXPECT_EQ(Next(), NAV_MSG_RESTART_CHAPTER) << "armed while stopped, fired once running";
}

TEST_F(RealTimers, NavigationTimerEndsSprm9WithItsMessage) {
    set_sprm(9, 2);
    CreateNavTimer();
    ASSERT_NE(timer_nav, 0u);
    EXPECT_EQ(Next(), NAV_MSG_NAV_TIMER);
    EXPECT_EQ(get_sprm(9), 0);
    DisableNavTimer();
}

TEST_F(RealTimers, WatchdogGivesUpATimedWait) {
    u32 watchdog = 0;
    ASSERT_EQ(OS_TimerCreate(&watchdog, watchdog_timer), 0);
    WAIT_NEXT_CMD = 2;
    ASSERT_EQ(OS_TimerSetRepeatMsec(watchdog, 100), 0);
    EXPECT_TRUE(WaitUntil([] { return WAIT_NEXT_CMD == 0; }, 10000));
    OS_TimerStop(watchdog);
    OS_TimerDelete(watchdog);
}

}  // namespace
