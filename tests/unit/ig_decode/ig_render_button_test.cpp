// Drawing a button and hiding the other buttons of its overlap group.
#include <gtest/gtest.h>

#include "ig_scene.h"
#include "log_capture.h"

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

TEST(IgRenderButton, NullButtonIsRefused) {
    IgScene scene;
    ASSERT_NE(scene.ig, nullptr);
    LogCapture log;
    EXPECT_EQ(IGRenderButton(scene.ig, nullptr, kIgDrawButton), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("IGRenderButton: NULL button!"));
}

}  // namespace
