// The engine's millisecond clock. This file sorts last among the binary's
// sources, so that the 50 days the last test adds to the virtual clock come
// after every other test.
#include <algorithm>

#include "core_fixture.h"
#include "pe/pe_iconfig/handle/pe_iconfig_misc.h"

namespace {

using ClockTest = CoreTest;

// The exact millisecond count of the OS layer's 64-bit tick count, also past
// 2^24 ticks (where a single-precision computation loses the low bits) and
// across the 32-bit wrap of the millisecond count.
u32 Expected() { return static_cast<u32>(OS_GetTicks64() / 1000); }

constexpr u64 kTickWrap = 1ull << 32;

// The first whole millisecond after `from` whose tick count single precision
// rounds down into the millisecond before.
u64 FirstRoundedDown(u64 from) {
    for (u64 t = (from / 1000 + 1) * 1000;; t += 1000)
        if (static_cast<u64>(static_cast<float>(t)) / 1000 < t / 1000) return t;
}

// Moves the virtual clock on to `target`, which lies ahead.
void RunClockTo(u64 target) {
    for (u64 left = target - OS_GetTicks64(); left > 0;) {
        const u32 step = static_cast<u32>(std::min<u64>(left, 0xFFFFFFF0ull));
        ASSERT_EQ(OS_TaskDelay(step), 0);
        left -= step;
    }
}

TEST_F(ClockTest, TheMillisecondClockKeepsItsResolution) {
    if (OS_GetClock() != OS_CLOCK_VIRTUAL) GTEST_SKIP() << "needs time to stand still between two reads";
    EXPECT_EQ(peGetTimeMsec(), Expected());
    const u32 start = peGetTimeMsec();
    ASSERT_EQ(OS_TaskDelayMsec(20001), 0);  // past 2^24 microseconds
    EXPECT_EQ(peGetTimeMsec(), Expected());
    EXPECT_EQ(peGetTimeMsec() - start, 20001u);
    ASSERT_EQ(OS_TaskDelay(3), 0);  // below a millisecond: no step yet, or one
    EXPECT_EQ(peGetTimeMsec(), Expected());
    ASSERT_EQ(OS_TaskDelay(997), 0);
    EXPECT_EQ(peGetTimeMsec(), Expected());
    EXPECT_EQ(peGetTimeMsec() - start, 20002u);

    // Whole milliseconds where single precision would round the tick count
    // down into the millisecond before, one ahead of now and one past the
    // next wrap of the 32-bit tick count (every 71.6 minutes); and an hour
    // past that wrap. Taken from now, so that no earlier test's time can
    // leave them behind.
    const u64 first = FirstRoundedDown(OS_GetTicks64());
    const u64 wrap = (OS_GetTicks64() / kTickWrap + 1) * kTickWrap;
    const u64 afterWrap = FirstRoundedDown(wrap);
    for (const u64 target : {first, afterWrap, u64{wrap + 3600000000ull}}) {
        ASSERT_GT(target, OS_GetTicks64());
        RunClockTo(target);
        ASSERT_EQ(OS_GetTicks64(), target);
        EXPECT_EQ(peGetTimeMsec(), static_cast<u32>(target / 1000)) << target;
    }
}

// Its file comes last in this binary: it moves the virtual clock on by 50 days.
TEST_F(ClockTest, TheMillisecondClockWrapsLikeAnyU32Count) {
    if (OS_GetClock() != OS_CLOCK_VIRTUAL) GTEST_SKIP() << "needs the virtual clock to jump 50 days";
    const u32 start = peGetTimeMsec();
    const u64 ticksBefore = OS_GetTicks64();
    ASSERT_EQ(OS_TaskDelayMsec(0xFFFFFFFFu), 0);
    ASSERT_EQ(OS_TaskDelayMsec(1000), 0);
    ASSERT_GT(OS_GetTicks64() / 1000, 0xFFFFFFFFull) << "the count has wrapped";
    EXPECT_EQ(peGetTimeMsec(), Expected());
    EXPECT_EQ(static_cast<u32>(peGetTimeMsec() - start),
              static_cast<u32>((OS_GetTicks64() - ticksBefore) / 1000))
        << "differences stay right across the wrap";
    EXPECT_EQ(peGetTimeMsec(), start + 999u) << "2^32 - 1 + 1000 ms later: 999 on from where it was";
}

}  // namespace
