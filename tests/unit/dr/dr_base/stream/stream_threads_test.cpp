// A producer and a consumer task passing messages with pooled payloads, the
// producer held back by the level notification the way a prefetcher's send
// path is.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "cStream.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"

namespace {

constexpr u32 kMessages = 10000;
constexpr i32 kDepth = 16;
// The producer sends only once at most this many messages are queued, so the queue peaks at 5 of
// its 16 slots.
constexpr u32 kLevel = 4;
constexpr u32 kBuffers = 6;  // fewer than can be in flight: the producer also waits for buffers
constexpr u32 kBufferSize = 256;

// Shared by the test and both tasks. The stream, pool and semaphore are set before the tasks start
// and stay fixed while they run. The atomics are written by the consumer alone, so its check and
// update of maxQueued cannot race with another writer.
struct Pipe {
    cStream* stream = nullptr;
    cPayloadManager* pool = nullptr;
    u32 notifyFull = 0;
    std::atomic<u32> received{0};
    std::atomic<u32> outOfOrder{0};
    std::atomic<u32> badPayload{0};
    std::atomic<u32> maxQueued{0};
    std::atomic<bool> done{false};
};

// The argument is the semaphore's handle itself, widened to pointer size, and not an address to
// read from.
u32 GiveSemaphore(void* sem) {
    return static_cast<u32>(OS_SemGive(static_cast<u32>(reinterpret_cast<uintptr_t>(sem))));
}

// Polls until a buffer is free. Both tasks use the pool, so the request is made under the task
// lock, and the delay comes after the unlock so that the consumer can get in and release a buffer.
cPayload* TakeBuffer(cPayloadManager* pool) {
    for (;;) {
        if (OS_TaskLock() == 0) {
            cPayload* p = pool->GetPayload();
            OS_TaskUnlock();
            if (p) return p;
        }
        OS_TaskDelayMsec(1);
    }
}

u32 Producer(void* arg) {
    auto* pipe = static_cast<Pipe*>(arg);
    for (u32 seq = 0; seq < kMessages; ++seq) {
        cPayload* own = TakeBuffer(pipe->pool);
        std::memcpy(own->wr_ptr(), &seq, sizeof seq);
        (void)own->advance_wr_ptr(sizeof seq);

        u8* slot = nullptr;
        while (!(slot = pipe->stream->GetMsg(OS_GetTickRate() / 4))) {
        }
        // Clears the whole slot, since the copy further down covers just the size of the message
        // structure and the slot may hold an older message.
        std::memset(slot, 0, pipe->stream->msgSize_);
        cPEStreamMessage msg{};
        msg.formatWords[0] = seq;
        msg.endOfStream = seq + 1 == kMessages;
        for (;;) {
            if (OS_TaskLock() == 0) {
                msg.payload = REF_PAYLOAD(own);
                pipe->pool->ReleasePayload(own);
                OS_TaskUnlock();
                if (msg.payload) break;
            }
            OS_TaskDelayMsec(20);
        }
        std::memcpy(slot, &msg, sizeof msg);

        // Fires at once if at most 4 are queued, otherwise from the consumer's release that gets
        // there. An arming fires once, so each pass has one give for its one take. Taking the
        // semaphore without arming first could block forever.
        pipe->stream->SetLevelCallback(&GiveSemaphore, reinterpret_cast<void*>(uintptr_t{pipe->notifyFull}),
                                       kLevel);
        OS_SemTakeTrack(pipe->notifyFull, OS_WAIT_FOREVER, __FILE__, __LINE__);
        if (pipe->stream->SendMsg(slot, OS_WAIT_FOREVER) != 0) ADD_FAILURE() << "send " << seq;
    }
    return 0;
}

u32 Consumer(void* arg) {
    auto* pipe = static_cast<Pipe*>(arg);
    u32 expected = 0;
    while (expected < kMessages) {
        // Sampled before the receive, so the message about to be taken is counted.
        const u32 queued = pipe->stream->NumFull();
        if (queued > pipe->maxQueued) pipe->maxQueued = queued;
        u8* slot = pipe->stream->ReceiveMsg(OS_GetTickRate() / 10);
        if (!slot) continue;
        cPEStreamMessage msg;
        std::memcpy(&msg, slot, sizeof msg);
        // The expected number advances by one per message received, so a lost or swapped message
        // shows up here as a mismatch.
        if (msg.formatWords[0] != expected) pipe->outOfOrder++;
        u32 inBuffer = ~0u;
        // The producer wrote one u32 and advanced the write pointer by its size, so the view has
        // to be 4 bytes long before it is read.
        if (!msg.payload || msg.payload->wr_ptr() - msg.payload->rd_ptr() != sizeof inBuffer) {
            pipe->badPayload++;
        } else {
            std::memcpy(&inBuffer, msg.payload->rd_ptr(), sizeof inBuffer);
            if (inBuffer != expected) pipe->badPayload++;
        }
        while (OS_TaskLock() != 0) OS_TaskDelayMsec(1);
        pipe->pool->ReleasePayload(msg.payload);
        OS_TaskUnlock();
        // Comes after the last use of the slot, because the producer may refill it at once. This
        // call can also run the level callback, on this task.
        pipe->stream->ReleaseMsg(slot);
        ++expected;
        pipe->received = expected;
    }
    pipe->done = true;
    return 0;
}

TEST(StreamThreads, ProducerHeldBackByTheLevelNotificationDeliversEverythingInOrder) {
    OsLeakCheck leaks;
    std::vector<u8> memory(kBuffers * kBufferSize);
    Pipe pipe;
    pipe.pool = CreatePayloadMgr(memory.data(), kBuffers, kBufferSize);
    ASSERT_NE(pipe.pool, nullptr);
    u8* block = static_cast<u8*>(OS_MemAlloc(kDepth * kStreamMessageSize));
    pipe.stream = new cStream;
    ASSERT_EQ(pipe.stream->Initialize(block, kStreamMessageSize, kDepth, "pipe"), 0);
    pipe.notifyFull = OS_SemBCreateNamed(0, 0, "NotifyFull");
    ASSERT_NE(pipe.notifyFull, 0u);

    const u32 consumer = OS_TaskSpawnParam("consumer", 128, 0, &Consumer, &pipe);
    const u32 producer = OS_TaskSpawnParam("producer", 128, 0, &Producer, &pipe);
    ASSERT_NE(consumer, OS_INVALID_HANDLE);
    ASSERT_NE(producer, OS_INVALID_HANDLE);
    // The pool's busy share is read without its lock while both tasks run.
    u32 maxStatus = 0;
    while (!pipe.done) {
        maxStatus = std::max(maxStatus, pipe.pool->GetPayloadStatus());
        OS_TaskDelayMsec(1);
    }
    // Both tasks use pipe and the objects it points to, so they have to end before the results are
    // compared and anything is deleted.
    EXPECT_EQ(OS_TaskJoin(producer), 0);
    EXPECT_EQ(OS_TaskJoin(consumer), 0);
    OS_TaskDelete(producer);
    OS_TaskDelete(consumer);

    EXPECT_EQ(pipe.received, kMessages);
    EXPECT_EQ(pipe.outOfOrder, 0u);
    EXPECT_EQ(pipe.badPayload, 0u);
    EXPECT_LE(pipe.maxQueued, kLevel + 1) << "a send waits until at most the level is queued";
    EXPECT_LE(maxStatus, 100u);
    EXPECT_EQ(pipe.pool->GetPayloadStatus(), 0u) << "every buffer came back";
    for (u32 i = 0; i < kBuffers; ++i) EXPECT_EQ(pipe.pool->bases[i].refCount.load(), 0u);
    EXPECT_EQ(pipe.stream->NumFull(), 0u);
    EXPECT_EQ(OS_MsgQNumMsgs(pipe.stream->freeList_), kDepth);

    // No callback can still reach the semaphore: the last arming fired before the last message was
    // sent.
    OS_SemDelete(pipe.notifyFull);
    StreamTearDown(pipe.stream, block);
    DeletePayloadMgr(pipe.pool);
    leaks.expectNothingLeft();
}

}  // namespace
