// The stand-in kernel interface: events and mutexes are OS waits (the
// virtual clock moves through their time-outs), and every object and block
// is counted until it goes.
#include "decoder/bkni.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "decoder/standin_bkni.h"
#include "os/os.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

namespace {

TEST(Bkni, EventRemembersOneSetAndTimesOutOnTheOsClock) {
    OsLeakCheck leaks;
    // The counts cover every live object in the process, so the test compares against this
    // snapshot instead of expecting absolute numbers.
    const standin::bkni::Live before = standin::bkni::LiveObjects();
    BKNI_EventObj* e = nullptr;
    ASSERT_EQ(BKNI_CreateEvent(&e), BKNI_SUCCESS);
    EXPECT_EQ(standin::bkni::LiveObjects().events, before.events + 1);

    // Two sets before a wait are one: the second wait runs out.
    BKNI_SetEvent(e);
    BKNI_SetEvent(e);
    // A time-out of 0 only polls: the event is already set, so the wait succeeds at once and uses
    // up the set.
    EXPECT_EQ(BKNI_WaitForEvent(e, 0), BKNI_SUCCESS);
    const u64 t0 = OS_GetTicks64();
    // The time-out is in milliseconds while the ticks are microseconds, so 250 here must show up
    // as at least 250'000 below.
    EXPECT_EQ(BKNI_WaitForEvent(e, 250), BKNI_TIMEOUT);
    EXPECT_GE(OS_GetTicks64() - t0, 250'000u) << "the wait must last its time-out on the OS clock";

    BKNI_DestroyEvent(e);
    EXPECT_EQ(standin::bkni::LiveObjects(), before);
    leaks.expectNothingLeft();
}

struct Waiter {
    BKNI_EventObj* event = nullptr;
    // Atomic because the task writes it while the test reads it; -1 means the wait has not
    // returned yet.
    std::atomic<int> result{-1};
};

u32 WaitTask(void* arg) {
    auto* w = static_cast<Waiter*>(arg);
    w->result = BKNI_WaitForEvent(w->event, BKNI_INFINITE);
    return 0;
}

TEST(Bkni, SetWakesATaskWaitingWithoutLimit) {
    OsLeakCheck leaks;
    Waiter w;
    ASSERT_EQ(BKNI_CreateEvent(&w.event), BKNI_SUCCESS);
    // The task gets a pointer to the local w, so it must be joined before the test returns.
    const u32 task = OS_TaskSpawnParam("bkni_waiter", 128, 0, WaitTask, &w, 0);
    ASSERT_NE(task, OS_INVALID_HANDLE);
    // Gives the new task time to run and block in its wait, so that the -1 below shows a wait in
    // progress.
    BKNI_Sleep(50);
    EXPECT_EQ(w.result.load(), -1) << "woken without a set";
    BKNI_SetEvent(w.event);
    // The join comes before the event is destroyed, because the task uses the event until its wait
    // returns.
    ASSERT_EQ(OS_TaskJoin(task), 0);
    EXPECT_EQ(w.result.load(), BKNI_SUCCESS);
    OS_TaskDelete(task);
    BKNI_DestroyEvent(w.event);
    leaks.expectNothingLeft();
}

// Both tasks share one Counter; inside and most are plain ints because they are only touched under
// the mutex, or after both joins.
struct Counter {
    BKNI_MutexObj* mutex = nullptr;
    int inside = 0;
    int most = 0;
};

u32 CountTask(void* arg) {
    auto* c = static_cast<Counter*>(arg);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(BKNI_AcquireMutex(c->mutex), BKNI_SUCCESS);
        // If the second task got in during the other's sleep, inside would reach 2 and most would
        // keep that 2 for the final check.
        c->most = std::max(c->most, ++c->inside);
        BKNI_Sleep(1);  // an OS call inside: the other task gets its turn here
        --c->inside;
        BKNI_ReleaseMutex(c->mutex);
    }
    return 0;
}

TEST(Bkni, MutexKeepsTasksOutOfEachOther) {
    OsLeakCheck leaks;
    Counter c;
    ASSERT_EQ(BKNI_CreateMutex(&c.mutex), BKNI_SUCCESS);
    const u32 a = OS_TaskSpawnParam("bkni_a", 128, 0, CountTask, &c, 0);
    const u32 b = OS_TaskSpawnParam("bkni_b", 128, 0, CountTask, &c, 0);
    OS_TaskJoin(a);
    OS_TaskJoin(b);
    OS_TaskDelete(a);
    OS_TaskDelete(b);
    EXPECT_EQ(c.most, 1);
    BKNI_DestroyMutex(c.mutex);
    leaks.expectNothingLeft();
}

TEST(Bkni, MemoryIsCountedUntilFreed) {
    OsLeakCheck leaks;
    const u32 blocks = standin::bkni::LiveObjects().blocks;
    void* a = BKNI_Malloc(100);
    // A block of size 0 is still a real one: non-null, distinct from a, counted, and in need of
    // its own free.
    void* z = BKNI_Malloc(0);
    ASSERT_TRUE(a && z);
    EXPECT_NE(a, z);
    EXPECT_EQ(standin::bkni::LiveObjects().blocks, blocks + 2);
    OS_ACCOUNTING now{};
    OS_GetAccounting(&now);
    EXPECT_GE(now.allocations, 2u) << "the OS layer's leak checks see the blocks";
    BKNI_Free(a);
    BKNI_Free(z);
    BKNI_Free(nullptr);
    // 8 GiB; size_t{1} keeps the shift from overflowing an int. The failed request must not be
    // counted, and neither may the free of null above, so the count is back at its start.
    EXPECT_EQ(BKNI_Malloc(size_t{1} << 33), nullptr) << "past what the OS layer counts";
    EXPECT_EQ(standin::bkni::LiveObjects().blocks, blocks);
    leaks.expectNothingLeft();
}

TEST(Bkni, FailLogsAndReturns) {
    LogCapture log;
    const u32 before = standin::bkni::FailCalls();
    BKNI_Fail();
    EXPECT_EQ(standin::bkni::FailCalls(), before + 1);
    EXPECT_NE(log.text().find("BKNI_Fail"), std::string::npos);
}

}  // namespace
