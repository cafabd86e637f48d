// Drawing a button and hiding the other buttons of its overlap group.
#include <gtest/gtest.h>

#include "ig_scene.h"
#include "recorders/log_capture.h"

namespace {

TEST(IgRenderButton, DisablingAGroupHidesAllButTheKeptOne) {
    IgScene scene;
    ASSERT_NE(scene.ig, nullptr);
    scene.install(scene.load(0), 1);
    scene.put(10, kIgButtonSelected);
    scene.put(12, kIgButtonNormal);
    IGButtonOverlapGroup* group = IGButtonGroup(scene.ig->activePage, scene.button(12));
    ASSERT_NE(group, nullptr);
    const u16 objectOfTen = scene.button(10)->currentObjectId;

    // A count beyond the group's own is held to the group.
    IGDisableBog(scene.ig, group, 200, 12);
    EXPECT_EQ(scene.button(10)->state, kIgButtonHidden);
    EXPECT_EQ(scene.button(10)->currentObjectId, objectOfTen);
    EXPECT_EQ(scene.button(11)->state, kIgButtonHidden);
    EXPECT_EQ(scene.button(12)->state, kIgButtonNormal);
    // The other group is not touched.
    scene.put(13, kIgButtonNormal);
    IGDisableBog(scene.ig, group, group->buttonCount, kIgNoButton);
    EXPECT_EQ(scene.button(12)->state, kIgButtonHidden);
    EXPECT_EQ(scene.button(13)->state, kIgButtonNormal);
    EXPECT_TRUE(scene.events.taken().empty());

    LogCapture log;
    IGDisableBog(scene.ig, nullptr, 3, 1);
    EXPECT_TRUE(log.contains("IGDisableBog(): Bog pointer is null\n\n"));
}

// In a stereoscopic run the button's twin in the dependent composition (same
// page id, group index and index in group; the last page with the id wins)
// takes its state and object and is drawn on the dependent plane.
TEST(IgRenderButton, StereoscopicTwin) {
    IgScene scene("menu", true);
    ASSERT_NE(scene.ig, nullptr);
    scene.install(scene.load(0), 0);
    scene.put(1, kIgButtonSelected);
    tag_InteractiveCompositionSegment* dependent = scene.load(0);
    IGTakeLock(scene.ig->icsLock);
    scene.ig->current[1] = dependent;
    OS_SemGive(scene.ig->icsLock);
    _tag_Button& first = dependent->pages[0].groups[0].buttons[0];
    EXPECT_EQ(IGRenderButton(scene.ig, scene.button(1), kIgClearButton), IG_STATUS_OK);
    EXPECT_EQ(first.state, kIgButtonSelected);
    EXPECT_EQ(first.currentObjectId, scene.button(1)->selectedStartObjectId);

    // Page 1 now carries page 0's id too, and wins.
    _tag_Button& later = dependent->pages[1].groups[0].buttons[0];
    dependent->pages[1].pageId = 0;
    scene.put(1, kIgButtonActivated);
    EXPECT_EQ(IGRenderButton(scene.ig, scene.button(1), kIgClearButton), IG_STATUS_OK);
    EXPECT_EQ(later.state, kIgButtonActivated);
    EXPECT_EQ(later.currentObjectId, scene.button(1)->activatedStartObjectId);
    EXPECT_EQ(first.state, kIgButtonSelected);

    // No twin at that place: the base view is drawn, the call fails.
    dependent->pages[1].groups[0].buttonCount = 0;
    LogCapture log;
    EXPECT_EQ(IGRenderButton(scene.ig, scene.button(1), kIgClearButton), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("IGRenderButton: NULL button!"));
    dependent->pages[1].groups[0].buttonCount = 3;
}

TEST(IgRenderButton, FailuresAreLogged) {
    IgScene scene;
    ASSERT_NE(scene.ig, nullptr);
    scene.install(scene.load(0), 0);
    LogCapture log;
    EXPECT_EQ(IGRenderButton(scene.ig, nullptr, kIgDrawButton), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("IGRenderButton: NULL button!"));
    // An object that is not loaded cannot be drawn.
    scene.button(1)->currentObjectId = 4000;
    EXPECT_EQ(IGRenderButton(scene.ig, scene.button(1), kIgDrawButton), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("IGRenderButton: Failed to render button!"));
}

}  // namespace
