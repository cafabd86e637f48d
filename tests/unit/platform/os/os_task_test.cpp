/*
 * Checks the life of a task from spawn to delete: early exit, the accepted entry signatures,
 * deletion while running, the task lock, and joins that are refused or give up. The tasks report
 * through a probe struct passed as their argument or through static variables, since an entry is a
 * plain function pointer and cannot capture. A join comes before a probe is read and before it
 * leaves the stack. Where a task must be held at a certain point, a semaphore holds it until the
 * test gives it.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstring>

#include "os/os.h"
#include "recorders/os_leak_check.h"

namespace {

// Its destructor is the evidence that the stack was unwound: a thread ended without unwinding
// would leave the flag false.
struct Unwound {
    bool* flag;
    ~Unwound() { *flag = true; }
};

// Filled in by the task and read by the test after the join, so plain fields are enough.
struct ExitProbe {
    bool unwound = false;
    bool afterExit = false;
    char name[32] = {};
    size_t stack = 0;
};

// Notes its own name and stack size, then leaves through OS_TaskExit with a live guard on the
// stack.
u32 ExitsEarly(void* arg) {
    auto* p = static_cast<ExitProbe*>(arg);
    OS_TaskNameSelf(p->name, sizeof p->name);
    pthread_attr_t attr;
    // Reads the attributes of the running thread, so the size is the one it really got and not the
    // one asked for.
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &p->stack);
    pthread_attr_destroy(&attr);
    Unwound guard{&p->unwound};
    OS_TaskExit();
    // Reached only if OS_TaskExit returns, which the test rules out.
    p->afterExit = true;
    return 0;
}

TEST(OsTask, ExitEndsTheTaskUnwindingItsStackAndJoinReturns) {
    OsLeakCheck leaks;
    ExitProbe probe;
    // Asks for a stack of 4096 bytes, yet at least 262144 are expected below. The name has 23
    // characters, more than the 15 Linux keeps for a thread.
    const u32 t = OS_TaskSpawnParam("a task with a long name", 128, 4096, ExitsEarly, &probe, 0);
    ASSERT_NE(t, OS_INVALID_HANDLE);
    ASSERT_NE(t, 0u);
    EXPECT_EQ(OS_TaskJoin(t), 0);
    EXPECT_EQ(OS_TaskDelete(t), 0);
    EXPECT_TRUE(probe.unwound);
    EXPECT_FALSE(probe.afterExit);
    EXPECT_STREQ(probe.name, "a task with a long name") << "the table keeps the full name";
    EXPECT_GE(probe.stack, 256u * 1024u) << "small stacks are raised";
    EXPECT_EQ(OS_TaskJoin(t), -1) << "deleted";
    leaks.expectNothingLeft();
}

TEST(OsTask, EveryEntryShapeRunsWithItsArgument) {
    static std::atomic<int> sum{0};
    // A static keeps its value when the test is repeated in one process, so it is set back here.
    sum = 0;
    int three = 3;
    // The unary plus turns each lambda into a function pointer, so its signature selects the
    // matching spawn. The entries add 3, 10 and 100, and a sum of 113 shows that each ran once
    // with its argument.
    const u32 tasks[] = {
        OS_TaskSpawnParam("int entry", 128, 0, +[](void* a) -> int { return sum += *static_cast<int*>(a); }, &three),
        OS_TaskSpawnParam("void entry", 128, 0, +[](void*) { sum += 10; }, nullptr, 0),
        OS_TaskSpawnParam("no argument", 128, 0, +[]() -> u32 { return sum += 100; }),
    };
    for (u32 t : tasks) {
        ASSERT_NE(t, OS_INVALID_HANDLE);
        OS_TaskJoin(t);
        OS_TaskDelete(t);
    }
    EXPECT_EQ(sum, 113);
}

TEST(OsTask, DeletingARunningTaskFreesItWhenItEnds) {
    OsLeakCheck leaks;
    static u32 go;
    go = OS_SemBCreate(0, 0);
    const u32 t = OS_TaskSpawnParam(
        "waits for go", 128, 0, +[](void*) -> u32 { return OS_SemTakeTrack(go, OS_WAIT_FOREVER, __FILE__, __LINE__); },
        nullptr, 0);
    OS_TaskDelayMsec(1);
    // The task is still blocked, so the delete succeeds at once but the task stays in the
    // accounting until it ends. The count is therefore taken after the delete and before the give.
    EXPECT_EQ(OS_TaskDelete(t), 0);
    OS_ACCOUNTING mid{};
    OS_GetAccounting(&mid);
    OS_SemGive(go);
    OS_TaskDelayMsec(1);
    while (true) {  // on the real clock the task needs a moment to end
        OS_ACCOUNTING now{};
        OS_GetAccounting(&now);
        if (now.tasks < mid.tasks) break;
        OS_TaskDelayMsec(1);
    }
    // Deleted only once the task is gone, because the task was waiting on it.
    OS_SemDelete(go);
    leaks.expectNothingLeft();
}

// Counts the tasks inside the locked section and the times one found another there.
struct LockProbe {
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
};

u32 UseLock(void* arg) {
    auto* p = static_cast<LockProbe*>(arg);
    for (int i = 0; i < 200; ++i) {
        OS_TaskLock();
        OS_TaskLock();  // recursive
        // The old value is 0 unless another task is inside. The yield that follows, still under
        // the lock, invites the other task in, so a lock that failed to exclude would show.
        if (p->inside++ != 0) p->overlaps++;
        OS_TaskYield();
        p->inside--;
        // One unlock for each lock; with one too few the other task would never get in.
        OS_TaskUnlock();
        OS_TaskUnlock();
    }
    return 0;
}

TEST(OsTask, TaskLockIsRecursiveAndExcludesOtherTasks) {
    LockProbe probe;
    const u32 a = OS_TaskSpawnParam("lockA", 128, 0, UseLock, &probe, 0);
    const u32 b = OS_TaskSpawnParam("lockB", 128, 0, UseLock, &probe, 0);
    for (u32 t : {a, b}) {
        OS_TaskJoin(t);
        OS_TaskDelete(t);
    }
    EXPECT_EQ(probe.overlaps, 0);
    EXPECT_EQ(OS_TaskUnlock(), -1) << "not the owner";
}

TEST(OsTask, ATaskCannotJoinItself) {
    static int result;
    static u32 self;
    static u32 ready;
    ready = OS_SemBCreate(0, 0);
    self = OS_TaskSpawnParam(
        "self joiner", 128, 0,
        +[](void*) -> u32 {
            OS_SemTakeTrack(ready, OS_WAIT_FOREVER, __FILE__, __LINE__);
            result = OS_TaskJoin(self);
            return 0;
        },
        nullptr, 0);
    // Given only after the spawn's handle is stored in self. Without this the task could run first
    // and join whatever self held before.
    OS_SemGive(ready);
    OS_TaskJoin(self);
    OS_TaskDelete(self);
    OS_SemDelete(ready);
    EXPECT_EQ(result, -1);
}

}  // namespace

namespace {

// Waits without limit, as -1 milliseconds means here, until the test gives the semaphore.
u32 WaitsForItsSemaphore(void* arg) {
    (void)OS_SemTakeMsec(*static_cast<u32*>(arg), -1);
    return 0;
}

// The bounded join gives up at its bound and leaves the task as it was: a
// second join, bounded or not, still finds it, and a delete frees it.
TEST(OsTask, TimedJoinGivesUpAtItsBoundAndTheTaskCanStillBeJoined) {
    OsLeakCheck leaks;
    u32 sem = OS_SemBCreateNamed(0, 0, "held");
    ASSERT_NE(sem, 0u);
    const u32 t = OS_TaskSpawnParam("stuck", 128, 0, WaitsForItsSemaphore, &sem, 0);
    ASSERT_NE(t, OS_INVALID_HANDLE);
    const u64 before = OS_GetTicks64();
    // 500 ms are 500000 ticks. The lower bound holds on either clock; the upper one is checked on
    // the virtual clock alone, since real scheduling may add any delay.
    EXPECT_EQ(OS_TaskJoinMsec(t, 500), OS_TIMEOUT);
    const u64 waited = OS_GetTicks64() - before;
    EXPECT_GE(waited, 500000u);
    if (OS_GetClock() == OS_CLOCK_VIRTUAL) {
        EXPECT_LT(waited, 501000u) << "the bound, not more";
    }
    EXPECT_EQ(OS_TaskJoinMsec(t, 0), OS_TIMEOUT) << "a zero bound only looks";
    // Lets the task end, so the same join that just timed out now returns 0.
    EXPECT_EQ(OS_SemGive(sem), 0);
    EXPECT_EQ(OS_TaskJoinMsec(t, 500), 0);
    EXPECT_EQ(OS_TaskDelete(t), 0);
    EXPECT_EQ(OS_TaskJoinMsec(t, 500), -1) << "deleted";
    EXPECT_EQ(OS_SemDelete(sem), 0);
    leaks.expectNothingLeft();
}

}  // namespace
