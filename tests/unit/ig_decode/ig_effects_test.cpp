// Effect sequences on the virtual clock: each frame lasts its duration
// exactly, the abort flag ends the sequence early, and a sequence the
// renderer cannot play is refused before anything happens.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ig_scene.h"
#include "recorders/log_capture.h"
#include "os/os.h"

namespace {

std::unique_ptr<IGEffectSequence> Sequence(const std::vector<u32>& durations, u8 windows = 0) {
    auto sequence = std::make_unique<IGEffectSequence>();
    sequence->windowCount = windows;
    sequence->effectCount = static_cast<u8>(durations.size());
    for (std::size_t i = 0; i < durations.size(); ++i) {
        sequence->effects[i].duration = durations[i];
        sequence->effects[i].index = static_cast<u8>(i);
    }
    return sequence;
}

// Plays `sequence` with the locks its callers hold; the ticks it took.
u64 Play(tag_IGInfo* ig, IGEffectSequence* sequence, u32* result) {
    IGTakeLock(ig->icsLock);
    IGTakeLock(ig->blitLock);
    const u64 start = OS_GetTicks64();
    *result = IGRenderEffectsSequence(ig, sequence);
    const u64 took = OS_GetTicks64() - start;
    OS_SemGive(ig->blitLock);
    OS_SemGive(ig->icsLock);
    return took;
}

u32 Abort(void* context) {
    static_cast<tag_IGInfo*>(context)->stopEffects = 1;
    return 0;
}

TEST(IgEffects, FramesLastTheirDurations) {
    ASSERT_EQ(OS_GetTickRate(), 1000000u);
    struct Case {
        std::vector<u32> durations;  // 90 kHz
        u64 ticks;
    };
    const Case cases[] = {
        {{45000}, 500000},
        // A whole-number ticks-per-unit quotient (11) would end these 1 % early.
        {{45000, 90000, 9}, 1500100},
        {{0, 0}, 0},
        {{0xFFFFFF}, 0xFFFFFFull * 1000000 / 90000},
    };
    IgScene scene;
    ASSERT_NE(scene.ig, nullptr);
    for (const Case& c : cases) {
        auto sequence = Sequence(c.durations);
        u32 result = 0;
        EXPECT_EQ(Play(scene.ig, sequence.get(), &result), c.ticks) << c.durations.size() << " effects";
        EXPECT_EQ(result, IG_STATUS_OK);
    }
}

TEST(IgEffects, TheAbortFlagEndsTheSequence) {
    IgScene scene;
    ASSERT_NE(scene.ig, nullptr);
    u32 timer = 0;
    ASSERT_EQ(OS_TimerCreateParam(&timer, Abort, scene.ig), 0);
    ASSERT_EQ(OS_TimerSet(timer, 100000), 0);
    auto sequence = Sequence({900000, 900000});
    u32 result = 0;
    const u64 took = Play(scene.ig, sequence.get(), &result);
    EXPECT_EQ(result, IG_STATUS_OK);
    // Seen at the next check, a 25th of a second at most after it was set.
    EXPECT_GE(took, 100000u);
    EXPECT_LE(took, 140000u);
    EXPECT_EQ(OS_TimerDelete(timer), 0);
}

TEST(IgEffects, NothingToPlayOrTooManyWindows) {
    IgScene scene;
    ASSERT_NE(scene.ig, nullptr);
    LogCapture log;
    u32 result = 0;
    auto empty = Sequence({});
    EXPECT_EQ(Play(scene.ig, empty.get(), &result), 0u);
    EXPECT_EQ(result, IG_STATUS_OK);
    auto wide = Sequence({90000}, 3);
    EXPECT_EQ(Play(scene.ig, wide.get(), &result), 0u);
    EXPECT_EQ(result, IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("IGRenderEffectsSequence(): effects sequence has too many windows!"));
}

}  // namespace
