// The virtual clock: waits cost no real time, time advances by exactly what
// was waited, and the order of events is the same on every run.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "os/os.h"
#include "recorders/os_leak_check.h"

namespace {

// A log of events stamped with the microseconds since the scenario began. Relative stamps let runs
// that start at different clock values compare equal line by line.
class Trace {
public:
    explicit Trace(u64 start) : start_{start} {}
    void add(const std::string& what) {
        const u64 at = OS_GetTicks64() - start_;
        std::lock_guard lk(m_);
        lines_.push_back(std::to_string(at) + " " + what);
    }
    // Returns a copy made under the lock, so the caller's list no longer depends on the trace.
    std::vector<std::string> lines() {
        std::lock_guard lk(m_);
        return lines_;
    }

private:
    u64 start_;
    std::mutex m_;
    std::vector<std::string> lines_;
};

// Shared by the three tasks of one run. It lives on RunScenario's stack, so the tasks must be
// joined before that function returns.
struct Scenario {
    Trace* trace;
    u32 queue;
    u32 sem;
    u32 never;  // given by nobody
};

u32 Producer(void* arg) {
    auto* s = static_cast<Scenario*>(arg);
    for (u32 i = 0; i < 10; ++i) {
        // The delay precedes each send, so number i leaves at (i + 1) seconds: 0 at 1000000 us and
        // 9 at 10000000 us.
        OS_TaskDelayMsec(1000);
        s->trace->add("producer sends " + std::to_string(i));
        OS_MsgQSend(s->queue, &i, sizeof i, OS_WAIT_FOREVER, 0);
    }
    return 0;
}

u32 Consumer(void* arg) {
    auto* s = static_cast<Scenario*>(arg);
    for (int n = 0; n < 10; ++n) {
        u32 v = 0;
        OS_MsgQReceive(s->queue, &v, sizeof v, OS_WAIT_FOREVER);
        s->trace->add("consumer got " + std::to_string(v));
        // Passes one count to the poller for each message received. The semaphore counts, so
        // messages that arrive during the poller's long wait are not lost.
        OS_SemGive(s->sem);
    }
    return 0;
}

u32 Poller(void* arg) {
    auto* s = static_cast<Scenario*>(arg);
    for (int n = 0; n < 10; ++n) {
        // The timeout is in microseconds. Nobody gives this semaphore, so each pass costs exactly
        // three seconds and the ten passes make thirty.
        const int r = OS_SemTakeTrack(s->never, 3000000, __FILE__, __LINE__);
        s->trace->add(r == OS_TIMEOUT ? "poller timed out" : "poller woke");
        while (OS_SemTakeTrack(s->sem, 0, __FILE__, __LINE__) == 0) s->trace->add("poller saw a message");
    }
    return 0;
}

u32 Tick(void* arg) {
    static_cast<Trace*>(arg)->add("timer");
    return 0;
}

// Plays the whole scenario once from fresh objects and returns its log. The elapsed time is read
// right after the last join, before the clean-up, so it measures the tasks alone.
std::vector<std::string> RunScenario(u64* elapsed) {
    const u64 start = OS_GetTicks64();
    Trace trace(start);
    Scenario s{&trace, OS_MsgQCreate(2, sizeof(u32), 0), OS_SemCCreateNamed(0, 0, "poll"),
               OS_SemBCreateNamed(0, 0, "never")};
    u32 timer = 0;
    OS_TimerCreateParam(&timer, Tick, &trace);
    // 700 ms puts the first tick ahead of the producer's first send at 1000 ms, which is why a
    // timer line opens the log.
    OS_TimerSetRepeatMsec(timer, 700);
    const u32 tasks[] = {OS_TaskSpawnParam("producer", 128, 8192, Producer, &s, 0),
                         OS_TaskSpawnParam("consumer", 128, 8192, Consumer, &s, 0),
                         OS_TaskSpawnParam("poller", 128, 8192, Poller, &s, 0)};
    for (u32 t : tasks) {
        OS_TaskJoin(t);
        OS_TaskDelete(t);
    }
    *elapsed = OS_GetTicks64() - start;
    // The timer goes before the trace is read and destroyed, since its callback writes there.
    OS_TimerDelete(timer);
    OS_MsgQDelete(s.queue);
    OS_SemDelete(s.sem);
    OS_SemDelete(s.never);
    return trace.lines();
}

TEST(OsVirtualClock, ThirtySecondsOfWaitsAdvanceTimeExactlyAndRepeatIdentically) {
    if (OS_GetClock() != OS_CLOCK_VIRTUAL) GTEST_SKIP() << "virtual clock only";
    OsLeakCheck leaks;
    u64 elapsed = 0;
    const std::vector<std::string> first = RunScenario(&elapsed);
    // The poller's ten waits of three seconds are the longest chain of waits.
    EXPECT_EQ(elapsed, 30000000u);
    EXPECT_NE(std::find(first.begin(), first.end(), "30000000 poller timed out"), first.end());
    // A repeating timer must first fire after a full period, not at the moment it is armed.
    EXPECT_EQ(std::count(first.begin(), first.end(), std::string("0 timer")), 0);
    EXPECT_EQ(first.front(), "700000 timer");
    EXPECT_NE(std::find(first.begin(), first.end(), "10000000 consumer got 9"), first.end());
    // Nineteen further runs are compared with the first, including the order of lines that carry
    // the same time stamp. Any dependence on real scheduling would show up there.
    for (int run = 1; run < 20; ++run) {
        u64 again = 0;
        EXPECT_EQ(RunScenario(&again), first) << "run " << run;
        EXPECT_EQ(again, elapsed);
    }
    leaks.expectNothingLeft();
}

TEST(OsVirtualClock, ReadyThreadsRunOneAtATimeInOrderOfReadiness) {
    if (OS_GetClock() != OS_CLOCK_VIRTUAL) GTEST_SKIP() << "virtual clock only";
    // Static so that the worker lambda, which captures nothing, can reach them. The list needs no
    // lock here because the virtual clock lets one ready thread run at a time.
    static std::vector<int> order;
    static u32 gate;
    order.clear();
    gate = OS_SemBCreate(0, 0);
    struct Arg {
        int n;
    } args[3] = {{1}, {2}, {3}};
    u32 tasks[3];
    for (int i = 0; i < 3; ++i)
        tasks[i] = OS_TaskSpawnParam(
            "worker", 128, 4096,
            +[](void* a) -> u32 {
                const int n = static_cast<Arg*>(a)->n;
                OS_SemTakeTrack(gate, OS_WAIT_FOREVER, __FILE__, __LINE__);
                for (int step = 0; step < 2; ++step) {
                    // The tens digit is the worker and the units digit its step, so 21 is the
                    // second step of worker 2.
                    order.push_back(n * 10 + step);
                    // Yielding puts the worker behind the others that are ready. Without it worker
                    // 1 would add 10 and 11 in a row instead of the expected 10, 20, 30, 11, 21,
                    // 31.
                    OS_TaskYield();
                }
                return 0;
            },
            &args[i], 0);
    OS_TaskDelayMsec(1);  // all three wait at the gate
    OS_SemFlush(gate);    // ready in the order they began to wait
    for (u32 t : tasks) {
        OS_TaskJoin(t);
        OS_TaskDelete(t);
    }
    OS_SemDelete(gate);
    EXPECT_EQ(order, (std::vector<int>{10, 20, 30, 11, 21, 31}));
}

u32 WaitForever(void* arg) {
    // A fixed file name and line stand here instead of the macros, so the report's text can be
    // matched exactly.
    OS_SemTakeTrack(*static_cast<u32*>(arg), OS_WAIT_FOREVER, "waiter.cpp", 42);
    return 0;
}

// Leaves both threads in waits without a timeout: the task on a semaphore nobody gives, the caller
// on the join of that task. No timed wait is left that could move virtual time forward.
void Deadlock() {
    OS_SetDeadlockGraceMsec(20);
    static u32 never = OS_SemBCreateNamed(0, 0, "never");
    const u32 task = OS_TaskSpawnParam("stuck waiter", 128, 4096, WaitForever, &never, 0);
    OS_TaskJoin(task);
}

// The death test runs Deadlock in a child process, so the stuck task and the changed grace time do
// not reach the other tests. The pattern expects the joining thread first, then the waiter with
// its semaphore's name and place.
TEST(OsVirtualClockDeathTest, ADeadlockFailsWithTheListOfBlockedThreads) {
    if (OS_GetClock() != OS_CLOCK_VIRTUAL) GTEST_SKIP() << "virtual clock only";
    EXPECT_DEATH(Deadlock(),
                 "deadlock on the virtual clock.*"
                 "\"test\".*OS_TaskJoin on task \"stuck waiter\".*"
                 "\"stuck waiter\".*OS_SemTakeTrack on semaphore 0x[0-9a-f]+ \"never\" at waiter.cpp:42");
}

}  // namespace
