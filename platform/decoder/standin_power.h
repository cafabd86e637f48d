// Inspection and control of the stand-in's power states, interrupts, boot
// reason and hardware watchdog, for tests and the host. Not part of the
// platform contract. These calls need no bdvd_init; what the platform
// recorded starts afresh at every bdvd_init, the test settings (boot reason,
// watchdog timeout) stay until ResetControls.
//
// Behaviour the engine sees:
// - bdvd_get_curr_pwr_state: kPowerStateInitial until the first power call,
//   then BDVD_POWER_STATE_FULL, kPowerStateDrowsy or kPowerStateDark after the
//   last one (or what SetPowerState set).
// - bdvd_set_watchdog(0): with a timeout set, each call is a kick and answers
//   the timeout in seconds; without one it answers 0 and nothing is kicked.
//   bdvd_set_watchdog(t) with t non-zero starts the watchdog with that timeout.
//   The stand-in's watchdog never fires.
#pragma once

#include <vector>

#include "decoder/bdvd_power.h"

namespace standin::power {

constexpr u32 kPowerStateInitial = 0;
constexpr u32 kPowerStateDark = 1;
constexpr u32 kPowerStateDrowsy = 3;

void ResetControls();  // boot reason 0, no watchdog
void SetBootReason(bdvd_boot_reason reason);
void SetWatchdogTimeout(u32 seconds);
void SetPowerState(u32 state);

enum class Request : u8 { FullPower, Drowsy, Dark };
struct PowerRequest {
    Request request = Request::FullPower;
    u32 mode = 0;  // the drowsy mode bits
    u64 time_us = 0;
};
std::vector<PowerRequest> Requests();

struct InterruptSwitch {
    bool on = false;
    u64 time_us = 0;
};
std::vector<InterruptSwitch> InterruptSwitches();
bool InterruptsOn();  // true until switched off

// OS clock of every kick, in order.
std::vector<u64> WatchdogKicks();
u32 WatchdogTimeout();

}  // namespace standin::power
