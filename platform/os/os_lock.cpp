/*
 * Gives the process one recursive lock whose waiters block through the scheduler. The owner may
 * lock again and must unlock as often. The last unlock clears the owner before waking the first
 * waiter, which tests the owner again, since another task may have taken the lock first.
 */
#include <vector>

#include "os_internal.h"
#include "os_sched.h"

namespace os {
namespace {

// The scheduler lock of the host OS: one recursive lock for the process.
struct TaskLock {
    std::mutex mutex;
    ThreadCtx* owner = nullptr;
    u32 depth = 0;
    std::vector<ThreadCtx*> waiters;
};

TaskLock& TheLock() {
    static auto* l = new TaskLock;
    return *l;
}

}  // namespace
}  // namespace os

using namespace os;

extern "C" {

int OS_TaskLock(void) {
    TaskLock& l = TheLock();
    Lock lk;
    ThreadCtx* self = EnterOn(l.mutex, lk);
    while (l.owner && l.owner != self) {
        l.waiters.push_back(self);
        Block(lk, self, kForever, {"OS_TaskLock", {.words = "the task lock"}});
        Forget(l.waiters, self);
    }
    l.owner = self;
    l.depth++;
    return 0;
}

int OS_TaskUnlock(void) {
    TaskLock& l = TheLock();
    Lock lk;
    ThreadCtx* self = EnterOn(l.mutex, lk);
    // Also refuses when the lock is free.
    if (l.owner != self) return -1;
    if (--l.depth == 0) {
        l.owner = nullptr;
        WakeFirstOutside(lk, l.waiters);
    }
    return 0;
}

}  // extern "C"
