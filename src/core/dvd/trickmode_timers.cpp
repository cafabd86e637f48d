// The navigator's two timers are created here and torn down here; arming and
// their callbacks belong to the playback side.
#include "core/dvd/trickmode.h"
#include "os/os.h"
#include "util/log.h"

// Only creates the timer; unlike CreateNavTimer, it does not start it.
void CreateNavCmdTimer() {
    const int status = OS_TimerCreate(&timer_nav_cmd, nav_cmd_timer);
    if (status != OS_OK) {
        AppLog("CreateNavCmdTimer: FAILED with status = %d\n", status);
        // Zero is the value DisableNavCmdTimer and DeleteTimer test, so after a failed creation
        // both do nothing.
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

void DisableNavCmdTimer() {
    if (timer_nav_cmd != 0) (void)OS_TimerStop(timer_nav_cmd);
}

namespace {

// Takes the handle by reference to zero it, even when the deletion fails: a second call then
// returns at once.
void DeleteTimer(u32& timer, const char* failure) {
    if (timer == 0) return;
    (void)OS_TimerStop(timer);
    if (OS_TimerDelete(timer) != OS_OK) AppLog("%s", failure);
    timer = 0;
}

}  // namespace

void DeleteNavCmdTimer() { DeleteTimer(timer_nav_cmd, "DeleteNavCmdTimer: FAILED"); }
void DeleteNavTimer() { DeleteTimer(timer_nav, "DeleteNavTimer: FAILED"); }

// Leaves skip_expire armed, so a pending chapter restart still fires; clear_all_timers drops that
// one too.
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

// Zeroes the computed times but keeps the title, chapter and display mode in time_info.
void init_dvddisptimer() {
    bin_bound_time = 0;
    bin_chap_time = 0;
    bin_title_time = 0;
    time_info->title_word = 1;
    time_info->seq_title_word = 1;
}
