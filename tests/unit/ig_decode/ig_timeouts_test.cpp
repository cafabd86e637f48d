// The three time-outs of a menu: the composition time-out removes it, the
// selection time-out ends the user's choice, the user time-out (a timer)
// runs while the menu is idle and is paused while commands or effects run.
#include <gtest/gtest.h>

#include <vector>

#include "ig_scene.h"
#include "recorders/log_capture.h"
#include "fixtures/lut8_surface.h"

namespace {

// The writer's menu, display set 2: one page of buttons 50 to 52, default
// selected 51, default activated 52, 2 s of user time-out, selection and
// composition time-outs at 7 s and 9 s.
constexpr std::size_t kArmedSet = 2;
// Durations in the model are 90 kHz ticks and the timer counts milliseconds, so the value is
// duration / 90. The tests that set 2 * 90000 themselves rely on the same sum: 180000 / 90 = 2000.
constexpr u32 kUserTimeoutMsec = 2000;

// Cells with this value count as undrawn: an area is clear when all of it holds the value, and
// drawn when fewer cells do.
constexpr u8 kTransparent = 0xFF;
constexpr u8 kNormalFace = 1;  // the inside of every normal-state object

// Gives the time left on the user timer, where 0 means it is not running. A failed read is
// recorded with EXPECT, because ASSERT cannot be used in a function that returns a value, so the
// caller goes on with whatever ms holds.
u32 UserTimerMsec(tag_IGInfo* ig) {
    u32 ms = 0;
    EXPECT_EQ(OS_TimerGetTimeMsec(ig->timerUserSelection, &ms), 0);
    return ms;
}

// IGStartUserTimeout is called with icsLock held throughout these tests. IGTakeLock takes the lock
// and OS_SemGive gives it back, so the two must stay paired.
void StartUserTimeout(tag_IGInfo* ig) {
    IGTakeLock(ig->icsLock);
    IGStartUserTimeout(ig);
    OS_SemGive(ig->icsLock);
}

// The two presentation-time time-outs armed as a presentation arms them.
void Arm(tag_IGInfo* ig) {
    // IGUpdateTimeStamp works from these copies in ig, and 0 there means disarmed. Tests therefore
    // zero one copy to watch the other alone. Since the selection time-out comes first (7 s
    // against 9 s), a stamp that reaches the composition time-out has reached both.
    ig->compositionTimeout = ig->current[0]->compositionTimeout;
    ig->selectionTimeout = ig->current[0]->selectionTimeout;
}

// Each test gets its own scene with the armed display set installed. SetUp does not call Arm: a
// test about the presentation-time pair does so itself, while the user timer is started by hand.
class IgTimeouts : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, which is why the bodies use ig
        // and its active page without checking them.
        ASSERT_NE(scene.ig, nullptr);
        scene.install(scene.load(kArmedSet));
        ig = scene.ig;
        ASSERT_NE(ig->activePage, nullptr);
    }
    // Puts the state and the selection in place directly, without going through the renderer, so
    // no event is recorded and tests can expect an empty list afterwards. Both must be set
    // together for the menu to be consistent. The ASSERT leaves only this helper; the calling test
    // continues.
    void Select(u16 id, u32 state = kIgButtonSelected) {
        _tag_Button* b = scene.button(id);
        ASSERT_NE(b, nullptr);
        IGSetButtonState(b, state);
        ig->selectedButton = b;
    }
    IgScene scene;
    // Borrowed from scene, which must outlive it.
    tag_IGInfo* ig = nullptr;
};

// Follows one time-out through its life: 2000 ms at the start, 500 ms used, 1500 ms saved by the
// pause, and the same 1500 ms running again after the resume. The comparisons have no tolerance,
// so they need a clock that moves only by what OS_TaskDelayMsec asks for.
TEST_F(IgTimeouts, UserTimerStartsPausesAndResumes) {
    IGTakeLock(ig->icsLock);
    IGStartUserTimeout(ig);
    OS_SemGive(ig->icsLock);
    EXPECT_EQ(UserTimerMsec(ig), kUserTimeoutMsec) << "duration / 90 milliseconds";

    OS_TaskDelayMsec(500);
    IGTakeLock(ig->icsLock);
    // The text is what gets logged if the timer cannot be read. The read succeeds here, so only
    // the saved time matters.
    IGPauseUserTimeout(ig, "paused: read failed");
    OS_SemGive(ig->icsLock);
    EXPECT_EQ(ig->savedUserTimeout, kUserTimeoutMsec - 500);
    EXPECT_EQ(UserTimerMsec(ig), 0u) << "a paused time-out is stopped";

    // Longer than the whole time-out, so a timer that was still running would have expired before
    // the resume.
    OS_TaskDelayMsec(5000);
    EXPECT_EQ(UserTimerMsec(ig), 0u);
    IGTakeLock(ig->icsLock);
    IGResumeUserTimeout(ig);
    OS_SemGive(ig->icsLock);
    EXPECT_EQ(UserTimerMsec(ig), kUserTimeoutMsec - 500) << "resumed with what was left";
}

TEST_F(IgTimeouts, UserTimerWithoutDurationNeverStarts) {
    ig->current[0]->userTimeoutDuration = 0;
    // A leftover is planted so that the resume has something it could start from. With a duration
    // of 0 it must not, whatever savedUserTimeout held before.
    ig->savedUserTimeout = 1234;
    IGTakeLock(ig->icsLock);
    IGStartUserTimeout(ig);
    EXPECT_EQ(UserTimerMsec(ig), 0u);
    IGResumeUserTimeout(ig);
    EXPECT_EQ(UserTimerMsec(ig), 0u);
    OS_SemGive(ig->icsLock);
    // Called without icsLock, unlike the start and the resume. Having no duration is no error: the
    // answer is OK and the timer stays at 0.
    EXPECT_EQ(IGRenderResetUserTimeout(ig), IG_STATUS_OK);
    EXPECT_EQ(UserTimerMsec(ig), 0u);
}

TEST_F(IgTimeouts, UserTimerThatCannotBeReadSavesNothing) {
    IGTakeLock(ig->icsLock);
    IGStartUserTimeout(ig);
    // Another planted leftover: a failed read has to overwrite it with 0, or the resume would run
    // for 999 ms that belong to no time-out.
    ig->savedUserTimeout = 999;
    const u32 timer = ig->timerUserSelection;
    // The pause works on this number and never reaches the real timer, which keeps running. That
    // is why the real id is put back right after the pause and the timer is stopped by hand
    // further down.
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
    // Uses 1500 of the 2000 ms, so a reset that merely carried on would read 500 and not the full
    // time.
    OS_TaskDelayMsec(1500);
    EXPECT_EQ(IGRenderResetUserTimeout(ig), IG_STATUS_OK);
    EXPECT_EQ(UserTimerMsec(ig), kUserTimeoutMsec);
    (void)OS_TimerStop(ig->timerUserSelection);

    LogCapture log;
    // The page and the composition are only hidden from the renderer. Their pointers are kept and
    // put back before IGStop.
    IGPage* page = ig->activePage;
    ig->activePage = nullptr;
    EXPECT_EQ(IGRenderResetUserTimeout(ig), IG_STATUS_NOTHING);
    EXPECT_TRUE(log.contains("IGRenderResetUserTimeout(): no active page in IG"));
    tag_InteractiveCompositionSegment* ics = ig->current[0];
    ig->current[0] = nullptr;
    // Page and composition are both null now, and the answer is the one for the composition, so
    // that check comes before the one for the page.
    EXPECT_EQ(IGRenderResetUserTimeout(ig), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("IGRenderResetUserTimeout(): No Current ICS is valid"));
    ig->current[0] = ics;
    ig->activePage = page;
    // The timer was stopped before the refusals, so 0 shows that neither of them started it.
    EXPECT_EQ(UserTimerMsec(ig), 0u);

    // Once stopped, the reset and both expiry handlers answer NOT_RUNNING, even with composition
    // and page put back above.
    ASSERT_EQ(IGStop(ig), IG_STATUS_OK);
    EXPECT_EQ(IGRenderResetUserTimeout(ig), IG_STATUS_NOT_RUNNING);
    EXPECT_EQ(IGOnUserSelectionTimeout(ig), IG_STATUS_NOT_RUNNING);
    EXPECT_EQ(IGOnCompSelTimeout(ig, 3), IG_STATUS_NOT_RUNNING);
    EXPECT_EQ(UserTimerMsec(ig), 0u);
}

TEST_F(IgTimeouts, CompositionTimeoutRemovesTheMenu) {
    Arm(ig);
    // The selection time-out is due earlier and would otherwise fire at the first stamp,
    // activating button 52 and adding an event of its own.
    ig->selectionTimeout = 0;
    Select(51);
    IGTakeLock(ig->icsLock);
    IGStartUserTimeout(ig);
    OS_SemGive(ig->icsLock);
    // Kept in a local because the field goes to 0 when the time-out fires, and the last stamp is
    // still computed from it.
    const u32 at = ig->compositionTimeout;

    // The time-out is due when the stamp equals it, not only when it has passed: one tick before
    // leaves the menu, the exact stamp removes it.
    ASSERT_EQ(IGUpdateTimeStamp(ig, at - 1), IG_STATUS_OK);
    EXPECT_NE(ig->current[0], nullptr) << "not yet";
    ASSERT_EQ(IGUpdateTimeStamp(ig, at), IG_STATUS_OK);
    EXPECT_EQ(scene.events.codes(), std::vector<u32>{IG_EVENT_ICS_INVALID});
    EXPECT_EQ(ig->current[0], nullptr);
    EXPECT_EQ(ig->activePage, nullptr);
    EXPECT_EQ(ig->selectedButton, nullptr);
    EXPECT_EQ(ig->compositionTimeout, 0u);
    // The flag that cuts effects short must be clear again after the removal, or it would also
    // stop the effects of the next menu.
    EXPECT_EQ(ig->stopEffects, 0);
    EXPECT_EQ(UserTimerMsec(ig), 0u) << "the user time-out stops with the menu";

    // One second later on the 45 kHz scale of these stamps. The recorded events were not cleared,
    // so a size of 1 means nothing was added.
    ASSERT_EQ(IGUpdateTimeStamp(ig, at + 45000), IG_STATUS_OK);
    EXPECT_EQ(scene.events.codes().size(), 1u) << "fires once";
}

TEST_F(IgTimeouts, SelectionTimeoutWithoutDefaultDropsTheSelection) {
    Arm(ig);
    ig->compositionTimeout = 0;
    // With no default activated button there is nothing to activate, so the time-out just returns
    // the selected button to normal, without an event.
    ig->activePage->defaultActivatedButtonId = kIgNoButton;
    Select(51);
    const u32 at = ig->selectionTimeout;

    ASSERT_EQ(IGUpdateTimeStamp(ig, at), IG_STATUS_OK);
    _tag_Button* b = scene.button(51);
    EXPECT_EQ(b->state, kIgButtonNormal);
    // The normal animation begins again at its first object.
    EXPECT_EQ(b->currentObjectId, b->normalStartObjectId);
    EXPECT_EQ(ig->selectedButton, nullptr);
    EXPECT_EQ(ig->selectionTimeout, 0u);
    EXPECT_EQ(ig->selectionTimedOut, 1);
    EXPECT_TRUE(scene.events.codes().empty());
    EXPECT_NE(ig->current[0], nullptr);
    // Pixel (1020, 540) of the plane shows the redraw itself; the state alone could change without
    // it.
    EXPECT_EQ(Lut8At(ig->planes[0]->surface, 900 + 120, 500 + 40), kNormalFace) << "drawn normal";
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
    // The time-out counts as fired although no button changed.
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
        // Each round needs a composition of its own, because the previous round ended with its
        // menu removed.
        scene.install(scene.load(kArmedSet), 0);
        Arm(ig);
        // Needed in the "no composition" round, where current[0] is cleared: the composition goes
        // back later so that the composition time-out has something to remove.
        tag_InteractiveCompositionSegment* ics = ig->current[0];
        ig->activePage = nullptr;
        if (!c.composition) ig->current[0] = nullptr;
        // The previous round left this at 1, and its events are still recorded. Both are reset so
        // that the checks below speak for this round only.
        ig->selectionTimedOut = 0;
        scene.events.clear();
        const u32 composition = ig->compositionTimeout;
        LogCapture log;

        // The 9 s stamp is past both time-outs. The selection one is handled first and uses up
        // this call, so the composition one stays armed until the stamp after it.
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

// The navigator's side of an activation: the record it got with code 6,
// handed back as it would be once the commands ran.
void HandBack(tag_IGInfo* ig, const std::vector<IgEvent>& events) {
    // An activation record belongs to whoever received the event until it is completed, and
    // completing it frees it. Tests that cause an activation must therefore pass their events
    // through here; events with other codes carry nothing to hand back.
    for (const IgEvent& e : events) {
        if (e.code == IG_EVENT_BUTTON_ACTIVATED) {
            EXPECT_EQ(IGRenderButtonActivateComplete(ig, e.activation), IG_STATUS_OK);
        }
    }
}

// The selection time-out activates what the page names: its default
// activated button, or the selected one (0xFFFE); the button's own sound
// follows, so the record comes with code 6 alone.
TEST_F(IgTimeouts, SelectionTimeoutActivatesTheDefaultButton) {
    struct Case {
        const char* name;
        u16 defaultActivated;
        u16 activated;
    };
    // The first case names button 52 outright. The second resolves to whichever button is selected
    // at that moment, which is 51.
    for (const Case& c :
         {Case{"default activated button", 52, 52}, Case{"the selected button", kIgSelectedButton, 51}}) {
        SCOPED_TRACE(c.name);
        scene.install(scene.load(kArmedSet));
        scene.events.clear();
        Arm(ig);
        ig->compositionTimeout = 0;
        ig->selectionTimedOut = 0;
        ig->activePage->defaultActivatedButtonId = c.defaultActivated;
        Select(51);

        ASSERT_EQ(IGUpdateTimeStamp(ig, ig->selectionTimeout), IG_STATUS_OK);
        const std::vector<IgEvent> events = scene.events.taken();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].code, IG_EVENT_BUTTON_ACTIVATED);
        EXPECT_EQ(events[0].button, c.activated);
        ASSERT_NE(events[0].activation, nullptr);
        EXPECT_EQ(events[0].activation->page, ig->activePage);
        _tag_Button* b = scene.button(c.activated);
        EXPECT_EQ(ig->selectedButton, b);
        EXPECT_EQ(b->state, kIgButtonActivated);
        EXPECT_EQ(b->currentObjectId, b->activatedStartObjectId);
        // When 52 is activated, the button that was selected before must fall back to normal. In
        // the other case 51 is itself the activated one, so the check does not apply.
        if (c.activated != 51) {
            EXPECT_EQ(scene.button(51)->state, kIgButtonNormal);
        }
        HandBack(ig, events);
    }
}

TEST_F(IgTimeouts, BothDueAtOneStampActivateThenRemove) {
    Arm(ig);
    Select(51);
    // Selection at 7 s and composition at 9 s are both due. Unlike the case with nothing to choose
    // from, the activation goes through and the same call carries on to remove the menu, in that
    // order.
    ASSERT_EQ(IGUpdateTimeStamp(ig, ig->compositionTimeout), IG_STATUS_OK);
    const std::vector<IgEvent> events = scene.events.taken();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].code, IG_EVENT_BUTTON_ACTIVATED);
    EXPECT_EQ(events[0].button, 52);
    EXPECT_FALSE(events[0].commands.empty()) << "the navigator has the button's commands to run";
    EXPECT_EQ(events[1].code, IG_EVENT_ICS_INVALID);
    EXPECT_EQ(ig->current[0], nullptr);
    EXPECT_EQ(ig->selectionTimeout, 0u);
    EXPECT_EQ(ig->compositionTimeout, 0u);
    // The navigator hands the record back after the menu went: it is freed.
    HandBack(ig, events);
}

TEST_F(IgTimeouts, AfterTheSelectionTimeoutTheChoiceIsClosed) {
    Arm(ig);
    ig->compositionTimeout = 0;
    ig->activePage->defaultActivatedButtonId = kIgNoButton;
    Select(51);
    ASSERT_EQ(IGUpdateTimeStamp(ig, ig->selectionTimeout), IG_STATUS_OK);
    // The time-out has just dropped the selection. Selecting again by hand makes sure that the
    // move is refused because the choice is closed, not because nothing is selected.
    Select(51);
    LogCapture log;
    EXPECT_EQ(IGRenderButtonMove(ig, 1), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("Selection Timeout Fired"));
    EXPECT_EQ(IGRenderButtonSelect(ig, 50, 1), IG_STATUS_NOTHING);
    EXPECT_EQ(ig->selectedButton, scene.button(51));
    EXPECT_TRUE(scene.events.codes().empty());
}

// The user time-out is paused while a button's commands run: on a page other
// than the first it fires only after the activation completed, with the
// time that was left.
TEST_F(IgTimeouts, UserTimeoutWaitsForTheActivation) {
    // Page 1 is used because an expiry on the first page has no effect.
    scene.install(scene.load(0), 1);
    ig->current[0]->userTimeoutDuration = 2 * 90000;
    scene.events.clear();
    Select(10);
    IGTakeLock(ig->icsLock);
    IGStartUserTimeout(ig);
    OS_SemGive(ig->icsLock);
    OS_TaskDelayMsec(500);

    ASSERT_EQ(IGRenderButtonActivate(ig), IG_STATUS_OK);
    EXPECT_EQ(ig->savedUserTimeout, kUserTimeoutMsec - 500);
    // More than three times the 1500 ms that were left, so a timer still running would have fired
    // within it.
    OS_TaskDelayMsec(5000);
    EXPECT_EQ(scene.events.codes(), std::vector<u32>{IG_EVENT_BUTTON_ACTIVATED})
        << "no time-out during the activation";

    HandBack(ig, scene.events.taken());
    EXPECT_EQ(UserTimerMsec(ig), kUserTimeoutMsec - 500);
    scene.events.clear();
    // The remaining 1500 ms pass within this wait.
    OS_TaskDelayMsec(kUserTimeoutMsec);
    const std::vector<u32> codes = scene.events.codes();
    ASSERT_FALSE(codes.empty());
    // Only the last code is checked, since the return to the first page reports other events ahead
    // of it.
    EXPECT_EQ(codes.back(), IG_EVENT_USER_TIMEOUT);
    EXPECT_EQ(ig->activePage, &ig->current[0]->pages[0]) << "back to the first page";
    EXPECT_EQ(scene.button(10), nullptr);
}

TEST_F(IgTimeouts, UserTimeoutOnTheFirstPageDoesNothing) {
    IGTakeLock(ig->icsLock);
    IGStartUserTimeout(ig);
    OS_SemGive(ig->icsLock);
    OS_TaskDelayMsec(kUserTimeoutMsec + 100);
    // A timer restarted on expiry would read about 1900 here, so 0 means it ran out and was left
    // stopped.
    EXPECT_EQ(UserTimerMsec(ig), 0u) << "it fired";
    EXPECT_TRUE(scene.events.codes().empty());
    EXPECT_EQ(ig->activePage, &ig->current[0]->pages[0]);
}

// An idle always-on menu goes back to its first page: the page it leaves is
// cleared from the plane, page 0 is reported and its selection made, then
// code 8.
TEST_F(IgTimeouts, UserTimeoutTakesTheMenuBackToItsFirstPage) {
    scene.install(scene.load(0), 1);
    ig->current[0]->userTimeoutDuration = 2 * 90000;
    scene.events.clear();
    Select(10);
    _tag_Button* left = scene.button(10);
    IGTakeLock(ig->blitLock);
    // Select changes only the state, so the button is drawn explicitly, under blitLock. Without
    // something on the plane, the later check that the area was cleared would pass for no reason.
    ASSERT_EQ(IGRenderButton(ig, left, kIgDrawButton), IG_STATUS_OK);
    OS_SemGive(ig->blitLock);
    IDirectFBSurface* plane = ig->planes[0]->surface;
    const int area = 200 * 60;
    ASSERT_LT(Lut8Count(plane, 400, 800, 600, 860, kTransparent), area) << "button 10 is drawn";
    StartUserTimeout(ig);

    // The two waits enclose the expiry: 1990 ms, when nothing may have happened, then 2010 ms,
    // when everything has.
    OS_TaskDelayMsec(kUserTimeoutMsec - 10);
    EXPECT_TRUE(scene.events.codes().empty()) << "not yet";
    OS_TaskDelayMsec(20);
    const std::vector<IgEvent> events = scene.events.taken();
    ASSERT_EQ(scene.events.codes(),
              (std::vector<u32>{IG_EVENT_ACTIVATE_PAGE, IG_EVENT_SELECT_BUTTON, IG_EVENT_USER_TIMEOUT}));
    EXPECT_EQ(events[0].page, 0);
    EXPECT_EQ(events[1].button, 1) << "page 0's default selected button";
    EXPECT_EQ(ig->activePage, &ig->current[0]->pages[0]);
    EXPECT_EQ(scene.selected(), 1);
    // The pointer is still good after the page change because the composition, which holds the
    // buttons of both pages, stays current.
    EXPECT_EQ(left->state, kIgButtonNormal);
    EXPECT_EQ(Lut8Count(plane, 400, 800, 600, 860, kTransparent), area) << "the page left is cleared";
    EXPECT_LT(Lut8Count(plane, 840, 400, 1080, 480, kTransparent), 240 * 80) << "page 0 is drawn";
    EXPECT_EQ(UserTimerMsec(ig), kUserTimeoutMsec - 10) << "restarted with page 0's buttons, 10 ms ago";
}

// An idle pop-up closes, whether or not it is on: no page, the composition
// reported invalid, then code 8, and the plane hidden.
TEST(IgPopupTimeout, UserTimeoutClosesThePopup) {
    for (const u8 on : {1, 0}) {
        SCOPED_TRACE(on ? "pop-up on" : "pop-up off");
        IgScene scene("popup");
        ASSERT_NE(scene.ig, nullptr);
        tag_IGInfo* ig = scene.ig;
        scene.install(scene.load(0));
        ig->popupOn = on;
        // The layer starts out visible so that the hidden level read at the end is the work of the
        // time-out.
        ASSERT_EQ(ig->layer->SetLevel(ig->layer, IG_DISPLAY_LEVEL), DFB_OK);
        _tag_Button* b = scene.button(2);
        IGSetButtonState(b, kIgButtonSelected);
        ig->selectedButton = b;
        StartUserTimeout(ig);
        EXPECT_EQ(UserTimerMsec(ig), 10000u);

        // The extra 600 ms leave room for the pop-up's out-effects, which play between the expiry
        // and the last event.
        OS_TaskDelayMsec(10000 + 600);
        const std::vector<IgEvent> events = scene.events.taken();
        ASSERT_EQ(scene.events.codes(),
                  (std::vector<u32>{IG_EVENT_ACTIVATE_PAGE, IG_EVENT_ICS_INVALID, IG_EVENT_USER_TIMEOUT}));
        EXPECT_EQ(events[0].page, kIgNoButton) << "no page";
        EXPECT_EQ(ig->popupOn, 0);
        EXPECT_EQ(ig->activePage, nullptr);
        EXPECT_EQ(ig->selectedButton, nullptr);
        EXPECT_EQ(b->state, kIgButtonNormal);
        EXPECT_NE(ig->current[0], nullptr) << "the composition stays for the next pop-up";
        int level = 0;
        ASSERT_EQ(ig->layer->GetLevel(ig->layer, &level), DFB_OK);
        EXPECT_EQ(level, IG_DISPLAY_NO_SHOW);
    }
}

// A composition time-out while a pop-up's in-effects play (on
// "IGMessengerTask"): the effects stop at their next look at the flag, and
// the menu is then removed.
TEST(IgPopupTimeout, CompositionTimeoutCutsTheEffectsShort) {
    IgScene scene("popup");
    ASSERT_NE(scene.ig, nullptr);
    tag_IGInfo* ig = scene.ig;
    scene.install(scene.load(0));
    // Leaves the pop-up current but with no page shown, the state from which IGPopupOn opens it.
    ig->activePage = nullptr;
    ig->compositionTimeout = 1000;
    ASSERT_EQ(IGPopupOn(ig), IG_STATUS_OK);
    OS_TaskDelayMsec(100);  // in the first of two quarter-second frames
    ASSERT_EQ(ig->popupOn, 1);

    const u32 start = OS_GetTicks();
    // The call returns only after the effects have stopped and the menu is gone. About 400 ms of
    // the two frames were still to play, so staying under a tenth of a second proves they were cut
    // short.
    ASSERT_EQ(IGUpdateTimeStamp(ig, 1000), IG_STATUS_OK);
    EXPECT_LT(OS_TickDiff(OS_GetTicks(), start), OS_GetTickRate() / 10) << "the effects did not play out";
    const std::vector<u32> codes = scene.events.codes();
    // Calling back() on an empty vector is undefined, so an empty list has to end the test here.
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), IG_EVENT_ICS_INVALID);
    EXPECT_EQ(ig->current[0], nullptr);
    EXPECT_EQ(ig->activePage, nullptr);
    EXPECT_EQ(ig->stopEffects, 0);
}

}  // namespace
