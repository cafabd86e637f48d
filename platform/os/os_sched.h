// The scheduler under every blocking call of the OS layer: one mutex guards all
// of the layer's state, every wait goes through Block, every wake through Wake.
// On the virtual clock only the thread holding the turn runs; the turn passes
// at every OS call in order of readiness, and when every thread waits the clock
// jumps to the earliest deadline.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "os/os.h"

namespace os {

constexpr u64 kForever = ~0ull;
// The virtual clock's time of day starts at 2026-01-01 00:00:00 UTC, so that runs repeat.
constexpr u64 kVirtualEpochSeconds = 1767225600ull;

struct ThreadCtx {
    enum class State { Running, Ready, Blocked, Gone };

    std::string name;
    u32 id = 0;
    std::condition_variable cv;
    State state = State::Ready;
    bool woken = false;
    bool timedOut = false;
    u64 deadline = kForever;
    u64 armSeq = 0;
    bool isTimerThread = false;
    bool isMainThread = false;
    // Where it waits, for the deadlock report.
    const char* waitCall = nullptr;
    std::string waitObject;
    const char* waitFile = nullptr;
    int waitLine = 0;
};

struct WaitInfo {
    const char* call;
    std::string object;
    const char* file = nullptr;
    int line = 0;
};

using Lock = std::unique_lock<std::mutex>;

Lock Acquire();
bool IsVirtual();
// Microseconds on the layer's clock.
u64 Now();
// Absolute deadline of a tick time-out (-1 forever).
u64 DeadlineAfterTicks(i32 timeout);

// The calling thread's record, attaching the thread when it is new.
ThreadCtx* Self(Lock& lk);
// At the entry of every call: on the virtual clock, hands the turn on when
// another thread is ready and waits for it to come back.
ThreadCtx* Point(Lock& lk);
// Waits until Wake or the deadline; true when woken.
bool Block(Lock& lk, ThreadCtx* self, u64 deadline, const WaitInfo& where);
void Wake(ThreadCtx* ctx);
// Wakes the first waiter of a list and takes it off the list.
void WakeFirst(std::vector<ThreadCtx*>& waiters);
void WakeAll(std::vector<ThreadCtx*>& waiters);
void Forget(std::vector<ThreadCtx*>& waiters, ThreadCtx* ctx);

// Threads that the layer creates itself (tasks, the timer thread).
ThreadCtx* NewThread(Lock& lk, std::string name, u32 id);
void BindCurrentThread(ThreadCtx* ctx);
void WaitTurn(Lock& lk, ThreadCtx* ctx);
void Retire(Lock& lk, ThreadCtx* ctx);

// The timer module tells the virtual clock when its next timer is due.
void SetTimerSource(ThreadCtx* timerThread, u64 (*nextDue)());

}  // namespace os
