// Several tasks at once on the layer's queues, semaphores, lock and timers;
// run again under ThreadSanitizer on the real clock.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "os/os.h"
#include "recorders/os_leak_check.h"

namespace {

constexpr u32 kPerProducer = 2000;

struct Traffic {
    u32 queue;
    std::atomic<u64> sum{0};
    std::atomic<u32> received{0};
};

u32 Produce(void* arg) {
    auto* t = static_cast<Traffic*>(arg);
    for (u32 i = 1; i <= kPerProducer; ++i) OS_MsgQSend(t->queue, &i, sizeof i, OS_WAIT_FOREVER, 0);
    return 0;
}

u32 Consume(void* arg) {
    auto* t = static_cast<Traffic*>(arg);
    for (;;) {
        u32 v = 0;
        if (OS_MsgQReceive(t->queue, &v, sizeof v, OS_WAIT_FOREVER) != 0 || v == 0) return 0;
        t->sum += v;
        t->received++;
    }
}

TEST(OsThreads, ThreeProducersAndTwoConsumersLoseNothing) {
    OsLeakCheck leaks;
    Traffic t;
    t.queue = OS_MsgQCreate(4, sizeof(u32), 0);
    std::vector<u32> producers, consumers;
    for (int i = 0; i < 2; ++i) consumers.push_back(OS_TaskSpawnParam("consumer", 128, 0, Consume, &t, 0));
    for (int i = 0; i < 3; ++i) producers.push_back(OS_TaskSpawnParam("producer", 128, 0, Produce, &t, 0));
    for (u32 p : producers) {
        OS_TaskJoin(p);
        OS_TaskDelete(p);
    }
    const u32 stop = 0;
    for (size_t i = 0; i < consumers.size(); ++i) OS_MsgQSend(t.queue, &stop, sizeof stop, OS_WAIT_FOREVER, 0);
    for (u32 c : consumers) {
        OS_TaskJoin(c);
        OS_TaskDelete(c);
    }
    EXPECT_EQ(t.received, 3 * kPerProducer);
    EXPECT_EQ(t.sum, 3ull * kPerProducer * (kPerProducer + 1) / 2);
    OS_MsgQDelete(t.queue);
    leaks.expectNothingLeft();
}

struct PingPong {
    u32 ping, pong;
    std::atomic<u32> rounds{0};
};

TEST(OsThreads, SemaphorePingPongBetweenTwoTasks) {
    OsLeakCheck leaks;
    PingPong p{OS_SemBCreate(0, 0), OS_SemBCreate(0, 0)};
    const u32 t = OS_TaskSpawnParam(
        "pong", 128, 0,
        +[](void* a) -> u32 {
            auto* pp = static_cast<PingPong*>(a);
            for (int i = 0; i < 1000; ++i) {
                OS_SemTakeTrack(pp->ping, OS_WAIT_FOREVER, __FILE__, __LINE__);
                pp->rounds++;
                OS_SemGive(pp->pong);
            }
            return 0;
        },
        &p, 0);
    for (int i = 0; i < 1000; ++i) {
        OS_SemGive(p.ping);
        ASSERT_EQ(OS_SemTakeTrack(p.pong, OS_WAIT_FOREVER, __FILE__, __LINE__), 0);
    }
    OS_TaskJoin(t);
    OS_TaskDelete(t);
    EXPECT_EQ(p.rounds, 1000u);
    OS_SemDelete(p.ping);
    OS_SemDelete(p.pong);
    leaks.expectNothingLeft();
}

TEST(OsThreads, TimersStoppedAndDeletedWhileTheirCallbacksRun) {
    OsLeakCheck leaks;
    static std::atomic<u32> calls{0};
    for (int round = 0; round < 20; ++round) {
        u32 timer = 0;
        ASSERT_EQ(OS_TimerCreateParam(
                      &timer, +[](void*) -> u32 { return calls++; }, nullptr),
                  0);
        OS_TimerSetRepeat(timer, 100);
        OS_TaskDelay(300);
        OS_TimerStop(timer);
        OS_TimerSetRepeat(timer, 50);
        OS_TaskDelay(200);
        EXPECT_EQ(OS_TimerDelete(timer), 0);
    }
    EXPECT_GT(calls, 0u);
    leaks.expectNothingLeft();
}

}  // namespace
