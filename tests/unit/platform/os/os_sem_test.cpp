/*
 * Checks binary and counting semaphores: how many units they hold, how long a timed take waits,
 * and what flush, give and delete do to a waiting task. TakeNow probes the count without blocking,
 * so a wrong count shows as a wrong result and not as a hang. The tests with waiters start tasks
 * that run TakeForever on a Taker, pause until they are blocked, act on the semaphore, and join
 * the tasks before reading their results.
 */
#include <gtest/gtest.h>

#include "os/os.h"
#include "recorders/os_leak_check.h"

namespace {

// Returns 0 if a unit was there and OS_TIMEOUT if not; a successful probe uses up the unit.
int TakeNow(u32 sem) { return OS_SemTakeTrack(sem, 0, __FILE__, __LINE__); }

TEST(OsSemaphore, BinaryHoldsOneUnitWhateverIsGiven) {
    OsLeakCheck leaks;
    const u32 s = OS_SemBCreateNamed(0, 1, "binary");
    ASSERT_NE(s, 0u);
    EXPECT_EQ(TakeNow(s), 0);
    EXPECT_EQ(TakeNow(s), OS_TIMEOUT);
    OS_SemGive(s);
    OS_SemGive(s);
    EXPECT_EQ(TakeNow(s), 0);
    EXPECT_EQ(TakeNow(s), OS_TIMEOUT) << "a second give adds nothing";
    EXPECT_EQ(OS_SemDelete(s), 0);
    EXPECT_EQ(TakeNow(s), -1) << "deleted";
    leaks.expectNothingLeft();
}

TEST(OsSemaphore, CountingStartsWithItsInitialCount) {
    const u32 s = OS_SemCCreateNamed(0, 2, "counting");
    EXPECT_EQ(TakeNow(s), 0);
    EXPECT_EQ(TakeNow(s), 0);
    EXPECT_EQ(TakeNow(s), OS_TIMEOUT);
    // Five gives on a semaphore created with 2 are all kept: the number is where it starts, not
    // its limit.
    for (int i = 0; i < 5; ++i) OS_SemGive(s);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(TakeNow(s), 0) << i;
    EXPECT_EQ(TakeNow(s), OS_TIMEOUT);
    OS_SemDelete(s);
}

// The decoder-event callback takes its semaphore without waiting per event
// and gives it back when the event is handled: one event in flight at a time.
TEST(OsSemaphore, LimitedCountingSemaphoreKeepsOneEventInFlight) {
    // Here 4 is the limit, while the semaphore starts with a single unit.
    const u32 s = OS_SemCCreate(0, 4);
    ASSERT_NE(s, 0u);
    EXPECT_EQ(TakeNow(s), 0) << "initially available";
    EXPECT_EQ(TakeNow(s), OS_TIMEOUT) << "a second event is dropped";
    EXPECT_EQ(OS_SemGive(s), 0);
    EXPECT_EQ(TakeNow(s), 0);
    OS_SemGive(s);
    // The give above brought the count to 1, these three bring it to 4, and the next one is
    // refused.
    for (int i = 1; i < 4; ++i) EXPECT_EQ(OS_SemGive(s), 0);
    EXPECT_EQ(OS_SemGive(s), -1) << "beyond the limit";
    OS_SemDelete(s);
    EXPECT_EQ(OS_SemCCreate(0, 0), 0u);
}

TEST(OsSemaphore, TimedTakeWaitsExactlyItsTimeOut) {
    if (OS_GetClock() != OS_CLOCK_VIRTUAL) GTEST_SKIP() << "measures virtual time";
    const u32 s = OS_SemBCreate(0, 0);
    const u64 start = OS_GetTicks64();
    EXPECT_EQ(OS_SemTakeTrack(s, 250000, __FILE__, __LINE__), OS_TIMEOUT);
    EXPECT_EQ(OS_GetTicks64() - start, 250000u);
    // 40 ms are 40000 ticks, so together with the 250000 before them the clock stands at 290000.
    EXPECT_EQ(OS_SemTakeMsec(s, 40), OS_TIMEOUT);
    EXPECT_EQ(OS_GetTicks64() - start, 290000u);
    OS_SemDelete(s);
}

// One waiting task's semaphore and result; 99 means its take has not returned.
struct Taker {
    u32 sem;
    int result = 99;
};

u32 TakeForever(void* arg) {
    auto* t = static_cast<Taker*>(arg);
    t->result = OS_SemTakeTrack(t->sem, OS_WAIT_FOREVER, __FILE__, __LINE__);
    return 0;
}

TEST(OsSemaphore, FlushReleasesEveryWaiterAndLeavesTheSemaphoreTaken) {
    OsLeakCheck leaks;
    const u32 s = OS_SemBCreate(0, 0);
    Taker a{s}, b{s};
    const u32 ta = OS_TaskSpawnParam("takerA", 128, 4096, TakeForever, &a, 0);
    const u32 tb = OS_TaskSpawnParam("takerB", 128, 4096, TakeForever, &b, 0);
    // Both tasks must be blocked before the flush. It leaves no unit behind, so a task that came
    // later would wait for good.
    OS_TaskDelayMsec(5);
    EXPECT_EQ(OS_SemFlush(s), 0);
    OS_TaskJoin(ta);
    OS_TaskJoin(tb);
    OS_TaskDelete(ta);
    OS_TaskDelete(tb);
    // A flushed waiter sees 0, just as if it had been given a unit; a deleted semaphore gives -1.
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(b.result, 0);
    // A pending give is cleared too, as a request/reply hand-shake needs.
    OS_SemGive(s);
    OS_SemFlush(s);
    EXPECT_EQ(TakeNow(s), OS_TIMEOUT);
    OS_SemDelete(s);
    leaks.expectNothingLeft();
}

TEST(OsSemaphore, GiveWakesTheWaiterAndDeleteReleasesItWithAFailure) {
    OsLeakCheck leaks;
    const u32 s = OS_SemBCreate(0, 0);
    Taker a{s};
    u32 t = OS_TaskSpawnParam("taker", 128, 4096, TakeForever, &a, 0);
    OS_TaskDelayMsec(1);
    OS_SemGive(s);
    OS_TaskJoin(t);
    OS_TaskDelete(t);
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(TakeNow(s), OS_TIMEOUT) << "the waiter took the unit";

    // The same Taker is used again and still holds 0 from the first run, so the -1 below can only
    // come from this one.
    t = OS_TaskSpawnParam("taker", 128, 4096, TakeForever, &a, 0);
    OS_TaskDelayMsec(1);
    OS_SemDelete(s);
    OS_TaskJoin(t);
    OS_TaskDelete(t);
    EXPECT_EQ(a.result, -1);
    leaks.expectNothingLeft();
}

}  // namespace
