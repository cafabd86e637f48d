/*
 * Copies each module's live counts into the caller's record after clearing it; the counts are read
 * one after another, not as one snapshot.
 */
#include "os/os.h"
#include "os_internal.h"
#include "os_sched.h"

extern "C" void OS_GetAccounting(OS_ACCOUNTING* out) {
    if (!out) return;
    os::Order();
    *out = {};
    out->tasks = os::LiveTasks();
    out->queues = os::LiveQueues();
    out->semaphores = os::LiveSemaphores();
    out->timers = os::LiveTimers();
    out->pools = os::LivePools();
    out->allocations = os::LiveAllocations(&out->allocatedBytes);
    out->files = os::LiveFiles();
}
