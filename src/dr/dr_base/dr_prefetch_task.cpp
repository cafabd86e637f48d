// The prefetch task, its one-deep command queue with the "PlayQueueEnabled"
// gate, the status queries, abort and stop.
#include <cstring>
#include <new>

#include "dr/dr_base/dr_prefetch.h"
#include "util/log.h"
#include "util/stated_wait.h"

u32 DRPrefetch::TaskEntry(void* self) {
    static_cast<DRPrefetch*>(self)->TaskLoop();
    OS_TaskExit();
    return 0;
}

void DRPrefetch::TaskLoop() {
    while (!exit_) {
        busy_ = 0;
        // Waits while the queue is disabled; held while a command is taken.
        OS_SemTakeTrack(PlayQueueEnabled_, OS_WAIT_FOREVER, __FILE__, __LINE__);
        if (!exit_ && !abort_) {
            u8* slot = commandStream_->ReceiveMsg(static_cast<i32>(OS_GetTickRate() / 10));
            if (slot && !exit_) {
                busy_ = 1;
                tagPlayCmdMessage message;
                std::memcpy(&message, slot, sizeof message);
                commandStream_->ReleaseMsg(slot);
                // The context is current before a blocking Play returns, so
                // that the caller's next status query sees it.
                currentContext_.store(message.command.context, std::memory_order_release);
                if (message.semaphore) OS_SemGive(message.semaphore);
                if (commandStream_->NumFull() == 0 && callback_) drNotify(DR_EVENT_COMMAND_TAKEN, 0);
                (void)dataRetrieve(message.command);
                // Not busy during the pause before the next pass: a play that
                // asks in between is queued behind an idle task.
                busy_ = 0;
            } else if (slot) {
                commandStream_->ReleaseMsg(slot);
            } else {
                OS_TaskDelay(OS_GetTickRate() / 25);
            }
        }
        // After a command this is the second give: dataRetrieve gave it already.
        OS_SemGive(PlayQueueEnabled_);
        if (exit_) break;
        OS_TaskDelay(OS_GetTickRate() / 50);
    }
    busy_ = 0;
}

void DRPrefetch::Play(const tagPlayCmd& command, int block) {
    if (!commandStream_) {
        AppLog("DRPrefetch::Play: not configured");
        return;
    }
    u8* slot = commandStream_->GetMsg(OS_WAIT_FOREVER);
    if (!slot) {
        AppLog("DRPrefetch::Play: no command slot");
        return;
    }
    std::memset(slot, 0, commandStream_->msgSize_);
    auto* message = new (slot) tagPlayCmdMessage;
    // Any non-zero block waits, so it must also hand the semaphore over.
    message->semaphore = block ? PlayBlock_ : 0;
    message->unused = 0;
    message->command = command;
    if (commandStream_->SendMsg(slot, OS_WAIT_FOREVER) != 0) {
        AppLog("DRPrefetch::Play: could not queue the command");
        commandStream_->ReleaseMsg(slot);
        return;
    }
    if (block) OS_SemTakeTrack(PlayBlock_, OS_WAIT_FOREVER, __FILE__, __LINE__);
}

i32 DRPrefetch::QueueControl(tagDR_QUEUE_CMD command) {
    switch (command) {
        case DR_QUEUE_ENABLE:
            if (queueEnabled_ || !PlayQueueEnabled_) return -1;
            OS_SemGive(PlayQueueEnabled_);
            queueEnabled_ = 1;
            return 0;
        case DR_QUEUE_DISABLE:
            if (!queueEnabled_ || !PlayQueueEnabled_) return -1;
            // Waits while the task takes a command or polls the empty queue, not
            // for a command under way (its dataRetrieve gave the gate back).
            {
                StatedWaitScope tally(StatedWait::kDrQueueGate);
                OS_SemTakeTrack(PlayQueueEnabled_, OS_WAIT_FOREVER, __FILE__, __LINE__);
            }
            queueEnabled_ = 0;
            return 0;
        case DR_QUEUE_DROP: {
            if (!commandStream_) return -1;
            u32 dropped = 0;
            u8* slot = nullptr;
            while (OS_MsgQRemove(commandStream_->fullList_, &slot, sizeof slot) == 0 && slot) {
                commandStream_->ReleaseMsg(slot);
                ++dropped;
            }
            return dropped ? 0 : -1;
        }
    }
    return -1;
}

void* DRPrefetch::GetNextContext() {
    if (!commandStream_) return nullptr;
    u8* slot = commandStream_->ReceiveMsg(OS_NO_WAIT);
    if (!slot) return nullptr;
    void* context = reinterpret_cast<tagPlayCmdMessage*>(slot)->command.context;
    // Back into the queue, so that it is left as it was.
    if (commandStream_->SendMsg(slot, OS_WAIT_FOREVER) != 0) commandStream_->ReleaseMsg(slot);
    return context;
}

i32 DRPrefetch::GetStatus(_tagDR_STATCMD command, uintptr_t* out) {
    if (!out) return -4;
    switch (command) {
        case DR_STAT_BUSY:
            *out = busy_;
            break;
        case DR_STAT_QUEUES: {
            uintptr_t bits = 0;
            if (output_ && output_->NumFull() == 0) bits |= 1;
            if (commandStream_ && commandStream_->NumFull() != 0) bits |= 2;
            *out = bits;
            break;
        }
        case DR_STAT_CONTEXT:
            *out = reinterpret_cast<uintptr_t>(GetContext());
            break;
        case DR_STAT_NEXT_CONTEXT:
            *out = reinterpret_cast<uintptr_t>(GetNextContext());
            break;
        case DR_STAT_CELL_POSITION:
            *out = GetCellPosition();
            break;
        case DR_STAT_PLAY_RATE:
            *out = GetPlayRate();
            break;
    }
    return 0;
}

u32 DRPrefetch::Abort() {
    abort_ = 1;
    const u32 wasEnabled = queueEnabled_;
    (void)QueueControl(DR_QUEUE_DISABLE);
    // Releases a send of the command under way that waits on flow control.
    if (NotifyFull_) OS_SemGive(NotifyFull_);
    {
        StatedWaitScope tally(StatedWait::kDrAbortBusy);
        while (busy_) OS_TaskDelay(OS_GetTickRate() / 50);
    }
    (void)QueueControl(DR_QUEUE_DROP);
    abort_ = 0;
    return wasEnabled;
}

void DRPrefetch::Stop(int reset) {
    const u32 wasEnabled = Abort();
    (void)Flush(0, nullptr);
    if (reset) ResetParams();
    if (wasEnabled) (void)QueueControl(DR_QUEUE_ENABLE);
}
