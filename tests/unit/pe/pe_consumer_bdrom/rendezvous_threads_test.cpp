// The stereoscopic rendezvous on real threads: the base-view and
// dependent-view consumers meet at every clip start and end, neither passes
// a boundary before the other reached it, two arriving together never both
// wait, and one left alone waits only until it is flushed. Tasks are OS
// tasks, so that the virtual clock runs them too.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "os/os.h"
#include "pe/pe_consumer_bdrom/cPEConsumer_BDROM.h"
#include "pe/pe_consumer_bdrom/pe_consumer_bdrom_flags.h"

namespace {

// A function run on an OS task (so that the virtual clock schedules it too);
// joined when it goes.
class Task {
public:
    explicit Task(std::function<void()> fn) : fn_(std::move(fn)) {
        id_ = OS_TaskSpawnParam("test view", 120, 65536, &Task::Run, this);
        EXPECT_NE(id_, 0xFFFFFFFFu);
    }
    ~Task() { join(); }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    void join() {
        if (id_ == 0xFFFFFFFFu) return;
        OS_TaskJoin(id_);
        OS_TaskDelete(id_);
        id_ = 0xFFFFFFFFu;
    }

private:
    static u32 Run(void* self) {
        static_cast<Task*>(self)->fn_();
        return 0;
    }
    std::function<void()> fn_;
    u32 id_ = 0xFFFFFFFFu;
};

struct StereoPair {
    StereoPair() {
        base.m_Input = PE_ISTREAMCTRL_INPUT_MAIN;
        dependent.m_Input = PE_ISTREAMCTRL_INPUT_PG;
        fSyncSSOn = true;
        fSyncSSPreclip = false;
        fSyncSSPostclip = false;
    }
    ~StereoPair() { fSyncSSOn = false; }

    using Step = std::function<void(int view, int boundary)>;
    // Both views through `boundaries` clip boundaries (odd: a clip start, even:
    // its end), each calling `arrive` before the rendezvous and `passed` after
    // it. False when a watchdog had to flush them: two views that both found
    // the flag clear would wait for each other until a flush.
    bool PassBoundaries(int boundaries, const Step& arrive, const Step& passed) {
        std::atomic<bool> done[2] = {false, false};
        auto view = [&](int self, cPEConsumer_BDROM& consumer) {
            for (int b = 1; b <= boundaries; ++b) {
                arrive(self, b);
                consumer.syncSS(b % 2 ? fSyncSSPreclip : fSyncSSPostclip);
                passed(self, b);
            }
            done[self] = true;
        };
        Task watchdog([&] {
            for (int i = 0; i < 3000 && !(done[0] && done[1]); ++i) OS_TaskDelayMsec(10);
            if (!(done[0] && done[1])) {
                flushed = true;
                base.m_bFlushing = 1;
                dependent.m_bFlushing = 1;
            }
        });
        Task a([&] { view(0, base); });
        Task b([&] { view(1, dependent); });
        a.join();
        b.join();
        watchdog.join();
        return !flushed.load();
    }

    cPEConsumer_BDROM base;
    cPEConsumer_BDROM dependent;
    std::atomic<bool> flushed{false};
};

TEST(BdromRendezvousThreads, NeitherViewPassesABoundaryAhead) {
    StereoPair pair;
    std::atomic<int> reached[2] = {0, 0};
    std::atomic<int> ahead{0};
    EXPECT_TRUE(pair.PassBoundaries(
        200, [&](int self, int b) { reached[self] = b; },
        [&](int self, int b) {
            if (reached[1 - self].load() < b) ++ahead;
        }))
        << "the views waited for each other";
    EXPECT_EQ(ahead.load(), 0);
    EXPECT_FALSE(fSyncSSPreclip.load());
    EXPECT_FALSE(fSyncSSPostclip.load());
}

// Both views are held at a gate before each boundary and let go together,
// so that they toggle the flag at the same moment.
TEST(BdromRendezvousThreads, ViewsArrivingTogetherNeverWaitForEachOther) {
    StereoPair pair;
    std::atomic<int> gate{0};
    EXPECT_TRUE(pair.PassBoundaries(
        200,
        [&](int, int b) {
            gate.fetch_add(1);
            while (gate.load() < 2 * b && !pair.flushed.load()) OS_TaskDelayMsec(1);
        },
        [](int, int) {}))
        << "the views waited for each other";
    EXPECT_FALSE(fSyncSSPreclip.load());
    EXPECT_FALSE(fSyncSSPostclip.load());
}

TEST(BdromRendezvousThreads, AViewLeftAloneWaitsUntilFlushed) {
    StereoPair pair;
    std::atomic<bool> left{false};
    Task waiter([&] {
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
    Task again([&] { pair.dependent.syncSS(fSyncSSPreclip); });
    pair.base.syncSS(fSyncSSPreclip);
    again.join();
    EXPECT_FALSE(fSyncSSPreclip.load());
}

}  // namespace
