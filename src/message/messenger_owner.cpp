#include "message/messenger.h"
#include "message/task_loop.h"
#include "os/os.h"
#include "util/log.h"

namespace {

bool IsTask(u32 task) { return task != 0 && task != OS_INVALID_HANDLE; }

}  // namespace

int MessengerStart(Messenger* messenger, const char* name, u32 priority, u32 stack, u32 depth) {
    if (!messenger) {
        AppLog("%s: NULL messenger\n", "MessengerStart");
        return -1;
    }
    if (messenger->queue_ || messenger->task_) {
        AppLog("%s: messenger already started\n", "MessengerStart");
        return -1;
    }
    const u32 queue = OS_MsgQCreate(depth, kMessengerEntrySize, 0);
    if (!queue) {
        AppLog("%s: OS_MsgQCreate failed\n", "MessengerStart");
        return -1;
    }
    messenger->queue_ = queue;
    // TaskCaller reads its argument as the base class.
    MessengerBase<MessageBaseHolder>* base = messenger;
    const u32 task = OS_TaskSpawnParam(name, priority, stack, &Messenger::TaskCaller, base, 0);
    if (!IsTask(task)) {
        // Without a task, a queue would take posts that never run.
        AppLog("%s: OS_TaskSpawnParam(\"%s\") failed\n", "MessengerStart", name ? name : "");
        messenger->queue_ = 0;
        OS_MsgQDelete(queue);
        return -1;
    }
    messenger->task_ = task;
    return 0;
}

void MessengerStop(Messenger* messenger) {
    if (!messenger) return;
    if (messenger->queue_) {
        Messenger::MessageCarrier* none = nullptr;
        (void)OS_MsgQSend(messenger->queue_, &none, kMessengerEntrySize, OS_WAIT_FOREVER, 0);
    }
    if (IsTask(messenger->task_)) {
        OS_TaskJoin(messenger->task_);
        OS_TaskDelete(messenger->task_);
    }
    if (messenger->queue_) {
        // Entries behind the end order never run. Freeing their carriers drops
        // their messages and wakes a synchronous sender, which would otherwise
        // wait for ever.
        TaskLoop<Messenger::MessageCarrier*> loop(messenger->queue_, {.name = "Messenger"});
        (void)loop.Drain([](Messenger::MessageCarrier* left) { delete left; });
        OS_MsgQDelete(messenger->queue_);
    }
    delete messenger;
}
