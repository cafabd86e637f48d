/*
 * Checks the message queue's order, limits, time-outs and handling of bad handles, mostly from a
 * single task with calls that do not wait. The Queue struct owns a queue for the length of a
 * scope, and Send and Received move single u32 values through it and fail the test if the call
 * fails. Only the last test needs a second task: it blocks in a receive until the queue is deleted
 * under it.
 */
#include <gtest/gtest.h>

#include "os/os.h"
#include "recorders/os_leak_check.h"

namespace {

// With no wait, a full or empty queue answers at once, so a wrong count fails a test instead of
// hanging it.
constexpr i32 kNoWait = 0;

// Deletes its queue at the end of the scope. Hand on the id and not the struct, since a copy would
// delete the same queue again.
struct Queue {
    u32 id;
    explicit Queue(u32 depth, u32 size = sizeof(u32)) : id{OS_MsgQCreate(depth, size, 0)} {}
    ~Queue() { OS_MsgQDelete(id); }
};

u32 Received(u32 q) {
    // Returned if the receive fails, and unlike the values the tests send.
    u32 v = 0xDEAD;
    EXPECT_EQ(OS_MsgQReceive(q, &v, sizeof v, kNoWait), 0);
    return v;
}

void Send(u32 q, u32 v, u32 priority = OS_MSG_PRI_NORMAL) {
    // ASSERT returns from this function alone, so the calling test carries on after a failed send.
    ASSERT_EQ(OS_MsgQSend(q, &v, sizeof v, kNoWait, priority), 0);
}

TEST(OsQueue, FirstInFirstOutAndRemoveTakesTheNewest) {
    OsLeakCheck leaks;
    {
        // The inner block makes the queue go away before the leak check looks.
        Queue q(4);
        for (u32 v : {1u, 2u, 3u, 4u}) Send(q.id, v);
        EXPECT_EQ(OS_MsgQNumMsgs(q.id), 4);
        u32 v = 0;
        // Remove takes from the back: 4 goes first, the two receives take 1 and 2 from the front,
        // and the next remove finds 3.
        EXPECT_EQ(OS_MsgQRemove(q.id, &v, sizeof v), 0);
        EXPECT_EQ(v, 4u);
        EXPECT_EQ(Received(q.id), 1u);
        EXPECT_EQ(Received(q.id), 2u);
        EXPECT_EQ(OS_MsgQRemove(q.id, &v, sizeof v), 0);
        EXPECT_EQ(v, 3u);
        EXPECT_EQ(OS_MsgQRemove(q.id, &v, sizeof v), OS_TIMEOUT) << "empty queue";
    }
    leaks.expectNothingLeft();
}

TEST(OsQueue, UrgentMessageIsReceivedFirstAndTheRingWrapsIntact) {
    Queue q(3);
    Send(q.id, 1);
    Send(q.id, 2);
    // Fills the third and last place but goes ahead of 1 and 2. Receiving it frees a place for 3,
    // which makes the ring wrap.
    Send(q.id, 9, OS_MSG_PRI_URGENT);
    EXPECT_EQ(Received(q.id), 9u);
    Send(q.id, 3);
    EXPECT_EQ(Received(q.id), 1u);
    EXPECT_EQ(Received(q.id), 2u);
    EXPECT_EQ(Received(q.id), 3u);
}

TEST(OsQueue, FullQueueWithoutWaitFailsAndResetEmptiesIt) {
    Queue q(2);
    Send(q.id, 1);
    Send(q.id, 2);
    u32 v = 3;
    EXPECT_EQ(OS_MsgQSend(q.id, &v, sizeof v, kNoWait, 0), OS_TIMEOUT);
    EXPECT_EQ(OS_MsgQReset(q.id), 0);
    EXPECT_EQ(OS_MsgQNumMsgs(q.id), 0);
    Send(q.id, 7);
    EXPECT_EQ(Received(q.id), 7u);
}

TEST(OsQueue, ShortMessageIsZeroFilledAndOversizedMessageRefused) {
    Queue q(2, 8);
    const u8 two[2] = {0xAA, 0xBB};
    ASSERT_EQ(OS_MsgQSend(q.id, two, sizeof two, kNoWait, 0), 0);
    u8 out[8];
    // The filler is not zero, so the zeros found in bytes 2 to 7 were written by the receive.
    std::fill(std::begin(out), std::end(out), 0x55);
    ASSERT_EQ(OS_MsgQReceive(q.id, out, sizeof out, kNoWait), 0);
    EXPECT_EQ(out[0], 0xAA);
    EXPECT_EQ(out[1], 0xBB);
    for (int i = 2; i < 8; ++i) EXPECT_EQ(out[i], 0) << i;
    const u8 big[9] = {};
    EXPECT_EQ(OS_MsgQSend(q.id, big, sizeof big, kNoWait, 0), -1);
}

TEST(OsQueue, ReceiveTimesOutAfterExactlyItsTimeOut) {
    if (OS_GetClock() != OS_CLOCK_VIRTUAL) GTEST_SKIP() << "measures virtual time";
    Queue q(1);
    const u64 start = OS_GetTicks64();
    u32 v;
    // A tenth of the tick rate is a tenth of a second, which must come to exactly 100000 ticks on
    // the virtual clock.
    EXPECT_EQ(OS_MsgQReceive(q.id, &v, sizeof v, static_cast<i32>(OS_GetTickRate() / 10)), OS_TIMEOUT);
    EXPECT_EQ(OS_GetTicks64() - start, 100000u);
}

TEST(OsQueue, BadHandlesAreRefused) {
    u32 v = 0;
    for (u32 handle : {0u, 0xFFFFFFFFu, 0x20FFFFFFu}) {
        EXPECT_EQ(OS_MsgQSend(handle, &v, sizeof v, kNoWait, 0), -1);
        EXPECT_EQ(OS_MsgQReceive(handle, &v, sizeof v, kNoWait), -1);
        EXPECT_EQ(OS_MsgQNumMsgs(handle), -1);
        EXPECT_EQ(OS_MsgQDelete(handle), -1);
    }
    EXPECT_EQ(OS_MsgQCreate(0, 4, 0), 0u);
}

// Shared with the receiving task. The result starts at 99, which no receive here returns, so a
// task that never finished its call is noticed.
struct Waiter {
    u32 queue;
    int result = 99;
};

u32 ReceiveForever(void* arg) {
    auto* w = static_cast<Waiter*>(arg);
    u32 v;
    w->result = OS_MsgQReceive(w->queue, &v, sizeof v, OS_WAIT_FOREVER);
    return 0;
}

TEST(OsQueue, DeletingAQueueReleasesItsWaiterWithAFailure) {
    OsLeakCheck leaks;
    Waiter w{OS_MsgQCreate(1, 4, 0)};
    const u32 task = OS_TaskSpawnParam("receiver", 128, 8192, ReceiveForever, &w, 0);
    ASSERT_NE(task, OS_INVALID_HANDLE);
    OS_TaskDelayMsec(10);  // the receiver is waiting now
    EXPECT_EQ(OS_MsgQDelete(w.queue), 0);
    // The join comes before the result is read, because it is a plain int written by the other
    // task, and w has to outlive that task.
    EXPECT_EQ(OS_TaskJoin(task), 0);
    EXPECT_EQ(OS_TaskDelete(task), 0);
    EXPECT_EQ(w.result, -1);
    leaks.expectNothingLeft();
}

}  // namespace
