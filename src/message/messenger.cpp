/*
 * Carries messages from SendMsg through the OS queue to TaskCaller, which runs each one and then
 * deletes its carrier. That delete releases the queued reference or wakes the waiting sender, so
 * run and dropped entries end alike. A synchronous carrier only borrows the holder on the sender's
 * stack, hence the handshake of semaphore and done.
 */
#include "message/messenger.h"

#include "message/task_loop.h"
#include "os/os.h"
#include "util/log.h"

template <class Holder>
MessengerBase<Holder>::MessageCarrierSync::~MessageCarrierSync() {
    OS_SemGive(semaphore);
    // The sender still reads this carrier until it has set done.
    while (!done.load(std::memory_order_acquire)) OS_TaskDelayMsec(10);
    OS_SemDelete(semaphore);
}

template <class Holder>
MessengerBase<Holder>::MessageCarrierAsync::~MessageCarrierAsync() {
    delete this->holder;
}

template <class Holder>
int MessengerBase<Holder>::TaskCaller(void* messenger) {
    auto* self = static_cast<MessengerBase*>(messenger);
    // A failed receive ends the task as the null entry does.
    TaskLoop<MessageCarrier*> loop(self->queue_, {.name = "Messenger", .onFailure = ReceiveFailure::End});
    (void)loop.Run([self](MessageCarrier* entry) {
        if (!entry) return LoopStep::End;
        self->Deliver(*entry->holder);
        // Must follow Deliver: it wakes a synchronous sender, who takes that as the end of the
        // run.
        delete entry;
        return LoopStep::Next;
    });
    OS_TaskExit();
    return 0;
}

template class MessengerBase<MessageBaseHolder>;

void Messenger::Deliver(MessageBaseHolder& holder) { holder(); }

bool Messenger::DropQueued() {
    MessageCarrier* entry = nullptr;
    bool ending = false;
    while (OS_MsgQRemove(queue_, &entry, kMessengerEntrySize) == OS_OK) {
        if (entry == nullptr) ending = true;
        delete entry;
        // Back to null because the send below posts this variable: from A, null, B only one null
        // returns.
        entry = nullptr;
    }
    return !ending || OS_MsgQSend(queue_, &entry, kMessengerEntrySize, OS_NO_WAIT, 0) == OS_OK;
}

int Messenger::SendMsg(MessageBase* message, bool sync) {
    if (!message) {
        AppLog("%s: NULL message\n", "Messenger::SendMsg");
        return -1;
    }
    // Taken before the queue test, so a new message (count 0 to 1) is deleted on return if nobody
    // else holds it.
    MessageBaseHolder holder(message);
    if (!queue_) return 0;

    if (!sync) {
        // The copy raises the count to 2; after the post the task may delete the entry at any
        // moment.
        MessageCarrier* entry = new MessageCarrierAsync(holder);
        if (OS_MsgQSend(queue_, &entry, kMessengerEntrySize, OS_WAIT_FOREVER, 0) != 0) {
            AppLog("%s: OS_MsgQSend failed\n", "Messenger::SendMsg");
            delete entry;
            return -1;
        }
        return 0;
    }

    const u32 sem = OS_SemBCreate(0, 0);
    if (!sem) {
        AppLog("%s: OS_SemBCreate failed\n", "Messenger::SendMsg");
        return -1;
    }
    auto* carrier = new MessageCarrierSync(&holder, sem);
    MessageCarrier* entry = carrier;
    if (OS_MsgQSend(queue_, &entry, kMessengerEntrySize, OS_WAIT_FOREVER, 0) != 0) {
        AppLog("%s: OS_MsgQSend failed\n", "Messenger::SendMsg");
        // No task will receive this carrier, so without done its destructor would poll for ever.
        carrier->done.store(1, std::memory_order_release);
        delete carrier;
        return -1;
    }
    (void)OS_SemTakeTrack(sem, OS_WAIT_FOREVER, __FILE__, __LINE__);
    // The task frees the carrier as soon as it sees done: the last touch.
    carrier->done.store(1, std::memory_order_release);
    return 0;
}
