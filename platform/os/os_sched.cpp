/*
 * Runs the layer's threads on one of two clocks, fixed for the process at its first use. On the
 * real clock threads run freely, and blocking is a flag and a condition variable under the mutex
 * the caller holds. On the virtual clock a single thread has the turn, named by `running`, and the
 * others wait for it in WaitTurn. Point offers the turn to ready threads, Block gives it up
 * through HandOn, and Wake puts a thread back in the ready queue. Virtual time moves only when no
 * thread is ready, by a jump to the earliest deadline.
 */
#include "os_sched.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "os_internal.h"

namespace os {
namespace {

using SteadyClock = std::chrono::steady_clock;

struct Global {
    std::mutex m;
    // Guards the list of threads, their ids and the timer thread's record; taken
    // last, inside any other lock of the layer, and never held across a wait.
    std::mutex reg;
    std::atomic<int> clock{-1};  // -1 until chosen or first used
    std::atomic<u64> order{0};
    // Zero point of the real clock: Now counts from here, and Block adds its deadlines back onto
    // it.
    SteadyClock::time_point start = SteadyClock::now();
    std::atomic<u64> virtualNow{0};
    // Virtual clock: the thread holding the turn, and the ready threads in order.
    ThreadCtx* running = nullptr;
    std::deque<ThreadCtx*> ready;
    std::vector<ThreadCtx*> threads;
    // Numbers each virtual wait, so that waits with equal deadlines end in the order they began.
    u64 armSeq = 0;
    std::condition_variable outsideArrived;
    ThreadCtx* timerThread = nullptr;
    u64 (*timerNextDue)() = nullptr;
    OS_DEADLOCK_HANDLER deadlockHandler = nullptr;
    u32 graceMs = 200;
    u32 nextThreadId = 1;
};

// Never destroyed: threads may still call in while the process exits.
Global& G() {
    static Global* g = new Global;
    return *g;
}

// Read at every call: the initial-exec model makes it a plain load from the
// thread pointer instead of a call through the dynamic loader (the library is
// linked, never opened at run time).
thread_local ThreadCtx* tCurrent __attribute__((tls_model("initial-exec"))) = nullptr;

// Retires a thread that attached itself, when it ends. The main thread is left
// alone: it ends with the process, while other threads may still be waiting.
struct ImplicitThread {
    ThreadCtx* ctx = nullptr;
    ~ImplicitThread() {
        if (!ctx || ctx->isMainThread) return;
        Lock lk = Acquire();
        Retire(lk, ctx);
        lk.unlock();
        // A waker may have released its lock but not yet signalled this thread's condition
        // variable, so the context must outlive that signal.
        AwaitSignalsOwed(ctx);
        delete ctx;
        tCurrent = nullptr;
    }
};
// Filled only by Attach, so a context bound through BindCurrentThread is not deleted here.
thread_local ImplicitThread tImplicit;

// Settles on the real clock if none was chosen. The value is loaded again after the exchange, so a
// thread that loses a race returns the winner's choice.
int ChosenClock() {
    int c = G().clock.load(std::memory_order_acquire);
    if (c < 0) {
        int expected = -1;
        G().clock.compare_exchange_strong(expected, OS_CLOCK_REAL);
        c = G().clock.load(std::memory_order_acquire);
    }
    return c;
}

// Needs the global lock: the next thread tests `running` under it in WaitTurn.
void PassTurnTo(ThreadCtx* next) {
    G().running = next;
    next->cv.notify_one();
}

// Readies what is due at the earliest deadline; false when there is none.
bool Advance() {
    Global& g = G();
    u64 timerDue = kForever;
    // The timer thread counts only while blocked, and its due time comes from the callback rather
    // than from its own deadline alone.
    if (g.timerThread && g.timerThread->state == ThreadCtx::State::Blocked && g.timerNextDue)
        timerDue = g.timerNextDue();
    u64 earliest = timerDue;
    for (ThreadCtx* c : g.threads)
        if (c->state == ThreadCtx::State::Blocked && c->deadline != kForever) earliest = std::min(earliest, c->deadline);
    if (earliest == kForever) return false;
    // Time jumps forward and never back. At 300 with deadlines 500 and 800, it becomes 500 and
    // only the first thread is readied.
    if (earliest > g.virtualNow.load()) g.virtualNow.store(earliest);
    const u64 now = g.virtualNow.load();
    if (timerDue <= now) {
        g.timerThread->woken = true;
        // Leaving the Blocked state keeps the timer thread out of the `due` list below, so it is
        // queued once, and ahead of the others.
        g.timerThread->state = ThreadCtx::State::Ready;
        g.ready.push_back(g.timerThread);
    }
    std::vector<ThreadCtx*> due;
    for (ThreadCtx* c : g.threads)
        if (c->state == ThreadCtx::State::Blocked && c->deadline <= now) due.push_back(c);
    std::sort(due.begin(), due.end(), [](ThreadCtx* a, ThreadCtx* b) { return a->armSeq < b->armSeq; });
    for (ThreadCtx* c : due) {
        c->timedOut = true;
        c->woken = false;
        c->state = ThreadCtx::State::Ready;
        g.ready.push_back(c);
    }
    return true;
}

// The handler gets the report first; if it returns, the report goes to stderr and the process
// aborts. The global lock is held throughout, so a handler that enters the layer would wait for
// itself.
[[noreturn]] void Deadlock() {
    Global& g = G();
    std::string report = "OS: deadlock on the virtual clock at " +
                         std::to_string(g.virtualNow.load() / 1000000.0) +
                         " s: no thread can run and no deadline is left\n";
    for (ThreadCtx* c : g.threads) {
        if (c->state != ThreadCtx::State::Blocked) continue;
        const std::string object = Describe(c->waitObject);
        char line[512];
        std::snprintf(line, sizeof line, "  thread \"%s\" (0x%08x) waits in %s%s%s", c->name.c_str(), c->id,
                      c->waitCall ? c->waitCall : "?", object.empty() ? "" : " on ", object.c_str());
        report += line;
        if (c->waitFile) report += " at " + std::string(c->waitFile) + ":" + std::to_string(c->waitLine);
        report += "\n";
    }
    if (g.deadlockHandler) g.deadlockHandler(report.c_str());
    std::fputs(report.c_str(), stderr);
    std::fflush(stderr);
    std::abort();
}

// The turn leaves the calling thread (blocked, retired or queued behind others).
void HandOn(Lock& lk) {
    Global& g = G();
    for (;;) {
        if (!g.ready.empty()) {
            ThreadCtx* next = g.ready.front();
            g.ready.pop_front();
            PassTurnTo(next);
            return;
        }
        // Shows the turn as free, so a thread attaching during the grace period takes it at once.
        g.running = nullptr;
        if (Advance()) continue;
        // Nothing is due: give a thread that the layer does not schedule a
        // moment to call in before calling it a deadlock.
        const auto until = SteadyClock::now() + std::chrono::milliseconds(g.graceMs);
        // The end of the grace period was fixed before the loop, so spurious wakeups do not extend
        // it.
        while (g.running == nullptr && g.ready.empty())
            if (g.outsideArrived.wait_until(lk, until) == std::cv_status::timeout) break;
        // A newly attached thread took the turn itself; nothing is left to hand over.
        if (g.running != nullptr) return;
        if (!g.ready.empty()) continue;
        Deadlock();
    }
}

ThreadCtx* Attach(Lock& lk, std::string name) {
    Global& g = G();
    auto* c = new ThreadCtx;
    c->name = std::move(name);
    // On Linux the main thread's id equals the process id.
    c->isMainThread = syscall(SYS_gettid) == getpid();
    {
        std::lock_guard<std::mutex> reg(g.reg);
        // The top nibble 0xE lies outside the kinds of the handle tables (1 to 7), so these ids
        // cannot clash with object ids. The first is 0xE0000001.
        c->id = 0xE0000000u | (g.nextThreadId++ & 0x0FFFFFFFu);
        g.threads.push_back(c);
    }
    tCurrent = c;
    tImplicit.ctx = c;
    if (!IsVirtual()) {
        c->state = ThreadCtx::State::Running;
    } else if (g.running == nullptr && g.ready.empty()) {
        c->state = ThreadCtx::State::Running;
        g.running = c;
        g.outsideArrived.notify_all();
    } else {
        // Others are running or queued, so the newcomer lines up and does not return before its
        // turn comes.
        c->state = ThreadCtx::State::Ready;
        g.ready.push_back(c);
        WaitTurn(lk, c);
    }
    return c;
}

// Leaves `woken` alone, because Block returns it after this call.
void ClearWait(ThreadCtx* c) {
    c->waitCall = nullptr;
    c->waitObject = {};
    c->waitFile = nullptr;
    c->waitLine = 0;
    c->deadline = kForever;
}

}  // namespace

Lock Acquire() {
    ChosenClock();
    return Lock(G().m);
}

bool IsVirtual() { return ChosenClock() == OS_CLOCK_VIRTUAL; }

// On the virtual clock the global mutex stands in for every object's own.
std::mutex& MutexOf(std::mutex& own) { return IsVirtual() ? G().m : own; }

// All callers update one atomic with acquire and release, so what a thread wrote before its call
// is visible to threads whose call comes later, even when they share no lock.
void Order() { G().order.fetch_add(1, std::memory_order_acq_rel); }

// On the real clock `lk` comes back empty, so the caller has no exclusion from this call; on the
// virtual clock it holds the global lock.
ThreadCtx* Enter(Lock& lk) {
    if (!IsVirtual()) {
        Order();
        return Self(lk);
    }
    lk = Acquire();
    return Point(lk);
}

ThreadCtx* EnterOn(std::mutex& own, Lock& lk) {
    if (IsVirtual()) {
        lk = Acquire();
        return Point(lk);
    }
    Order();
    // Attaching, if needed, is done before the object's mutex is taken.
    ThreadCtx* self = Self(lk);
    lk = Lock(own);
    return self;
}

u64 Now() {
    if (IsVirtual()) return G().virtualNow.load(std::memory_order_relaxed);
    return static_cast<u64>(
        std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - G().start).count());
}

// A negative timeout waits forever. Ticks are microseconds: 250 at time 1000 gives 1250.
u64 DeadlineAfterTicks(i32 timeout) {
    if (timeout < 0) return kForever;
    return Now() + static_cast<u64>(timeout);
}

ThreadCtx* Self(Lock& lk) {
    if (tCurrent) return tCurrent;
    char name[32];
    std::snprintf(name, sizeof name, "thread-%ld", static_cast<long>(syscall(SYS_gettid)));
    return Attach(lk, name);
}

// Scheduling point of the virtual clock: with A and B ready and C calling, A gets the turn and the
// queue becomes B, C. With an empty queue the caller simply carries on.
ThreadCtx* Point(Lock& lk) {
    ThreadCtx* self = Self(lk);
    Global& g = G();
    if (IsVirtual() && !g.ready.empty()) {
        self->state = ThreadCtx::State::Ready;
        g.ready.push_back(self);
        ThreadCtx* next = g.ready.front();
        g.ready.pop_front();
        PassTurnTo(next);
        WaitTurn(lk, self);
    }
    return self;
}

// The caller holds `lk` and has already listed itself as a waiter, so no wake can slip in before
// the wait. The lock is released while waiting and held again on return. True means woken, false
// means the deadline passed.
bool Block(Lock& lk, ThreadCtx* self, u64 deadline, const WaitInfo& where) {
    self->woken = false;
    self->timedOut = false;
    self->deadline = deadline;
    self->waitCall = where.call;
    self->waitObject = where.object;
    self->waitFile = where.file;
    self->waitLine = where.line;
    if (IsVirtual()) {
        self->armSeq = ++G().armSeq;
        self->state = ThreadCtx::State::Blocked;
        HandOn(lk);
        // Returns at once if HandOn advanced time to this thread's own deadline and gave the turn
        // straight back.
        WaitTurn(lk, self);
    } else {
        self->state = ThreadCtx::State::Blocked;
        // The flag decides, not the signal, so spurious wakeups go back to waiting, and a wake
        // that coincides with the timeout still counts as woken.
        while (!self->woken) {
            if (deadline == kForever) {
                self->cv.wait(lk);
            } else if (self->cv.wait_until(lk, G().start + std::chrono::microseconds(deadline)) ==
                       std::cv_status::timeout) {
                break;
            }
        }
        self->state = ThreadCtx::State::Running;
        Order();
    }
    ClearWait(self);
    return self->woken;
}

void Wake(ThreadCtx* c) {
    if (IsVirtual()) {
        // A thread already readied by its deadline must not be queued a second time; it keeps its
        // timeout result.
        if (c->state != ThreadCtx::State::Blocked) return;
        c->woken = true;
        c->state = ThreadCtx::State::Ready;
        G().ready.push_back(c);
    } else {
        c->woken = true;
        c->cv.notify_one();
    }
}

void WakeFirst(std::vector<ThreadCtx*>& waiters) {
    if (waiters.empty()) return;
    ThreadCtx* c = waiters.front();
    waiters.erase(waiters.begin());
    Wake(c);
}

// Always returns with `lk` released, so callers must be finished with the guarded state. On the
// real clock the signal follows the unlock, so the woken thread does not run into a mutex still
// held.
void WakeFirstOutside(Lock& lk, std::vector<ThreadCtx*>& waiters) {
    if (waiters.empty() || IsVirtual()) {
        WakeFirst(waiters);
        lk.unlock();
        return;
    }
    ThreadCtx* c = waiters.front();
    waiters.erase(waiters.begin());
    c->woken = true;
    // Must precede the unlock: from then on the woken thread may return and end, and this count
    // keeps its context from being deleted before the signal.
    c->signalsOwed.fetch_add(1, std::memory_order_relaxed);
    lk.unlock();
    c->cv.notify_one();
    c->signalsOwed.fetch_sub(1, std::memory_order_release);
}

void AwaitSignalsOwed(ThreadCtx* ctx) {
    while (ctx->signalsOwed.load(std::memory_order_acquire) != 0) sched_yield();
}

void WakeAll(std::vector<ThreadCtx*>& waiters) {
    std::vector<ThreadCtx*> all;
    all.swap(waiters);
    for (ThreadCtx* c : all) Wake(c);
}

// After a timeout the thread is still listed; left there, it would use up a wake meant for another
// waiter. After a wake it is already gone and nothing happens.
void Forget(std::vector<ThreadCtx*>& waiters, ThreadCtx* ctx) {
    waiters.erase(std::remove(waiters.begin(), waiters.end(), ctx), waiters.end());
}

// On the virtual clock the thread is queued before it has run; it may get the turn early, and
// WaitTurn then finds `running` already set.
ThreadCtx* NewThread(Lock&, std::string name, u32 id) {
    Global& g = G();
    auto* c = new ThreadCtx;
    c->name = std::move(name);
    c->id = id;
    c->state = ThreadCtx::State::Ready;
    {
        std::lock_guard<std::mutex> reg(g.reg);
        g.threads.push_back(c);
    }
    if (IsVirtual()) g.ready.push_back(c);
    return c;
}

// Does not touch tImplicit, so OS_ThreadDetach ignores such a thread.
void BindCurrentThread(ThreadCtx* ctx) { tCurrent = ctx; }

void WaitTurn(Lock& lk, ThreadCtx* ctx) {
    if (IsVirtual()) {
        while (G().running != ctx) ctx->cv.wait(lk);
    }
    ctx->state = ThreadCtx::State::Running;
}

// Takes the thread out of scheduling but does not free it. If it held the virtual turn, that must
// be passed on or no thread would run again.
void Retire(Lock& lk, ThreadCtx* ctx) {
    Global& g = G();
    ctx->state = ThreadCtx::State::Gone;
    {
        std::lock_guard<std::mutex> reg(g.reg);
        g.threads.erase(std::remove(g.threads.begin(), g.threads.end(), ctx), g.threads.end());
        if (g.timerThread == ctx) g.timerThread = nullptr;
    }
    if (!IsVirtual()) return;
    g.ready.erase(std::remove(g.ready.begin(), g.ready.end(), ctx), g.ready.end());
    if (g.running == ctx) HandOn(lk);
}

void SetTimerSource(ThreadCtx* timerThread, u64 (*nextDue)()) {
    std::lock_guard<std::mutex> reg(G().reg);
    G().timerThread = timerThread;
    G().timerNextDue = nextDue;
}

}  // namespace os

using namespace os;

extern "C" {

int OS_SetClock(OS_CLOCK clock) {
    int expected = -1;
    if (G().clock.compare_exchange_strong(expected, clock)) return 0;
    // The failed exchange left the current clock in `expected`: asking again for the same clock
    // succeeds, a different one is refused.
    return expected == clock ? 0 : -1;
}

OS_CLOCK OS_GetClock(void) { return static_cast<OS_CLOCK>(ChosenClock()); }

void OS_ThreadAttach(const char* name) {
    Lock lk = Acquire();
    // An attached thread is only renamed and keeps its id.
    if (tCurrent) {
        tCurrent->name = name ? name : "";
        return;
    }
    Attach(lk, name ? name : "");
}

void OS_ThreadDetach(void) {
    Lock lk = Acquire();
    ThreadCtx* c = tCurrent;
    if (!c || tImplicit.ctx != c) return;
    Retire(lk, c);
    // Cleared so that the destructor at thread exit does not delete the context again.
    tImplicit.ctx = nullptr;
    tCurrent = nullptr;
    lk.unlock();
    AwaitSignalsOwed(c);
    delete c;
}

void OS_SetDeadlockHandler(OS_DEADLOCK_HANDLER handler) {
    Lock lk = Acquire();
    G().deadlockHandler = handler;
}

void OS_SetDeadlockGraceMsec(u32 ms) {
    Lock lk = Acquire();
    G().graceMs = ms;
}

u32 OS_GetTickRate(void) { return 1000000u; }

u64 OS_GetTicks64(void) {
    Lock lk;
    Enter(lk);
    return Now();
}

// Wraps after 2^32 microseconds, about 71.6 minutes.
u32 OS_GetTicks(void) { return static_cast<u32>(OS_GetTicks64()); }

int OS_GetTimeOfDay(struct timeval* tv) {
    if (!tv) return -1;
    if (!IsVirtual()) return gettimeofday(tv, nullptr);
    // On the virtual clock the time of day is a fixed epoch plus the ticks: 2,500,000 ticks give
    // epoch + 2 s and 500,000 us.
    const u64 us = OS_GetTicks64();
    tv->tv_sec = static_cast<time_t>(kVirtualEpochSeconds + us / 1000000u);
    tv->tv_usec = static_cast<suseconds_t>(us % 1000000u);
    return 0;
}

// Counts 198 cycles per tick and keeps the low 32 bits, so it wraps about every 21.7 seconds.
u32 OS_GetCycleCount(void) { return static_cast<u32>(OS_GetTicks64() * 198u); }

}  // extern "C"
