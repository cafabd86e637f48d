// Two OS tasks send events while the test thread keeps registering and
// removing a second callback: the lock-free read of the slots must stay
// clean under ThreadSanitizer, and the callback that stays registered must
// see every event.
#include <gtest/gtest.h>

#include <atomic>

#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "usrapi/usrapi.h"

namespace {

constexpr u32 kEventsPerSender = 20000;

std::atomic<u32> gSteadyCount[2];
std::atomic<u32> gChurnCount{0};
std::atomic<u32> gSendFailures{0};
std::atomic<u32> gSendersDone{0};

i32 Steady(ZEBU_STATUS_EVENT* e, void*) {
    if (e->p1 < 2) gSteadyCount[e->p1].fetch_add(1, std::memory_order_relaxed);
    return 0;
}

// Its context may change under it while it is registered and removed; it does not use it.
i32 Churn(ZEBU_STATUS_EVENT*, void*) {
    gChurnCount.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

u32 Sender(void* arg) {
    const auto who = static_cast<uintptr_t>(reinterpret_cast<std::intptr_t>(arg));
    for (u32 i = 0; i < kEventsPerSender; ++i) {
        ZEBU_STATUS_EVENT e{1, who, i, 0};
        if (UsrEventHandler(&e) != 0) gSendFailures.fetch_add(1, std::memory_order_relaxed);
        if (i % 64 == 0) OS_TaskYield();  // lets the virtual clock interleave the threads
    }
    gSendersDone.fetch_add(1, std::memory_order_release);
    return 0;
}

TEST(UsrApiThreads, SendersRaceRegistration) {
    OsLeakCheck leaks;
    for (auto& c : gSteadyCount) c = 0;
    gChurnCount = 0;
    gSendFailures = 0;
    gSendersDone = 0;
    ASSERT_EQ(UsrInitialize(), 0);
    ASSERT_EQ(UsrRegisterCallback(Steady, nullptr), 0);

    int contextA = 0, contextB = 0;
    u32 tasks[2];
    for (uintptr_t i = 0; i < 2; ++i) {
        tasks[i] =
            OS_TaskSpawnParam(i ? "UsrSenderB" : "UsrSenderA", 100, 0, &Sender, reinterpret_cast<void*>(i));
        ASSERT_NE(tasks[i], OS_INVALID_HANDLE);
    }
    u32 rounds = 0;
    while (gSendersDone.load(std::memory_order_acquire) < 2) {
        ASSERT_EQ(UsrRegisterCallback(Churn, rounds % 2 ? &contextA : &contextB), 0);
        ASSERT_EQ(UsrRemoveCallback(Churn), 0);
        ++rounds;
    }
    for (u32 t : tasks) {
        EXPECT_EQ(OS_TaskJoin(t), 0);
        EXPECT_EQ(OS_TaskDelete(t), 0);
    }

    EXPECT_EQ(gSendFailures.load(), 0u);
    EXPECT_EQ(gSteadyCount[0].load(), kEventsPerSender);
    EXPECT_EQ(gSteadyCount[1].load(), kEventsPerSender);
    EXPECT_LE(gChurnCount.load(), 2 * kEventsPerSender);
    EXPECT_GT(rounds, 0u);

    EXPECT_EQ(UsrUninitialize(), 0);
    leaks.expectNothingLeft();
}

}  // namespace
