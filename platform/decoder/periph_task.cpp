/*
 * Pairs one OS queue with the task that reads it. The queue is stored before the task is spawned,
 * because the task may ask for it at once. Stopping goes the other way: exit message, join, and
 * only then is the queue deleted.
 */
#include "decoder/periph_task.h"

#include "decoder/periph_log.h"
#include "os/os.h"

namespace standin {
namespace {
constexpr u32 kPriority = 100;
constexpr u32 kStack = 256 * 1024;
}  // namespace

bool PeriphTask::start(const char* name, u32 depth, u32 messageSize, Entry entry, void* argument) {
    const u32 queue = OS_MsgQCreate(depth, messageSize, 0);
    if (queue == 0) {
        PeriphLog("%s: OS_MsgQCreate failed", name);
        return false;
    }
    queue_.store(queue);
    const u32 task = OS_TaskSpawnParam(name, kPriority, kStack, entry, argument);
    if (task == 0 || task == OS_INVALID_HANDLE) {
        PeriphLog("%s: OS_TaskSpawnParam failed", name);
        queue_.store(0);
        OS_MsgQDelete(queue);
        return false;
    }
    task_.store(task);
    return true;
}

void PeriphTask::stop(const void* exitMessage, u32 size) {
    // The exchange makes post fail from here on and lets only one stop call join the task.
    const u32 task = task_.exchange(0);
    const u32 queue = queue_.load();
    if (task != 0) {
        OS_MsgQSend(queue, exitMessage, size, OS_WAIT_FOREVER, OS_MSG_PRI_URGENT);
        OS_TaskJoin(task);
        OS_TaskDelete(task);
    }
    queue_.store(0);
    if (queue != 0) OS_MsgQDelete(queue);
}

bool PeriphTask::post(const void* message, u32 size) {
    const u32 queue = queue_.load();
    return queue != 0 && task_.load() != 0 &&
           OS_MsgQSend(queue, message, size, OS_NO_WAIT, OS_MSG_PRI_NORMAL) == 0;
}

}  // namespace standin

namespace standin {

// The caller holds no lock here, so the task can finish its callback.
void CallbackInFlight::Pause() { (void)OS_TaskDelayMsec(1); }

}  // namespace standin
