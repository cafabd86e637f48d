/*
 * Arms OS timers with callbacks that count, block or delete their own timer, then checks what the
 * callbacks recorded after a task delay has let them run. Each callback reaches its test through
 * the pointer given at creation or through static atomics. Exact counts and times are asserted
 * just where time is virtual; the other tests use lower bounds or semaphores to fix the order. A
 * timer is created first, then armed, and deleted before the state its callback uses goes away.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "os/os.h"
#include "recorders/os_leak_check.h"

namespace {

// Filled in by Count. lastAt holds the tick value of the latest firing, in microseconds, so a test
// subtracts its own start from it.
struct Counter {
    std::atomic<int> fired{0};
    u64 lastAt = 0;
};

u32 Count(void* arg) {
    auto* c = static_cast<Counter*>(arg);
    c->fired++;
    c->lastAt = OS_GetTicks64();
    return 0;
}

bool Virtual() { return OS_GetClock() == OS_CLOCK_VIRTUAL; }

TEST(OsTimer, SetFiresOnceAndRepeatFiresEveryPeriod) {
    if (!Virtual()) GTEST_SKIP() << "counts firings against virtual time";
    OsLeakCheck leaks;
    Counter once, every;
    u32 t1 = 0, t2 = 0;
    ASSERT_EQ(OS_TimerCreateParam(&t1, Count, &once), 0);
    ASSERT_EQ(OS_TimerCreateParam(&t2, Count, &every), 0);
    const u64 start = OS_GetTicks64();
    OS_TimerSetMsec(t1, 30);
    OS_TimerSetRepeatMsec(t2, 100);
    // 1050 ms covers ten periods of 100 ms and half of the next. The last firing is thus at
    // 1000000 us, and the one due at 1100 ms is 50 ms away.
    OS_TaskDelayMsec(1050);
    EXPECT_EQ(once.fired, 1);
    EXPECT_EQ(once.lastAt - start, 30000u);
    EXPECT_EQ(every.fired, 10);
    EXPECT_EQ(every.lastAt - start, 1000000u);
    // 99 matches neither expected result, so a call that succeeds without writing is noticed.
    u32 left = 99;
    EXPECT_EQ(OS_TimerGetTimeMsec(t2, &left), 0);
    EXPECT_EQ(left, 50u);
    OS_TimerStop(t2);
    // Long enough for five more periods if the stop had no effect.
    OS_TaskDelayMsec(500);
    EXPECT_EQ(every.fired, 10) << "stopped";
    EXPECT_EQ(OS_TimerGetTimeMsec(t2, &left), 0);
    EXPECT_EQ(left, 0u);
    OS_TimerDelete(t1);
    OS_TimerDelete(t2);
    leaks.expectNothingLeft();
}

TEST(OsTimer, TheOtherCreationShapesReachTheirCallbacks) {
    // Static because the callbacks are lambdas without captures, which the unary plus turns into
    // plain function pointers.
    static std::atomic<int> plain{0};
    static std::atomic<uintptr_t> seen{0};
    u32 a = 0, b = 0, c = 0;
    ASSERT_EQ(OS_TimerCreate(&a, +[]() -> int { return plain++; }), 0);
    ASSERT_EQ(OS_TimerCreate(&b, +[](void* ctx) { seen = reinterpret_cast<uintptr_t>(ctx); }, 7u), 0);
    ASSERT_EQ(OS_TimerCreate(&c, +[]() { plain++; }, 1u), 0);
    OS_TimerSet(a, 1000);
    OS_TimerSetMsec(b, 1);
    OS_TimerSetRepeat(c, 1000);
    OS_TaskDelayMsec(Virtual() ? 20 : 200);
    OS_TimerStop(c);
    // A lower bound, because the repeating timer c adds to the same counter and its number of
    // firings is not fixed.
    EXPECT_GE(plain, 2);
    EXPECT_EQ(seen, 7u);
    OS_TimerDelete(a);
    OS_TimerDelete(b);
    OS_TimerDelete(c);
}

// The callback waits on a resource that the code stopping the timer holds:
// the stop must not wait for the callback, and the delete that follows the
// release waits for the callback to return.
struct Blocking {
    u32 resource;
    u32 entered;
    std::atomic<bool> returned{false};
};

u32 WaitOnResource(void* arg) {
    auto* b = static_cast<Blocking*>(arg);
    OS_SemGive(b->entered);
    OS_SemTakeTrack(b->resource, OS_WAIT_FOREVER, __FILE__, __LINE__);
    OS_SemGive(b->resource);
    // Set last, so true proves that the callback got past its wait.
    b->returned = true;
    return 0;
}

TEST(OsTimer, StopFromInsideTheCodeTheCallbackWaitsOnDoesNotDeadlock) {
    OsLeakCheck leaks;
    Blocking b{OS_SemBCreate(0, 0), OS_SemBCreate(0, 0)};
    u32 t = 0;
    ASSERT_EQ(OS_TimerCreateParam(&t, WaitOnResource, &b), 0);
    OS_TimerSetRepeatMsec(t, 10);
    // Once this returns the callback has started, and it cannot finish because the resource has
    // not been given yet.
    ASSERT_EQ(OS_SemTakeTrack(b.entered, OS_WAIT_FOREVER, __FILE__, __LINE__), 0);
    EXPECT_EQ(OS_TimerStop(t), 0) << "returns while the callback waits";
    EXPECT_FALSE(b.returned);
    // Has to come before the delete, which waits for a callback that is itself waiting for this.
    OS_SemGive(b.resource);
    EXPECT_EQ(OS_TimerDelete(t), 0);
    EXPECT_TRUE(b.returned) << "delete returned only after the callback";
    OS_SemDelete(b.resource);
    OS_SemDelete(b.entered);
    leaks.expectNothingLeft();
}

struct SelfDeleting {
    u32 timer = 0;
    std::atomic<int> runs{0};
};

u32 DeleteMyself(void* arg) {
    auto* s = static_cast<SelfDeleting*>(arg);
    s->runs++;
    OS_TimerDelete(s->timer);
    return 0;
}

TEST(OsTimer, ATimerDeletedFromItsOwnCallbackRunsNoMore) {
    OsLeakCheck leaks;
    SelfDeleting s;
    // The handle is stored in s before the timer is armed, so the callback finds it there.
    ASSERT_EQ(OS_TimerCreateParam(&s.timer, DeleteMyself, &s), 0);
    OS_TimerSetRepeatMsec(s.timer, 5);
    // Room for twenty periods of 5 ms, of which one may run.
    OS_TaskDelayMsec(100);
    EXPECT_EQ(s.runs, 1);
    EXPECT_EQ(OS_TimerStop(s.timer), -1) << "gone";
    leaks.expectNothingLeft();
}

}  // namespace
