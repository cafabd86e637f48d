// Waits for a condition rather than for a time: a test on the real clock on a
// busy machine gets there as surely as one on the virtual clock.
#pragma once

#include <functional>

#include "os/os.h"

// Polls the condition every 5 ms of OS time (virtual or real) until it holds
// or `msec` have passed; the last evaluation decides. The limit only ends a
// wait that already failed, so it is generous.
inline bool WaitUntil(const std::function<bool()>& condition, u32 msec = 10000) {
    for (u32 waited = 0; waited < msec; waited += 5) {
        if (condition()) return true;
        (void)OS_TaskDelayMsec(5);
    }
    return condition();
}
