#include "util/timing_profiling.h"

#include <gtest/gtest.h>

#include "os/os.h"

namespace {

timeval At(long sec, long usec) {
    timeval tv{};
    tv.tv_sec = sec;
    tv.tv_usec = usec;
    return tv;
}

// A record with every stamp set a known distance apart (milliseconds after 1000 s):
// startup 0, app start 1500, no disc 2250, disc load 4000, disc ready 6125,
// first play 9000, first presentation 12500.
void Stamp(cTimingProfiling& t) {
    t.startup_ = At(1000, 0);
    t.appStart_ = At(1001, 500000);
    t.noDisc_ = At(1002, 250000);
    t.firstDiscLoad_ = At(1004, 0);
    t.firstDiscReady_ = At(1006, 125000);
    t.firstPlay_ = At(1009, 0);
    t.firstPresentation_ = At(1012, 500000);
}

struct DiffCase {
    const char* name;
    long (cTimingProfiling::*get)() const;
    long ms;
    bool needsNoDiscFlag;
};

const DiffCase kDiffs[] = {
    {"StartupToAppStart", &cTimingProfiling::GetTimeFromStartupToAppStart, 1500, false},
    {"StartupToFirstPlayback", &cTimingProfiling::GetTimeFromStartupToFirstPlayback, 12500, false},
    {"FirstPlayback", &cTimingProfiling::GetTimeOfFirstPlayback, 8500, true},
    {"FirstPlayToPbStart", &cTimingProfiling::GetTimeFromFirstPlayToPbStart, 3500, true},
    {"FirstDiscReadyToPlay", &cTimingProfiling::GetTimeFromFirstDiscReadyToPlay, 2875, true},
    {"FirstDiscLoadToDiscReady", &cTimingProfiling::GetTimeFromFirstDiscLoadToDiscReady, 2125, true},
    {"StartupToNoDisc", &cTimingProfiling::GetTimeFromStartupToNoDisc, 2250, true},
    {"AppStartToNoDisc", &cTimingProfiling::GetTimeFromAppStartToNoDisc, 750, true},
};

TEST(TimingProfiling, DifferencesAndTheNoDiscRule) {
    cTimingProfiling t;
    Stamp(t);
    for (const int flag : {0, 1}) {
        t.noDiscFlag_ = flag;
        for (const DiffCase& c : kDiffs) {
            SCOPED_TRACE(std::string(c.name) + (flag ? " with no-disc flag" : " without no-disc flag"));
            EXPECT_EQ((t.*c.get)(), c.needsNoDiscFlag && !flag ? -1 : c.ms);
        }
    }
}

TEST(TimingProfiling, DiscLoadedLatchesOnlyOnAPositiveFirstPlayback) {
    cTimingProfiling t;
    Stamp(t);
    // Without the no-disc flag the first playback is unknown, however far apart the stamps are.
    EXPECT_EQ(t.GetTimeOfFirstPlayback(), -1);
    EXPECT_EQ(t.IsDiscLoaded(), 0);

    // The flag is set but no disc has loaded yet: presentation and load stamps are still equal.
    t.noDiscFlag_ = 1;
    t.firstPresentation_ = t.firstDiscLoad_;
    EXPECT_EQ(t.GetTimeOfFirstPlayback(), 0);
    EXPECT_EQ(t.IsDiscLoaded(), 0);

    t.firstPresentation_ = At(1004, 999);  // under a millisecond: still 0
    EXPECT_EQ(t.IsDiscLoaded(), 0);
    t.firstPresentation_ = At(1004, 1000);
    EXPECT_EQ(t.IsDiscLoaded(), 1);

    t.noDiscFlag_ = 0;
    EXPECT_EQ(t.IsDiscLoaded(), 1) << "latched";
}

TEST(TimingProfiling, BdjLoadedNeedsBothTimesPositiveThenLatches) {
    cTimingProfiling t;
    EXPECT_EQ(t.GetTimeOfBDJLoadBDJO(), 0);
    EXPECT_EQ(t.GetTimeOfBDJTerminateBDJO(), 0);
    struct Case {
        long load, terminate;
    };
    for (const Case c : {Case{0, 0}, Case{5, 0}, Case{0, 5}, Case{-3, 7}, Case{7, -3}}) {
        SCOPED_TRACE(std::to_string(c.load) + "/" + std::to_string(c.terminate));
        t.SetTimeOfBDJLoadBDJO(c.load);
        t.SetTimeOfBDJTerminateBDJO(c.terminate);
        EXPECT_EQ(t.GetTimeOfBDJLoadBDJO(), c.load);
        EXPECT_EQ(t.GetTimeOfBDJTerminateBDJO(), c.terminate);
        EXPECT_EQ(t.IsBDJLoaded(), 0);
    }
    t.SetTimeOfBDJLoadBDJO(1);
    t.SetTimeOfBDJTerminateBDJO(1);
    EXPECT_EQ(t.IsBDJLoaded(), 1);
    t.SetTimeOfBDJLoadBDJO(0);
    t.SetTimeOfBDJTerminateBDJO(-1);
    EXPECT_EQ(t.IsBDJLoaded(), 1) << "latched";
}

TEST(TimingProfiling, InstanceIsOneRecordUntilDestroyed) {
    delete cTimingProfiling::pInstance;  // whatever an earlier test of this binary left
    ASSERT_EQ(cTimingProfiling::pInstance, nullptr);
    cTimingProfiling* first = cTimingProfiling::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cTimingProfiling::Instance(), first);
    EXPECT_EQ(cTimingProfiling::pInstance, first);

    // A fresh record starts with everything clear, whatever the allocation held.
    EXPECT_EQ(first->phase_, 0);
    EXPECT_EQ(first->presentationCount_, 0);
    EXPECT_EQ(first->HasNoDiscTime(), 0);
    EXPECT_EQ(first->IsDiscLoaded(), 0);
    EXPECT_EQ(first->IsBDJLoaded(), 0);
    EXPECT_EQ(first->GetTimeFromStartupToAppStart(), 0);

    first->phase_ = 2;
    first->noDiscFlag_ = 1;
    delete first;
    EXPECT_EQ(cTimingProfiling::pInstance, nullptr) << "no dangling instance after destruction";
    cTimingProfiling* second = cTimingProfiling::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->phase_, 0);
    EXPECT_EQ(second->HasNoDiscTime(), 0);
    delete second;
}

TEST(TimingProfiling, StartupIsTimeOfDayMinusCycleCounterAge) {
    // On the virtual clock time stands still while this thread runs alone and
    // the cycle counter counts from the clock's start, so the startup stamp
    // must be the clock's start: the time of day minus the ticks so far. The
    // clock is moved on between rounds so that the counter's age has seconds
    // and microseconds to subtract.
    if (OS_GetClock() != OS_CLOCK_VIRTUAL) GTEST_SKIP() << "needs the virtual clock";
    for (const u64 target : {u64{0}, u64{1750000}, u64{3999999}}) {
        const u64 before = OS_GetTicks64();
        if (before < target) OS_TaskDelay(static_cast<u32>(target - before));
        const u64 ticks = OS_GetTicks64();
        // The 32-bit counter wraps after 2^32 / 198 microseconds; past that the stamp is knowingly wrong.
        ASSERT_LT(ticks, (u64{1} << 32) / 198) << "test binary ran too long on the virtual clock";
        timeval now{};
        ASSERT_EQ(OS_GetTimeOfDay(&now), 0);
        const u64 epochUs = static_cast<u64>(now.tv_sec) * 1000000u + static_cast<u64>(now.tv_usec) - ticks;

        cTimingProfiling t;
        t.SetStartupTime();
        SCOPED_TRACE(ticks);
        EXPECT_EQ(t.startup_.tv_sec, static_cast<time_t>(epochUs / 1000000u));
        EXPECT_EQ(t.startup_.tv_usec, static_cast<suseconds_t>(epochUs % 1000000u));
    }
}

}  // namespace
