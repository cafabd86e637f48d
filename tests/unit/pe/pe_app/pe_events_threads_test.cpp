// The event registry raised from several tasks while slots change.
#include <gtest/gtest.h>

#include <atomic>

#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "pe/pe_app/pe_app.h"
#include "runtime/attached_thread.h"

namespace {

std::atomic<u32> g_steady{0};
std::atomic<u32> g_coming{0};

u32 Steady(void*, u64, void*) {
    g_steady.fetch_add(1, std::memory_order_relaxed);
    return 1;
}
u32 Coming(void*, u64, void*) {
    g_coming.fetch_add(1, std::memory_order_relaxed);
    return 2;
}

struct Raiser {
    tagPEHANDLE* pe;
    u32 done;  // semaphore given at the end
    std::atomic<u32> ones{0}, twos{0}, misses{0}, other{0};
};

constexpr u32 kRaises = 2000;

u32 RaiserTask(void* argument) {
    auto* r = static_cast<Raiser*>(argument);
    for (u32 i = 0; i < kRaises; ++i) {
        // 0x1 always has a listener; 0x2 only while the second one is registered.
        const u32 a = peSendEvent(r->pe, 0x1, nullptr);
        const u32 b = peSendEvent(r->pe, 0x2, nullptr);
        (a == 1 ? r->ones : r->other).fetch_add(1);
        if (b == 2)
            r->twos.fetch_add(1);
        else if (b == PE_FAILURE)
            r->misses.fetch_add(1);
        else
            r->other.fetch_add(1);
        if (i % 64 == 0) (void)OS_TaskYield();
    }
    (void)OS_SemGive(r->done);
    return 0;
}

TEST(PeEventsThreadsTest, RaisersSeeAWholeSlotOrNone) {
    OsLeakCheck leaks;
    tagPEHANDLE pe{};
    pe.semEvent = OS_SemBCreate(0, 1);
    ASSERT_NE(pe.semEvent, 0u);
    ASSERT_EQ(PERegisterForEvents(&pe, Steady, 0x1, nullptr), PE_SUCCESS);

    constexpr int kTasks = 4;
    Raiser raisers[kTasks];
    u32 tasks[kTasks];
    for (int i = 0; i < kTasks; ++i) {
        raisers[i].pe = &pe;
        raisers[i].done = OS_SemBCreate(0, 0);
        tasks[i] = OS_TaskSpawnParam("raiser", 100, 16384, RaiserTask, &raisers[i]);
        ASSERT_NE(tasks[i], OS_INVALID_HANDLE);
    }
    for (int round = 0; round < 200; ++round) {
        ASSERT_EQ(PERegisterForEvents(&pe, Coming, 0x2, nullptr), PE_SUCCESS);
        (void)OS_TaskYield();
        ASSERT_EQ(PEDetachEvent(&pe, Coming), PE_SUCCESS);
        (void)OS_TaskYield();
    }
    u32 twos = 0;
    for (int i = 0; i < kTasks; ++i) {
        ASSERT_EQ(OS_SemTakeTrack(raisers[i].done, OS_WAIT_FOREVER, __FILE__, __LINE__), 0);
        ASSERT_EQ(OS_TaskJoin(tasks[i]), 0);
        ASSERT_EQ(OS_TaskDelete(tasks[i]), 0);
        ASSERT_EQ(OS_SemDelete(raisers[i].done), 0);
        EXPECT_EQ(raisers[i].ones.load(), kRaises);
        EXPECT_EQ(raisers[i].other.load(), 0u);
        EXPECT_EQ(raisers[i].twos.load() + raisers[i].misses.load(), kRaises);
        twos += raisers[i].twos.load();
    }
    EXPECT_EQ(g_steady.load(), kTasks * kRaises);
    EXPECT_EQ(g_coming.load(), twos);
    ASSERT_EQ(OS_SemDelete(pe.semEvent), 0);
    leaks.expectNothingLeft();
}

// A callback held inside by its raiser's task until a third task lets it go.
struct Held {
    tagPEHANDLE* pe;
    std::atomic<bool> entered{false}, release{false}, left{false};
    std::atomic<u32> selfDetach{PE_FAILURE};
    bool detachItself = false;
};
u32 HeldCallback(void* context, u64, void*) {
    auto* held = static_cast<Held*>(context);
    held->entered = true;
    if (held->detachItself) held->selfDetach = PEDetachEvent(held->pe, HeldCallback);
    while (!held->release.load()) (void)OS_TaskDelayMsec(1);
    held->left = true;
    return 0;
}

// The owner of a callback frees its context once the detach returns: a
// call that a decoder task is still inside must have left it by then, and a
// callback that detaches itself must not wait for itself.
TEST(PeEventsThreadsTest, DetachReturnsOnlyOnceNoCallIsInsideTheCallback) {
    for (bool detachItself : {false, true}) {
        SCOPED_TRACE(detachItself ? "the callback detaches itself" : "the owner detaches it");
        OsLeakCheck leaks;
        tagPEHANDLE pe{};
        pe.semEvent = OS_SemBCreate(0, 1);
        ASSERT_NE(pe.semEvent, 0u);
        Held held;
        held.pe = &pe;
        held.detachItself = detachItself;
        ASSERT_EQ(PERegisterForEvents(&pe, HeldCallback, 0x1, &held), PE_SUCCESS);
        {
            AttachedThread raiser("raiser", [&] { (void)peSendEvent(&pe, 0x1, nullptr); });
            // Yielding passes no OS time, so the raiser's late start on a busy
            // machine cannot run a wait out.
            while (!held.entered.load()) (void)OS_TaskYield();
            AttachedThread releaser("releaser", [&] {
                (void)OS_TaskDelayMsec(50);
                held.release = true;
            });
            if (!detachItself) {
                EXPECT_EQ(PEDetachEvent(&pe, HeldCallback), PE_SUCCESS);
                EXPECT_TRUE(held.left.load());
            }
        }
        EXPECT_TRUE(held.left.load());
        if (detachItself) {
            EXPECT_EQ(held.selfDetach.load(), PE_SUCCESS);
        }
        EXPECT_EQ(peSendEvent(&pe, 0x1, nullptr), PE_FAILURE);
        ASSERT_EQ(OS_SemDelete(pe.semEvent), 0);
        leaks.expectNothingLeft();
    }
}

}  // namespace
