// Several tasks at once on the layer's queues, semaphores, lock and timers;
// run again under ThreadSanitizer on the real clock, where every object has a
// lock of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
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

// Tasks running a function each, joined and deleted together.
class Crew {
public:
    void start(const char* name, std::function<void()> body) {
        bodies_.push_back(std::make_unique<std::function<void()>>(std::move(body)));
        const u32 t = OS_TaskSpawnParam(
            name, 128, 0,
            +[](void* b) -> u32 {
                (*static_cast<std::function<void()>*>(b))();
                return 0;
            },
            bodies_.back().get(), 0);
        ASSERT_NE(t, OS_INVALID_HANDLE);
        tasks_.push_back(t);
    }
    void finish() {
        for (u32 t : tasks_) {
            EXPECT_EQ(OS_TaskJoin(t), 0);
            EXPECT_EQ(OS_TaskDelete(t), 0);
        }
        tasks_.clear();
    }
    ~Crew() { finish(); }

private:
    std::vector<std::unique_ptr<std::function<void()>>> bodies_;
    std::vector<u32> tasks_;
};

// Eight pairs at once, each on a queue and two semaphores of its own, all of
// them also counting under the task lock: a wake lost between an object's
// waiters and its wakers hangs a pair, and a task lock that no longer
// excludes loses counts (and is a race under ThreadSanitizer).
TEST(OsThreads, PairsOnTheirOwnObjectsAtOnceAndTheTaskLockStillExcludes) {
    OsLeakCheck leaks;
    constexpr int kPairs = 8;
    constexpr u32 kRounds = 500;
    struct Pair {
        u32 queue = OS_MsgQCreate(1, sizeof(u32), 0);
        u32 ping = OS_SemBCreate(0, 0);
        u32 pong = OS_SemCCreateNamed(0, 0, "pong");
        u64 sum = 0;
        u32 answered = 0;
    };
    std::vector<Pair> pairs(kPairs);
    u64 underLock = 0;  // guarded by the task lock alone
    {
        Crew crew;
        for (Pair& p : pairs) {
            crew.start("asker", [&p, &underLock] {
                for (u32 i = 1; i <= kRounds; ++i) {
                    ASSERT_EQ(OS_MsgQSend(p.queue, &i, sizeof i, OS_WAIT_FOREVER, 0), 0);
                    ASSERT_EQ(OS_SemGive(p.ping), 0);
                    ASSERT_EQ(OS_SemTakeTrack(p.pong, OS_WAIT_FOREVER, __FILE__, __LINE__), 0);
                    OS_TaskLock();
                    OS_TaskLock();
                    ++underLock;
                    OS_TaskUnlock();
                    OS_TaskUnlock();
                }
            });
            crew.start("answerer", [&p, &underLock] {
                for (u32 i = 1; i <= kRounds; ++i) {
                    ASSERT_EQ(OS_SemTakeTrack(p.ping, OS_WAIT_FOREVER, __FILE__, __LINE__), 0);
                    u32 v = 0;
                    ASSERT_EQ(OS_MsgQReceive(p.queue, &v, sizeof v, OS_WAIT_FOREVER), 0);
                    p.sum += v;
                    p.answered++;
                    OS_TaskLock();
                    ++underLock;
                    OS_TaskUnlock();
                    ASSERT_EQ(OS_SemGive(p.pong), 0);
                }
            });
        }
    }
    for (const Pair& p : pairs) {
        EXPECT_EQ(p.answered, kRounds);
        EXPECT_EQ(p.sum, u64{kRounds} * (kRounds + 1) / 2);
        OS_MsgQDelete(p.queue);
        OS_SemDelete(p.ping);
        OS_SemDelete(p.pong);
    }
    EXPECT_EQ(underLock, 2ull * kPairs * kRounds);
    leaks.expectNothingLeft();
}

// Deleting an object releases every task waiting on it with -1, and every
// call that comes after gets -1. Waiters that are not waiting yet when the
// delete comes fail as late callers, so the results hold on either clock
// whatever the scheduling.
struct Deletion {
    const char* what;
    u32 (*create)();
    int (*wait)(u32 handle);  // a wait that only the delete ends
    int (*destroy)(u32 handle);
};

u32 FullQueue() {
    const u32 q = OS_MsgQCreate(1, sizeof(u32), 0);
    const u32 v = 7;
    OS_MsgQSend(q, &v, sizeof v, 0, 0);
    return q;
}

const Deletion kDeletions[] = {
    {"a queue received from", [] { return OS_MsgQCreate(2, sizeof(u32), 0); },
     [](u32 q) {
         u32 v;
         return OS_MsgQReceive(q, &v, sizeof v, OS_WAIT_FOREVER);
     },
     OS_MsgQDelete},
    {"a full queue sent to", FullQueue,
     [](u32 q) {
         const u32 v = 8;
         return OS_MsgQSend(q, &v, sizeof v, OS_WAIT_FOREVER, 0);
     },
     OS_MsgQDelete},
    {"a binary semaphore", [] { return OS_SemBCreate(0, 0); },
     [](u32 s) { return OS_SemTakeTrack(s, OS_WAIT_FOREVER, __FILE__, __LINE__); }, OS_SemDelete},
    {"a counting semaphore", [] { return OS_SemCCreateNamed(0, 0, "counting"); },
     [](u32 s) { return OS_SemTakeMsec(s, -1); }, OS_SemDelete},
};

TEST(OsThreads, DeletingAnObjectReleasesEveryWaiterAndLateCallersFail) {
    OsLeakCheck leaks;
    constexpr int kWaiters = 6;
    for (const Deletion& r : kDeletions) {
        SCOPED_TRACE(r.what);
        const u32 handle = r.create();
        std::atomic<int> results[kWaiters];
        {
            Crew crew;
            for (auto& result : results) {
                result = 99;
                crew.start("waiter", [&r, &result, handle] { result = r.wait(handle); });
            }
            OS_TaskDelayMsec(20);  // most, on the virtual clock all, wait by now
            EXPECT_EQ(r.destroy(handle), 0);
        }
        for (auto& result : results) EXPECT_EQ(result, -1);
        EXPECT_EQ(r.wait(handle), -1) << "a call after the delete";
        EXPECT_EQ(r.destroy(handle), -1) << "a second delete";
    }
    leaks.expectNothingLeft();
}

// Tasks hammer one semaphore and one queue without waiting while another
// deletes them: every call gets an answer (never a crash or a hang), and once
// the delete returned, every call fails.
TEST(OsThreads, CallsRacingADeleteAreAnsweredAndFailAfterIt) {
    OsLeakCheck leaks;
    for (int round = 0; round < 10; ++round) {
        const u32 sem = OS_SemCCreateNamed(0, 1, "raced");
        const u32 queue = OS_MsgQCreate(2, sizeof(u32), 0);
        std::atomic<bool> deleted{false};
        std::atomic<u32> failuresAfter{0};
        std::atomic<u32> oddResults{0};
        {
            Crew crew;
            for (int i = 0; i < 4; ++i) {
                crew.start("hammer", [&] {
                    for (int n = 0; n < 1000; ++n) {
                        const bool after = deleted;
                        u32 v = 1;
                        const int results[] = {OS_SemTakeTrack(sem, 0, __FILE__, __LINE__), OS_SemGive(sem),
                                               OS_MsgQSend(queue, &v, sizeof v, 0, 0),
                                               OS_MsgQReceive(queue, &v, sizeof v, 0)};
                        for (int rc : results) {
                            if (rc != 0 && rc != OS_TIMEOUT && rc != -1) oddResults++;
                            if (after && rc != -1) failuresAfter++;
                        }
                        if (n % 64 == 0) OS_TaskYield();
                    }
                });
            }
            OS_TaskDelay(static_cast<u32>(round) * 100);
            EXPECT_EQ(OS_SemDelete(sem), 0);
            EXPECT_EQ(OS_MsgQDelete(queue), 0);
            deleted = true;
        }
        EXPECT_EQ(oddResults, 0u);
        EXPECT_EQ(failuresAfter, 0u) << "a call that began after the delete returned was answered";
    }
    leaks.expectNothingLeft();
}

// Timed waits that nothing answers end with OS_TIMEOUT, never before their
// time, while other tasks keep their own objects busy; a timed wait that is
// answered in time ends with 0.
TEST(OsThreads, TimedWaitsRunOutOnTimeWhileOtherObjectsAreBusy) {
    OsLeakCheck leaks;
    std::atomic<bool> stop{false};
    Crew busy;
    const u32 ping = OS_SemBCreate(0, 0);
    const u32 pong = OS_SemBCreate(0, 0);
    busy.start("ping", [&] {
        while (!stop) {
            OS_TaskDelayMsec(1);  // on the virtual clock, lets time go on
            OS_SemGive(ping);
            OS_SemTakeMsec(pong, 50);
        }
    });
    busy.start("pong", [&] {
        while (!stop) {
            if (OS_SemTakeMsec(ping, 50) == 0) OS_SemGive(pong);
        }
    });

    constexpr u32 kTimeout = 30000;  // ticks: 30 ms
    const u32 idle = OS_SemBCreate(0, 0);
    const u32 empty = OS_MsgQCreate(1, sizeof(u32), 0);
    const u32 full = FullQueue();
    struct Timed {
        const char* what;
        std::function<int()> wait;
    };
    const Timed waits[] = {
        {"take", [&] { return OS_SemTakeTrack(idle, kTimeout, __FILE__, __LINE__); }},
        {"take in milliseconds", [&] { return OS_SemTakeMsec(idle, kTimeout / 1000); }},
        {"receive",
         [&] {
             u32 v;
             return OS_MsgQReceive(empty, &v, sizeof v, kTimeout);
         }},
        {"send",
         [&] {
             const u32 v = 1;
             return OS_MsgQSend(full, &v, sizeof v, kTimeout, 0);
         }},
    };
    std::vector<u64> elapsed(std::size(waits));
    std::vector<int> results(std::size(waits));
    {
        Crew waiters;
        for (size_t i = 0; i < std::size(waits); ++i) {
            waiters.start("timed", [&, i] {
                const u64 start = OS_GetTicks64();
                results[i] = waits[i].wait();
                elapsed[i] = OS_GetTicks64() - start;
            });
        }
    }
    for (size_t i = 0; i < std::size(waits); ++i) {
        SCOPED_TRACE(waits[i].what);
        EXPECT_EQ(results[i], OS_TIMEOUT);
        EXPECT_GE(elapsed[i], kTimeout);
    }

    // Answered well inside its time-out.
    int answered = 99;
    {
        Crew waiter;
        waiter.start("answered", [&] { answered = OS_SemTakeMsec(idle, 10000); });
        OS_TaskDelayMsec(5);
        OS_SemGive(idle);
    }
    EXPECT_EQ(answered, 0);

    stop = true;
    busy.finish();
    OS_SemDelete(ping);
    OS_SemDelete(pong);
    OS_SemDelete(idle);
    OS_MsgQDelete(empty);
    OS_MsgQDelete(full);
    leaks.expectNothingLeft();
}

// On the real clock a waker signals the task it woke after it has let go of
// the object's lock, so the task may run, end and be freed before that signal
// is out: its record must stay until then (a use after free under the
// sanitizers otherwise). Tasks woken by a give, a send and the task lock end
// at once, some freed by an earlier delete, the others by a join.
TEST(OsThreads, TasksThatEndTheMomentTheyAreWokenAreFreedSafely) {
    OsLeakCheck leaks;
    static u32 sem, queue;
    sem = OS_SemBCreate(0, 0);
    queue = OS_MsgQCreate(1, sizeof(u32), 0);
    using Entry = u32 (*)(void*);
    const Entry waits[] = {
        +[](void*) -> u32 { return OS_SemTakeTrack(sem, OS_WAIT_FOREVER, __FILE__, __LINE__); },
        +[](void*) -> u32 {
            u32 v = 0;
            return OS_MsgQReceive(queue, &v, sizeof v, OS_WAIT_FOREVER);
        },
        +[](void*) -> u32 {
            OS_TaskLock();
            return OS_TaskUnlock();
        },
    };
    for (int round = 0; round < 60; ++round) {
        const int kind = round % 3;
        const bool deleteFirst = (round / 3) % 2 == 0;
        if (kind == 2) OS_TaskLock();
        const u32 t = OS_TaskSpawnParam("ends when woken", 128, 0, waits[kind], nullptr, 0);
        ASSERT_NE(t, OS_INVALID_HANDLE);
        OS_TaskDelayMsec(1);
        if (deleteFirst) {
            ASSERT_EQ(OS_TaskDelete(t), 0);
        }
        OS_ACCOUNTING before{};
        OS_GetAccounting(&before);
        if (kind == 0) OS_SemGive(sem);
        if (kind == 1) {
            const u32 v = 1;
            OS_MsgQSend(queue, &v, sizeof v, OS_WAIT_FOREVER, 0);
        }
        if (kind == 2) OS_TaskUnlock();
        if (deleteFirst) {
            for (;;) {
                OS_ACCOUNTING now{};
                OS_GetAccounting(&now);
                if (now.tasks < before.tasks) break;
                OS_TaskDelayMsec(1);
            }
        } else {
            EXPECT_EQ(OS_TaskJoin(t), 0);
            EXPECT_EQ(OS_TaskDelete(t), 0);
        }
    }
    OS_SemDelete(sem);
    OS_MsgQDelete(queue);
    leaks.expectNothingLeft();
}

}  // namespace
