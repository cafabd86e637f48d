// The timers' callbacks, trick play and the time display come with the DVD
// playback work. Arming a timer and its callbacks would log every 25 or
// 100 ms, so those say it once.
#include <atomic>

#include "core/dvd/trickmode.h"
#include "util/not_built.h"

namespace {

void SayOnce(std::atomic<bool>& said, const char* name) {
    if (!said.exchange(true)) NotBuiltYet(name, 0);
}

std::atomic<bool> saidEnableNavCmdTimer{false};
std::atomic<bool> saidEnableNavTimer{false};
std::atomic<bool> saidNavTimerExpire{false};
std::atomic<bool> saidNavCmdTimer{false};
std::atomic<bool> saidWatchdog{false};

}  // namespace

void EnableNavCmdTimer() { SayOnce(saidEnableNavCmdTimer, "EnableNavCmdTimer"); }
void EnableNavTimer() { SayOnce(saidEnableNavTimer, "EnableNavTimer"); }
u32 nav_timer_expire() {
    SayOnce(saidNavTimerExpire, "nav_timer_expire");
    return 0;
}
u32 nav_cmd_timer() {
    SayOnce(saidNavCmdTimer, "nav_cmd_timer");
    return 0;
}
u32 watchdog_timer() {
    SayOnce(saidWatchdog, "watchdog_timer");
    return 0;
}
void DisableNavTimer() { NotBuiltYet("DisableNavTimer", 0); }
void TMForwardPlay(u32) { NotBuiltYet("TMForwardPlay", 0); }
void TMBackwardPlay(u32) { NotBuiltYet("TMBackwardPlay", 0); }
void TMSetPlayRate(u32, u32) { NotBuiltYet("TMSetPlayRate", 0); }
i32 TMGetPlayRate() { return NotBuiltYet("TMGetPlayRate", 0); }
u32 TMCalcSkipVOBU(u32, u32) { return NotBuiltYet("TMCalcSkipVOBU", 20u); }
u32 time_to_bin(u32) { return NotBuiltYet("time_to_bin", 0u); }
void bin_to_time(TIME_STRUCT*, u32) { NotBuiltYet("bin_to_time", 0); }
void update_timedisp(u32) { NotBuiltYet("update_timedisp", 0); }
