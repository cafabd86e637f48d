/*
 * Runs each task on a pthread of its own and reaps the thread and its record once. Spawn registers
 * the task and starts Trampoline, which waits for the task's lock and turn, runs the entry and
 * ends through TaskEnd. That end wakes the joiners, then either frees everything itself, when a
 * delete came while the task ran, or leaves the thread to JoinThread. Delays and yields use the
 * same scheduler without a task object.
 */
#include <pthread.h>

#include <algorithm>
#include <cstring>

#include "os_handles.h"
#include "os_internal.h"
#include "os_sched.h"

namespace os {
namespace {

constexpr u32 kStackFloor = 256 * 1024;
// Linux allows 16 bytes for a thread name with its terminator; pthread_setname_np refuses a longer
// one instead of cutting it.
constexpr size_t kLinuxThreadName = 15;

struct Task {
    std::string name;
    u32 priority = 0;  // recorded, not applied
    u32 id = 0;
    // Owned by the task: freed by JoinThread, by the task's own end, or by Spawn when the thread
    // cannot start.
    ThreadCtx* ctx = nullptr;
    pthread_t thread{};
    u32 (*invoke)(void*, void*) = nullptr;
    void* fn = nullptr;
    void* argument = nullptr;
    bool ended = false;
    bool joined = false;
    bool deleteWhenEnded = false;
    bool gone = false;  // out of the table
    std::mutex mutex;
    std::vector<ThreadCtx*> joiners;
};

HandleTable<Task>& Tasks() {
    static auto* t = new HandleTable<Task>(Kind::Task);
    return *t;
}

thread_local Task* tTask = nullptr;

// The last thing a task thread does with the layer, also when OS_TaskExit
// unwinds its stack.
struct TaskEnd {
    std::shared_ptr<Task> task;
    ~TaskEnd() {
        if (!IsVirtual()) Order();
        Lock lk(MutexOf(task->mutex));
        task->ended = true;
        WakeAll(task->joiners);
        Retire(lk, task->ctx);
        // OS_TaskDelete sets this flag under the same lock and only before `ended`, so either this
        // thread reaps itself or a joiner does, not both. The `task` member outlives `lk`, so the
        // mutex is still there to unlock after the entry has left the table.
        if (task->deleteWhenEnded) {
            pthread_detach(task->thread);
            AwaitSignalsOwed(task->ctx);
            delete task->ctx;
            task->ctx = nullptr;
            Tasks().remove(task->id);
            task->gone = true;
        }
    }
};

void* Trampoline(void* raw) {
    std::shared_ptr<Task> task = *static_cast<std::shared_ptr<Task>*>(raw);
    delete static_cast<std::shared_ptr<Task>*>(raw);
    tTask = task.get();
    BindCurrentThread(task->ctx);
    {
        // Also waits until the spawner has finished with the task's record.
        Lock lk(MutexOf(task->mutex));
        WaitTurn(lk, task->ctx);
    }
    TaskEnd end{task};
    task->invoke(task->fn, task->argument);
    return nullptr;
}

// `fn` travels as an untyped pointer; only `invoke` knows its real type and casts it back. The
// task's lock is held until return, so the new thread cannot run its entry before the id and names
// are set.
u32 Spawn(const char* name, u32 priority, u32 stack, u32 (*invoke)(void*, void*), void* fn, void* argument) {
    if (!invoke || !fn) return OS_INVALID_HANDLE;
    auto task = std::make_shared<Task>();
    Lock lk;
    EnterOn(task->mutex, lk);
    task->name = name ? name : "";
    task->priority = priority;
    task->invoke = invoke;
    task->fn = fn;
    task->argument = argument;
    task->id = Tasks().add(task);
    task->ctx = NewThread(lk, task->name, task->id);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, std::max(stack, kStackFloor));
    // A heap copy keeps the task alive until the new thread has taken its own reference;
    // Trampoline deletes it, or the failure path below when no thread started.
    auto* handoff = new std::shared_ptr<Task>(task);
    const int rc = pthread_create(&task->thread, &attr, Trampoline, handoff);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete handoff;
        Retire(lk, task->ctx);
        delete task->ctx;
        Tasks().remove(task->id);
        task->gone = true;
        Log("OS_TaskSpawnParam: cannot start task \"%s\" (%s)", task->name.c_str(), std::strerror(rc));
        return OS_INVALID_HANDLE;
    }
    const std::string shortName = task->name.substr(0, kLinuxThreadName);
    pthread_setname_np(task->thread, shortName.c_str());
    return task->id;
}

// Joins the thread of an ended task once; `lk` holds the task's lock and is
// let go for the join.
void JoinThread(Lock& lk, const std::shared_ptr<Task>& task) {
    if (task->joined) return;
    // Set before the lock is let go, so that a second joiner arriving meanwhile returns at once;
    // joining one pthread twice is undefined.
    task->joined = true;
    lk.unlock();
    pthread_join(task->thread, nullptr);
    lk.lock();
    AwaitSignalsOwed(task->ctx);
    delete task->ctx;
    task->ctx = nullptr;
}

// Waits for the task's end up to `ticks` (kForever: no bound), then joins its
// thread; OS_TIMEOUT leaves the task running and its entry in place.
int Join(u32 id, u64 ticks) {
    auto [lk, self, task] = EnterObject(Tasks(), id);
    if (!task) return -1;
    // Waiting here for its own end would keep the task from reaching it.
    if (task->ctx == self && !task->ended) {
        Log("OS_TaskJoin: task \"%s\" cannot join itself", task->name.c_str());
        return -1;
    }
    // kForever is tested first because adding it would wrap to Now() - 1, a deadline already past.
    const u64 deadline = ticks == kForever ? kForever : Now() + ticks;
    while (!task->ended) {
        // Tested after `ended`, so a task that ended right at the deadline still counts as joined,
        // and a bound of 0 polls without blocking.
        if (deadline != kForever && Now() >= deadline) return OS_TIMEOUT;
        task->joiners.push_back(self);
        Block(lk, self, deadline, {"OS_TaskJoin", {"task", 0, &task->name}});
        Forget(task->joiners, self);
    }
    if (task->deleteWhenEnded) return 0;  // detached and reaped by its own end
    // The entry stays in the table until OS_TaskDelete, so a later join finds the task ended and
    // returns 0.
    JoinThread(lk, task);
    return 0;
}

int Delay(u64 ticks) {
    Lock lk;
    ThreadCtx* self = Enter(lk);
    // On the real clock Enter leaves `lk` empty, and Block needs a held lock, so the thread's own
    // mutex serves.
    if (!IsVirtual()) lk = Lock(self->own);
    if (ticks == 0) return 0;  // the point above was the yield
    Block(lk, self, Now() + ticks, {"OS_TaskDelay", {}});
    return 0;
}

}  // namespace

u32 LiveTasks() { return Tasks().size(); }

}  // namespace os

using namespace os;

extern "C" {

u32 OS_TaskSpawnParam(const char* name, u32 priority, u32 stack, OS_TASK_ENTRY entry, void* argument, u32) {
    return Spawn(
        name, priority, stack,
        [](void* fn, void* arg) -> u32 { return reinterpret_cast<OS_TASK_ENTRY>(fn)(arg); },
        reinterpret_cast<void*>(entry), argument);
}

int OS_TaskJoin(u32 id) { return Join(id, kForever); }

int OS_TaskJoinMsec(u32 id, u32 ms) { return Join(id, static_cast<u64>(ms) * 1000u); }

int OS_TaskDelete(u32 id) {
    auto [lk, self, task] = EnterObject(Tasks(), id);
    if (!task) return -1;
    if (!task->ended) {
        // Still running (or deleting itself): it is freed when it ends.
        task->deleteWhenEnded = true;
        return 0;
    }
    // Does nothing when an earlier join has reaped the thread; then only the entry is left to
    // remove.
    JoinThread(lk, task);
    Tasks().remove(id);
    task->gone = true;
    return 0;
}

void OS_TaskExit(void) {
    {
        Lock lk;
        Enter(lk);
        if (!tTask) {
            Log("OS_TaskExit: called from a thread that is not a task");
            return;
        }
    }
    pthread_exit(nullptr);
}

u32 OS_TaskIdSelf(void) {
    Lock lk;
    ThreadCtx* self = Enter(lk);
    return self->id;
}

int OS_TaskNameSelf(char* name, u32 size) {
    if (!name || size == 0) return -1;
    Lock lk;
    ThreadCtx* self = Enter(lk);
    // One byte is kept for the terminator: with size 8, a name of 10 characters is cut to 7.
    const size_t n = std::min<size_t>(self->name.size(), size - 1);
    std::memcpy(name, self->name.data(), n);
    name[n] = '\0';
    return 0;
}

int OS_TaskDelay(u32 ticks) { return Delay(ticks); }

int OS_TaskDelayMsec(u32 ms) { return Delay(static_cast<u64>(ms) * 1000u); }

int OS_TaskYield(void) {
    // On the virtual clock the entry of the zero delay passes the turn; on the real clock that
    // entry gives up no processor, so the system is asked to.
    if (!IsVirtual()) sched_yield();
    return OS_TaskDelay(0);
}

}  // extern "C"

u32 OS_TaskSpawnAny(const char* name, u32 priority, u32 stack, u32 (*invoke)(void* fn, void* argument), void* fn,
                    void* argument) {
    return Spawn(name, priority, stack, invoke, fn, argument);
}
