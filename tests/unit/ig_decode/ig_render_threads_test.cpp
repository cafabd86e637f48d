// The render task on the real clock: a pair waits for its presentation time
// (or, synchronised, for the run's first time stamp), IGReset presents the
// current pair again, and what arrives while the decoder is stopped is freed.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ig_scene.h"

namespace {

void Post(tag_IGInfo* ig, tag_InteractiveCompositionSegment* base, u32 time) {
    u8* slot = ig->renderQueue->GetMsg(OS_WAIT_FOREVER);
    ASSERT_NE(slot, nullptr);
    const IGRenderMessage message{base, nullptr, time, 0};
    std::memset(slot, 0, ig->renderQueue->MessageSize());
    std::memcpy(slot, &message, sizeof message);
    ASSERT_EQ(ig->renderQueue->SendMsg(slot, OS_WAIT_FOREVER), 0);
}

bool Within(u32 milliseconds, const std::function<bool()>& done) {
    for (u32 waited = 0; waited < milliseconds; waited += 10) {
        if (done()) return true;
        OS_TaskDelay(OS_GetTickRate() / 100);
    }
    return done();
}

// Long enough for the render task to have acted on anything it could act on.
void Settle() { OS_TaskDelay(OS_GetTickRate() / 5); }

bool Presented(IgScene& scene) {
    const std::vector<u32> codes = scene.events.codes();
    return !codes.empty() && codes[0] == IG_EVENT_ACTIVATE_PAGE;
}

TEST(IgRenderTask, PairWaitsForItsPresentationTime) {
    IgScene scene;
    ASSERT_NE(scene.ig, nullptr);
    tag_InteractiveCompositionSegment* ics = scene.load(0);
    Post(scene.ig, ics, 1000);
    Settle();
    EXPECT_TRUE(scene.events.codes().empty());
    ASSERT_EQ(IGUpdateTimeStamp(scene.ig, 999), IG_STATUS_OK);
    Settle();
    EXPECT_TRUE(scene.events.codes().empty());
    ASSERT_EQ(IGUpdateTimeStamp(scene.ig, 1000), IG_STATUS_OK);
    ASSERT_TRUE(Within(5000, [&] { return Presented(scene); }));
    IGTakeLock(scene.ig->icsLock);
    EXPECT_EQ(scene.ig->current[0], ics);
    EXPECT_EQ(scene.ig->activePage, &ics->pages[0]);
    OS_SemGive(scene.ig->icsLock);
}

TEST(IgRenderTask, SynchronisedRunShowsItsFirstPageAfterTheFirstTimeStamp) {
    IgScene scene;
    ASSERT_NE(scene.ig, nullptr);
    ASSERT_EQ(IGSynchronize(scene.ig, 1), IG_STATUS_OK);
    Post(scene.ig, scene.load(0), 90000);
    Settle();
    // Not waiting for the time any more, but for the run's first time stamp.
    EXPECT_EQ(scene.ig->renderWaitTime, 0u);
    EXPECT_TRUE(scene.events.codes().empty());
    ASSERT_EQ(IGUpdateTimeStamp(scene.ig, 10), IG_STATUS_OK);
    EXPECT_TRUE(Within(5000, [&] { return Presented(scene); }));
}

TEST(IgRenderTask, ResetPresentsThePreloadedCompositionAgain) {
    IgScene scene;
    ASSERT_NE(scene.ig, nullptr);
    tag_InteractiveCompositionSegment* ics = scene.load(0);
    ics->model = kIgStreamModelPreloaded;
    Post(scene.ig, ics, 0);
    ASSERT_TRUE(Within(5000, [&] { return Presented(scene); }));
    Settle();  // the rest of that presentation's events
    scene.events.clear();
    ASSERT_EQ(IGReset(scene.ig), IG_STATUS_OK);
    ASSERT_TRUE(Within(5000, [&] { return Presented(scene); }));
    IGTakeLock(scene.ig->icsLock);
    EXPECT_EQ(scene.ig->current[0], ics);
    EXPECT_EQ(scene.ig->activePage, &ics->pages[0]);
    // Preloaded: no time-outs armed.
    EXPECT_EQ(scene.ig->compositionTimeout, 0u);
    OS_SemGive(scene.ig->icsLock);
}

TEST(IgRenderTask, PairArrivingWhileStoppedIsFreed) {
    IgScene scene;
    ASSERT_NE(scene.ig, nullptr);
    tag_InteractiveCompositionSegment* ics = scene.load(0);
    ASSERT_EQ(IGStop(scene.ig), IG_STATUS_OK);
    Post(scene.ig, ics, 0);
    ASSERT_TRUE(Within(5000, [&] { return scene.ig->renderQueue->NumFull() == 0; }));
    Settle();
    EXPECT_TRUE(scene.events.codes().empty());
    EXPECT_EQ(scene.ig->current[0], nullptr);
    // The rig's leak check at the end finds the composition freed.
}

TEST(IgRenderTask, StopEndsTheWaitForATimeStamp) {
    IgScene scene;
    ASSERT_NE(scene.ig, nullptr);
    Post(scene.ig, scene.load(0), 1000);
    ASSERT_TRUE(Within(5000, [&] { return scene.ig->renderWaitTime == 1000u; }));
    // The parse task is idle: only the render task waits.
    ASSERT_EQ(IGStop(scene.ig), IG_STATUS_OK);
    EXPECT_TRUE(Within(5000, [&] { return scene.ig->renderWaitTime == 0u; }));
    Settle();
    EXPECT_TRUE(scene.events.codes().empty());
    // Deleting the decoder (the rig) joins the render task; the pair is freed.
}

}  // namespace
