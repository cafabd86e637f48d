// Enabling and disabling buttons, and setting the button and page at the
// navigator's request, on the writer's always-on menu (page 0: buttons 1 to
// 3 in one group, 1 the default; page 1: 10 to 12 and 13 to 15 in two
// groups, the second without a default) and its pop-up menu.
#include <gtest/gtest.h>

#include <vector>

#include "ig_buttons.h"
#include "recorders/log_capture.h"

namespace {

// Sends enable, disable and set-button-page requests to a running decoder and checks three things
// after each: the state and object of the buttons, the active page and selected button, and the
// events reported to the navigator. The IgButtons fixture puts page 0 on screen, and select() or
// showPage() then set the starting point directly, without a request. Set-button-page requests run
// mostly from a table of cases, with separate tests for what needs an altered composition, a
// stopped decoder or the pop-up menu. This helper demands of each button both the hidden state and
// no current object, and is true for a page without groups.
bool AllHidden(const IGPage& page) {
    for (u32 g = 0; g < page.groupCount; ++g)
        for (u32 b = 0; b < page.groups[g].buttonCount; ++b) {
            const _tag_Button& button = page.groups[g].buttons[b];
            if (button.state != kIgButtonHidden || button.currentObjectId != kIgNoObject) return false;
        }
    return true;
}

// Button 13 is in the group without a default, so it starts hidden when page 1 is shown. Enabling
// makes it normal, not selected, and gives it the first object of its normal state.
TEST_F(IgButtons, EnableShowsAHiddenButtonNormal) {
    showPage(1);
    _tag_Button* button = scene.button(13);
    ASSERT_EQ(button->state, kIgButtonHidden);
    EXPECT_EQ(IGRenderButtonEnable(ig(), 13), IG_STATUS_OK);
    EXPECT_EQ(button->state, kIgButtonNormal);
    EXPECT_EQ(button->currentObjectId, button->normalStartObjectId);
    // Shown already, or no such button: nothing to do.
    IGSetButtonState(button, kIgButtonSelected);
    // The button was set to selected by hand, so an enable that wrongly reset a shown button to
    // normal would be noticed.
    EXPECT_EQ(IGRenderButtonEnable(ig(), 13), IG_STATUS_OK);
    EXPECT_EQ(button->state, kIgButtonSelected);
    EXPECT_EQ(IGRenderButtonEnable(ig(), 99), IG_STATUS_OK);
}

// Buttons 1 and 2 share a group, which shows one button at a time. Enabling 2 while 1 is being
// activated hides 1 at once but only records 2 as pending; completing the activation then shows
// it.
TEST_F(IgButtons, EnableInTheGroupOfAnActivationWaitsForItsEnd) {
    _tag_Button* first = select(1);
    ASSERT_EQ(IGRenderButtonActivate(ig()), IG_STATUS_OK);
    // The activation record arrives with the event and has to be handed back to the complete call,
    // as the navigator would do.
    IGActivation* activation = scene.events.taken().at(0).activation;
    _tag_Button* enabled = scene.button(2);

    EXPECT_EQ(IGRenderButtonEnable(ig(), 2), IG_STATUS_OK);
    EXPECT_EQ(first->state, kIgButtonHidden);
    EXPECT_EQ(first->currentObjectId, kIgNoObject);
    EXPECT_EQ(ig()->pendingEnable, enabled);
    EXPECT_EQ(enabled->state, kIgButtonHidden);

    // The pending button ends up selected and not just normal, because it takes over from the
    // button that held the selection.
    EXPECT_EQ(IGRenderButtonActivateComplete(ig(), activation), IG_STATUS_OK);
    EXPECT_EQ(ig()->selectedButton, enabled);
    EXPECT_EQ(enabled->state, kIgButtonSelected);
    EXPECT_EQ(enabled->currentObjectId, enabled->selectedStartObjectId);
    EXPECT_EQ(ig()->pendingEnable, nullptr);
}

TEST_F(IgButtons, DisableHidesAShownButton) {
    _tag_Button* selected = select(1);
    _tag_Button* other = scene.button(2);
    IGSetButtonState(other, kIgButtonNormal);

    EXPECT_EQ(IGRenderButtonDisable(ig(), 2), IG_STATUS_OK);
    EXPECT_EQ(other->state, kIgButtonHidden);
    EXPECT_EQ(ig()->selectedButton, selected);
    // Hiding a button that is not selected leaves the selection alone and reports only the page.
    EXPECT_EQ(scene.events.codes(), std::vector<u32>{IG_EVENT_ACTIVATE_PAGE});

    // The selected one: no selection is reported, and the page again.
    scene.events.clear();
    EXPECT_EQ(IGRenderButtonDisable(ig(), 1), IG_STATUS_OK);
    EXPECT_EQ(selected->state, kIgButtonHidden);
    EXPECT_EQ(ig()->selectedButton, nullptr);
    std::vector<IgEvent> events = scene.events.taken();
    // Stops the test before the indexing below if an event is missing. The order matters: first
    // the lost selection, then the page.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].code, IG_EVENT_SELECT_BUTTON);
    EXPECT_EQ(events[0].button, kIgNoButton);
    EXPECT_EQ(events[1].code, IG_EVENT_ACTIVATE_PAGE);
    EXPECT_EQ(events[1].page, 0);

    scene.events.clear();
    // Nothing changes the second time, and the status says so, but the page is still reported.
    EXPECT_EQ(IGRenderButtonDisable(ig(), 1), IG_STATUS_NOTHING) << "hidden already";
    EXPECT_EQ(scene.events.codes(), std::vector<u32>{IG_EVENT_ACTIVATE_PAGE});
}

TEST_F(IgButtons, EnableAndDisableNeedAPageWithGroups) {
    LogCapture log;
    IGPage& page = ics->pages[0];
    const u8 groups = page.groupCount;
    // Emptied by hand to imitate a page without groups, and put back afterwards because the
    // composition is still in use.
    page.groupCount = 0;
    EXPECT_EQ(IGRenderButtonEnable(ig(), 2), IG_STATUS_NOTHING);
    EXPECT_EQ(IGRenderButtonDisable(ig(), 1), IG_STATUS_NOTHING);
    page.groupCount = groups;
    EXPECT_TRUE(log.contains("IGRenderButtonEnable(): There are no Bogs on this page")) << log.text();
    EXPECT_TRUE(log.contains("IGRenderButtonDisable(): There are no Bogs on this page")) << log.text();

    // The active page is shared with the decoder, so it is changed under the ICS lock, as the
    // fixture's helpers do.
    IGTakeLock(ig()->icsLock);
    ig()->activePage = nullptr;
    OS_SemGive(ig()->icsLock);
    EXPECT_EQ(IGRenderButtonEnable(ig(), 2), IG_STATUS_NOTHING);
    EXPECT_TRUE(log.contains("IGRenderButtonEnable(): There is no active page")) << log.text();

    ASSERT_EQ(IGStop(ig()), IG_STATUS_OK);
    // There is still no active page, yet the answer is NOT_RUNNING, so the running state is
    // checked before the page.
    EXPECT_EQ(IGRenderButtonEnable(ig(), 2), IG_STATUS_NOT_RUNNING);
    EXPECT_EQ(IGRenderButtonDisable(ig(), 2), IG_STATUS_NOT_RUNNING);
    EXPECT_TRUE(log.contains("IGRenderButtonDisable(): IG_STATUS_NOT_RUNNING")) << log.text();
}

struct SetCase {
    const char* name;
    u16 button;
    // A negative word still names a page: -255 is 0xFFFFFF01, whose low byte is 1, and page 1
    // opens without the old page's out-effects.
    i32 page;
    // 1 asks for the page, 2 for the button and 3 for both. A word whose flag is not set is
    // ignored, as in the case "Page", where button 0 is no request.
    i8 flags;
    // Matters when the page asked for is already shown: with 0 or 3 the whole request is dropped,
    // with 1 or 10 its button is still selected.
    u32 misauthored;
    // When set, the requested button is ignored and the new page opens on its default: 10 instead
    // of 11.
    bool selectionTimedOut;
    u8 activePageId;  // afterwards
    u16 selectedId;   // afterwards (kIgNoButton: not the one asked for)
    // The exact events in order: 2 reports the page and 3 the selected button, so a page change
    // gives both and a button change only 3.
    std::vector<u32> codes;
    const char* logged;
};

// IgButtons already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class IgSetButtonPage : public IgButtons, public ::testing::WithParamInterface<SetCase> {};

// Every request returns OK, even an ignored one, so the outcome has to be read from the page, the
// selection and the events. Button 1 is selected first, which makes an ignored request visible as
// no change at all.
TEST_P(IgSetButtonPage, SetsWhatTheFlagsAsk) {
    const SetCase& c = GetParam();
    select(1);
    ig()->misauthored = c.misauthored;
    ig()->selectionTimedOut = c.selectionTimedOut ? 1 : 0;
    LogCapture log;
    EXPECT_EQ(IGRenderSetButtonPage(ig(), c.button, c.page, c.flags), IG_STATUS_OK);
    ASSERT_NE(ig()->activePage, nullptr);
    EXPECT_EQ(ig()->activePage->pageId, c.activePageId);
    if (c.selectedId != kIgNoButton) {
        ASSERT_NE(ig()->selectedButton, nullptr);
        EXPECT_EQ(ig()->selectedButton->buttonId, c.selectedId);
        EXPECT_EQ(ig()->selectedButton->state, kIgButtonSelected);
        EXPECT_EQ(ig()->selectedButton->currentObjectId, ig()->selectedButton->selectedStartObjectId);
    } else if (ig()->selectedButton) {
        EXPECT_NE(ig()->selectedButton->buttonId, c.button);
    }
    if (c.activePageId != 0) {
        EXPECT_TRUE(AllHidden(ics->pages[0])) << "the old page is hidden";
    }
    // An ignored request must also leave button 1 drawn as selected, not only recorded as such.
    if (c.selectedId == 1) {
        EXPECT_EQ(scene.button(1)->state, kIgButtonSelected);
    }
    if (*c.logged) {
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
    }
    EXPECT_EQ(scene.events.codes(), c.codes);
}

// "ButtonOfNoPage" and "InvalidPage" differ in reach: an unknown button leaves the selection at 1,
// while an unknown page also discards the valid button sent with it. The case names become test
// names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Requests, IgSetButtonPage,
    ::testing::Values(SetCase{"Page", 0, 1, 1, 0, false, 1, 10, {2, 3}, ""},
                      SetCase{"PageWithoutOutEffects", 0, -255, 1, 0, false, 1, 10, {2, 3}, ""},
                      SetCase{"PageAndButton", 11, 1, 3, 0, false, 1, 11, {2, 3}, ""},
                      SetCase{"ButtonOnly", 3, 0, 2, 0, false, 0, 3, {3}, ""},
                      SetCase{"ButtonOfNoPage", 0x1FE0, 0, 2, 0, false, 0, 1, {}, ""},
                      SetCase{"InvalidPage",
                              11,
                              2,
                              3,
                              0,
                              false,
                              0,
                              1,
                              {},
                              "IGRenderSetButtonPage(): The pageid is invalid, ignore entire setbuttonpage"},
                      SetCase{"ShownPageIgnored", 2, 0, 3, 0, false, 0, 1, {}, ""},
                      SetCase{"ShownPageMisauthored1", 2, 0, 3, 1, false, 0, 2, {3}, ""},
                      SetCase{"ShownPageMisauthored10", 2, 0, 3, 10, false, 0, 2, {3}, ""},
                      SetCase{"ShownPageMisauthored3", 2, 0, 3, 3, false, 0, 1, {}, ""},
                      SetCase{"SelectionTimedOut",
                              11,
                              1,
                              3,
                              0,
                              true,
                              1,
                              10,
                              {2, 3},
                              "IGRenderSetButtonPage(): Selection Timeout Fired already"}),
    [](const ::testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

// The page at index 1 is given the id 7, so index and id disagree. The request is dropped with a
// log message, although the status is still OK.
TEST_F(IgButtons, SetButtonPageRefusesPagesOutOfOrder) {
    select(1);
    LogCapture log;
    ics->pages[1].pageId = 7;
    EXPECT_EQ(IGRenderSetButtonPage(ig(), 11, 1, 3), IG_STATUS_OK);
    // Put back before the checks, so the composition is whole again for the teardown.
    ics->pages[1].pageId = 1;
    EXPECT_EQ(ig()->activePage, &ics->pages[0]);
    EXPECT_EQ(ig()->selectedButton, scene.button(1));
    EXPECT_TRUE(log.contains("IGRenderSetButtonPage(): Pages are out of order in ICS!!!")) << log.text();
}

// Selecting a button with auto-action goes straight on to its activation, so its final state is
// ACTIVATED and the activation is the last event.
TEST_F(IgButtons, SetButtonPageActivatesAnAutoActionButton) {
    select(1);
    scene.button(3)->autoAction = 1;
    EXPECT_EQ(IGRenderSetButtonPage(ig(), 3, 0, 2), IG_STATUS_OK);
    EXPECT_EQ(ig()->selectedButton, scene.button(3));
    EXPECT_EQ(scene.button(3)->state, kIgButtonActivated);
    const std::vector<IgEvent> events = scene.events.taken();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().code, IG_EVENT_BUTTON_ACTIVATED);
    EXPECT_EQ(events.back().button, 3);
    // Completes the activation, so it is not left pending when the decoder is torn down.
    EXPECT_EQ(IGRenderButtonActivateComplete(ig(), events.back().activation), IG_STATUS_OK);
}

TEST_F(IgButtons, SetButtonPageChecks) {
    LogCapture log;
    ASSERT_EQ(IGStop(ig()), IG_STATUS_OK);
    EXPECT_EQ(IGRenderSetButtonPage(ig(), 2, 0, 2), IG_STATUS_NOT_RUNNING);
    EXPECT_TRUE(log.contains("IGRenderSetButtonPage(): Return IG_STATUS_NOT_RUNNING")) << log.text();
}

class IgPopupButtons : public IgButtons {
protected:
    IgPopupButtons() : IgButtons("popup") {}
};

// The same request is sent twice. While the pop-up is off it returns OK but selects nothing; once
// it is on, button 2 is selected.
TEST_F(IgPopupButtons, SetButtonOfAHiddenPopupOnlySetsThePage) {
    EXPECT_EQ(IGRenderSetButtonPage(ig(), 2, 0, 2), IG_STATUS_OK);
    EXPECT_EQ(ig()->selectedButton, nullptr);
    EXPECT_EQ(scene.button(2)->state, kIgButtonHidden);
    ig()->popupOn = 1;
    EXPECT_EQ(IGRenderSetButtonPage(ig(), 2, 0, 2), IG_STATUS_OK);
    EXPECT_EQ(ig()->selectedButton, scene.button(2));
    ig()->popupOn = 0;
}

TEST_F(IgPopupButtons, APageChangePlaysTheOutEffectsUnlessThePageWordIsNegative) {
    // Page 0's out-effect lasts half a second; page 1 has no in-effects.
    ASSERT_EQ(ics->pages[0].outEffects.effectCount, 1u);
    // Makes sure that any half second measured below can come only from the out-effects of page 0.
    ASSERT_EQ(ics->pages[1].inEffects.effectCount, 0u);
    ig()->popupOn = 1;
    u32 before = OS_GetTicks();
    EXPECT_EQ(IGRenderSetButtonPage(ig(), 0, 1, 1), IG_STATUS_OK);
    // OS_TickDiff compares the two 32-bit tick counts; half the tick rate is the half second of
    // the effect.
    EXPECT_GE(OS_TickDiff(OS_GetTicks(), before), OS_GetTickRate() / 2);
    EXPECT_EQ(ig()->activePage, &ics->pages[1]);

    // Returns to page 0 so that the second request makes the same change, this time with the
    // negative page word.
    showPage(0);
    before = OS_GetTicks();
    EXPECT_EQ(IGRenderSetButtonPage(ig(), 0, -255, 1), IG_STATUS_OK);
    EXPECT_LT(OS_TickDiff(OS_GetTicks(), before), OS_GetTickRate() / 2);
    EXPECT_EQ(ig()->activePage, &ics->pages[1]);
    ig()->popupOn = 0;
}

// Uses a bare IgScene because the fixture's SetUp would install a composition, and here there must
// be none. This is an error status, unlike the requests that are merely ignored.
TEST(IgSetButtonPageWithoutComposition, Refused) {
    IgScene scene;
    ASSERT_NE(scene.ig, nullptr);
    LogCapture log;
    EXPECT_EQ(IGRenderSetButtonPage(scene.ig, 2, 0, 2), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("IGRenderSetButtonPage(): No Current ICS is valid")) << log.text();
}

}  // namespace
