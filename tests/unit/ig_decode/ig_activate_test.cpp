// Activating buttons and the end of an activation, on the writer's
// always-on menu (page 0: buttons 1 to 3 in one group, 1 the default).
#include <gtest/gtest.h>

#include <vector>

#include "ig_buttons.h"
#include "recorders/log_capture.h"

namespace {

struct ActivationCase {
    const char* name;
    bool sound;
    bool animated;
    bool autoAction;
    bool stereoscopic;
    std::vector<u32> codes;
    bool waitsHalfSecond;
    bool pending;
};

class IgActivateEvent : public IgButtons, public ::testing::WithParamInterface<ActivationCase> {
protected:
    IgActivateEvent() : IgButtons("menu", GetParam().stereoscopic) {}
};

TEST_P(IgActivateEvent, ShowsTheActivatedStateThenAsksForTheCommands) {
    const ActivationCase& c = GetParam();
    _tag_Button* button = select(2);
    if (!c.sound) button->activatedSoundId = 0xFF;
    if (c.animated) button->activatedEndObjectId = static_cast<u16>(button->activatedStartObjectId + 1);
    button->autoAction = c.autoAction ? 1 : 0;
    IGSetButtonState(button, kIgButtonActivated);
    IGActivation* activation = IGNewActivation(ig(), button);
    ASSERT_NE(activation, nullptr);

    const u32 before = OS_GetTicks();
    EXPECT_EQ(activate(button, activation), IG_STATUS_OK);
    const u32 elapsed = OS_TickDiff(OS_GetTicks(), before);

    EXPECT_EQ(scene.events.codes(), c.codes);
    EXPECT_EQ(ig()->activationCount, 1u);
    EXPECT_EQ(button->currentObjectId, button->activatedStartObjectId);
    if (c.waitsHalfSecond) {
        EXPECT_GE(elapsed, OS_GetTickRate() / 2);
    } else {
        EXPECT_LT(elapsed, OS_GetTickRate() / 2);
    }
    EXPECT_EQ(ig()->pendingActivation, c.pending ? activation : nullptr);
    for (const IgEvent& e : scene.events.taken()) {
        EXPECT_EQ(e.button, 2);
        EXPECT_EQ(e.activation, activation);
        EXPECT_EQ(e.commands, WrittenCommands(written(0, 2))) << "event " << e.code;
    }
    // The navigator's side: it hands the record back when the commands ran.
    EXPECT_EQ(IGRenderButtonActivateComplete(ig(), activation), IG_STATUS_OK);
    EXPECT_EQ(ig()->pendingActivation, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, IgActivateEvent,
    ::testing::Values(ActivationCase{"WithSound", true, false, false, false, {6}, false, false},
                      ActivationCase{"OneObject", false, false, false, false, {6, 7}, true, false},
                      ActivationCase{"OneObjectAutoAction", false, false, true, false, {6, 7}, false, false},
                      ActivationCase{"Animated", false, true, false, false, {6, 7}, false, false},
                      ActivationCase{"AnimatedStereoscopic", false, true, false, true, {6}, false, true}),
    [](const ::testing::TestParamInfo<ActivationCase>& info) { return std::string(info.param.name); });

TEST_F(IgButtons, ARefusedActivationIsNotCounted) {
    _tag_Button* button = select(1);
    scene.events.result = IG_STATUS_FAILURE;
    IGActivation* activation = IGNewActivation(ig(), button);
    EXPECT_EQ(activate(button, activation), IG_STATUS_FAILURE);
    EXPECT_EQ(ig()->activationCount, 0u);
    EXPECT_EQ(scene.events.codes(), std::vector<u32>{6});
    scene.events.result = IG_STATUS_OK;
    EXPECT_EQ(IGRenderButtonActivateComplete(ig(), activation), IG_STATUS_OK);
    EXPECT_EQ(ig()->activationCount, 0u) << "the counter does not go below 0";
}

TEST_F(IgButtons, AnActivationNobodyHearsFreesItsRecord) {
    // The rig's leak check sees a record left over.
    _tag_Button* button = select(1);
    LogCapture log;
    EXPECT_EQ(activate(nullptr, IGNewActivation(ig(), button)), IG_STATUS_FAILURE);
    ASSERT_EQ(IGDetachEvent(ig()), IG_STATUS_OK);
    EXPECT_EQ(activate(button, IGNewActivation(ig(), button)), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("IGToPEButtonActivate(): no event or null button"));
    EXPECT_TRUE(scene.events.codes().empty());
}

TEST_F(IgButtons, ActivateThenCompleteReturnsTheButtonToSelected) {
    _tag_Button* button = select(2);
    ASSERT_EQ(IGRenderButtonActivate(ig()), IG_STATUS_OK);
    EXPECT_EQ(button->state, kIgButtonActivated);
    EXPECT_EQ(button->currentObjectId, button->activatedStartObjectId);
    ASSERT_EQ(scene.events.codes(), std::vector<u32>{6});
    IGActivation* activation = scene.events.taken()[0].activation;
    ASSERT_NE(activation, nullptr);
    EXPECT_EQ(activation->button, button);
    EXPECT_EQ(activation->page, &ics->pages[0]);
    EXPECT_EQ(activation->composition, ics);
    EXPECT_EQ(ig()->activationCount, 1u);

    // An activated button is left alone.
    EXPECT_EQ(IGRenderButtonActivate(ig()), IG_STATUS_OK);
    EXPECT_EQ(scene.events.codes().size(), 1u);

    const u32 before = OS_GetTicks();
    EXPECT_EQ(IGRenderButtonActivateComplete(ig(), activation), IG_STATUS_OK);
    EXPECT_GE(OS_TickDiff(OS_GetTicks(), before), OS_GetTickRate() / 10);
    EXPECT_EQ(button->state, kIgButtonSelected);
    EXPECT_EQ(button->currentObjectId, button->selectedStartObjectId);
    EXPECT_EQ(ig()->activationCount, 0u);
}

TEST(IgActivateUserTimeout, PausedWhileTheCommandsRunAndResumedAfter) {
    // The menu's third display set has a user time-out of 2 s.
    IgScene scene;
    ASSERT_NE(scene.ig, nullptr);
    tag_InteractiveCompositionSegment* ics = scene.load(2);
    ASSERT_EQ(ics->userTimeoutDuration, 180000u);
    scene.install(ics);
    tag_IGInfo* ig = scene.ig;
    IGTakeLock(ig->icsLock);
    ig->selectedButton = IGFindButton(ig->activePage, ics->pages[0].defaultSelectedButtonId);
    ASSERT_NE(ig->selectedButton, nullptr);
    IGSetButtonState(ig->selectedButton, kIgButtonSelected);
    IGStartUserTimeout(ig);
    OS_SemGive(ig->icsLock);
    OS_TaskDelayMsec(500);

    ASSERT_EQ(IGRenderButtonActivate(ig), IG_STATUS_OK);
    EXPECT_NEAR(static_cast<double>(ig->savedUserTimeout), 1500.0, 50.0);
    IGActivation* activation = scene.events.taken().at(0).activation;
    // Paused: the time left stays what it was while the commands run.
    OS_TaskDelayMsec(3000);
    EXPECT_EQ(scene.events.codes(), std::vector<u32>{IG_EVENT_BUTTON_ACTIVATED});

    EXPECT_EQ(IGRenderButtonActivateComplete(ig, activation), IG_STATUS_OK);
    u32 left = 0;
    ASSERT_EQ(OS_TimerGetTimeMsec(ig->timerUserSelection, &left), 0);
    EXPECT_NEAR(static_cast<double>(left), static_cast<double>(ig->savedUserTimeout), 20.0);
    EXPECT_GT(left, 1000u);
}

TEST_F(IgButtons, CompletionFindsTheButtonByIdAfterItsRecordWasReplaced) {
    _tag_Button* button = select(2);
    ASSERT_EQ(IGRenderButtonActivate(ig()), IG_STATUS_OK);
    IGActivation* activation = scene.events.taken().at(0).activation;
    // A page update copies the button records and frees the old ones.
    IGTakeLock(ig()->icsLock);
    IGButtonOverlapGroup& group = ics->pages[0].groups[0];
    auto* copy = static_cast<_tag_Button*>(OS_MemAlloc(group.buttonCount * sizeof(_tag_Button)));
    ASSERT_NE(copy, nullptr);
    std::copy(group.buttons, group.buttons + group.buttonCount, copy);
    ig()->selectedButton = copy + (button - group.buttons);
    OS_MemFree(group.buttons);
    group.buttons = copy;
    OS_SemGive(ig()->icsLock);

    EXPECT_EQ(IGRenderButtonActivateComplete(ig(), activation), IG_STATUS_OK);
    EXPECT_EQ(scene.button(2)->state, kIgButtonSelected);
    EXPECT_EQ(ig()->selectedButton, scene.button(2));
}

TEST_F(IgButtons, CompletionAfterAStopStillFreesTheRecord) {
    // The rig's leak check sees a record left over.
    select(2);
    ASSERT_EQ(IGRenderButtonActivate(ig()), IG_STATUS_OK);
    IGActivation* activation = scene.events.taken().at(0).activation;
    ASSERT_EQ(IGStop(ig()), IG_STATUS_OK);
    EXPECT_EQ(IGRenderButtonActivateComplete(ig(), activation), IG_STATUS_NOT_RUNNING);
}

TEST_F(IgButtons, CompletionWithoutASelectionShowsThePageAgain) {
    select(2);
    ASSERT_EQ(IGRenderButtonActivate(ig()), IG_STATUS_OK);
    IGActivation* activation = scene.events.taken().at(0).activation;
    // The commands disabled the activated button.
    ASSERT_EQ(IGRenderButtonDisable(ig(), 2), IG_STATUS_OK);
    scene.events.clear();
    EXPECT_EQ(IGRenderButtonActivateComplete(ig(), activation), IG_STATUS_OK);
    // The page's default selected button (1) is shown, so it is selected.
    const std::vector<IgEvent> events = scene.events.taken();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].code, IG_EVENT_ACTIVATE_PAGE);
    EXPECT_EQ(events[1].code, IG_EVENT_SELECT_BUTTON);
    EXPECT_EQ(events[1].button, 1);
    EXPECT_EQ(ig()->selectedButton, scene.button(1));
    EXPECT_EQ(ig()->activationCount, 0u);
}

TEST_F(IgButtons, CompletionOfAnotherPageOnlyEndsTheActivation) {
    select(2);
    ASSERT_EQ(IGRenderButtonActivate(ig()), IG_STATUS_OK);
    IGActivation* activation = scene.events.taken().at(0).activation;
    _tag_Button* activated = scene.button(2);
    IGTakeLock(ig()->icsLock);
    ig()->activePage = &ics->pages[1];
    ig()->selectedButton = IGFindButton(ig()->activePage, 10);
    OS_SemGive(ig()->icsLock);
    EXPECT_EQ(IGRenderButtonActivateComplete(ig(), activation), IG_STATUS_OK);
    EXPECT_EQ(activated->state, kIgButtonActivated);
    EXPECT_EQ(ig()->activationCount, 0u);
}

struct CheckCase {
    const char* name;
    const char* stream;
    int pageIndex;  // -1: no composition; pageCount and over: no active page
    bool stopped;
    bool selected;
    u32 result;
    const char* logged;
};

class IgActivateChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(IgActivateChecks, RefusesWhatItCannotActivate) {
    const CheckCase& c = GetParam();
    IgScene scene(c.stream);
    ASSERT_NE(scene.ig, nullptr);
    if (c.pageIndex >= 0) scene.install(scene.load(0), static_cast<u8>(c.pageIndex));
    if (c.selected) {
        IGTakeLock(scene.ig->icsLock);
        scene.ig->selectedButton = IGFindButton(scene.ig->activePage, 1);
        IGSetButtonState(scene.ig->selectedButton, kIgButtonSelected);
        OS_SemGive(scene.ig->icsLock);
    }
    if (c.stopped) {
        ASSERT_EQ(IGStop(scene.ig), IG_STATUS_OK);
    }
    scene.events.clear();
    LogCapture log;
    EXPECT_EQ(IGRenderButtonActivate(scene.ig), c.result);
    if (*c.logged) {
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
    }
    EXPECT_TRUE(scene.events.codes().empty());
    if (c.selected && !c.stopped) {
        EXPECT_EQ(scene.ig->selectedButton->state, kIgButtonSelected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IgActivateChecks,
    ::testing::Values(CheckCase{"NotRunning", "menu", 0, true, true, IG_STATUS_NOT_RUNNING,
                                "IGRenderButtonActivate(): IG_STATUS_NOT_RUNNING"},
                      CheckCase{"NoComposition", "menu", -1, false, false, IG_STATUS_FAILURE,
                                "IGRenderButtonActivate(): No Current ICS is valid"},
                      CheckCase{"NoActivePage", "menu", 9, false, false, IG_STATUS_NOTHING,
                                "IGRenderButtonActivate(): no active page in IG"},
                      CheckCase{"PopupOff", "popup", 0, false, true, IG_STATUS_OK, ""},
                      CheckCase{"NothingSelected", "menu", 0, false, false, IG_STATUS_NOTHING, ""}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

}  // namespace
