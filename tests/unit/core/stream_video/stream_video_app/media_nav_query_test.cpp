// The synchronous query against a task that answers through its task loop:
// answered, refused by a full queue, drained unrun by the task's end, and a
// message left in a queue that its task no longer reads.
#include "core/stream_video/stream_video_app/media_nav_query.h"

#include <gtest/gtest.h>

#include <atomic>

#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

namespace {

struct Ask {
    u32 code;  // 1 answer, 2 end the task
    u32 reply;
    uintptr_t out;
};

struct Answerer {
    u32 queue = OS_MsgQCreate(2, sizeof(Ask), 0);
    u32 gate = OS_SemBCreate(0, 0);  // the task waits here before its first receive
    u32 task = 0;

    static u32 Body(void* self) {
        auto* a = static_cast<Answerer*>(self);
        (void)OS_SemTakeTrack(a->gate, OS_WAIT_FOREVER, __FILE__, __LINE__);
        TaskLoop<Ask> loop(a->queue, {"answerer"}, [](const Ask& m) { return m.reply; });
        (void)loop.Run([](const Ask& m) {
            if (m.code == 2) return LoopStep::End;
            *reinterpret_cast<u32*>(m.out) = 42;
            return LoopStep::Next;
        });
        return 0;
    }
    void Start() { task = OS_TaskSpawnParam("answerer", 128, 0x4000, Body, this, 0); }
    void Open() { (void)OS_SemGive(gate); }
    void End() {
        const Ask end{2, 0, 0};
        (void)OS_MsgQSend(queue, &end, sizeof end, OS_WAIT_FOREVER, 0);
        (void)OS_TaskJoin(task);
        (void)OS_TaskDelete(task);
    }
    ~Answerer() {
        (void)OS_MsgQDelete(queue);
        (void)OS_SemDelete(gate);
    }
};

int Query(u32 queue, u32* out, const std::atomic<bool>& running) {
    return mediaNavSyncQuery<Ask>(
        queue, [out](u32 semaphore) { return Ask{1, semaphore, reinterpret_cast<uintptr_t>(out)}; },
        [&running] { return running.load(); }, "Test::query");
}

TEST(MediaNavQuery, AnsweredByTheTask) {
    OsLeakCheck leaks;
    {
        Answerer a;
        a.Start();
        a.Open();
        std::atomic<bool> running{true};
        u32 out = 7;
        EXPECT_EQ(Query(a.queue, &out, running), kMediaNavQueryAnswered);
        EXPECT_EQ(out, 42u);
        a.End();
    }
    leaks.expectNothingLeft();
}

TEST(MediaNavQuery, NoTaskLeavesTheOutputAndPostsNothing) {
    OsLeakCheck leaks;
    {
        Answerer a;
        std::atomic<bool> running{false};
        u32 out = 7;
        EXPECT_EQ(Query(a.queue, &out, running), kMediaNavQueryNotRunning);
        EXPECT_EQ(out, 7u);
        EXPECT_EQ(OS_MsgQNumMsgs(a.queue), 0);
    }
    leaks.expectNothingLeft();
}

TEST(MediaNavQuery, AFullQueueRefusesAtOnceWithItsLine) {
    OsLeakCheck leaks;
    {
        Answerer a;
        const Ask filler{1, 0, 0};
        ASSERT_EQ(OS_MsgQSend(a.queue, &filler, sizeof filler, OS_NO_WAIT, 0), 0);
        ASSERT_EQ(OS_MsgQSend(a.queue, &filler, sizeof filler, OS_NO_WAIT, 0), 0);
        std::atomic<bool> running{true};
        LogCapture log;
        u32 out = 7;
        EXPECT_EQ(Query(a.queue, &out, running), kMediaNavQueryNotQueued);
        EXPECT_EQ(out, 7u);
        EXPECT_EQ(log.count("Test::query: OS_MsgQSend FAILED"), 1u) << log.text();
        EXPECT_EQ(Query(0, &out, running), kMediaNavQueryNotQueued);  // no queue at all
    }
    leaks.expectNothingLeft();
}

// The task ends on a message queued ahead of the query: the loop's drain
// wakes the query, which reports the task gone and leaves its output.
TEST(MediaNavQuery, DrainedUnrunWhenTheTaskEndsFirst) {
    OsLeakCheck leaks;
    {
        Answerer a;
        a.Start();
        const Ask end{2, 0, 0};
        ASSERT_EQ(OS_MsgQSend(a.queue, &end, sizeof end, OS_NO_WAIT, 0), 0);
        std::atomic<bool> running{true};
        u32 out = 7;
        // The gate opens while the query waits: the task then ends, then drains.
        const u32 opener = OS_TaskSpawnParam(
            "opener", 128, 0x4000, [](void* gate) -> u32 { return OS_SemGive(*static_cast<u32*>(gate)); },
            &a.gate, 0);
        EXPECT_EQ(Query(a.queue, &out, running), kMediaNavQueryNotRunning);
        EXPECT_EQ(out, 7u);
        (void)OS_TaskJoin(opener);
        (void)OS_TaskDelete(opener);
        (void)OS_TaskJoin(a.task);
        (void)OS_TaskDelete(a.task);
    }
    leaks.expectNothingLeft();
}

// A message that reached the queue after the last drain: nobody gives its
// semaphore, and the wait ends once the navigator says its task is gone.
TEST(MediaNavQuery, AMessageNobodyReadsEndsWhenTheTaskIsGone) {
    OsLeakCheck leaks;
    {
        Answerer a;
        std::atomic<int> looks{0};
        u32 out = 7;
        const int result = mediaNavSyncQuery<Ask>(
            a.queue, [&out](u32 semaphore) { return Ask{1, semaphore, reinterpret_cast<uintptr_t>(&out)}; },
            [&looks] { return looks.fetch_add(1) < 3; }, "Test::query");
        EXPECT_EQ(result, kMediaNavQueryNotRunning);
        EXPECT_EQ(out, 7u);
        EXPECT_EQ(looks.load(), 4);  // the first look, then one per slice
        (void)OS_MsgQReset(a.queue);
    }
    leaks.expectNothingLeft();
}

}  // namespace
