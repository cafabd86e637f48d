// The three timer callbacks driven tick by tick on the test's own thread,
// posting into a navigation queue the test reads.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "recorders/log_capture.h"
#include "os/os.h"

namespace {

class TimerTicks : public ::testing::Test {
protected:
    void SetUp() override {
        queue_nav = OS_MsgQCreate(kNavQueueDepth, sizeof(tagNAV_MSG), 0);
        ASSERT_NE(queue_nav.load(), 0u);
        Playing();
    }
    void TearDown() override {
        clear_all_timers();
        // The handle is swapped for 0 before the queue is deleted, so queue_nav does not go on
        // naming a deleted queue.
        OS_MsgQDelete(queue_nav.exchange(0));
    }

    // A title playing at normal speed, no deadline armed.
    static void Playing() {
        clear_all_timers();
        // Far enough from the counter's wrap that a deadline here is plain addition: three ticks
        // from 1000 is 1003. The wrap tests set their own counter.
        nav_timer_counter = 1000;
        WAIT_NEXT_CMD = 0;
        timeout_wait_next_cmd = 0;
        wait_for_button_hl = 0;
        change_hl_forbidden = 0;
        prev_ptt_count = 0;
        nv_pck_ready = 1;
        wait_first_nvpck = 0;
        adjust_nv_tmr = 0;
        pgc_domain = DOMAIN_TITLE;
        player_state = PLAYER_STATE_NORMAL;
        pgc_gi = {};
        pgc_gi.number_of_cells = 2;
        c_pbi[0] = {};
        c_pbi[1] = {};
        // Cells are numbered from 1, so next_cell 1 refers to c_pbi[0].
        next_cell = 1;
        set_sprm(9, 0);
    }

    // The ids posted since the last call, in order.
    static std::vector<u32> Posted() {
        // Receives without waiting until the queue is empty. Each call therefore starts afresh,
        // and a call whose result is thrown away serves to empty the queue, including the filler
        // messages of FillQueue.
        std::vector<u32> ids;
        tagNAV_MSG msg{};
        while (OS_MsgQReceive(queue_nav.load(), &msg, sizeof msg, OS_NO_WAIT) == OS_OK)
            ids.push_back(static_cast<u32>(msg.id));
        return ids;
    }
    // Sends without waiting until a send fails, which leaves no room at all: the next post by a
    // callback has to fail until Posted empties the queue.
    static void FillQueue() {
        const tagNAV_MSG filler{NAV_MSG_FIRST_UNKNOWN, 0, 0, 0};
        while (OS_MsgQSend(queue_nav.load(), &filler, sizeof filler, OS_NO_WAIT, 0) == OS_OK) {
        }
    }
    static void Ticks(u32 n, u32 (*callback)()) {
        for (u32 i = 0; i < n; ++i) callback();
    }
    // The navigation timer's second starts with the next tick.
    static void AlignToSecond() {
        // SPRM 9 drops on one tick in ten, and where the timer stands within its second is not
        // known here. Ticking from 100 until it reads 99 stops right after a drop, so the next
        // drop is exactly ten ticks away. The timer must be running, so call this before anything
        // that holds it.
        set_sprm(9, 100);
        for (u32 i = 0; i < 10 && get_sprm(9) == 100; ++i) nav_timer_expire();
        ASSERT_EQ(get_sprm(9), 99);
        (void)Posted();
    }
};

// One deadline with the message it posts. The before step sets up the state that the firing reads
// or clears, and after checks the result; the two still rows have no flag to clear, so theirs is
// simply true.
struct DeadlineRow {
    const char* name;
    std::atomic<u32>* deadline;
    u32 message;
    std::function<void()> before;
    std::function<bool()> after;  // the flag the firing clears
};

// The rows stand in the order in which deadlines due on the same tick post their messages, which
// DeadlinesOfOneTickPostInTheirOrder relies on to arm them all.
std::vector<DeadlineRow> DeadlineRows() {
    return {
        {"highlight", &highlight_expire, NAV_MSG_HIGHLIGHT_START,
         [] {
             WAIT_NEXT_CMD = 1;
             wait_for_button_hl = 1;
         },
         [] { return WAIT_NEXT_CMD == 0 && wait_for_button_hl == 0; }},
        {"button selection", &button_sl_expire, NAV_MSG_BUTTON_SELECT_END, [] { change_hl_forbidden = 1; },
         [] { return change_hl_forbidden == 0; }},
        {"cell still", &cell_still_expire, NAV_MSG_CELL_STILL_END, [] { c_pbi[0].still_time = 5; },
         [] { return true; }},
        {"PGC still", &pgc_still_expire, NAV_MSG_PGC_STILL_END, [] { pgc_gi.still_time = 5; },
         [] { return true; }},
        {"skip", &skip_expire, NAV_MSG_RESTART_CHAPTER, [] { prev_ptt_count = 3; },
         [] { return prev_ptt_count == 0; }},
    };
}

TEST_F(TimerTicks, EachDeadlineFiresOnceOnItsTickAndPostsItsMessage) {
    for (const DeadlineRow& row : DeadlineRows()) {
        SCOPED_TRACE(row.name);
        // For the first row the counter is 1000 and the deadline 1003: two ticks reach 1002 and
        // post nothing, the third fires. Three more ticks then show that it was disarmed. Later
        // rows go on from the counter as it stands.
        row.before();
        *row.deadline = nav_deadline_in(3);
        Ticks(2, nav_cmd_timer);
        EXPECT_TRUE(Posted().empty()) << "before its tick";
        nav_cmd_timer();
        EXPECT_EQ(Posted(), std::vector<u32>{row.message});
        EXPECT_TRUE(row.after());
        EXPECT_EQ(row.deadline->load(), kDeadlineDisarmed);
        Ticks(3, nav_cmd_timer);
        EXPECT_TRUE(Posted().empty()) << "fired twice";
    }
}

TEST_F(TimerTicks, DeadlinesOfOneTickPostInTheirOrder) {
    // The before steps are not run here, so both still times are 0, and the still messages are
    // posted all the same.
    for (const DeadlineRow& row : DeadlineRows()) *row.deadline = nav_timer_counter + 1;
    nav_cmd_timer();
    EXPECT_EQ(Posted(),
              (std::vector<u32>{NAV_MSG_HIGHLIGHT_START, NAV_MSG_BUTTON_SELECT_END, NAV_MSG_CELL_STILL_END,
                                NAV_MSG_PGC_STILL_END, NAV_MSG_RESTART_CHAPTER}));
}

TEST_F(TimerTicks, HighlightLeavesTimedWaitsAlone) {
    // Wait 1 is cleared by the highlight deadline, as the first deadline row shows. Wait 2 is left
    // for the watchdog to end.
    WAIT_NEXT_CMD = 2;
    highlight_expire = nav_timer_counter + 1;
    nav_cmd_timer();
    EXPECT_EQ(WAIT_NEXT_CMD, 2);
}

TEST_F(TimerTicks, InfiniteStillsAreDisarmedWithoutAMessage) {
    // With next_cell 2 the still time that counts is c_pbi[1]'s. A value of 255 never ends by
    // itself, so the deadline is dropped and nothing is posted.
    next_cell = 2;
    c_pbi[1].still_time = 255;
    pgc_gi.still_time = 255;
    cell_still_expire = nav_timer_counter + 1;
    pgc_still_expire = nav_timer_counter + 1;
    nav_cmd_timer();
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(cell_still_expire, kDeadlineDisarmed);
    EXPECT_EQ(pgc_still_expire, kDeadlineDisarmed);
}

TEST_F(TimerTicks, CounterWrapsFromFFFFFFFEToZeroAndFiresADeadlineOfZero) {
    nav_timer_counter = 0xFFFFFFFD;
    // Zero is a real deadline, not a sign for disarmed. The counter steps from 0xFFFFFFFE straight
    // to 0, so this one fires on the second tick.
    highlight_expire = 0;
    skip_expire = kDeadlineDisarmed;
    nav_cmd_timer();
    EXPECT_EQ(nav_timer_counter, 0xFFFFFFFEu);
    EXPECT_TRUE(Posted().empty());
    nav_cmd_timer();
    EXPECT_EQ(nav_timer_counter, 0u);
    EXPECT_EQ(Posted(), std::vector<u32>{NAV_MSG_HIGHLIGHT_START});
    for (u32 i = 0; i < 3; ++i) nav_cmd_timer();
    EXPECT_TRUE(Posted().empty()) << "a disarmed deadline fired";
}

TEST_F(TimerTicks, ADeadlineThatPassesTheWrapIsMovedTwoOnAndNeverReadsAsDisarmed) {
    // The counter goes from 0xFFFFFFFE to 0, so a deadline moved two on
    // fires one tick later than its delay: the wrap itself costs a tick.
    struct Row {
        u32 counter;
        u32 ticks;
        u32 deadline;
        u32 fires_after;
    };
    // Take 0xFFFFFFFD plus 2: the sum 0xFFFFFFFF is a value the counter skips, so the deadline
    // becomes 1. The ticks then read 0xFFFFFFFE, 0 and 1, which makes three. With 40 the sum wraps
    // to 37 and becomes 39, reached on tick 41. From 0 no wrap is passed and nothing is moved.
    const Row rows[] = {
        {0xFFFFFFFD, 1, 0xFFFFFFFE, 1},
        {0xFFFFFFFD, 2, 1, 3},
        {0xFFFFFFFD, 40, 39, 41},
        {0xFFFFFFFE, 1, 1, 2},
        {0xFFFFFFFE, 2, 2, 3},
        {0xFFFFFFFE, 40, 40, 41},
        {0, 1, 1, 1},
        {0, 2, 2, 2},
        {0, 40, 40, 40},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.counter << " + " << std::dec << row.ticks);
        nav_timer_counter = row.counter;
        highlight_expire = nav_deadline_in(row.ticks);
        EXPECT_EQ(highlight_expire, row.deadline);
        Ticks(row.fires_after - 1, nav_cmd_timer);
        EXPECT_TRUE(Posted().empty());
        nav_cmd_timer();
        EXPECT_EQ(Posted(), std::vector<u32>{NAV_MSG_HIGHLIGHT_START});
    }
}

// A deadline whose post fails is lost, not tried again: once the queue has been emptied, the next
// tick still posts nothing. The navigation timer behaves differently and retries.
TEST_F(TimerTicks, AFailedPostIsLoggedAndTheDeadlineStaysDisarmed) {
    FillQueue();
    LogCapture log;
    button_sl_expire = nav_timer_counter + 1;
    nav_cmd_timer();
    EXPECT_TRUE(log.contains("OS_MsgQSend FAILURE, src/core/dvd/nav_task"));
    EXPECT_EQ(button_sl_expire, kDeadlineDisarmed);
    (void)Posted();
    nav_cmd_timer();
    EXPECT_TRUE(Posted().empty());
}

TEST_F(TimerTicks, NavigationTimerCountsSprm9DownToItsMessage) {
    AlignToSecond();
    set_sprm(9, 3);
    std::vector<u16> atSeconds;
    for (u32 second = 1; second <= 3; ++second) {
        // A second is ten ticks: nine change nothing that is posted, and the tenth takes one off
        // SPRM 9.
        Ticks(9, nav_timer_expire);
        EXPECT_TRUE(Posted().empty()) << "within second " << second;
        nav_timer_expire();
        atSeconds.push_back(get_sprm(9));
        // In the third second the message is due, and reading the queue here would take it away
        // before the check after the loop.
        if (second < 3) {
            EXPECT_TRUE(Posted().empty());
        }
    }
    EXPECT_EQ(atSeconds, (std::vector<u16>{2, 1, 0}));
    EXPECT_EQ(Posted(), std::vector<u32>{NAV_MSG_NAV_TIMER});
    Ticks(30, nav_timer_expire);
    EXPECT_TRUE(Posted().empty()) << "a timer at 0 posts again";
}

TEST_F(TimerTicks, NavigationTimerAdjustedEndsSilently) {
    AlignToSecond();
    adjust_nv_tmr = 1;
    // One second is left, so ten ticks bring the register to 0. While adjust_nv_tmr is set, that
    // end posts no message.
    set_sprm(9, 1);
    Ticks(10, nav_timer_expire);
    EXPECT_EQ(get_sprm(9), 0);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(TimerTicks, NavigationTimerRetriesAFailedPostASecondLater) {
    AlignToSecond();
    set_sprm(9, 1);
    FillQueue();
    LogCapture log;
    Ticks(10, nav_timer_expire);
    // The register stays at 1 when the post fails, so the timer has not ended yet. The next
    // second's tenth tick counts it down again and posts, and the failure is not logged.
    EXPECT_EQ(get_sprm(9), 1);
    EXPECT_FALSE(log.contains("OS_MsgQSend FAILURE"));
    (void)Posted();
    Ticks(9, nav_timer_expire);
    EXPECT_TRUE(Posted().empty());
    nav_timer_expire();
    EXPECT_EQ(get_sprm(9), 0);
    EXPECT_EQ(Posted(), std::vector<u32>{NAV_MSG_NAV_TIMER});
}

TEST_F(TimerTicks, NavigationTimerHoldsOutsideNormalTitlePlay) {
    // Each gate alone must hold the timer. For nv_pck_ready both 0 and 2 do so, which means a test
    // for nonzero would not be enough.
    const std::vector<std::pair<const char*, std::function<void()>>> gates = {
        {"first NAV pack awaited", [] { wait_first_nvpck = 1; }},
        {"no NAV pack", [] { nv_pck_ready = 0; }},
        {"NAV pack not ready", [] { nv_pck_ready = 2; }},
        {"VTS menu", [] { pgc_domain = DOMAIN_VTS_MENU; }},
        {"first play", [] { pgc_domain = DOMAIN_FIRST_PLAY; }},
        {"paused", [] { player_state = PLAYER_STATE_PAUSE; }},
        {"stopped", [] { player_state = PLAYER_STATE_STOPPED; }},
    };
    for (const auto& [name, gate] : gates) {
        SCOPED_TRACE(name);
        // Playing undoes the gate of the row before. The alignment has to come ahead of this row's
        // gate, because a held timer would never reach 99.
        Playing();
        AlignToSecond();
        gate();
        // One second from its end, a timer that ran would post by the tenth tick; thirty ticks
        // give it three chances.
        set_sprm(9, 1);
        Ticks(30, nav_timer_expire);
        EXPECT_EQ(get_sprm(9), 1);
        EXPECT_TRUE(Posted().empty());
    }
}

TEST_F(TimerTicks, WatchdogEndsATimedWaitOnThe22ndTick) {
    WAIT_NEXT_CMD = 2;
    // The count reaches 21 with the wait still in force. The next tick ends the wait and sets the
    // count back to 0.
    Ticks(21, watchdog_timer);
    EXPECT_EQ(WAIT_NEXT_CMD, 2);
    EXPECT_EQ(timeout_wait_next_cmd, 21);
    watchdog_timer();
    EXPECT_EQ(WAIT_NEXT_CMD, 0);
    EXPECT_EQ(timeout_wait_next_cmd, 0);
}

TEST_F(TimerTicks, WatchdogWaitsForTheNextNavPackWithoutLimit) {
    for (u8 wait : {1, 8}) {
        SCOPED_TRACE(static_cast<int>(wait));
        WAIT_NEXT_CMD = wait;
        timeout_wait_next_cmd = 0;
        nv_pck_ready = 0;
        // A hundred ticks is well past the 22 that end wait 2. For waits 1 and 8 the count only
        // rises, and it is nv_pck_ready turning 1 that ends them on the next tick.
        Ticks(100, watchdog_timer);
        EXPECT_EQ(WAIT_NEXT_CMD, wait);
        EXPECT_EQ(timeout_wait_next_cmd, 100);
        nv_pck_ready = 1;
        watchdog_timer();
        EXPECT_EQ(WAIT_NEXT_CMD, 0);
    }
    watchdog_timer();
    EXPECT_EQ(timeout_wait_next_cmd, 0) << "not waiting resets the count";
}

}  // namespace
