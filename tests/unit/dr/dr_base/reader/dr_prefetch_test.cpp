// The prefetcher base on its own: the command queue and its gate, the send
// path with flow control, abort, stop and flush, the timing information, the
// pool waits, and tear-down from every state.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dr_test_support.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

namespace {

using drtest::AsContext;
using drtest::Consumer;
using drtest::EventLog;
using drtest::kMs;
using drtest::Pool;
using drtest::ScriptPrefetch;
using drtest::Stream;

// Never dereferenced by the base outside drive reads, which these tests make none of.
void* const kLoader = AsContext(0x10);

// The search resumes one character after each hit, so overlapping occurrences count separately:
// "aa" in "aaa" gives 2.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Sends `n` messages with pool buffers carrying their sequence number; the
// results of the sends are kept.
ScriptPrefetch::Script SendNumbered(u32 n, std::vector<i32>* results) {
    // Only the pointer to the results is captured, so the caller's vector must outlive the
    // command. Each test keeps it local and reads it once the command has ended or is held in a
    // send.
    return [n, results](ScriptPrefetch& self, const tagPlayCmd& command) {
        // The scripts here open the gate before anything that can block. Tests that call Play with
        // 1 rely on getting control back while the script is still running.
        self.OpenQueueGate();
        for (u32 i = 0; i < n; ++i) {
            cPayload* payload = self.TakePayload();
            // Running out of buffers because of an abort ends the script without adding a result,
            // so the number of results equals the number of sends that returned.
            if (!payload) return -1;
            std::memcpy(payload->wr_ptr(), &i, sizeof i);
            (void)payload->advance_wr_ptr(sizeof i);
            cPEStreamMessage message{};
            message.context = command.context;
            const i32 sent = self.drSendStream(message, payload, nullptr);
            // The script drops its own handle whether or not the send worked. A message that went
            // out carries its own reference, which whoever receives or flushes it has to release.
            self.ReleasePayloadLocked(payload);
            if (results) results->push_back(sent);
            if (sent != 0) return -1;
        }
        return 0;
    };
}

// Holds its command until the semaphore is given or a stop comes.
ScriptPrefetch::Script HoldUntil(u32 release) {
    // The 10 ms timeout is what lets the loop look at abort_. With an unlimited wait, a stop or a
    // delete could not end the command until someone gave the semaphore.
    return [release](ScriptPrefetch& self, const tagPlayCmd&) {
        self.OpenQueueGate();
        while (!self.abort_ && OS_SemTakeMsec(release, 10) != 0) {
        }
        return 0;
    };
}

tagPlayCmd Command(uintptr_t context) {
    tagPlayCmd command{};
    command.context = AsContext(context);
    return command;
}

// Each test starts with a configured prefetcher whose queue is still disabled and with no
// consumer, so messages pile up in the output until the test calls Consume() or flushes. The
// script must be set before the Play that runs it.
class PrefetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Eight buffers against four output slots: with nobody receiving, a sending script runs
        // out of slots before it runs out of buffers.
        pool_.emplace(8, 4096);
        out_.emplace(4);
        p_ = new ScriptPrefetch;
        // A failure here skips the test body, but gtest still runs TearDown, so the prefetcher is
        // deleted in that case too.
        ASSERT_EQ(p_->Configure(kLoader, out_->get(), &EventLog::Handler, &events_), 0);
    }
    // The order matters. The consumer stops first, so that it is the delete and not the consumer
    // that empties the output. The stream and the pool must outlive the prefetcher, which still
    // flushes messages and returns buffers while it is deleted. The semaphore goes after the
    // prefetcher because a HoldUntil script may still be waiting on it, and the leak check comes
    // last, when everything created has been given back.
    void TearDown() override {
        if (consumer_) consumer_->stop();
        delete p_;
        consumer_.reset();
        if (out_) {
            EXPECT_EQ(out_->get()->NumFull(), 0u) << "the deleted prefetcher flushed its output";
        }
        EXPECT_EQ(pool_->busyPercent(), 0u) << "every payload came back";
        out_.reset();
        pool_.reset();
        if (release_) OS_SemDelete(release_);
        leaks_.expectNothingLeft();
    }
    void Consume() { consumer_.emplace(out_->get()); }
    // Created on first use, and the same id is returned afterwards, so the script that waits and
    // the test that gives share one semaphore. Tests that don't call this leave nothing to delete.
    u32 Release() {
        if (!release_) release_ = OS_SemBCreate(0, 0);
        return release_;
    }
    uintptr_t Status(_tagDR_STATCMD command) {
        // The start value matches none of the expected results, so a status that GetStatus fails
        // to write shows up as a mismatch.
        uintptr_t value = 0xDEAD;
        EXPECT_EQ(p_->GetStatus(command, &value), 0);
        return value;
    }
    bool Idle() { return Status(DR_STAT_BUSY) == 0; }

    // Declared first and so constructed before the other members, ahead of any pool, stream or
    // task the fixture creates.
    OsLeakCheck leaks_;
    LogCapture log_;
    std::optional<Pool> pool_;
    std::optional<Stream> out_;
    std::optional<Consumer> consumer_;
    EventLog events_;
    ScriptPrefetch* p_ = nullptr;
    u32 release_ = 0;
};

TEST_F(PrefetchTest, ConfigureStartsTheTaskWithTheQueueDisabled) {
    EXPECT_TRUE(p_->TaskRunning());
    EXPECT_NE(DRPrefetch::DeviceSemaphore(), 0u);
    EXPECT_EQ(p_->contextRingCount_, 4 + 2) << "one ring entry per output slot plus two";

    p_->Play(Command(1), 0);
    OS_TaskDelayMsec(500);
    EXPECT_EQ(p_->commands.load(), 0u) << "a disabled queue holds its command";
    EXPECT_EQ(Status(DR_STAT_QUEUES), 3u) << "output drained, a command queued";

    // The refused second call must leave the first configuration working: the command queued above
    // is still taken once the queue is enabled below.
    EXPECT_EQ(p_->Configure(kLoader, out_->get(), &EventLog::Handler, &events_), -3);
    EXPECT_TRUE(log_.contains("DRPrefetch has already been Configured! Need to delete before reconfigure!"));

    EXPECT_EQ(p_->QueueControl(DR_QUEUE_ENABLE), 0);
    // Play was called without blocking, so the take happens at some later moment and has to be
    // polled for.
    ASSERT_TRUE(WaitUntil([&] { return p_->commands.load() == 1; }));
    EXPECT_EQ(Status(DR_STAT_CONTEXT), 1u);
    EXPECT_EQ(events_.of(DR_EVENT_COMMAND_TAKEN), std::vector<intptr_t>{0})
        << "queue empty again after the take";
}

// The result tells whether the call changed anything: 0 if it did, -1 if not. Other tests use this
// to find out the queue's state, since asking for the state it already has changes nothing.
TEST_F(PrefetchTest, QueueControlAnswersOnlyChanges) {
    EXPECT_EQ(p_->QueueControl(DR_QUEUE_DISABLE), -1) << "already disabled";
    EXPECT_EQ(p_->QueueControl(DR_QUEUE_ENABLE), 0);
    EXPECT_EQ(p_->QueueControl(DR_QUEUE_ENABLE), -1);
    EXPECT_EQ(p_->QueueControl(DR_QUEUE_DISABLE), 0);
    EXPECT_EQ(p_->QueueControl(DR_QUEUE_DISABLE), -1);
    EXPECT_EQ(p_->QueueControl(DR_QUEUE_DROP), -1) << "nothing queued";
    EXPECT_EQ(p_->QueueControl(static_cast<tagDR_QUEUE_CMD>(3)), -1);
    p_->Play(Command(2), 0);
    // Dropping works while the queue is disabled. The command disappears without ever reaching the
    // script, so the command count stays at 0.
    EXPECT_EQ(p_->QueueControl(DR_QUEUE_DROP), 0);
    EXPECT_EQ(Status(DR_STAT_QUEUES), 1u);
    EXPECT_EQ(p_->commands.load(), 0u);
}

TEST_F(PrefetchTest, BlockingPlayReturnsOnceTakenAndBusyLastsUntilTheCommandEnds) {
    p_->script = HoldUntil(Release());
    ASSERT_EQ(p_->QueueControl(DR_QUEUE_ENABLE), 0);
    p_->Play(Command(0x11), 1);
    EXPECT_EQ(Status(DR_STAT_BUSY), 1u) << "taken before Play returned";
    EXPECT_EQ(Status(DR_STAT_CONTEXT), 0x11u) << "and already the current command";
    EXPECT_EQ(Status(DR_STAT_QUEUES) & 2, 0u);
    // Nothing has given the semaphore yet, so a command that ended by itself would show up as idle
    // after this delay.
    OS_TaskDelayMsec(300);
    EXPECT_EQ(Status(DR_STAT_BUSY), 1u);
    OS_SemGive(Release());
    ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
    EXPECT_EQ(Status(DR_STAT_CONTEXT), 0x11u) << "the last command's context stays";
}

// The queue status adds 1 when the output is drained and 2 when a command is queued. The test
// walks through 1 (both empty), 2 (command queued, two messages unreceived), 3 after the flush,
// and 1 again after the drop.
TEST_F(PrefetchTest, QueueBitsAndNextContextFollowWhatIsQueuedAndUnreceived) {
    EXPECT_EQ(Status(DR_STAT_QUEUES), 1u) << "nothing queued anywhere";
    p_->script = SendNumbered(2, nullptr);
    ASSERT_EQ(p_->QueueControl(DR_QUEUE_ENABLE), 0);
    p_->Play(Command(0xA), 1);
    // Two messages fit into the four slots, so the command ends without a consumer and leaves both
    // of them in the output.
    ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
    // The queue must be off before the next Play, or the task would take the command and there
    // would be no next context to ask for.
    ASSERT_EQ(p_->QueueControl(DR_QUEUE_DISABLE), 0);
    p_->Play(Command(0xB), 0);
    EXPECT_EQ(Status(DR_STAT_QUEUES), 2u) << "a command queued, messages still waiting for the consumer";
    EXPECT_EQ(Status(DR_STAT_NEXT_CONTEXT), 0xBu);
    EXPECT_EQ(Status(DR_STAT_NEXT_CONTEXT), 0xBu) << "asking leaves the command queued";
    EXPECT_EQ(p_->FlushStream(0, out_->get()), 1u);
    EXPECT_EQ(Status(DR_STAT_QUEUES), 3u) << "a command queued, the output drained";
    EXPECT_EQ(p_->QueueControl(DR_QUEUE_DROP), 0);
    EXPECT_EQ(Status(DR_STAT_QUEUES), 1u);
    EXPECT_EQ(Status(DR_STAT_NEXT_CONTEXT), 0u);

    uintptr_t untouched = 77;
    // A status number the prefetcher doesn't handle still succeeds but leaves the caller's value
    // alone. Only a null pointer is an error here.
    EXPECT_EQ(p_->GetStatus(static_cast<_tagDR_STATCMD>(6), &untouched), 0);
    EXPECT_EQ(untouched, 77u);
    EXPECT_EQ(p_->GetStatus(DR_STAT_BUSY, nullptr), -4);
}

// The base level of 1000 unreceived messages is far beyond the four slots, so the free list is the
// only limit. Messages 0 to 3 fill the stream, and the send of message 4 waits until the consumer
// releases a slot.
TEST_F(PrefetchTest, WithTheBaseLevelASendWaitsOnlyForAFreeSlot) {
    std::vector<i32> results;
    p_->script = SendNumbered(10, &results);
    ASSERT_EQ(p_->QueueControl(DR_QUEUE_ENABLE), 0);
    p_->Play(Command(1), 1);
    OS_TaskDelayMsec(1000);
    EXPECT_EQ(out_->get()->NumFull(), 4u);
    EXPECT_EQ(out_->numFree(), 0u) << "sent until the free list was empty";
    EXPECT_EQ(Status(DR_STAT_BUSY), 1u) << "the fifth send waits for a release";

    Consume();
    ASSERT_TRUE(WaitUntil([&] { return consumer_->messages() == 10; }));
    ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
    // The consumer is stopped before its data is compared. The expected bytes are built from the
    // same u32 values in the machine's own byte order, 10 * 4 = 40 bytes in all.
    consumer_->stop();
    std::vector<u8> expected;
    for (u32 i = 0; i < 10; ++i)
        expected.insert(expected.end(), reinterpret_cast<u8*>(&i), reinterpret_cast<u8*>(&i) + 4);
    EXPECT_EQ(consumer_->data(), expected) << "every byte, in order";
    EXPECT_EQ(results, std::vector<i32>(10, 0));
}

TEST_F(PrefetchTest, AbortReleasesASendWaitingOnFlowControl) {
    std::vector<i32> results;
    p_->bufferingLevel = 1;  // a send waits while more than one message is unreceived
    p_->script = SendNumbered(100, &results);
    ASSERT_EQ(p_->QueueControl(DR_QUEUE_ENABLE), 0);
    p_->Play(Command(1), 1);
    OS_TaskDelayMsec(1000);
    // With level 1, the first send sees 0 unreceived messages and the second sees 1, neither of
    // them more than 1. The third sees 2 and waits. A result is stored only after its send
    // returns, hence two results so far.
    EXPECT_EQ(out_->get()->NumFull(), 2u) << "the third send waits for the consumer, which takes nothing";
    EXPECT_EQ(results.size(), 2u);

    EXPECT_EQ(p_->Abort(), 1u) << "the queue was enabled";
    EXPECT_EQ(Status(DR_STAT_BUSY), 0u) << "Abort returns once the command has ended";
    // The abort lets the third send finish with 0. The next TakePayload then returns null and the
    // script ends without a fourth result, which leaves three results and three messages.
    EXPECT_EQ(results, (std::vector<i32>{0, 0, 0}))
        << "the waiting send went out, then no buffer was handed out";
    EXPECT_EQ(out_->get()->NumFull(), 3u) << "Abort alone does not flush";
    // A result of 0 means the queue really was off. The three messages left in the output are
    // flushed when TearDown deletes the prefetcher.
    EXPECT_EQ(p_->QueueControl(DR_QUEUE_ENABLE), 0) << "Abort leaves the queue disabled";
}

TEST_F(PrefetchTest, AStopSeesTheAbortWithinAQuarterSecondWhileTheStreamIsFull) {
    p_->script = SendNumbered(100, nullptr);
    ASSERT_EQ(p_->QueueControl(DR_QUEUE_ENABLE), 0);
    p_->Play(Command(1), 1);
    OS_TaskDelayMsec(1000);
    ASSERT_EQ(out_->numFree(), 0u);
    const u32 before = OS_GetTicks();
    p_->Stop(1);
    // The 250 ms bound gets a margin of 40 ms, and kMs turns both into ticks.
    EXPECT_LE(OS_TickDiff(OS_GetTicks(), before), 250 * kMs + 40 * kMs) << "one slot poll and one busy poll";
    EXPECT_EQ(out_->get()->NumFull(), 0u) << "Stop flushes the output";
    EXPECT_EQ(pool_->busyPercent(), 0u);
    EXPECT_EQ(p_->resets.load(), 1u) << "Stop(1) resets the parameters";
}

// Stop's argument decides only whether the parameters are reset. The calls that return -1 ask for
// the state the queue should already have, so they check it without altering it.
TEST_F(PrefetchTest, StopKeepsTheQueueAsItWas) {
    p_->Stop(0);
    EXPECT_EQ(p_->QueueControl(DR_QUEUE_DISABLE), -1) << "a disabled queue stays disabled";
    EXPECT_EQ(p_->resets.load(), 0u) << "Stop(0) keeps the parameters";
    ASSERT_EQ(p_->QueueControl(DR_QUEUE_ENABLE), 0);
    p_->Stop(1);
    EXPECT_EQ(p_->QueueControl(DR_QUEUE_ENABLE), -1) << "an enabled queue stays enabled";
    p_->Play(Command(5), 1);
    EXPECT_EQ(Status(DR_STAT_CONTEXT), 5u) << "and takes the next command";
}

TEST_F(PrefetchTest, ASendWithAbortSetTakesNoSlotAndNoReference) {
    cPayload* own = p_->TakePayload();
    ASSERT_NE(own, nullptr);
    const u32 busy = pool_->busyPercent();
    // The flag is set by hand with no command running, so the send and the buffer request can be
    // checked from the test's own thread. It is cleared again below, before TearDown.
    p_->abort_ = 1;
    EXPECT_EQ(p_->drSendStream(cPEStreamMessage{}, own, nullptr), -1);
    EXPECT_EQ(out_->numFree(), 4u);
    EXPECT_EQ(p_->TakePayload(), nullptr) << "no buffer is handed out once a stop is asked for";
    p_->abort_ = 0;
    // A failed send leaves the caller's handle valid and still the caller's to release. Had the
    // send kept a reference, the count would be 2 and the buffer would not return to the pool.
    EXPECT_EQ(own->buffer()->refCount.load(), 1u) << "only the caller's handle";
    ScriptPrefetch::ReleasePayloadLocked(own);
    EXPECT_LT(pool_->busyPercent(), busy);
}

TEST_F(PrefetchTest, AStreamOfSmallerMessagesIsRefusedWithNothingLost) {
    // Two slots of 16 bytes, too small for a cPEStreamMessage.
    u8* block = static_cast<u8*>(OS_MemAlloc(2 * 16));
    auto* narrow = new cStream;
    ASSERT_EQ(narrow->Initialize(block, 16, 2, "narrow"), 0);
    cPayload* own = p_->TakePayload();
    // The stream is named explicitly here. Where the other sends pass null, the message goes to
    // the output stream given to Configure.
    EXPECT_EQ(p_->drSendStream(cPEStreamMessage{}, own, narrow), -1);
    EXPECT_TRUE(log_.contains("drSendStream FAILED"));
    // Both slots must still be on the free list, since a slot lost to a refused send would never
    // be available again.
    EXPECT_EQ(OS_MsgQNumMsgs(narrow->freeList_), 2);
    EXPECT_EQ(own->buffer()->refCount.load(), 1u);
    ScriptPrefetch::ReleasePayloadLocked(own);
    StreamTearDown(narrow, block);
}

TEST_F(PrefetchTest, TimingInformationIsATypeTwoBlockAndTheReservedWordIsCleared) {
    p_->script = [](ScriptPrefetch& self, const tagPlayCmd& command) {
        self.OpenQueueGate();
        EXPECT_EQ(self.drSendTimingInfo(7, 9, 45000, 90000, command.context, nullptr), 0);
        cPEStreamMessage odd{};
        // The sender fills the reserved word with 77, and the consumer must see 0. The message has
        // no payload either, which the send has to accept.
        odd.reserved = 77;
        odd.endOfStream = 1;
        return self.drSendStream(odd, nullptr, nullptr);
    };
    Consume();
    ASSERT_EQ(p_->QueueControl(DR_QUEUE_ENABLE), 0);
    p_->Play(Command(0xC0), 1);
    ASSERT_TRUE(WaitUntil([&] { return consumer_->messages() == 2; }));
    consumer_->stop();
    const auto& got = consumer_->received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message.infoFlag, 1u);
    EXPECT_EQ(got[0].message.context, AsContext(0xC0));
    ASSERT_EQ(got[0].bytes, sizeof(tagDR_TIMING_INFO));
    EXPECT_EQ(got[1].message.reserved, 0u);
    EXPECT_EQ(got[1].message.payload, nullptr);
}

TEST_F(PrefetchTest, TimingInformationCarriesCodesAndTimes) {
    // The block itself, read from the buffer while the consumer is held back.
    p_->script = [](ScriptPrefetch& self, const tagPlayCmd& command) {
        self.OpenQueueGate();
        return self.drSendTimingInfo(7, 9, 45000, 90000, command.context, nullptr);
    };
    ASSERT_EQ(p_->QueueControl(DR_QUEUE_ENABLE), 0);
    p_->Play(Command(1), 1);
    ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
    // Received by hand because the block has to be read while its buffer is still held. The
    // command has ended, so the message is already there and no wait is needed.
    u8* slot = out_->get()->ReceiveMsg(OS_NO_WAIT);
    ASSERT_NE(slot, nullptr);
    cPEStreamMessage message;
    std::memcpy(&message, slot, sizeof message);
    tagDR_TIMING_INFO block;
    std::memcpy(&block, message.payload->rd_ptr(), sizeof block);
    EXPECT_EQ(block.type, 2u);
    EXPECT_EQ(block.firstCode, 7u);
    EXPECT_EQ(block.secondCode, 9u);
    EXPECT_EQ(block.start, 45000u);
    EXPECT_EQ(block.end, 90000u);
    EXPECT_EQ(message.payload->buffer()->refCount.load(), 1u) << "the sender let go of its own handle";
    // The one remaining reference came with the message and now belongs to the test. The buffer
    // and the slot are returned separately, and TearDown checks both the pool and the output.
    ScriptPrefetch::ReleasePayloadLocked(message.payload);
    out_->get()->ReleaseMsg(slot);
}

TEST_F(PrefetchTest, WithoutFreeBuffersTheSenderRetriesEveryTenthOfASecond) {
    std::vector<cPayload*> held;
    while (cPayload* p = p_->TakePayload()) {
        held.push_back(p);
        // The loop has to stop at eight. With the pool empty, a ninth TakePayload would wait for a
        // buffer that only this thread can give back.
        if (held.size() == 8) break;
    }
    ASSERT_EQ(pool_->busyPercent(), 100u);
    std::vector<i32> results;
    p_->script = SendNumbered(1, &results);
    Consume();
    ASSERT_EQ(p_->QueueControl(DR_QUEUE_ENABLE), 0);
    p_->Play(Command(1), 1);
    // Attempts fall at 0, 100 and 200 ms, and the next is due at 300 ms, so looking at 250 ms
    // finds exactly three log lines with 50 ms to spare on either side.
    OS_TaskDelayMsec(250);
    EXPECT_EQ(Count(log_.text(), "SYSTEM OUT OF PAYLOADS!!"), 3u) << "at 0, 100 and 200 ms";
    // One returned buffer is enough: the next retry gets it, and the single message goes out.
    ScriptPrefetch::ReleasePayloadLocked(held.back());
    held.pop_back();
    ASSERT_TRUE(WaitUntil([&] { return consumer_->messages() == 1; }));
    EXPECT_EQ(results, std::vector<i32>{0});
    for (cPayload* p : held) ScriptPrefetch::ReleasePayloadLocked(p);
}

TEST_F(PrefetchTest, AStopEndsTheWaitForABuffer) {
    std::vector<cPayload*> held;
    for (int i = 0; i < 8; ++i) held.push_back(p_->TakePayload());
    p_->script = [](ScriptPrefetch& self, const tagPlayCmd& command) {
        self.OpenQueueGate();
        return self.drSendTimingInfo(1, 0, 0, 0, command.context, nullptr) == -1 ? -1 : 0;
    };
    ASSERT_EQ(p_->QueueControl(DR_QUEUE_ENABLE), 0);
    p_->Play(Command(1), 1);
    OS_TaskDelayMsec(300);
    // All eight buffers are still held here, so the stop alone has to end the wait. They are
    // released only after Stop has returned.
    p_->Stop(1);
    EXPECT_EQ(out_->get()->NumFull(), 0u) << "nothing was sent";
    for (cPayload* p : held) ScriptPrefetch::ReleasePayloadLocked(p);
}

TEST_F(PrefetchTest, FlushStreamKeepsTheOldestMessages) {
    // Four messages fill the four slots exactly, so the command ends without a consumer. They hold
    // 4 of 8 buffers, which is the 50 percent checked below.
    p_->script = SendNumbered(4, nullptr);
    ASSERT_EQ(p_->QueueControl(DR_QUEUE_ENABLE), 0);
    p_->Play(Command(1), 1);
    ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
    EXPECT_EQ(pool_->busyPercent(), 50u);
    // The first argument is how many messages to keep. Two are removed but the result is 1, so it
    // is not a count of what was flushed. A null stream gives 0.
    EXPECT_EQ(p_->FlushStream(2, out_->get()), 1u);
    EXPECT_EQ(out_->get()->NumFull(), 2u);
    EXPECT_EQ(pool_->busyPercent(), 25u) << "the flushed messages gave their buffers back";
    EXPECT_EQ(p_->FlushStream(0, nullptr), 0u);
    Consume();
    ASSERT_TRUE(WaitUntil([&] { return consumer_->messages() == 2; }));
    consumer_->stop();
    const u32 zero = 0, one = 1;
    // Messages 0 and 1 survive, so the flush removed the newest ones, 2 and 3.
    std::vector<u8> expected(reinterpret_cast<const u8*>(&zero), reinterpret_cast<const u8*>(&zero) + 4);
    expected.insert(expected.end(), reinterpret_cast<const u8*>(&one), reinterpret_cast<const u8*>(&one) + 4);
    EXPECT_EQ(consumer_->data(), expected);
}

TEST_F(PrefetchTest, DefaultsThatASubclassReplacesSayTheyNeedImplementing) {
    EXPECT_EQ(p_->GetPlayRate(), 0u);
    EXPECT_EQ(p_->GetCellPosition(), 0xFFFFFu);
    tagAngleCmd angle{};
    tagSpeedCmd speed{};
    EXPECT_EQ(p_->AngleChange(&angle), -1);
    EXPECT_EQ(p_->StopAtChangePoint(0, nullptr, nullptr), -1);
    EXPECT_EQ(p_->SetSpeed(&speed), -1);
    // Each of the five calls above writes one line to the log, so the count is taken before any
    // further calls are made.
    EXPECT_EQ(Count(log_.text(), "dr_prefetch.cpp:"), 5u);
    EXPECT_EQ(Count(log_.text(), " - need to implement"), 5u);
    EXPECT_EQ(p_->GetStackSize(), 16384u);
    // The qualified name calls the base version directly, whatever the subclass under test may
    // override.
    EXPECT_EQ(p_->DRPrefetch::GetBufferingLevel(), 1000u);
    EXPECT_EQ(p_->getTimestamp(12345, 1), 12345u);
}

TEST_F(PrefetchTest, EventsGoThroughTheConfiguredCallback) {
    EXPECT_EQ(p_->drNotify(DR_EVENT_ERROR, -8), 0u);
    ASSERT_EQ(events_.all().size(), 1u);
    // The last field is the pointer passed to Configure after the handler, which must come back
    // unchanged with each event.
    EXPECT_EQ(events_.all()[0], (EventLog::Event{DR_EVENT_ERROR, -8, &events_}));
}

// ---- construction and tear-down outside the fixture ----------------------------

TEST(PrefetchLife, DeletingEndsTheTaskFromEveryState) {
    OsLeakCheck leaks;
    {
        // With four buffers and two slots, the stuck script waits for a slot and not for a buffer:
        // two messages are queued, a third buffer is in the waiting send, and one is still free.
        Pool pool(4, 4096);
        Stream out(2);
        // State 0 is a disabled queue, state 1 an enabled queue with no command, and state 2 a
        // command in the middle of a send. All three share one pool and one stream, so anything a
        // delete left behind would also disturb the next round.
        for (int state = 0; state < 3; ++state) {
            auto* p = new ScriptPrefetch;
            ASSERT_EQ(p->Configure(kLoader, out.get(), nullptr, nullptr), 0);
            if (state >= 1) {
                ASSERT_EQ(p->QueueControl(DR_QUEUE_ENABLE), 0);
            }
            if (state == 2) {  // a command under way, stuck on a full output stream
                p->script = SendNumbered(50, nullptr);
                p->Play(Command(1), 1);
                OS_TaskDelayMsec(500);
                ASSERT_EQ(out.numFree(), 0u);
            }
            delete p;
            EXPECT_EQ(out.get()->NumFull(), 0u) << "state " << state;
            EXPECT_EQ(pool.busyPercent(), 0u) << "state " << state;
        }
    }
    leaks.expectNothingLeft();
}

TEST(PrefetchLife, ABadOutputStreamFailsConfigureAndLeavesNothing) {
    OsLeakCheck leaks;
    LogCapture log;
    {
        // By the rule of one ring entry per slot plus two, this stream would need 254 + 2 = 256
        // entries, and Configure refuses it.
        Stream tooDeep(254);
        // The cast gives both list elements the same type, which the braced list needs for its
        // type to be deduced.
        for (cStream* output : {static_cast<cStream*>(nullptr), tooDeep.get()}) {
            auto* p = new ScriptPrefetch;
            EXPECT_EQ(p->Configure(kLoader, output, nullptr, nullptr), -1);
            EXPECT_FALSE(p->TaskRunning());
            // A prefetcher whose Configure failed has no task but must still be deletable.
            delete p;
        }
        EXPECT_EQ(DRPrefetch::DeviceSemaphore(), 0u);
    }
    leaks.expectNothingLeft();
}

TEST(PrefetchLife, TheDeviceSemaphoreLivesWhileAnyPrefetcherDoes) {
    OsLeakCheck leaks;
    {
        Stream out(2);
        auto* a = new ScriptPrefetch;
        auto* b = new ScriptPrefetch;
        // The subtraction is done in int, so the cast back to u8 keeps the check right when the
        // number wraps: from 255 to 0 gives -255, which becomes 1.
        EXPECT_EQ(static_cast<u8>(b->instance_ - a->instance_), 1u) << "instance numbers advance by one";
        ASSERT_EQ(a->Configure(kLoader, out.get(), nullptr, nullptr), 0);
        const u32 device = DRPrefetch::DeviceSemaphore();
        ASSERT_NE(device, 0u);
        ASSERT_EQ(b->Configure(kLoader, out.get(), nullptr, nullptr), 0);
        EXPECT_EQ(DRPrefetch::DeviceSemaphore(), device) << "one for the class";
        // The first delete must leave the semaphore to the other prefetcher, and only the second
        // may remove it.
        delete a;
        EXPECT_EQ(DRPrefetch::DeviceSemaphore(), device);
        delete b;
        EXPECT_EQ(DRPrefetch::DeviceSemaphore(), 0u);
    }
    leaks.expectNothingLeft();
}

}  // namespace
