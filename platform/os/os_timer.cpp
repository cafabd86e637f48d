#include <pthread.h>

#include <vector>

#include "os_handles.h"
#include "os_internal.h"
#include "os_sched.h"

namespace os {
namespace {

struct Timer {
    u32 id = 0;
    u32 (*invoke)(void*, void*) = nullptr;
    void* fn = nullptr;
    void* context = nullptr;
    bool armed = false;
    u64 deadline = 0;
    u64 period = 0;  // 0: fires once
    u64 armSeq = 0;
    bool running = false;
    bool deleted = false;
    std::vector<ThreadCtx*> deleteWaiters;
};

HandleTable<Timer>& Timers() {
    static auto* t = new HandleTable<Timer>(Kind::Timer);
    return *t;
}

// One lock for every timer: the one timer thread looks at all of them to find
// the next one due. No queue, semaphore or task call takes it.
std::mutex gTimersMutex;
ThreadCtx* gTimerThread = nullptr;
bool gTimerThreadIdle = false;  // waiting for its next timer, not in a callback
u64 gArmSeq = 0;

Lock LockTimers() { return Lock(MutexOf(gTimersMutex)); }

std::shared_ptr<Timer> Earliest() {
    // Called with the timers' lock held, under which alone timers enter and
    // leave the table: the one found is copied out once, not at every better
    // one met on the way.
    const std::shared_ptr<Timer>* best = nullptr;
    Timers().each([&](const std::shared_ptr<Timer>& t) {
        if (!t->armed) return;
        const Timer& b = best ? **best : *t;
        if (!best || t->deadline < b.deadline || (t->deadline == b.deadline && t->armSeq < b.armSeq)) best = &t;
    });
    return best ? *best : nullptr;
}

u64 NextDue() {
    std::shared_ptr<Timer> t = Earliest();
    return t ? t->deadline : kForever;
}

void FireDue(Lock& lk, const std::shared_ptr<Timer>& t) {
    if (t->period) {
        t->deadline += t->period;
        // A real clock that fell behind skips the missed periods.
        if (!IsVirtual() && t->deadline <= Now()) t->deadline = Now() + t->period;
        t->armSeq = ++gArmSeq;
    } else {
        t->armed = false;
    }
    t->running = true;
    auto invoke = t->invoke;
    void* fn = t->fn;
    void* context = t->context;
    lk.unlock();
    if (!IsVirtual()) Order();
    invoke(fn, context);
    if (!IsVirtual()) Order();
    lk.lock();
    t->running = false;
    WakeAll(t->deleteWaiters);
    if (t->deleted) Timers().remove(t->id);
}

void* TimerThread(void*) {
    Lock lk = LockTimers();
    ThreadCtx* self = gTimerThread;
    BindCurrentThread(self);
    WaitTurn(lk, self);
    for (;;) {
        std::shared_ptr<Timer> t = Earliest();
        if (t && t->deadline <= Now()) {
            FireDue(lk, t);
            continue;
        }
        // The virtual clock readies this thread itself when a timer is due.
        const u64 until = (IsVirtual() || !t) ? kForever : t->deadline;
        gTimerThreadIdle = true;
        Block(lk, self, until, {"the timer thread", {.words = "its next timer"}});
        gTimerThreadIdle = false;
    }
    return nullptr;
}

void StartTimerThread(Lock& lk) {
    if (gTimerThread) return;
    gTimerThread = NewThread(lk, "OSTimer", 0xD0000001u);
    gTimerThread->isTimerThread = true;
    SetTimerSource(gTimerThread, NextDue);
    pthread_t thread;
    pthread_create(&thread, nullptr, TimerThread, nullptr);
    pthread_setname_np(thread, "OSTimer");
    pthread_detach(thread);
}

// A callback that waits in an OS call is woken by that call's object, never
// here.
void Changed() {
    if (!IsVirtual() && gTimerThread && gTimerThreadIdle) Wake(gTimerThread);
}

int Arm(u32 id, u64 ticks, bool repeat) {
    Lock lk;
    EnterOn(gTimersMutex, lk);
    std::shared_ptr<Timer> t = Timers().find(id);
    if (!t || t->deleted) return -1;
    if (repeat && ticks == 0) return -1;
    t->armed = true;
    t->deadline = Now() + ticks;
    t->period = repeat ? ticks : 0;
    t->armSeq = ++gArmSeq;
    Changed();
    return 0;
}

}  // namespace

u32 LiveTimers() { return Timers().size(); }

}  // namespace os

using namespace os;

int OS_TimerCreateAny(u32* timer, u32 (*invoke)(void* fn, void* context), void* fn, void* context) {
    if (!timer || !invoke || !fn) return -1;
    Lock lk;
    EnterOn(gTimersMutex, lk);
    StartTimerThread(lk);
    auto t = std::make_shared<Timer>();
    t->invoke = invoke;
    t->fn = fn;
    t->context = context;
    t->id = Timers().add(t);
    *timer = t->id;
    return 0;
}

extern "C" {

int OS_TimerCreateParam(u32* timer, OS_TIMER_CALLBACK callback, void* context) {
    return OS_TimerCreateAny(
        timer, [](void* fn, void* ctx) -> u32 { return reinterpret_cast<OS_TIMER_CALLBACK>(fn)(ctx); },
        reinterpret_cast<void*>(callback), context);
}

int OS_TimerSet(u32 timer, u32 ticks) { return Arm(timer, ticks, false); }
int OS_TimerSetMsec(u32 timer, u32 ms) { return Arm(timer, static_cast<u64>(ms) * 1000u, false); }
int OS_TimerSetRepeat(u32 timer, u32 ticks) { return Arm(timer, ticks, true); }
int OS_TimerSetRepeatMsec(u32 timer, u32 ms) { return Arm(timer, static_cast<u64>(ms) * 1000u, true); }

int OS_TimerGetTimeMsec(u32 id, u32* ms) {
    if (!ms) return -1;
    Lock lk;
    EnterOn(gTimersMutex, lk);
    std::shared_ptr<Timer> t = Timers().find(id);
    if (!t) return -1;
    const u64 now = Now();
    *ms = (!t->armed || t->deadline <= now) ? 0 : static_cast<u32>((t->deadline - now + 999) / 1000);
    return 0;
}

int OS_TimerStop(u32 id) {
    Lock lk;
    EnterOn(gTimersMutex, lk);
    std::shared_ptr<Timer> t = Timers().find(id);
    if (!t) return -1;
    t->armed = false;
    Changed();
    return 0;
}

int OS_TimerDelete(u32 id) {
    Lock lk;
    ThreadCtx* self = EnterOn(gTimersMutex, lk);
    std::shared_ptr<Timer> t = Timers().find(id);
    if (!t || t->deleted) return -1;
    t->armed = false;
    t->deleted = true;
    if (t->running && self == gTimerThread) return 0;  // its own callback: removed when it returns
    while (t->running) {
        t->deleteWaiters.push_back(self);
        Block(lk, self, kForever, {"OS_TimerDelete", {"timer", t->id, nullptr, "(its callback is running)"}});
        Forget(t->deleteWaiters, self);
    }
    Timers().remove(id);
    Changed();
    return 0;
}

}  // extern "C"
