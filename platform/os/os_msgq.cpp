/*
 * Passes messages between tasks through bounded rings found by id. A send waits while the ring is
 * full and a receive while it is empty, each on its own waiter list, and either one wakes the
 * first waiter of the other side when done. Woken tasks test the count again, as another task may
 * have been quicker. Deletion sets `gone` before waking everybody, and each waiter's shared
 * pointer keeps the queue alive until it has seen that.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "os_handles.h"
#include "os_internal.h"
#include "os_sched.h"

namespace os {
namespace {

// A ring of depth fixed-size slots; urgent messages enter at the head.
struct Queue {
    u32 id = 0;
    u32 depth = 0;
    u32 size = 0;
    std::vector<u8> slots;
    u32 head = 0;
    u32 count = 0;
    bool gone = false;  // deleted: its waiters return -1
    std::mutex mutex;
    std::vector<ThreadCtx*> receivers;
    std::vector<ThreadCtx*> senders;

    // Slot i counts from the oldest message: with depth 4 and head 3, slot(2) is index (3 + 2) % 4
    // = 1.
    u8* slot(u32 i) { return slots.data() + static_cast<size_t>((head + i) % depth) * size; }
};

HandleTable<Queue>& Queues() {
    static auto* t = new HandleTable<Queue>(Kind::Queue);
    return *t;
}

}  // namespace

u32 LiveQueues() { return Queues().size(); }

}  // namespace os

using namespace os;

extern "C" {

u32 OS_MsgQCreate(u32 depth, u32 size, u32) {
    if (depth == 0 || size == 0) return 0;
    Lock lk;
    Enter(lk);
    auto q = std::make_shared<Queue>();
    q->depth = depth;
    q->size = size;
    q->slots.assign(static_cast<size_t>(depth) * size, 0);
    q->id = Queues().add(q);
    return q->id;
}

int OS_MsgQSend(u32 id, const void* message, u32 size, i32 timeout, u32 priority) {
    auto [lk, self, q] = EnterObject(Queues(), id);
    if (!q || !message || size > q->size) return -1;
    const u64 deadline = DeadlineAfterTicks(timeout);
    while (q->count == q->depth) {
        if (timeout == 0) return OS_TIMEOUT;
        q->senders.push_back(self);
        const bool woken = Block(lk, self, deadline, {"OS_MsgQSend", {"queue", q->id}});
        Forget(q->senders, self);
        if (q->gone) return -1;
        // A timeout with room in the ring still goes on to send.
        if (!woken && q->count == q->depth) return OS_TIMEOUT;
    }
    u8* slot;
    if (priority == OS_MSG_PRI_URGENT) {
        // Depth is added first so that head 0 does not wrap below zero: with depth 4 it becomes 3.
        // Of several urgent messages, the latest is received first.
        q->head = (q->head + q->depth - 1) % q->depth;
        slot = q->slot(0);
    } else {
        slot = q->slot(q->count);
    }
    std::memcpy(slot, message, size);
    // Clears what an earlier, longer message left in the slot.
    std::memset(slot + size, 0, q->size - size);
    q->count++;
    WakeFirstOutside(lk, q->receivers);
    return 0;
}

int OS_MsgQReceive(u32 id, void* buffer, u32 size, i32 timeout) {
    auto [lk, self, q] = EnterObject(Queues(), id);
    if (!q || !buffer) return -1;
    const u64 deadline = DeadlineAfterTicks(timeout);
    while (q->count == 0) {
        if (timeout == 0) return OS_TIMEOUT;
        q->receivers.push_back(self);
        const bool woken = Block(lk, self, deadline, {"OS_MsgQReceive", {"queue", q->id}});
        Forget(q->receivers, self);
        if (q->gone) return -1;
        if (!woken && q->count == 0) return OS_TIMEOUT;
    }
    // A shorter buffer gets only the start of the message, yet the whole message is consumed.
    std::memcpy(buffer, q->slot(0), std::min(size, q->size));
    q->head = (q->head + 1) % q->depth;
    q->count--;
    WakeFirstOutside(lk, q->senders);
    return 0;
}

// Takes the message at the tail, the opposite end from OS_MsgQReceive, and never waits.
int OS_MsgQRemove(u32 id, void* buffer, u32 size) {
    auto [lk, self, q] = EnterObject(Queues(), id);
    if (!q || !buffer) return -1;
    if (q->count == 0) return OS_TIMEOUT;
    std::memcpy(buffer, q->slot(q->count - 1), std::min(size, q->size));
    q->count--;
    WakeFirst(q->senders);
    return 0;
}

int OS_MsgQNumMsgs(u32 id) {
    auto [lk, self, q] = EnterObject(Queues(), id);
    return q ? static_cast<int>(q->count) : -1;
}

int OS_MsgQReset(u32 id) {
    auto [lk, self, q] = EnterObject(Queues(), id);
    if (!q) return -1;
    q->head = 0;
    q->count = 0;
    // The whole ring is free now, so more than one sender may proceed.
    WakeAll(q->senders);
    return 0;
}

int OS_MsgQDelete(u32 id) {
    auto [lk, self, q] = EnterObject(Queues(), id);
    if (!q) return -1;
    q->gone = true;
    WakeAll(q->receivers);
    WakeAll(q->senders);
    Queues().remove(id);
    return 0;
}

}  // extern "C"
