// The stand-in's power states, interrupts, boot reason and watchdog, kept as
// records.
#include <mutex>

#include "decoder/bdvd_power.h"
#include "decoder/periph_log.h"
#include "decoder/standin_modules.h"
#include "decoder/standin_power.h"
#include "os/os.h"

namespace standin::power {
namespace {

constexpr int kModuleOrder = 80;

// The test settings outlive Init and are cleared by ResetControls; the rest starts afresh with
// each Init.
struct State {
    std::mutex m;
    // Test settings.
    bdvd_boot_reason bootReason = 0;
    u32 watchdogTimeout = 0;
    // What the platform was told.
    u32 powerState = kPowerStateInitial;
    std::vector<PowerRequest> requests;
    std::vector<InterruptSwitch> interrupts;
    bool interruptsOn = true;
    std::vector<u64> kicks;
};

// Never deleted, so it stays usable from static initialisation to the end of the process.
State& S() {
    static auto* s = new State;
    return *s;
}

int Init() {
    State& s = S();
    std::lock_guard lk(s.m);
    s.powerState = kPowerStateInitial;
    s.requests.clear();
    s.interrupts.clear();
    s.interruptsOn = true;
    s.kicks.clear();
    return 0;
}

// Registered without a stop function, so the records can still be read after the platform goes
// down.
[[maybe_unused]] const bool g_registered = [] {
    RegisterModule({"power", kModuleOrder, Init, nullptr});
    return true;
}();

void Enter(Request request, u32 state, u32 mode) {
    // The clock is read before the lock is taken, because reading it is a scheduling point of the
    // OS layer.
    const u64 now = OS_GetTicks64();
    State& s = S();
    std::lock_guard lk(s.m);
    s.powerState = state;
    s.requests.push_back({request, mode, now});
}

}  // namespace

void ResetControls() {
    State& s = S();
    std::lock_guard lk(s.m);
    s.bootReason = 0;
    s.watchdogTimeout = 0;
}

void SetBootReason(bdvd_boot_reason reason) {
    State& s = S();
    std::lock_guard lk(s.m);
    s.bootReason = reason;
}

void SetWatchdogTimeout(u32 seconds) {
    State& s = S();
    std::lock_guard lk(s.m);
    s.watchdogTimeout = seconds;
}

// Changes what bdvd_get_curr_pwr_state answers without adding a request to the record.
void SetPowerState(u32 state) {
    State& s = S();
    std::lock_guard lk(s.m);
    s.powerState = state;
}

std::vector<PowerRequest> Requests() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.requests;
}

std::vector<InterruptSwitch> InterruptSwitches() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.interrupts;
}

bool InterruptsOn() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.interruptsOn;
}

std::vector<u64> WatchdogKicks() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.kicks;
}

u32 WatchdogTimeout() {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.watchdogTimeout;
}

}  // namespace standin::power

using namespace standin;
using namespace standin::power;

extern "C" bdvd_result bdvd_enter_full_power(void) {
    Enter(Request::FullPower, BDVD_POWER_STATE_FULL, 0);
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_enter_drowsy(u32 mode) {
    Enter(Request::Drowsy, kPowerStateDrowsy, mode);
    return bdvd_ok;
}

extern "C" bdvd_result bdvd_enter_dark(void) {
    Enter(Request::Dark, kPowerStateDark, 0);
    return bdvd_ok;
}

extern "C" u32 bdvd_get_curr_pwr_state(void) {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.powerState;
}

// Each call is recorded, even one that repeats the current state.
extern "C" bdvd_result bdvd_enable_disable_interrupts(bool on) {
    const u64 now = OS_GetTicks64();
    State& s = S();
    std::lock_guard lk(s.m);
    s.interruptsOn = on;
    s.interrupts.push_back({on, now});
    return bdvd_ok;
}

extern "C" bdvd_boot_reason bdvd_get_boot_reason(void) {
    State& s = S();
    std::lock_guard lk(s.m);
    return s.bootReason;
}

// A timeout of 0 keeps the present one and only kicks. From a cleared state, 0 returns 0 and
// records nothing; 30 then stores 30, records a kick and returns 30; another 0 records a second
// kick and returns 30 again.
extern "C" u32 bdvd_set_watchdog(u32 timeout) {
    const u64 now = OS_GetTicks64();
    State& s = S();
    std::lock_guard lk(s.m);
    if (timeout != 0) s.watchdogTimeout = timeout;
    // Tested after the update, so the call that first sets a timeout also counts as a kick.
    if (s.watchdogTimeout != 0) s.kicks.push_back(now);
    return s.watchdogTimeout;
}
