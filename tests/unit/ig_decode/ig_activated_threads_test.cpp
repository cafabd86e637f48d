// The activated-state animation on the real clock: it runs on
// "IGMessengerTask", the flip timer keeps firing during it, and it ends with
// code 7 for the pending activation (at once without objects, early when
// stopped, with the record freed when nobody is left to complete it).
#include <gtest/gtest.h>

#include <string>

#include "decoder/standin_graphics.h"
#include "ig_scene.h"
#include "recorders/log_capture.h"
#include "os/os.h"

namespace {

// The menu on screen with its first button selected and an activated
// animation of `objects` objects at 50 frames a second.
class IgActivated : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(scene.ig, nullptr);
        tag_InteractiveCompositionSegment* ics = scene.load(0);
        ics->frameRateCode = 6;
        scene.install(ics);
        ASSERT_NE(scene.ig->activePage, nullptr);
        scene.ig->activePage->animationFrameRateCode = 1;
        button = &scene.ig->activePage->groups[0].buttons[0];
    }
    void animate(u16 start, u16 end) {
        IGTakeLock(scene.ig->icsLock);
        button->activatedStartObjectId = start;
        button->activatedEndObjectId = end;
        IGSetButtonState(button, kIgButtonActivated);
        scene.ig->selectedButton = button;
        OS_SemGive(scene.ig->icsLock);
    }
    // Code 7 within two seconds.
    bool ran() {
        for (int i = 0; i < 200; ++i) {
            for (u32 code : scene.events.codes())
                if (code == IG_EVENT_RUN_COMMANDS) return true;
            OS_TaskDelayMsec(10);
        }
        return false;
    }
    IgScene scene;
    _tag_Button* button = nullptr;
};

u32 Flips() { return standin::graphics::Layer(bdvd_dfb_ext_layer_ig).flips; }

TEST_F(IgActivated, FlipsGoOnDuringTheAnimationAndItEndsWithCode7) {
    animate(10, 20);
    // Something to flip, so that every firing of the flip timer flips.
    tag_IGPlane* plane = scene.ig->planes[0];
    IGTakeLock(scene.ig->blitLock);
    plane->flipX1 = plane->flipY1 = 0;
    plane->flipX2 = plane->flipY2 = 64;
    OS_SemGive(scene.ig->blitLock);
    IGActivation* record = IGNewActivation(scene.ig, button);
    ASSERT_NE(record, nullptr);
    const u32 flipsBefore = Flips();
    ASSERT_EQ(IGRenderAnimateActivatedButton(scene.ig, record), IG_STATUS_OK);
    ASSERT_TRUE(ran());
    // One flip a step: in the timer's own callback they would all have
    // waited for its end and become one.
    EXPECT_GE(Flips() - flipsBefore, 10u);
    const std::vector<IgEvent> events = scene.events.taken();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].button, button->buttonId);
    EXPECT_EQ(events[0].activation, record);
    IGTakeLock(scene.ig->icsLock);
    EXPECT_EQ(button->currentObjectId, 20);
    EXPECT_EQ(scene.ig->pendingActivation, nullptr);
    OS_SemGive(scene.ig->icsLock);
    IGFreeActivation(record);
}

TEST_F(IgActivated, WithoutObjectsOrWhenAbortedCode7ComesAtOnce) {
    struct Case {
        const char* what;
        u16 start;
        u16 end;
        bool abort;
        u16 last;
    };
    const Case cases[] = {
        {"no activated object", kIgNoObject, kIgNoObject, false, kIgNoObject},
        {"aborted before the first step", 10, 200, true, 10},
    };
    for (const Case& c : cases) {
        scene.events.clear();
        animate(c.start, c.end);
        scene.ig->stopEffects = c.abort ? 1 : 0;
        IGActivation* record = IGNewActivation(scene.ig, button);
        ASSERT_NE(record, nullptr);
        const u32 begun = OS_GetTicks();
        ASSERT_EQ(IGRenderAnimateActivatedButton(scene.ig, record), IG_STATUS_OK);
        ASSERT_TRUE(ran()) << c.what;
        EXPECT_LT(OS_TickDiff(OS_GetTicks(), begun), OS_GetTickRate()) << c.what;
        EXPECT_EQ(scene.events.taken().at(0).activation, record);
        IGTakeLock(scene.ig->icsLock);
        EXPECT_EQ(button->currentObjectId, c.last) << c.what;
        OS_SemGive(scene.ig->icsLock);
        IGFreeActivation(record);
    }
}

TEST_F(IgActivated, WhatTheAnimationNeedsIsChecked) {
    LogCapture log;
    animate(10, 12);
    IGActivation* record = IGNewActivation(scene.ig, button);
    ASSERT_NE(record, nullptr);
    scene.ig->selectedButton = nullptr;
    scene.ig->pendingActivation = record;
    EXPECT_EQ(IGAnimateAndProcessCommands(scene.ig), IG_STATUS_NO_INTERFACE);
    EXPECT_TRUE(log.contains("IGAnimateAndProcessCommands(): No Activated Button"));
    scene.ig->selectedButton = button;
    // Without a navigator the record can never complete: it is freed (the
    // rig finds any memory left).
    ASSERT_EQ(IGDetachEvent(scene.ig), IG_STATUS_OK);
    EXPECT_EQ(IGAnimateAndProcessCommands(scene.ig), IG_STATUS_NO_INTERFACE);
    EXPECT_TRUE(log.contains("IGAnimateAndProcessCommands(): No IG Event pointer"));
    EXPECT_EQ(scene.ig->pendingActivation, nullptr);
    EXPECT_EQ(IGAnimateAndProcessCommands(scene.ig), IG_STATUS_NO_INTERFACE);
    ASSERT_EQ(IGAttachEvent(scene.ig, &scene.events, &IgEvents::Callback), IG_STATUS_OK);
    EXPECT_EQ(IGAnimateAndProcessCommands(scene.ig), IG_STATUS_NO_INTERFACE);
    EXPECT_TRUE(log.contains("IGAnimateAndProcessCommands(): No IG context"));
    scene.ig->activePage = nullptr;
    EXPECT_EQ(IGAnimateAndProcessCommands(scene.ig), IG_STATUS_NO_INTERFACE);
    EXPECT_TRUE(log.contains("IGAnimateAndProcessCommands(): No Active Page"));
    EXPECT_TRUE(scene.events.taken().empty());
    ASSERT_EQ(IGStop(scene.ig), IG_STATUS_OK);
    EXPECT_EQ(IGAnimateAndProcessCommands(scene.ig), IG_STATUS_NO_INTERFACE);
    EXPECT_TRUE(log.contains("IGAnimateAndProcessCommands(): No ICS valid"));
    EXPECT_EQ(IGRenderAnimateActivatedButton(scene.ig, nullptr), IG_STATUS_NOT_RUNNING);
    EXPECT_TRUE(log.contains("IGRenderAnimateActivatedButton(): Return IG_STATUS_NOT_RUNNING"));
}

}  // namespace
