// A sync clock that the test moves one display-control sequence at a time:
// every call of the decoder's sync callback stops the clock at the due time
// asked for, until the test lets that one call go (the clock then reads the
// due time: no sequence is ever late) or the decoder leaves its running state,
// as the consumer's callback does. Open lets every later call pass at once.
#pragma once

#include <atomic>

#include "os/os.h"
#include "spu/spu.h"

class SyncStepper {
public:
    SyncStepper()
        : arrived_(OS_SemCCreateNamed(0, 0, "spu stepper arrived")),
          permits_(OS_SemCCreateNamed(0, 0, "spu stepper permits")) {}
    ~SyncStepper() {
        OS_SemDelete(arrived_);
        OS_SemDelete(permits_);
    }
    SyncStepper(const SyncStepper&) = delete;
    SyncStepper& operator=(const SyncStepper&) = delete;

    static unsigned int Callback(void* self, long long due, long long* now) {
        auto* s = static_cast<SyncStepper*>(self);
        s->lastDue_ = due;
        *now = due;
        if (s->open_) return 0;
        OS_SemGive(s->arrived_);
        while (!s->open_ && s->Running())
            if (OS_SemTakeMsec(s->permits_, 1) == 0) return 0;
        return 0;
    }

    // Waits for the next call; true when one came.
    bool WaitArrival(i32 ms = 10000) { return OS_SemTakeMsec(arrived_, ms) == 0; }
    long long LastDue() const { return lastDue_; }
    void Release() { OS_SemGive(permits_); }
    void Open() { open_ = true; }

    void* decoder = nullptr;  // whose leaving its running state ends a wait

private:
    bool Running() const {
        unsigned int status = 0;
        return decoder && SPUGetStatus(decoder, &status) == 0 &&
               (status & SPU_STATUS_STATE_MASK) == SPU_STATE_RUNNING;
    }

    u32 arrived_;
    u32 permits_;
    std::atomic<long long> lastDue_{-1};
    std::atomic<bool> open_{false};
};
