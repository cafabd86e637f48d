// The scheduler under every blocking call of the OS layer: every wait goes
// through Block, every wake through Wake, both under the lock of the object
// waited on. On the virtual clock that lock is the layer's one mutex for every
// object: only the thread holding the turn runs, the turn passes at every OS
// call in order of readiness, and when every thread waits the clock jumps to
// the earliest deadline. On the real clock each queue, semaphore, task, pool,
// the task lock and the timers have a mutex of their own, so that tasks working
// on different objects never wait for each other inside the layer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "os/os.h"

namespace os {

constexpr u64 kForever = ~0ull;
// The virtual clock's time of day starts at 2026-01-01 00:00:00 UTC, so that runs repeat.
constexpr u64 kVirtualEpochSeconds = 1767225600ull;

// What a thread waits on, as the deadlock report names it ("semaphore
// 0x30000002 "fullSem"", "the task lock"): a kind and id, or fixed words, and
// the name of the object, which lives while its waiter waits on it.
struct WaitObject {
    const char* kind = nullptr;  // null: `words` alone
    u32 id = 0;  // 0: not said
    const std::string* name = nullptr;
    const char* words = nullptr;  // fixed words, or said after the kind and id
};

struct ThreadCtx {
    enum class State { Running, Ready, Blocked, Gone };

    std::string name;
    u32 id = 0;
    std::condition_variable cv;
    // What a real-clock wait on no object (a delay) blocks under.
    std::mutex own;
    State state = State::Ready;
    bool woken = false;
    bool timedOut = false;
    u64 deadline = kForever;
    u64 armSeq = 0;
    bool isTimerThread = false;
    bool isMainThread = false;
    // Wakers that have marked it woken and will signal it once they have let
    // go of the object's lock (WakeFirstOutside): its record outlives them.
    std::atomic<u32> signalsOwed{0};
    // Where it waits, for the deadlock report: only that report reads it, so
    // it is kept as pointers and put into words there, not at every wait.
    const char* waitCall = nullptr;
    WaitObject waitObject;
    const char* waitFile = nullptr;
    int waitLine = 0;
};

struct WaitInfo {
    const char* call;
    WaitObject object;
    const char* file = nullptr;
    int line = 0;
};

using Lock = std::unique_lock<std::mutex>;

// The layer's one mutex: on the virtual clock it guards everything; on the
// real clock only the layer's settings.
Lock Acquire();
bool IsVirtual();
// On the real clock, a step in the one order of all the layer's calls: every
// call makes one at its entry and after each wait. With one lock for the whole
// layer every call happened before every later one, and the engine's tasks
// count on that for the memory they share outside the layer (written before
// one call, read after another, on no common object); an atomic counter keeps
// that order without a lock that the calls would wait for.
void Order();
// The mutex that guards an object: its own on the real clock, the layer's on
// the virtual clock.
std::mutex& MutexOf(std::mutex& own);
// At the entry of a call that waits on no object: on the virtual clock `lk`
// holds the layer's mutex and the thread holds the turn (Point); on the real
// clock `lk` holds nothing.
ThreadCtx* Enter(Lock& lk);
// At the entry of a call that may wait under `own`: `lk` holds MutexOf(own),
// and on the virtual clock the thread holds the turn.
ThreadCtx* EnterOn(std::mutex& own, Lock& lk);
// Microseconds on the layer's clock.
u64 Now();
// Absolute deadline of a tick time-out (-1 forever).
u64 DeadlineAfterTicks(i32 timeout);

// The calling thread's record, attaching the thread when it is new (on the
// virtual clock `lk` holds the layer's mutex).
ThreadCtx* Self(Lock& lk);
// At the entry of every call: on the virtual clock, hands the turn on when
// another thread is ready and waits for it to come back.
ThreadCtx* Point(Lock& lk);
// Waits until Wake or the deadline; true when woken. `lk` holds the lock of
// the object whose waiter list holds `self`, the one its wakers hold too.
bool Block(Lock& lk, ThreadCtx* self, u64 deadline, const WaitInfo& where);
void Wake(ThreadCtx* ctx);
// Wakes the first waiter of a list and takes it off the list.
void WakeFirst(std::vector<ThreadCtx*>& waiters);
// The same for a call that lets go of `lk` right after: on the real clock the
// waiter is marked woken under the lock and signalled once the lock is let go,
// so that it does not wake only to wait for the lock its waker still holds
// (a second switch per hand-off). `lk` is unlocked on return.
void WakeFirstOutside(Lock& lk, std::vector<ThreadCtx*>& waiters);
// Before a thread's record is freed: waits out the wakers still to signal it.
void AwaitSignalsOwed(ThreadCtx* ctx);
void WakeAll(std::vector<ThreadCtx*>& waiters);
void Forget(std::vector<ThreadCtx*>& waiters, ThreadCtx* ctx);

// Threads that the layer creates itself (tasks, the timer thread). On the
// virtual clock `lk` holds the layer's mutex; on the real clock any lock of
// the caller's, the list of threads having a lock of its own.
ThreadCtx* NewThread(Lock& lk, std::string name, u32 id);
void BindCurrentThread(ThreadCtx* ctx);
void WaitTurn(Lock& lk, ThreadCtx* ctx);
void Retire(Lock& lk, ThreadCtx* ctx);

// The timer module tells the virtual clock when its next timer is due.
void SetTimerSource(ThreadCtx* timerThread, u64 (*nextDue)());

}  // namespace os
