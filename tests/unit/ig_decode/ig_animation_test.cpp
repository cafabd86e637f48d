// Button animations of the page on screen: the animation period of each
// frame rate, and the steps of the animation timer's callback by state
// (loops, stops, runs downwards, the end of an activated animation).
#include <gtest/gtest.h>

#include <vector>

#include "ig_scene.h"

namespace {

TEST(IgAnimation, PeriodFollowsBothFrameRateCodes) {
    ASSERT_EQ(OS_GetTickRate(), 1000000u);
    struct Case {
        u8 compositionCode;
        u8 pageCode;
        u32 ticks;
    };
    const Case cases[] = {
        {1, 1, 41708},                                                          // 23.976 frames a second
        {2, 2, 83332},                                                          // 24: 41666 a frame
        {3, 1, 40000}, {4, 1, 33366}, {6, 1, 20000}, {7, 3, 50049}, {5, 1, 0},  // codes without a rate
        {0, 1, 0},     {8, 1, 0},     {15, 1, 0},    {1, 0, 0},                 // the page does not animate
    };
    IgScene scene;
    ASSERT_NE(scene.ig, nullptr);
    tag_InteractiveCompositionSegment* ics = scene.load(0);
    scene.install(ics);
    IGPage* page = scene.ig->activePage;
    ASSERT_NE(page, nullptr);
    for (const Case& c : cases) {
        ics->frameRateCode = c.compositionCode;
        page->animationFrameRateCode = c.pageCode;
        EXPECT_EQ(IGFrameTicks(ics, page), c.ticks) << int(c.compositionCode) << "/" << int(c.pageCode);
        IGTakeLock(scene.ig->icsLock);
        IGStartAnimationTimer(scene.ig);
        u32 left = 0;
        EXPECT_EQ(OS_TimerGetTimeMsec(scene.ig->timerAnimation, &left), 0);
        EXPECT_EQ(left, (c.ticks + 999) / 1000) << "the animation timer";
        OS_TimerStop(scene.ig->timerAnimation);
        OS_SemGive(scene.ig->icsLock);
    }
    EXPECT_EQ(IGFrameTicks(ics, nullptr), 0u);
}

// A menu on screen with one button of the first group animating.
class IgAnimationSteps : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(scene.ig, nullptr);
        scene.install(scene.load(0));
        page = scene.ig->activePage;
        ASSERT_NE(page, nullptr);
        // Nothing else animates.
        for (u32 g = 0; g < page->groupCount; ++g)
            for (u32 b = 0; b < page->groups[g].buttonCount; ++b)
                page->groups[g].buttons[b].state = kIgButtonHidden;
        button = &page->groups[0].buttons[0];
    }
    void animate(u32 state, u16 start, u16 end, bool repeat) {
        button->normalStartObjectId = button->selectedStartObjectId = button->activatedStartObjectId = start;
        button->normalEndObjectId = button->selectedEndObjectId = button->activatedEndObjectId = end;
        button->normalRepeat = button->selectedRepeat = repeat ? 1 : 0;
        IGSetButtonState(button, state);
    }
    std::vector<u16> steps(int count) {
        std::vector<u16> seen;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(IGOnAnimation(scene.ig), IG_STATUS_OK);
            seen.push_back(button->currentObjectId);
        }
        return seen;
    }
    IgScene scene;
    IGPage* page = nullptr;
    _tag_Button* button = nullptr;
};

TEST_F(IgAnimationSteps, EachStateStepsItsObjects) {
    struct Case {
        const char* what;
        u32 state;
        u16 start;
        u16 end;
        bool repeat;
        std::vector<u16> seen;
    };
    const std::vector<Case> cases = {
        {"normal, repeating", kIgButtonNormal, 10, 12, true, {11, 12, 10, 11}},
        {"normal, once", kIgButtonNormal, 10, 12, false, {11, 12, 12, 12}},
        {"selected, downwards", kIgButtonSelected, 12, 10, true, {11, 10, 12, 11}},
        {"selected, one object", kIgButtonSelected, 7, 7, true, {7, 7}},
        {"activated, never again", kIgButtonActivated, 3, 5, true, {4, 5, 5, 5}},
        {"hidden", kIgButtonHidden, 10, 12, true, {10, 10}},
    };
    for (const Case& c : cases) {
        animate(c.state, c.start, c.end, c.repeat);
        button->currentObjectId = c.start;
        EXPECT_EQ(steps(static_cast<int>(c.seen.size())), c.seen) << c.what;
    }
    // An object outside the animation starts it again.
    animate(kIgButtonNormal, 10, 12, true);
    button->currentObjectId = kIgNoObject;
    EXPECT_EQ(steps(2), (std::vector<u16>{10, 11}));
    EXPECT_TRUE(scene.events.taken().empty());
}

TEST_F(IgAnimationSteps, TheEndOfAnActivatedAnimationRunsThePendingCommands) {
    animate(kIgButtonActivated, 3, 4, false);
    IGActivation* record = IGNewActivation(scene.ig, button);
    ASSERT_NE(record, nullptr);
    scene.ig->pendingActivation = record;
    EXPECT_EQ(steps(1), (std::vector<u16>{4}));
    EXPECT_TRUE(scene.events.taken().empty());
    EXPECT_EQ(steps(2), (std::vector<u16>{4, 4}));
    const std::vector<IgEvent> events = scene.events.taken();
    ASSERT_EQ(events.size(), 1u) << "code 7 once: the record is no longer pending";
    EXPECT_EQ(events[0].code, static_cast<u32>(IG_EVENT_RUN_COMMANDS));
    EXPECT_EQ(events[0].button, button->buttonId);
    EXPECT_EQ(events[0].activation, record);
    EXPECT_EQ(events[0].commands.size(), button->commandCount);
    EXPECT_EQ(scene.ig->pendingActivation, nullptr);
    IGFreeActivation(record);  // the navigator's, completed by it
}

TEST_F(IgAnimationSteps, NothingStepsWithoutAShownPage) {
    animate(kIgButtonNormal, 10, 12, true);
    scene.ig->current[0]->model |= kIgPopupModel;  // a pop-up that is off
    EXPECT_EQ(steps(1), (std::vector<u16>{10}));
    scene.ig->current[0]->model &= static_cast<u8>(~kIgPopupModel);
    scene.ig->activePage = nullptr;
    EXPECT_EQ(IGOnAnimation(scene.ig), IG_STATUS_FAILURE);
    scene.ig->activePage = page;
    EXPECT_EQ(button->currentObjectId, 10);
    ASSERT_EQ(IGStop(scene.ig), IG_STATUS_OK);
    EXPECT_EQ(IGOnAnimation(scene.ig), IG_STATUS_NOT_RUNNING);
}

}  // namespace
