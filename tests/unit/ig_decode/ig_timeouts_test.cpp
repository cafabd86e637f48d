// The three time-outs of a menu: the composition time-out removes it, the
// selection time-out ends the user's choice, the user time-out (a timer)
// runs while the menu is idle and is paused while commands or effects run.
#include <gtest/gtest.h>

#include <vector>

#include "ig_scene.h"
#include "log_capture.h"

namespace {

// The writer's menu, display set 2: one page of buttons 50 to 52, default
// selected 51, default activated 52, 2 s of user time-out, selection and
// composition time-outs at 7 s and 9 s.
constexpr std::size_t kArmedSet = 2;
constexpr u32 kUserTimeoutMsec = 2000;

u32 UserTimerMsec(tag_IGInfo* ig) {
    u32 ms = 0;
    EXPECT_EQ(OS_TimerGetTimeMsec(ig->timerUserSelection, &ms), 0);
    return ms;
}

// The two presentation-time time-outs armed as a presentation arms them.
void Arm(tag_IGInfo* ig) {
    ig->compositionTimeout = ig->current[0]->compositionTimeout;
    ig->selectionTimeout = ig->current[0]->selectionTimeout;
}

class IgTimeouts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(scene.ig, nullptr);
        scene.install(scene.load(kArmedSet));
        ig = scene.ig;
        ASSERT_NE(ig->activePage, nullptr);
    }
    void Select(u16 id, u32 state = kIgButtonSelected) {
        _tag_Button* b = scene.button(id);
        ASSERT_NE(b, nullptr);
        IGSetButtonState(b, state);
        ig->selectedButton = b;
    }
    IgScene scene;
    tag_IGInfo* ig = nullptr;
};

TEST_F(IgTimeouts, UserTimerStartsPausesAndResumes) {
    IGTakeLock(ig->icsLock);
    IGStartUserTimeout(ig);
    OS_SemGive(ig->icsLock);
    EXPECT_EQ(UserTimerMsec(ig), kUserTimeoutMsec) << "duration / 90 milliseconds";

    OS_TaskDelayMsec(500);
    IGTakeLock(ig->icsLock);
    IGPauseUserTimeout(ig, "paused: read failed");
    OS_SemGive(ig->icsLock);
    EXPECT_EQ(ig->savedUserTimeout, kUserTimeoutMsec - 500);
    EXPECT_EQ(UserTimerMsec(ig), 0u) << "a paused time-out is stopped";

    OS_TaskDelayMsec(5000);
    EXPECT_EQ(UserTimerMsec(ig), 0u);
    IGTakeLock(ig->icsLock);
    IGResumeUserTimeout(ig);
    OS_SemGive(ig->icsLock);
    EXPECT_EQ(UserTimerMsec(ig), kUserTimeoutMsec - 500) << "resumed with what was left";
}

TEST_F(IgTimeouts, UserTimerWithoutDurationNeverStarts) {
    ig->current[0]->userTimeoutDuration = 0;
    ig->savedUserTimeout = 1234;
    IGTakeLock(ig->icsLock);
    IGStartUserTimeout(ig);
    EXPECT_EQ(UserTimerMsec(ig), 0u);
    IGResumeUserTimeout(ig);
    EXPECT_EQ(UserTimerMsec(ig), 0u);
    OS_SemGive(ig->icsLock);
    EXPECT_EQ(IGRenderResetUserTimeout(ig), IG_STATUS_OK);
    EXPECT_EQ(UserTimerMsec(ig), 0u);
}

TEST_F(IgTimeouts, UserTimerThatCannotBeReadSavesNothing) {
    IGTakeLock(ig->icsLock);
    IGStartUserTimeout(ig);
    ig->savedUserTimeout = 999;
    const u32 timer = ig->timerUserSelection;
    ig->timerUserSelection = 0xFFFFFFFF;  // no such timer: the read fails
    LogCapture log;
    IGPauseUserTimeout(ig, "paused: read failed");
    ig->timerUserSelection = timer;
    EXPECT_TRUE(log.contains("paused: read failed"));
    EXPECT_EQ(ig->savedUserTimeout, 0u);
    IGResumeUserTimeout(ig);
    OS_SemGive(ig->icsLock);
    (void)OS_TimerStop(ig->timerUserSelection);
    EXPECT_EQ(UserTimerMsec(ig), 0u) << "nothing saved, nothing resumed";
}

TEST_F(IgTimeouts, ResetUserTimeoutRestartsOrRefuses) {
    IGTakeLock(ig->icsLock);
    IGStartUserTimeout(ig);
    OS_SemGive(ig->icsLock);
    OS_TaskDelayMsec(1500);
    EXPECT_EQ(IGRenderResetUserTimeout(ig), IG_STATUS_OK);
    EXPECT_EQ(UserTimerMsec(ig), kUserTimeoutMsec);
    (void)OS_TimerStop(ig->timerUserSelection);

    LogCapture log;
    IGPage* page = ig->activePage;
    ig->activePage = nullptr;
    EXPECT_EQ(IGRenderResetUserTimeout(ig), IG_STATUS_NOTHING);
    EXPECT_TRUE(log.contains("IGRenderResetUserTimeout(): no active page in IG"));
    tag_InteractiveCompositionSegment* ics = ig->current[0];
    ig->current[0] = nullptr;
    EXPECT_EQ(IGRenderResetUserTimeout(ig), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("IGRenderResetUserTimeout(): No Current ICS is valid"));
    ig->current[0] = ics;
    ig->activePage = page;
    EXPECT_EQ(UserTimerMsec(ig), 0u);

    ASSERT_EQ(IGStop(ig), IG_STATUS_OK);
    EXPECT_EQ(IGRenderResetUserTimeout(ig), IG_STATUS_NOT_RUNNING);
    EXPECT_EQ(IGOnUserSelectionTimeout(ig), IG_STATUS_NOT_RUNNING);
    EXPECT_EQ(IGOnCompSelTimeout(ig, 3), IG_STATUS_NOT_RUNNING);
    EXPECT_EQ(UserTimerMsec(ig), 0u);
}

TEST_F(IgTimeouts, CompositionTimeoutRemovesTheMenu) {
    Arm(ig);
    ig->selectionTimeout = 0;
    Select(51);
    IGTakeLock(ig->icsLock);
    IGStartUserTimeout(ig);
    OS_SemGive(ig->icsLock);
    const u32 at = ig->compositionTimeout;

    ASSERT_EQ(IGUpdateTimeStamp(ig, at - 1), IG_STATUS_OK);
    EXPECT_NE(ig->current[0], nullptr) << "not yet";
    ASSERT_EQ(IGUpdateTimeStamp(ig, at), IG_STATUS_OK);
    EXPECT_EQ(scene.events.codes(), std::vector<u32>{IG_EVENT_ICS_INVALID});
    EXPECT_EQ(ig->current[0], nullptr);
    EXPECT_EQ(ig->activePage, nullptr);
    EXPECT_EQ(ig->selectedButton, nullptr);
    EXPECT_EQ(ig->compositionTimeout, 0u);
    EXPECT_EQ(ig->stopEffects, 0);
    EXPECT_EQ(UserTimerMsec(ig), 0u) << "the user time-out stops with the menu";

    ASSERT_EQ(IGUpdateTimeStamp(ig, at + 45000), IG_STATUS_OK);
    EXPECT_EQ(scene.events.codes().size(), 1u) << "fires once";
}

TEST_F(IgTimeouts, SelectionTimeoutWithoutDefaultDropsTheSelection) {
    Arm(ig);
    ig->compositionTimeout = 0;
    ig->activePage->defaultActivatedButtonId = kIgNoButton;
    Select(51);
    const u32 at = ig->selectionTimeout;

    ASSERT_EQ(IGUpdateTimeStamp(ig, at), IG_STATUS_OK);
    _tag_Button* b = scene.button(51);
    EXPECT_EQ(b->state, kIgButtonNormal);
    EXPECT_EQ(b->currentObjectId, b->normalStartObjectId);
    EXPECT_EQ(ig->selectedButton, nullptr);
    EXPECT_EQ(ig->selectionTimeout, 0u);
    EXPECT_EQ(ig->selectionTimedOut, 1);
    EXPECT_TRUE(scene.events.codes().empty());
    EXPECT_NE(ig->current[0], nullptr);
}

TEST_F(IgTimeouts, SelectionTimeoutLeavesAnActivatedButtonAlone) {
    Arm(ig);
    ig->compositionTimeout = 0;
    Select(50, kIgButtonActivated);
    ASSERT_EQ(IGUpdateTimeStamp(ig, ig->selectionTimeout), IG_STATUS_OK);
    EXPECT_EQ(ig->selectedButton, scene.button(50));
    EXPECT_EQ(scene.button(50)->state, kIgButtonActivated);
    EXPECT_EQ(scene.button(52)->state, kIgButtonHidden) << "the default activated button stays as it was";
    EXPECT_TRUE(scene.events.codes().empty());
    EXPECT_EQ(ig->selectionTimedOut, 1);
}

// Without a composition or a page the selection time-out only logs; a
// composition time-out due at the same stamp waits for the next one.
TEST_F(IgTimeouts, SelectionTimeoutWithNothingToChooseFrom) {
    struct Case {
        const char* name;
        bool composition;
        const char* logged;
    };
    for (const Case& c : {Case{"no page", true, "IGOnCompSelTimeout(): ActivePage doesn't exist"},
                          Case{"no composition", false, "IGOnCompSelTimeout(): ICS doesn't exist"}}) {
        SCOPED_TRACE(c.name);
        scene.install(scene.load(kArmedSet), 0);
        Arm(ig);
        tag_InteractiveCompositionSegment* ics = ig->current[0];
        ig->activePage = nullptr;
        if (!c.composition) ig->current[0] = nullptr;
        ig->selectionTimedOut = 0;
        scene.events.clear();
        const u32 composition = ig->compositionTimeout;
        LogCapture log;

        ASSERT_EQ(IGUpdateTimeStamp(ig, composition), IG_STATUS_OK);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_EQ(ig->selectionTimeout, 0u);
        EXPECT_EQ(ig->selectionTimedOut, 1);
        EXPECT_EQ(ig->compositionTimeout, composition) << "still armed";
        EXPECT_TRUE(scene.events.codes().empty());

        ig->current[0] = ics;
        ASSERT_EQ(IGUpdateTimeStamp(ig, composition + 1), IG_STATUS_OK);
        EXPECT_EQ(ig->compositionTimeout, 0u);
        EXPECT_EQ(ig->current[0], nullptr);
        EXPECT_EQ(scene.events.codes(), std::vector<u32>{IG_EVENT_ICS_INVALID});
    }
}

TEST_F(IgTimeouts, UserTimeoutOnTheFirstPageDoesNothing) {
    IGTakeLock(ig->icsLock);
    IGStartUserTimeout(ig);
    OS_SemGive(ig->icsLock);
    OS_TaskDelayMsec(kUserTimeoutMsec + 100);
    EXPECT_EQ(UserTimerMsec(ig), 0u) << "it fired";
    EXPECT_TRUE(scene.events.codes().empty());
    EXPECT_EQ(ig->activePage, &ig->current[0]->pages[0]);
}

}  // namespace
