// The navigator's two timers: made, started, stopped and torn down here.
// Their callbacks are in trickmode_ticks.cpp.
#include "core/dvd/trickmode/trickmode.h"
#include "os/os.h"
#include "util/log.h"

namespace {

constexpr u32 kNavCmdTimerMsec = 25;
constexpr u32 kNavTimerMsec = 100;

void EnableTimer(u32 timer, u32 msec, const char* failure) {
    if (timer == 0) return;
    if (OS_TimerSetRepeatMsec(timer, msec) != OS_OK) AppLog("%s", failure);
}

void DisableTimer(u32 timer) {
    if (timer != 0) (void)OS_TimerStop(timer);
}

void DeleteTimer(u32& timer, const char* failure) {
    if (timer == 0) return;
    (void)OS_TimerStop(timer);
    if (OS_TimerDelete(timer) != OS_OK) AppLog("%s", failure);
    timer = 0;
}

}  // namespace

void CreateNavCmdTimer() {
    const int status = OS_TimerCreate(&timer_nav_cmd, nav_cmd_timer);
    if (status != OS_OK) {
        AppLog("CreateNavCmdTimer: FAILED with status = %d\n", status);
        timer_nav_cmd = 0;
    }
}

void CreateNavTimer() {
    const int status = OS_TimerCreate(&timer_nav, nav_timer_expire);
    if (status != OS_OK) {
        AppLog("CreateNavTimer: FAILED with status = %d\n", status);
        timer_nav = 0;
        return;
    }
    EnableNavTimer();
}

void EnableNavCmdTimer() { EnableTimer(timer_nav_cmd, kNavCmdTimerMsec, "EnableNavCmdTimer: FAILED"); }
void EnableNavTimer() { EnableTimer(timer_nav, kNavTimerMsec, "EnableNopTimer: FAILED"); }
void DisableNavCmdTimer() { DisableTimer(timer_nav_cmd); }
void DisableNavTimer() { DisableTimer(timer_nav); }
void DeleteNavCmdTimer() { DeleteTimer(timer_nav_cmd, "DeleteNavCmdTimer: FAILED"); }
void DeleteNavTimer() { DeleteTimer(timer_nav, "DeleteNavTimer: FAILED"); }

void clear_nav_timers() {
    highlight_expire = kDeadlineDisarmed;
    cell_still_expire = kDeadlineDisarmed;
    button_sl_expire = kDeadlineDisarmed;
    pgc_still_expire = kDeadlineDisarmed;
}

void clear_all_timers() {
    clear_nav_timers();
    skip_expire = kDeadlineDisarmed;
}

u32 nav_deadline_in(u32 ticks) {
    // A sum past the counter's last value is moved two further on, so it never
    // lands on the disarmed value (nor on 0, which the wrap itself reaches).
    constexpr u64 kLastCount = 0xFFFFFFFE;
    u64 at = static_cast<u64>(nav_timer_counter.load()) + ticks;
    if (at > kLastCount) at += 2;
    return static_cast<u32>(at);
}
