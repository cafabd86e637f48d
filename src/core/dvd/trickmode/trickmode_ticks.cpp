// The callbacks of the navigator's three timers. They run on the OS layer's
// timer thread beside "NavTask": they only change counters and flags and post
// messages without waiting, and the task does the work when the message
// arrives.
#include <algorithm>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "os/os.h"
#include "util/log.h"

namespace {

constexpr const char* kNavTaskFile = "src/core/dvd/nav_task";
constexpr u8 kStillForever = 255;
constexpr u16 kTicksOfSecond = 10;  // 100 ms ticks of the navigation timer
constexpr u32 kNavTimerSprm = 9;
constexpr i32 kWatchdogLimit = 21;  // ticks of 100 ms before a timed wait is given up

// Only the timer thread counts it; atomic because tests drive the callback.
std::atomic<u16> second_divider{kTicksOfSecond};

bool Post(u32 id) {
    const tagNAV_MSG msg{id, 0, 0, 0};
    return OS_MsgQSend(queue_nav.load(), &msg, sizeof msg, OS_NO_WAIT, 0) == OS_OK;
}

void PostOrSay(u32 id, int line) {
    if (!Post(id)) AppLog("\nOS_MsgQSend FAILURE, %s, %d\n\n", kNavTaskFile, line);
}

// The timer thread clears a wait only when it still is the one it saw: a wait
// that "NavTask" starts at that moment is kept.
void EndWait(u8 seen) { (void)WAIT_NEXT_CMD.compare_exchange_strong(seen, 0); }

// "NavTask" sets and stops the DVD navigation timer in SPRM 9 while the timer
// thread counts it down: the count is stored only over the value it was made
// from, so a timer the task sets or stops meanwhile is kept.
void CountDown(u16 from, u16 to) { (void)sprm[kNavTimerSprm].compare_exchange_strong(from, to); }

// Disarmed only when it still holds the value that fired, so that a deadline
// the task re-arms at that moment is not lost. The counter never holds the
// disarmed value, so a disarmed deadline never fires.
bool Fires(std::atomic<u32>& deadline, u32 now) {
    u32 expected = now;
    return deadline.compare_exchange_strong(expected, kDeadlineDisarmed);
}

bool CellStillForever() {
    const u32 cell = next_cell.load();
    const u32 cells = std::min<u32>(pgc_gi.number_of_cells, kMaxCells);
    return cell >= 1 && cell <= cells && c_pbi[cell - 1].still_time == kStillForever;
}

}  // namespace

u32 nav_cmd_timer() {
    const u32 before = nav_timer_counter.load();
    const u32 now = before >= kDeadlineDisarmed - 1 ? 0 : before + 1;
    nav_timer_counter = now;
    if (Fires(highlight_expire, now)) {
        EndWait(1);
        wait_for_button_hl = 0;
        PostOrSay(NAV_MSG_HIGHLIGHT_START, __LINE__);
    }
    if (Fires(button_sl_expire, now)) {
        change_hl_forbidden = 0;
        PostOrSay(NAV_MSG_BUTTON_SELECT_END, __LINE__);
    }
    if (Fires(cell_still_expire, now) && !CellStillForever()) PostOrSay(NAV_MSG_CELL_STILL_END, __LINE__);
    if (Fires(pgc_still_expire, now) && pgc_gi.still_time != kStillForever)
        PostOrSay(NAV_MSG_PGC_STILL_END, __LINE__);
    if (Fires(skip_expire, now)) {
        prev_ptt_count = 0;
        PostOrSay(NAV_MSG_RESTART_CHAPTER, __LINE__);
    }
    return 0;
}

u32 nav_timer_expire() {
    if (wait_first_nvpck != 0 || nv_pck_ready != 1 || pgc_domain != DOMAIN_TITLE) return 0;
    const u8 player = player_state;
    if (player == PLAYER_STATE_PAUSE || player == PLAYER_STATE_STOPPED) return 0;
    if (--second_divider != 0) return 0;
    second_divider = kTicksOfSecond;
    const u16 left = get_sprm(kNavTimerSprm);
    if (left == 0) return 0;
    if (left == 1 && adjust_nv_tmr == 0) {
        // A failed send leaves 1, so the message is tried again a second later.
        if (Post(NAV_MSG_NAV_TIMER)) CountDown(left, 0);
        return 0;
    }
    CountDown(left, static_cast<u16>(left - 1));
    return 0;
}

u32 watchdog_timer() {
    const u8 wait = WAIT_NEXT_CMD.load();
    switch (wait) {
        case 0:
            timeout_wait_next_cmd = 0;
            break;
        case 1:
        case 8:
            // Waiting for the next NAV pack, however long it takes.
            if (nv_pck_ready == 1)
                EndWait(wait);
            else
                ++timeout_wait_next_cmd;
            break;
        default:
            if (timeout_wait_next_cmd < kWatchdogLimit) {
                ++timeout_wait_next_cmd;
            } else {
                EndWait(wait);
                timeout_wait_next_cmd = 0;
            }
    }
    return 0;
}
