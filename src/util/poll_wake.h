// A poll at the period its design gives, ended early by the event it polls
// for. The poller looks at its condition after each period as before; the
// side that makes the condition true gives the poll's binary semaphore
// (created taken), which ends the period under way at once. A give nobody
// waited for ends the next period at once: one extra look, never a missed one.
// Without a semaphore (0: not made, or its creation failed) a look is a
// plain sleep of the period.
#pragma once

#include "os/os.h"
#include "util/types.h"

inline void PollLook(u32 wake, u32 ticks, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (wake)
        (void)OS_SemTakeTrack(wake, static_cast<i32>(ticks), file, line);
    else
        (void)OS_TaskDelay(ticks);
}

inline void PollEnd(u32 wake) {
    if (wake) OS_SemGive(wake);
}
