// The calls of a registered callback that are running, so that whoever
// takes the callback away can wait until none is left inside it before the
// callback's context goes: an event raised on another task just before the
// detach would otherwise still run on a context its owner has freed.
#pragma once

#include <atomic>

#include "os/os.h"
#include "os/os_types.h"

class CallbackCalls {
public:
    // Around each call of the callback.
    void Enter() {
        inFlight_.fetch_add(1);
        Inside(+1);
    }
    void Leave() {
        Inside(-1);
        inFlight_.fetch_sub(1);
    }
    // Returns once no call is running but those this task is inside itself
    // (a callback that detaches itself would otherwise wait for ever).
    void WaitUntilIdle() {
        while (inFlight_.load() > Inside(0)) (void)OS_TaskDelayMsec(1);
    }

private:
    // This task's depth inside this callback, changed by `step`.
    u32 Inside(int step) {
        static constexpr int kSlots = 8;
        thread_local const CallbackCalls* gates[kSlots] = {};
        thread_local u32 depths[kSlots] = {};
        int free = -1;
        for (int i = 0; i < kSlots; ++i) {
            if (gates[i] == this) {
                depths[i] += static_cast<u32>(step);
                if (depths[i] == 0) gates[i] = nullptr;
                return depths[i];
            }
            if (!gates[i] && free < 0) free = i;
        }
        if (step <= 0 || free < 0) return 0;
        gates[free] = this;
        depths[free] = static_cast<u32>(step);
        return depths[free];
    }
    std::atomic<u32> inFlight_{0};
};
