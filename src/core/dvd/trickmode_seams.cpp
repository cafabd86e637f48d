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
void TMForwardPlay(u32) { NotBuiltYet("TMForwardPlay", 0); }
i32 TMGetPlayRate() { return NotBuiltYet("TMGetPlayRate", 0); }
void update_timedisp(u32) { NotBuiltYet("update_timedisp", 0); }
