/*
 * Exercises cStream, which passes fixed-size slots of one caller-supplied block from sender to
 * receiver by pointer. A slot moves in a circle: GetMsg takes it from the free list, SendMsg
 * queues it on the full list, ReceiveMsg takes the oldest queued one, and ReleaseMsg puts it back
 * on the free list. The fixture builds a stream of a given depth and tears it down with a leak
 * check, while LevelProbe counts callbacks and notes the task they ran on. The level tests depend
 * on exact queue lengths, so the order of their calls matters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "cStream.h"
#include "os/os.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

namespace {

constexpr u32 kMsgSize = 16;

// A stream built the way its owners build it, torn down (and checked for
// leftovers) at the end of every test.
class StreamTest : public ::testing::Test {
protected:
    void Build(i32 depth, const char* name = "test") {
        block_ = static_cast<u8*>(OS_MemAlloc(kMsgSize * static_cast<u32>(depth)));
        stream_ = new cStream;
        ASSERT_NE(stream_, nullptr);
        ASSERT_EQ(stream_->Initialize(block_, kMsgSize, depth, name), 0);
    }
    void TearDown() override {
        // The block goes in along with the stream, and a slot may still be out at this point, as
        // it is at the end of the depth-one test.
        StreamTearDown(stream_, block_);
        leaks_.expectNothingLeft();
    }
    u32 NumFree() const { return static_cast<u32>(OS_MsgQNumMsgs(stream_->freeList_)); }
    // Does no range check: Slot(depth) is the address just past the block, which the
    // foreign-pointer test uses on purpose.
    u8* Slot(i32 i) const { return block_ + i * kMsgSize; }

    OsLeakCheck leaks_;
    u8* block_ = nullptr;
    cStream* stream_ = nullptr;
};

// Passed as the callback's argument, so one static function can serve several probes. The fields
// are atomic because a callback runs on whichever task triggers it.
struct LevelProbe {
    std::atomic<int> calls{0};
    std::atomic<u32> task{0};
    static u32 Callback(void* self) {
        auto* probe = static_cast<LevelProbe*>(self);
        probe->calls++;
        probe->task = OS_TaskIdSelf();
        return 0;
    }
};

TEST_F(StreamTest, InitializeHandsOutEveryMessageOnceAndQueuesInOrder) {
    Build(4, "a-name-longer-than-sixteen");
    // The name is cut to 15 characters plus the terminator.
    EXPECT_STREQ(stream_->name_, "a-name-longer-t");
    EXPECT_EQ(stream_->NumFull(), 0u);
    std::vector<u8*> taken;
    for (int i = 0; i < 4; ++i) taken.push_back(stream_->GetMsg(OS_NO_WAIT));
    // The free list starts in block order, so the slots come out from the lowest address up.
    EXPECT_EQ(taken, (std::vector<u8*>{Slot(0), Slot(1), Slot(2), Slot(3)}));
    EXPECT_EQ(stream_->GetMsg(OS_NO_WAIT), nullptr);

    // Sent in an order unlike the block's, so the receive loop shows that the queue follows the
    // sends and not the addresses. The byte written here comes back in the same slot.
    for (int i : {2, 0, 3, 1}) {
        taken[i][0] = static_cast<u8>(i);
        ASSERT_EQ(stream_->SendMsg(taken[i], OS_WAIT_FOREVER), 0);
    }
    EXPECT_EQ(stream_->NumFull(), 4u);
    for (int i : {2, 0, 3, 1}) {
        u8* got = stream_->ReceiveMsg(OS_NO_WAIT);
        ASSERT_EQ(got, taken[i]);
        EXPECT_EQ(got[0], i);
        stream_->ReleaseMsg(got);
    }
    EXPECT_EQ(stream_->ReceiveMsg(1000), nullptr) << "nothing left to receive";
    EXPECT_EQ(NumFree(), 4u);
}

TEST_F(StreamTest, DepthOneAlternatesStrictly) {
    Build(1);
    u8* first = stream_->GetMsg(OS_NO_WAIT);
    ASSERT_NE(first, nullptr);
    const u32 before = OS_GetTicks();
    EXPECT_EQ(stream_->GetMsg(50000), nullptr);
    EXPECT_GE(OS_TickDiff(OS_GetTicks(), before), 50000u) << "the second GetMsg waited its time-out";

    // A task waiting forever gets the message only once it is released.
    struct Waiter {
        cStream* stream;
        std::atomic<bool> released{false};
        std::atomic<bool> gotAfterRelease{false};
        u8* got = nullptr;
    } w{stream_};
    // The unary plus turns the captureless lambda into the plain function pointer that the spawn
    // call takes.
    const u32 task = OS_TaskSpawnParam(
        "waiter", 128, 0,
        +[](void* arg) -> u32 {
            auto* self = static_cast<Waiter*>(arg);
            self->got = self->stream->GetMsg(OS_WAIT_FOREVER);
            self->gotAfterRelease = self->released.load();
            return 0;
        },
        &w);
    ASSERT_NE(task, OS_INVALID_HANDLE);
    // Gives the waiter time to block in GetMsg before the slot is released.
    OS_TaskDelayMsec(100);
    // Set before the release, because the waiter may run as soon as the slot is free and would
    // otherwise read false.
    w.released = true;
    stream_->ReleaseMsg(first);
    ASSERT_EQ(OS_TaskJoin(task), 0);
    OS_TaskDelete(task);
    EXPECT_EQ(w.got, first);
    EXPECT_TRUE(w.gotAfterRelease);
}

TEST_F(StreamTest, LevelCallbackArmedWhenAlreadyMetFiresAtOnceOnTheArmingThread) {
    Build(4);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(stream_->SendMsg(stream_->GetMsg(OS_NO_WAIT), OS_NO_WAIT), 0);
    LevelProbe above;
    stream_->SetLevelCallback(&LevelProbe::Callback, &above, 1);
    EXPECT_EQ(above.calls, 0) << "2 queued > threshold 1";
    LevelProbe met;
    stream_->SetLevelCallback(&LevelProbe::Callback, &met, 2);
    EXPECT_EQ(met.calls, 1) << "2 queued <= threshold 2";
    EXPECT_EQ(met.task, OS_TaskIdSelf());
    EXPECT_EQ(stream_->levelCallback_, nullptr) << "disarmed by firing";
    EXPECT_EQ(above.calls, 0) << "re-arming replaced the first arming";
    while (u8* m = stream_->ReceiveMsg(OS_NO_WAIT)) stream_->ReleaseMsg(m);
    // The drain passed through 1 and 0 queued, at or below both thresholds, so either arming would
    // have fired again had it survived.
    EXPECT_EQ(met.calls, 1) << "one shot";
}

TEST_F(StreamTest, LevelCallbackFiresAtTheFirstReleaseAtOrBelowThresholdOnly) {
    Build(4);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(stream_->SendMsg(stream_->GetMsg(OS_NO_WAIT), OS_NO_WAIT), 0);
    LevelProbe probe;
    // With 3 queued and a threshold of 1, arming does not fire. The first release leaves 2 queued,
    // the second leaves 1 and fires.
    stream_->SetLevelCallback(&LevelProbe::Callback, &probe, 1);

    u8* a = stream_->ReceiveMsg(OS_NO_WAIT);
    stream_->ReleaseMsg(a);
    EXPECT_EQ(probe.calls, 0) << "2 still queued";

    u8* b = stream_->ReceiveMsg(OS_NO_WAIT);
    EXPECT_EQ(stream_->NumFull(), 1u);
    EXPECT_EQ(probe.calls, 0) << "receiving alone never fires it";
    stream_->ReleaseMsg(b);
    EXPECT_EQ(probe.calls, 1) << "first release with 1 queued";

    // This release leaves 0 queued, below the threshold, yet the arming is already used up.
    stream_->ReleaseMsg(stream_->ReceiveMsg(OS_NO_WAIT));
    EXPECT_EQ(probe.calls, 1) << "fires once per arming";

    stream_->SetLevelCallback(&LevelProbe::Callback, &probe, 1);
    EXPECT_EQ(probe.calls, 2) << "re-armed with 0 queued";
}

TEST_F(StreamTest, ReleaseAndSendNotificationsAreOneShot) {
    Build(2);
    LevelProbe onSend, onRelease;
    stream_->sendCallback_ = &LevelProbe::Callback;
    stream_->sendArgument_ = &onSend;
    stream_->releaseCallback_ = &LevelProbe::Callback;
    stream_->releaseArgument_ = &onRelease;
    // Two sends and two releases, so a notification that stayed armed would count 2.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(stream_->SendMsg(stream_->GetMsg(OS_NO_WAIT), OS_NO_WAIT), 0);
    for (int i = 0; i < 2; ++i) stream_->ReleaseMsg(stream_->ReceiveMsg(OS_NO_WAIT));
    EXPECT_EQ(onSend.calls, 1);
    EXPECT_EQ(onRelease.calls, 1);
}

TEST_F(StreamTest, ForeignPointersAreRefusedAndIgnored) {
    Build(3);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(stream_->SendMsg(stream_->GetMsg(OS_NO_WAIT), OS_NO_WAIT), 0);
    LevelProbe probe;
    // Two are queued here, so arming at 1 does not fire. Receiving one brings the queue to the
    // threshold, and from then on a single accepted release would show up in the probe.
    stream_->SetLevelCallback(&LevelProbe::Callback, &probe, 1);
    u8* held = stream_->ReceiveMsg(OS_NO_WAIT);
    ASSERT_EQ(probe.calls, 0) << "armed: the next release of one of ours fires it";

    u8 elsewhere[kMsgSize];
    // Memory outside the block, an address inside a slot but not at its start, null, and the
    // address just past the last slot.
    for (u8* foreign : {elsewhere, held + 1, static_cast<u8*>(nullptr), Slot(3)}) {
        EXPECT_NE(stream_->SendMsg(foreign, OS_NO_WAIT), 0);
        stream_->ReleaseMsg(foreign);
    }
    EXPECT_EQ(stream_->NumFull(), 1u);
    // The 3 slots are accounted for: one held, one queued, one free. A foreign pointer taken into
    // either list would raise a count.
    EXPECT_EQ(NumFree(), 1u);
    EXPECT_EQ(probe.calls, 0) << "a foreign release fires nothing";
    stream_->ReleaseMsg(held);
    EXPECT_EQ(NumFree(), 2u);
    EXPECT_EQ(probe.calls, 1);
    stream_->ReleaseMsg(stream_->ReceiveMsg(OS_NO_WAIT));
}

TEST_F(StreamTest, DrainWithoutWaitingTakesTheNewestFirst) {
    Build(3);
    std::vector<u8*> sent;
    for (int i = 0; i < 3; ++i) {
        sent.push_back(stream_->GetMsg(OS_NO_WAIT));
        ASSERT_EQ(stream_->SendMsg(sent.back(), OS_NO_WAIT), 0);
    }
    std::vector<u8*> drained;
    u8* m = nullptr;
    // The queue holds pointers to slots, hence the size of a pointer. Removing directly takes the
    // newest entry, unlike ReceiveMsg, and each slot still has to go through ReleaseMsg to reach
    // the free list again.
    while (OS_MsgQRemove(stream_->fullList_, &m, sizeof m) == 0 && m) {
        drained.push_back(m);
        stream_->ReleaseMsg(m);
    }
    EXPECT_EQ(drained, (std::vector<u8*>{sent[2], sent[1], sent[0]}));
    EXPECT_EQ(stream_->NumFull(), 0u);
    EXPECT_EQ(NumFree(), 3u);
}

// Failed builds log their line and leave a stream that the ordinary tear-down
// clears completely.
TEST(StreamInitialize, FailuresAreLoggedAndTornDownCleanly) {
    struct Case {
        i32 depth;
        bool withBlock;
        const char* line;
    };
    for (const Case& c :
         {Case{0, true, "Initialize: invalid parameters"}, Case{-3, true, "Initialize: invalid parameters"},
          Case{2, false, "Initialize: invalid parameters"},
          Case{0x20000000, true, "Initialize: Could not create message buffer"}}) {
        SCOPED_TRACE(c.line);
        OsLeakCheck leaks;
        LogCapture log;
        // One slot's worth of memory whatever the depth, so the case with 0x20000000 relies on
        // Initialize failing before it uses the slots.
        u8* block = c.withBlock ? static_cast<u8*>(OS_MemAlloc(kMsgSize)) : nullptr;
        cStream* stream = new cStream;
        EXPECT_NE(stream->Initialize(block, kMsgSize, c.depth, "bad"), 0);
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        EXPECT_TRUE(log.contains("cStream.h, ")) << "the header's path and line";
        // A stream that failed to initialize still answers calls: GetMsg gives null, and releasing
        // a pointer to it has no effect that the tear-down cannot clear.
        EXPECT_EQ(stream->GetMsg(OS_NO_WAIT), nullptr);
        stream->ReleaseMsg(block);
        StreamTearDown(stream, block);
        leaks.expectNothingLeft();
    }
}

}  // namespace
