// The packetizer on the real clock: a host thread pushing, a consumer
// draining, flushes and re-engages from a third thread and the header task
// parsing beside them; then the delete. Run alone under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>

#include "os/os.h"
#include "rigs/pcktzr_rig.h"
#include "runtime/wait_until.h"
#include "unit/pcktzr/pcktzr_media.h"

namespace {

// Shared by the test thread and its two tasks. The pointers are set before either task is spawned
// and stay unchanged, so only the atomics are written while the tasks run.
struct Side {
    PcktzrRig* rig;
    const std::vector<u8>* es;
    std::atomic<bool> pushing{true};
    std::atomic<u32> failures{0};
    std::atomic<u64> taken{0};
};

u32 Pusher(void* a) {
    auto* s = static_cast<Side*>(a);
    constexpr int kRounds = 12;
    for (int round = 0; round < kRounds; ++round) {
        // Chunks of 4096 bytes with a shorter tail: a stream of 10000 bytes goes in as 4096, 4096
        // and 1808.
        for (size_t at = 0; at < s->es->size(); at += 4096) {
            const u32 n = static_cast<u32>(std::min<size_t>(4096, s->es->size() - at));
            // True for one push only, the tail of round 11.
            const bool last = round == kRounds - 1 && at + n == s->es->size();
            if (PCKTZRPushPacket(s->rig->handle, 0xE0, at == 0 ? 90000 : 0,
                                 const_cast<u8*>(s->es->data() + at), n, 1, last ? 1 : 0) != 0)
                ++s->failures;
        }
        if (PCKTZRPushTimingMarker(s->rig->handle, static_cast<u32>(round), 0) != 0) ++s->failures;
    }
    // Cleared after the last push, which lets Consumer finish.
    s->pushing = false;
    return 0;
}

u32 Consumer(void* a) {
    auto* s = static_cast<Side*>(a);
    // The second condition keeps draining what is still full once the pusher has finished.
    while (s->pushing || s->rig->stream->NumFull() > 0) {
        s->taken += s->rig->Drain().size();
        (void)OS_TaskDelayMsec(1);
    }
    return 0;
}

TEST(PcktzrThreads, PushConsumeFlushAndDeleteSideBySide) {
    PcktzrRig::Options o;
    o.depth = 8;
    o.resumeLevel = 50;
    o.buffers = 64;
    PcktzrRig rig(o);
    ASSERT_EQ(rig.Create(), 0);
    const std::vector<u8> es = pcktzr_media::VideoEs();
    Side side{&rig, &es};
    const u32 consumer = OS_TaskSpawnParam("consumer", 100, 0, &Consumer, &side, 0);
    const u32 pusher = OS_TaskSpawnParam("pusher", 100, 0, &Pusher, &side, 0);
    // The flushes wait for the header event, so they cannot throw the header away before it is
    // parsed.
    ASSERT_TRUE(WaitUntil([&] { return rig.HeaderEvents() > 0; }, 60000));
    for (u32 keep : {4u, 1u, 0u}) {
        EXPECT_EQ(PCKTZRFlush(rig.handle, keep, nullptr), 0);
        EXPECT_EQ(PCKTZRReengage(rig.handle), 0);
        (void)OS_TaskDelayMsec(5);
    }
    // The pusher is joined first because the consumer's loop cannot end while pushing is true.
    ASSERT_EQ(OS_TaskJoin(pusher), 0);
    ASSERT_EQ(OS_TaskJoin(consumer), 0);
    (void)OS_TaskDelete(pusher);
    (void)OS_TaskDelete(consumer);
    EXPECT_EQ(side.failures.load(), 0u);
    EXPECT_GT(side.taken.load(), 0u);
    // Twelve rounds push the same stream, and the flushes come in between, yet one event is
    // expected.
    EXPECT_EQ(rig.HeaderEvents(), 1u);
    rig.Delete();
    (void)rig.Drain();
    EXPECT_EQ(rig.BuffersInUse(), 0u);
}

}  // namespace
