/*
 * Keeps binary and counting semaphores in a handle table and lets threads wait on their counts. A
 * take loops on the count under the semaphore's lock, blocking as a listed waiter between tests; a
 * give raises the count and signals the first waiter, which must still take the unit itself. Flush
 * and delete release the waiters without a unit, told apart by the flush counter and the gone
 * flag.
 */
#include <vector>

#include "os_handles.h"
#include "os_internal.h"
#include "os_sched.h"

namespace os {
namespace {

struct Semaphore {
    u32 id = 0;
    std::string name;
    bool binary = true;
    u32 count = 0;
    u32 limit = ~0u;  // most units a counting semaphore holds
    u64 flushes = 0;  // a waiter released by a flush sees this change
    bool gone = false;  // deleted: its waiters return -1
    std::mutex mutex;
    std::vector<ThreadCtx*> waiters;
};

HandleTable<Semaphore>& Semaphores() {
    static auto* t = new HandleTable<Semaphore>(Kind::Semaphore);
    return *t;
}

u32 Create(bool binary, u32 count, u32 limit, const char* name) {
    Lock lk;
    Enter(lk);
    auto s = std::make_shared<Semaphore>();
    s->binary = binary;
    s->count = binary ? (count ? 1 : 0) : count;
    s->limit = limit;
    s->name = name ? name : "";
    s->id = Semaphores().add(s);
    return s->id;
}

int Take(u32 id, u64 deadline, bool wait, const char* call, const char* file, int line) {
    auto [lk, self, s] = EnterObject(Semaphores(), id);
    if (!s) return -1;
    // Remembered before the first wait: if it is 4 here and 5 after Block, a flush came between
    // and the take returns 0 without taking a unit.
    const u64 flushes = s->flushes;
    // A wake reserves nothing: another taker may empty the count first, so it is tested again,
    // against the same absolute deadline.
    while (s->count == 0) {
        if (!wait) return OS_TIMEOUT;
        s->waiters.push_back(self);
        const bool woken = Block(lk, self, deadline, {call, {"semaphore", s->id, &s->name}, file, line});
        Forget(s->waiters, self);
        if (s->gone) return -1;
        if (s->flushes != flushes) return 0;
        // A unit given just as the wait times out is still taken.
        if (!woken && s->count == 0) return OS_TIMEOUT;
    }
    s->count--;
    return 0;
}

}  // namespace

u32 LiveSemaphores() { return Semaphores().size(); }

}  // namespace os

using namespace os;

extern "C" {

u32 OS_SemBCreate(u32, u32 initial) { return Create(true, initial, 1, nullptr); }

u32 OS_SemBCreateNamed(u32, u32 initial, const char* name) { return Create(true, initial, 1, name); }

u32 OS_SemCCreateNamed(u32, u32 count, const char* name) { return Create(false, count, ~0u, name); }

u32 OS_SemCCreate(u32, u32 limit) {
    // The count starts at 1, which a limit of 0 could not hold.
    if (limit == 0) return 0;
    return Create(false, 1, limit, nullptr);
}

int OS_SemTakeTrack(u32 sem, i32 timeout, const char* file, int line) {
    return Take(sem, DeadlineAfterTicks(timeout), timeout != 0, "OS_SemTakeTrack", file, line);
}

int OS_SemTakeMsec(u32 sem, i32 ms) {
    const u64 deadline = ms < 0 ? kForever : Now() + static_cast<u64>(ms) * 1000u;
    return Take(sem, deadline, ms != 0, "OS_SemTakeMsec", nullptr, 0);
}

int OS_SemGive(u32 id) {
    auto [lk, self, s] = EnterObject(Semaphores(), id);
    if (!s) return -1;
    if (s->binary) {
        // Repeated gives fold into one unit.
        s->count = 1;
    } else {
        if (s->count >= s->limit) return -1;
        s->count++;
    }
    WakeFirstOutside(lk, s->waiters);
    return 0;
}

int OS_SemFlush(u32 id) {
    auto [lk, self, s] = EnterObject(Semaphores(), id);
    if (!s) return -1;
    s->count = 0;
    s->flushes++;
    WakeAll(s->waiters);
    return 0;
}

int OS_SemDelete(u32 id) {
    auto [lk, self, s] = EnterObject(Semaphores(), id);
    if (!s) return -1;
    s->gone = true;
    WakeAll(s->waiters);
    Semaphores().remove(id);
    return 0;
}

}  // extern "C"
