// Construction, configuration, tear-down and the defaults of the prefetcher base.
#include "dr/dr_base/dr_prefetch.h"

#include <cstring>

#include "util/log.h"

// The device semaphore is shared by all prefetchers. It is created and deleted only under
// OS_TaskLock, so two tasks cannot both make it or delete it while the other is creating it.
std::atomic<u32> DRPrefetch::deviceSemaphore_{0};
std::atomic<u32> DRPrefetch::liveObjects_{0};
std::atomic<u8> DRPrefetch::instanceCounter_{0};

namespace {

// A task id of 0 or 0xFFFFFFFF means none was made.
bool Spawned(u32 task) { return task != 0 && task != OS_INVALID_HANDLE; }

}  // namespace

DRPrefetch::DRPrefetch() {
    // The number is a byte and wraps: the 257th object gets 0 again, so it does not identify an
    // object for good.
    instance_ = instanceCounter_.fetch_add(1, std::memory_order_relaxed);
    liveObjects_.fetch_add(1, std::memory_order_acq_rel);
}

DRPrefetch::~DRPrefetch() {
    destroy();
    // The task has been joined by now and can no longer touch the ring.
    OS_MemFree(contextRing_);
    contextRing_ = nullptr;
    contextRingCount_ = 0;
    // Two prefetchers ending at once each see the other in destroy(); the
    // last one out deletes the device semaphore here.
    if (OS_TaskLock() == 0) {
        // fetch_sub yields the count before the subtraction, so 1 means this was the last object.
        // With two alive, the first to get here reads 2 and leaves the semaphore, the second reads
        // 1 and deletes it.
        if (liveObjects_.fetch_sub(1, std::memory_order_acq_rel) == 1) DeleteDeviceSemaphore();
        OS_TaskUnlock();
    } else {
        liveObjects_.fetch_sub(1, std::memory_order_acq_rel);
    }
}

u32 DRPrefetch::GetPlayRate() {
    AppLog("%s:%u - need to implement\n", __FILE__, __LINE__);
    return 0;
}

u32 DRPrefetch::GetStackSize() { return kPrefetchStackSize; }

void* DRPrefetch::GetContext() { return currentContext_.load(std::memory_order_acquire); }

u32 DRPrefetch::GetCellPosition() {
    AppLog("%s:%u - need to implement\n", __FILE__, __LINE__);
    return 0xFFFFF;
}

u32 DRPrefetch::GetBufferingLevel() { return kBaseBufferingLevel; }

// Works on the prefetcher's own output; before Configure that is null and the answer is 0.
u32 DRPrefetch::Flush(u32 keep, void*) { return FlushStream(keep, output_); }

void DRPrefetch::ResetParams() {}

i32 DRPrefetch::AngleChange(tagAngleCmd*) {
    AppLog("%s:%u - need to implement", __FILE__, __LINE__);
    return -1;
}

i32 DRPrefetch::StopAtChangePoint(int, u32*, void**) {
    AppLog("%s:%u - need to implement", __FILE__, __LINE__);
    return -1;
}

i32 DRPrefetch::SetSpeed(tagSpeedCmd*) {
    AppLog("%s:%u - need to implement", __FILE__, __LINE__);
    return -1;
}

u32 DRPrefetch::getTimestamp(u32 time, int) { return time; }

void DRPrefetch::SetCapabilities(const u32 capabilities[kDriveCapabilityWords]) {
    // The size must come from the member array: the parameter is really a pointer, and its sizeof
    // would be that of a pointer.
    std::memcpy(capabilities_, capabilities, sizeof capabilities_);
}

i32 DRPrefetch::Configure(void* loader, cStream* output, DR_EVENT_HANDLER callback, void* context) {
    if (loader_) {
        AppLog("DRPrefetch has already been Configured! Need to delete before reconfigure!");
        return -3;
    }
    // The ring holds one entry per output slot plus two, counted in a byte.
    if (!output || output->depth_ <= 0 || output->depth_ > 0xFF - 2) {
        AppLog("DRPrefetch: invalid output stream for Configure!");
        // Nothing has been made or stored yet, so this path needs no destroy().
        return -1;
    }
    exit_ = 0;
    abort_ = 0;
    loader_ = loader;
    callback_ = callback;
    output_ = output;
    context_ = context;

    // A depth of 8 gives 10 entries, or 10,400 bytes. The largest depth let through, 253, gives
    // 255, which still fits the byte.
    contextRingCount_ = static_cast<u8>(output->depth_ + 2);
    contextRingIndex_ = 0;
    contextRing_ = static_cast<u8*>(OS_MemAlloc(contextRingCount_ * kContextRingEntryBytes));
    if (!contextRing_) {
        AppLog("DRPrefetch: Unable to allocate the context ring!");
        // destroy() does not touch the ring's fields, so the count is cleared here to match the
        // null pointer.
        contextRingCount_ = 0;
        destroy();
        return -1;
    }
    std::memset(contextRing_, 0, contextRingCount_ * kContextRingEntryBytes);

    commandStream_ = new cStream;
    commandBlock_ = static_cast<u8*>(OS_MemAlloc(sizeof(tagPlayCmdMessage)));
    if (!commandStream_ || !commandBlock_ ||
        commandStream_->Initialize(commandBlock_, sizeof(tagPlayCmdMessage), 1, "DR_DATAQUEUE") != 0) {
        AppLog("DRCreate: Unable to create PlayQueue!");
        destroy();
        return -1;
    }
    PlayBlock_ = OS_SemBCreateNamed(0, 0, "PlayBlock");
    if (!PlayBlock_) {
        AppLog("\nDRPrefetch: Unable to create DR semaphores !");
        destroy();
        return -1;
    }
    NotifyFull_ = OS_SemBCreateNamed(0, 0, "NotifyFull");
    // A failed NotifyFull skips this creation and then the device semaphore as well; the single
    // test further down catches all three cases.
    PlayQueueEnabled_ = NotifyFull_ ? OS_SemBCreateNamed(0, 0, "PlayQueueEnabled") : 0;
    bool deviceOk = false;
    if (PlayQueueEnabled_ && OS_TaskLock() == 0) {
        // Looked up under the lock, so the first prefetcher to get here makes the semaphore and
        // later ones share it.
        if (!deviceSemaphore_.load(std::memory_order_acquire))
            deviceSemaphore_.store(OS_SemBCreateNamed(0, 1, "DeviceSemaphore"), std::memory_order_release);
        deviceOk = deviceSemaphore_.load(std::memory_order_acquire) != 0;
        OS_TaskUnlock();
    }
    if (!NotifyFull_ || !PlayQueueEnabled_ || !deviceOk) {
        AppLog("\nDRPrefetch: Unable to create DR semaphores!");
        destroy();
        return -1;
    }
    // Spawned last because the task may run at once with this object, and the queue and semaphores
    // must exist by then. GetStackSize is virtual, so a subclass can ask for a different stack.
    const u32 task =
        OS_TaskSpawnParam("DR Prefetch Task", kPrefetchPriority, GetStackSize(), &TaskEntry, this, 0);
    if (!Spawned(task)) {
        AppLog("\nDRPrefetch: Unable to spawn DRPrefetch Task!");
        destroy();
        return -1;
    }
    // Stored only after a successful spawn: destroy() takes a nonzero task_ as a task to abort and
    // join.
    task_ = task;
    return 0;
}

// Ends the task first, then deletes the semaphores and the command stream it works with. Handles
// are zeroed as they are released, because the destructor runs this again after a failed Configure
// has already done so.
void DRPrefetch::destroy() {
    if (task_) {
        // Set before the gate opens below, so that the task finds it when it gets through.
        exit_ = 1;
        (void)Abort();
        // After the abort the queue is disabled: enabling it lets the task
        // reach its exit test.
        (void)QueueControl(DR_QUEUE_ENABLE);
        OS_TaskJoin(task_);
        OS_TaskDelete(task_);
        task_ = 0;
    }
    for (u32* sem : {&PlayBlock_, &PlayQueueEnabled_, &NotifyFull_}) {
        if (*sem) OS_SemDelete(*sem);
        *sem = 0;
    }
    queueEnabled_ = 0;
    if (OS_TaskLock() == 0) {
        // The device semaphore lives while any other prefetcher does.
        if (liveObjects_.load(std::memory_order_acquire) == 1) DeleteDeviceSemaphore();
        OS_TaskUnlock();
    }
    StreamTearDown(commandStream_, commandBlock_);
    commandStream_ = nullptr;
    commandBlock_ = nullptr;
    output_ = nullptr;
    loader_ = nullptr;
}

void DRPrefetch::DeleteDeviceSemaphore() {
    // Reading and clearing in one step means that a second caller gets 0 and deletes nothing.
    const u32 device = deviceSemaphore_.exchange(0, std::memory_order_acq_rel);
    if (device) OS_SemDelete(device);
}

u32 notifyFull_cb(void* semaphore) {
    // The pointer carries the semaphore's id itself, not an address; drSendStream does the
    // opposite cast when it registers this callback.
    return static_cast<u32>(OS_SemGive(static_cast<u32>(reinterpret_cast<uintptr_t>(semaphore))));
}

DeviceLock::DeviceLock() {
    const u32 device = DRPrefetch::DeviceSemaphore();
    // held_ stays 0 if there is no semaphore or the take fails, so the destructor gives back only
    // what was really taken.
    if (device && OS_SemTakeTrack(device, OS_WAIT_FOREVER, __FILE__, __LINE__) == 0) held_ = device;
}

DeviceLock::~DeviceLock() {
    if (held_) OS_SemGive(held_);
}
