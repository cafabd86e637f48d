// Power states of the platform as the output side needs them (the PTS
// monitor, the start-up silence, the CEC cable callbacks kept alive while
// drowsy), the audio serial outputs, the interrupt switch, and the watchdog
// service with its kicker "Wdog_Kicker".
//
// Decisions recorded here:
// - The wait for CEC to go idle before interrupts are disabled gives up after
//   kPeCecQuietWaitLimitMs of polling, logs it, and disables them anyway: a
//   CEC bus that never falls silent must not hold the power change forever.
// - "Wdog_Kicker" is spawned once per process: a later creation of the
//   configuration re-arms the watchdog but finds the kicker already running.
// - A platform watchdog shorter than 4 s would give a kick interval of 0 s;
//   the kicker then kicks every kPeWatchdogShortKickMs instead of spinning.
#pragma once

#include "util/types.h"

inline constexpr const char* kPeWatchdogTaskName = "Wdog_Kicker";
enum : u32 {
    kPeWatchdogTaskPriority = 127,
    kPeWatchdogTaskStack = 16384,
    kPeWatchdogShortKickMs = 250,
    kPeCecQuietPollMs = 25,
    kPeCecQuietNeededMs = 150,
    kPeCecQuietWaitLimitMs = 2000
};

extern "C" {

// Each returns 0; the platform calls are made under the PE handle's platform
// mutex.
u32 PEiConfigureEnterFullPowerState(void* pe);
u32 PEiConfigureEnterDrowsyState(void* pe, u32 mode);
u32 PEiConfigureEnterDarkState(void* pe);
u32 PEiConfigureEnableAudioOutputs(void* pe, u8 on);
// on 0 first waits for CEC to be quiet (bounded, see above); without a
// configuration there is no CEC to wait for.
u32 PEiConfigureEnableDisableInterrupts(void* pe, u8 on);

// The creation's last step: starts "Wdog_Kicker" while the platform watchdog
// runs and no kicker does yet.
void peiConfigStartWatchdogService(void);
// Body of "Wdog_Kicker"; the argument is the interval in whole seconds.
void peiConfigWatchdogKickerTask(void* interval);

}  // extern "C"

// The kicker's task handle, 0 while none was spawned in this process.
u32 PeWatchdogKickerTask();
