// The stereoscopic rendezvous on real threads: the base-view and
// dependent-view consumers meet at every clip start and end, neither passes
// a boundary before the other reached it, two arriving together never both
// wait, and one left alone waits only until it is flushed.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "os/os.h"
#include "pe/pe_consumer_bdrom/cPEConsumer_BDROM.h"
#include "pe/pe_consumer_bdrom/pe_consumer_bdrom_flags.h"

namespace {

struct StereoPair {
    StereoPair() {
        base.m_Input = PE_ISTREAMCTRL_INPUT_MAIN;
        dependent.m_Input = PE_ISTREAMCTRL_INPUT_PG;
        fSyncSSOn = true;
        fSyncSSPreclip = false;
        fSyncSSPostclip = false;
    }
    ~StereoPair() { fSyncSSOn = false; }
    cPEConsumer_BDROM base;
    cPEConsumer_BDROM dependent;
};

TEST(BdromRendezvousThreads, NeitherViewPassesABoundaryAhead) {
    StereoPair pair;
    constexpr int kBoundaries = 200;  // a clip start and a clip end each
    std::atomic<int> reached[2] = {0, 0};
    std::atomic<int> ahead{0};
    std::atomic<bool> done[2] = {false, false};
    std::atomic<bool> watchdogFired{false};

    auto view = [&](int self, cPEConsumer_BDROM& consumer) {
        for (int b = 1; b <= kBoundaries; ++b) {
            reached[self] = b;
            consumer.syncSS(b % 2 ? fSyncSSPreclip : fSyncSSPostclip);
            if (reached[1 - self].load() < b) ++ahead;
        }
        done[self] = true;
    };
    // Two views that both found the flag clear would wait for each other
    // until a flush: the watchdog is that flush.
    std::thread watchdog([&] {
        for (int i = 0; i < 3000 && !(done[0] && done[1]); ++i) OS_TaskDelayMsec(10);
        if (!(done[0] && done[1])) {
            watchdogFired = true;
            pair.base.m_bFlushing = 1;
            pair.dependent.m_bFlushing = 1;
        }
    });
    std::thread a(view, 0, std::ref(pair.base));
    std::thread b(view, 1, std::ref(pair.dependent));
    a.join();
    b.join();
    watchdog.join();
    EXPECT_FALSE(watchdogFired.load()) << "the views waited for each other";
    EXPECT_EQ(ahead.load(), 0);
    EXPECT_FALSE(fSyncSSPreclip.load());
    EXPECT_FALSE(fSyncSSPostclip.load());
}

TEST(BdromRendezvousThreads, AViewLeftAloneWaitsUntilFlushed) {
    StereoPair pair;
    std::atomic<bool> left{false};
    std::thread waiter([&] {
        pair.base.syncSS(fSyncSSPreclip);
        left = true;
    });
    OS_TaskDelayMsec(100);
    EXPECT_FALSE(left.load()) << "the base view went on without the dependent one";
    pair.base.m_bFlushing = 1;
    waiter.join();
    EXPECT_TRUE(left.load());
    EXPECT_FALSE(fSyncSSPreclip.load());
    // The next boundary meets again from a clear flag.
    pair.base.m_bFlushing = 0;
    std::thread again([&] { pair.dependent.syncSS(fSyncSSPreclip); });
    pair.base.syncSS(fSyncSSPreclip);
    again.join();
    EXPECT_FALSE(fSyncSSPreclip.load());
}

}  // namespace
