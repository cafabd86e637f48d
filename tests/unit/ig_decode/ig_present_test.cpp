// Presenting compositions (RenderICS called as the render task calls it):
// fresh presentations, presenting again, epoch starts, updates refused and
// accepted, the pointers an update must keep valid, pop-up and page-less
// compositions; and the three questions stream control asks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "decoder/standin_graphics.h"
#include "ig_scene.h"
#include "recorders/log_capture.h"
#include "fixtures/png_file.h"

namespace {

// Drives RenderICS on the test's own thread, so its status and effects can be checked as soon as
// the call returns. A test loads a composition, may install it as the current one and alter its
// records or the decoder's fields, then presents it. The result is read from three places: the
// decoder's state, the layer and the events recorded for the navigator. Ownership decides what may
// be touched afterwards: a fresh composition becomes current itself, while an accepted update is
// merged into the current one and must not be used again.
class Present : public ::testing::Test {
protected:
    // `ics` presented as the render task presents a message naming it.
    u32 present(tag_InteractiveCompositionSegment* ics) {
        // The third field is the presentation time and a non-zero fourth marks a pair to be
        // presented again. RenderICS can clear the message's pointer, but the caller's `ics` keeps
        // its value.
        IGRenderMessage message{ics, nullptr, 0, 0};
        return RenderICS(scene.ig, &message);
    }
    // Asks the layer rather than the decoder, so it tells what the plane was really set to. If
    // GetLevel fails, the failure is recorded and the initial 0 may be returned.
    int level() {
        int value = 0;
        EXPECT_EQ(scene.rig.layer->GetLevel(scene.rig.layer, &value), DFB_OK);
        return value;
    }
    IgScene scene;
};

TEST_F(Present, FreshPresentationShowsPageZeroWithItsDefaultValidButtons) {
    ASSERT_NE(scene.ig, nullptr);
    tag_InteractiveCompositionSegment* ics = scene.load(0);
    // Differs from the 1920x1080 the rig creates its decoder with, so the size checked below can
    // only have come from the composition.
    ics->videoWidth = 1280;
    ics->videoHeight = 720;
    scene.events.answer = 2;
    ASSERT_EQ(present(ics), IG_STATUS_OK);

    EXPECT_EQ(scene.ig->current[0], ics);
    ASSERT_EQ(scene.ig->activePage, &ics->pages[0]);
    EXPECT_EQ(scene.ig->width, 1280u);
    EXPECT_EQ(scene.ig->height, 720u);
    EXPECT_EQ(level(), IG_DISPLAY_LEVEL);
    const std::vector<IgEvent> events = scene.events.taken();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].code, IG_EVENT_ACTIVATE_PAGE);
    EXPECT_EQ(events[0].page, 0);
    // Group 0's default valid button is shown; the others stay hidden.
    const _tag_Button* shown = scene.button(1);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->state, kIgButtonHidden);
    // Button 2 is the navigator's answer, yet it must stay hidden: an answer does not bring a
    // button on screen that its group does not show.
    for (u16 id : {u16{2}, u16{3}}) EXPECT_EQ(scene.button(id)->state, kIgButtonHidden) << id;
    // The page of another group and page 1 are not touched.
    EXPECT_EQ(ics->pages[1].groups[0].buttons[0].state, kIgButtonHidden);
}

TEST_F(Present, SameCompositionAgainStartsOverFromPageZero) {
    ASSERT_NE(scene.ig, nullptr);
    tag_InteractiveCompositionSegment* ics = scene.load(0);
    // Starts on page 1 with its button 10 selected, so that ending on page 0 proves a restart and
    // not merely an unchanged state.
    scene.install(ics, 1);
    scene.ig->selectedButton = scene.button(10);
    // The message names the very record that is in current[0]. Releasing the old composition
    // before showing the new one would free the pages about to be drawn.
    ASSERT_EQ(present(ics), IG_STATUS_OK);
    // Nothing freed (the rig's leak and ASan checks), page 0 shown again.
    EXPECT_EQ(scene.ig->current[0], ics);
    EXPECT_EQ(scene.ig->activePage, &ics->pages[0]);
    // at() throws on an empty list, so a missing event fails the test instead of reading past the
    // end.
    EXPECT_EQ(scene.events.codes().at(0), IG_EVENT_ACTIVATE_PAGE);
    EXPECT_EQ(scene.events.taken().at(0).page, 0);
}

TEST_F(Present, EpochStartInvalidatesTheCurrentCompositionFirst) {
    ASSERT_NE(scene.ig, nullptr);
    scene.install(scene.load(0));
    // A left-over of the old composition; if it survived the epoch start, the comparison with
    // next's own time-out would show it.
    scene.ig->compositionTimeout = 77;
    tag_InteractiveCompositionSegment* next = scene.load(2);
    // The rest of the test depends on this state: a composition that is not an epoch start could
    // be taken as an update of the current one.
    ASSERT_EQ(next->compositionState, kIgEpochStart);
    ASSERT_EQ(present(next), IG_STATUS_OK);
    const std::vector<u32> codes = scene.events.codes();
    ASSERT_GE(codes.size(), 2u);
    // The navigator has to hear that the old composition is gone before it is asked about a page
    // of the new one.
    EXPECT_EQ(codes[0], IG_EVENT_ICS_INVALID);
    EXPECT_EQ(codes[1], IG_EVENT_ACTIVATE_PAGE);
    EXPECT_EQ(scene.ig->current[0], next);
    EXPECT_EQ(scene.ig->activePage, &next->pages[0]);
    // A multiplexed composition arms its own time-outs.
    EXPECT_EQ(scene.ig->compositionTimeout, next->compositionTimeout);
    EXPECT_EQ(scene.ig->selectionTimeout, next->selectionTimeout);
    // Without this, the two equalities above could hold with time-outs that were never armed, 0
    // against 0.
    EXPECT_NE(next->compositionTimeout, 0u);
}

TEST_F(Present, UpdateThatDoesNotMatchIsRefusedAndFreed) {
    ASSERT_NE(scene.ig, nullptr);
    struct Case {
        const char* what;
        // The lambdas capture nothing, so a plain function pointer holds them. Each one changes a
        // single field, which ties the refusal to that one check.
        void (*spoil)(tag_InteractiveCompositionSegment*);
        const char* line;
    };
    // The model cases flip a bit with XOR, so they differ from the loaded value whichever way it
    // was set. In the numbered lines the current value comes first: "2 to 1" is two current pages
    // against one in the update.
    const Case cases[] = {
        {"stream model", [](tag_InteractiveCompositionSegment* n) { n->model ^= kIgStreamModelPreloaded; },
         "IGDoICSUpdate(): Stream Model is invalid"},
        {"interface model", [](tag_InteractiveCompositionSegment* n) { n->model ^= kIgPopupModel; },
         "IGDoICSUpdate(): UI Model is invalid"},
        {"page count", [](tag_InteractiveCompositionSegment* n) { n->pageCount = 1; },
         "IGDoICSUpdate(): Numpages does not match 2 to 1"},
        {"user time-out", [](tag_InteractiveCompositionSegment* n) { n->userTimeoutDuration = 0x1234; },
         "IGDoICSUpdate(): The User Timeout Duration doesn't match 0x0 to 0x1234"},
    };
    tag_InteractiveCompositionSegment* current = scene.load(0);
    scene.install(current);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loaded anew in each round because RenderICS frees an update it refuses; `current` is
        // installed once and has to survive all four rounds.
        tag_InteractiveCompositionSegment* next = scene.load(1);
        // A page count lowered by hand still frees every page it has.
        const u8 pages = next->pageCount;
        c.spoil(next);
        if (next->pageCount != pages) {
            // Page 1 now lies beyond pageCount, so its memory is released here. The buttons go
            // before the groups array that holds their pointers, and the null pointer and zero
            // count leave nothing to free twice.
            IGPage& dropped = next->pages[1];
            for (u32 g = 0; g < dropped.groupCount; ++g) OS_MemFree(dropped.groups[g].buttons);
            OS_MemFree(dropped.groups);
            dropped.groups = nullptr;
            dropped.groupCount = 0;
        }
        LogCapture log;
        // Built here instead of through present(), because the message itself is examined after
        // the call.
        IGRenderMessage message{next, nullptr, 0, 0};
        EXPECT_EQ(RenderICS(scene.ig, &message), IG_STATUS_FAILURE);
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        EXPECT_TRUE(log.contains("RenderICS(): Failed update of ICS"));
        // The refused composition has been freed, and the cleared pointer keeps the message's
        // holder from using or freeing it again.
        EXPECT_EQ(message.base, nullptr);
        EXPECT_EQ(scene.ig->current[0], current);
        // An accepted update would have made this 1. The 0 shows that the refusal came before any
        // field was copied.
        EXPECT_EQ(current->compositionNumber, 0);
        EXPECT_EQ(scene.ig->activePage, &current->pages[0]);
    }
    // The events are not cleared between rounds, so this covers all four refusals at once.
    EXPECT_TRUE(scene.events.codes().empty());
}

TEST_F(Present, ActivePageOneVersionUpIsShownAgainAndOtherUpdatesAreNot) {
    ASSERT_NE(scene.ig, nullptr);
    struct Case {
        const char* what;
        int versionStep;  // of page 0 in the update
        bool redrawn;
    };
    for (const Case& c : {Case{"one up", 1, true}, Case{"two up", 2, false}, Case{"same", 0, false}}) {
        SCOPED_TRACE(c.what);
        // Each round needs a fresh composition, since an accepted update rewrites the version and
        // number of the current one.
        tag_InteractiveCompositionSegment* current = scene.load(0);
        scene.install(current);
        scene.ig->selectedButton = scene.button(1);
        IGSetButtonState(scene.ig->selectedButton, kIgButtonSelected);
        scene.events.clear();
        tag_InteractiveCompositionSegment* next = scene.load(1);
        // Page 0 is loaded with version 0, so the rounds send versions 1, 2 and 0. The value is
        // kept in a local because `next` may not be read once it has been presented as an update.
        const u8 version = static_cast<u8>(current->pages[0].version + c.versionStep);
        next->pages[0].version = version;
        ASSERT_EQ(present(next), IG_STATUS_OK);
        // The update is merged into the existing record: the address stays, the number becomes 1,
        // and activePage still points into the same pages.
        EXPECT_EQ(scene.ig->current[0], current);
        EXPECT_EQ(current->compositionNumber, 1);
        EXPECT_EQ(current->pages[0].version, version);
        EXPECT_EQ(scene.ig->activePage, &current->pages[0]);
        const std::vector<u32> codes = scene.events.codes();
        // Only a page activation as the first event counts as drawing the page again; other events
        // do not make a round count as redrawn.
        EXPECT_EQ(!codes.empty() && codes[0] == IG_EVENT_ACTIVATE_PAGE, c.redrawn);
        if (!c.redrawn) {
            // The page record is updated; the button on screen stays selected.
            ASSERT_NE(scene.ig->selectedButton, nullptr);
            EXPECT_EQ(scene.ig->selectedButton->buttonId, 1);
            EXPECT_EQ(scene.ig->selectedButton->state, kIgButtonSelected);
        }
    }
}

TEST_F(Present, PointersIntoAnUpdatedPageStayValid) {
    ASSERT_NE(scene.ig, nullptr);
    struct Case {
        const char* what;
        bool shapeChanged;  // the update's group 0 has one button fewer
    };
    for (const Case& c : {Case{"same shape", false}, Case{"another shape", true}}) {
        SCOPED_TRACE(c.what);
        tag_InteractiveCompositionSegment* current = scene.load(0);
        scene.install(current);
        _tag_Button* selected = scene.button(2);
        IGSetButtonState(selected, kIgButtonSelected);
        scene.ig->selectedButton = selected;
        // A second pointer into the same button array, to a button that one of the two updates
        // removes.
        scene.ig->pendingEnable = scene.button(3);
        tag_InteractiveCompositionSegment* next = scene.load(1);
        next->pages[0].version = current->pages[0].version;  // not redrawn
        // Index 1 is button 2, the selected one. The odd position marks the update's data, so it
        // can be recognised in the current page later.
        next->pages[0].groups[0].buttons[1].x = 111;
        if (c.shapeChanged) next->pages[0].groups[0].buttonCount = 2;  // button 3 gone
        ASSERT_EQ(present(next), IG_STATUS_OK);
        // ASan reports any read below that reaches a freed record.
        ASSERT_NE(scene.ig->selectedButton, nullptr);
        // The button is looked up again by its id and must be the record the decoder points to,
        // whether or not the array was replaced.
        EXPECT_EQ(scene.ig->selectedButton, scene.button(2));
        EXPECT_EQ(scene.ig->selectedButton->x, 111);
        // The position comes from the update but the state from the screen: a button shown as
        // selected must not lose that through an update.
        EXPECT_EQ(scene.ig->selectedButton->state, kIgButtonSelected);
        // With the same shape the records are overwritten in place, so the address is kept; with
        // another shape the buttons are new records. `selected` is only compared here, not
        // followed, because its record may be gone.
        EXPECT_EQ(scene.ig->selectedButton == selected, !c.shapeChanged);
        if (c.shapeChanged) {
            // Button 3 has no counterpart in the update, so the pointer has to be dropped rather
            // than moved to some other button.
            EXPECT_EQ(scene.ig->pendingEnable, nullptr);
        } else {
            ASSERT_EQ(scene.ig->pendingEnable, scene.button(3));
            EXPECT_EQ(scene.ig->pendingEnable->buttonId, 3);
        }
        // Set by hand above, so it is cleared by hand before the next round installs another
        // composition.
        scene.ig->pendingEnable = nullptr;
    }
}

TEST_F(Present, UpdateWithoutActivePageChangesOnlyTheCompositionFields) {
    ASSERT_NE(scene.ig, nullptr);
    tag_InteractiveCompositionSegment* current = scene.load(0);
    scene.install(current);
    // The state a pop-up menu is in while it is off: a composition is current but no page is.
    scene.ig->activePage = nullptr;
    tag_InteractiveCompositionSegment* next = scene.load(1);
    next->compositionTimeout = 1234;
    ASSERT_EQ(present(next), IG_STATUS_OK);
    EXPECT_EQ(current->compositionNumber, 1);
    EXPECT_EQ(current->compositionTimeout, 1234u);
    // The number and time-out above have moved on, while the page record has not been replaced.
    EXPECT_EQ(current->pages[0].version, 0);
    EXPECT_TRUE(scene.events.codes().empty());
}

TEST(PresentPopup, PreloadedPopupShowsNothing) {
    IgScene popup("popup");
    ASSERT_NE(popup.ig, nullptr);
    tag_InteractiveCompositionSegment* ics = popup.load(0);
    // Both bits matter to this test, so the loaded data is checked before anything is concluded
    // from a blank plane.
    ASSERT_EQ(ics->model & (kIgStreamModelPreloaded | kIgPopupModel),
              kIgStreamModelPreloaded | kIgPopupModel);
    IGRenderMessage message{ics, nullptr, 0, 0};
    ASSERT_EQ(RenderICS(popup.ig, &message), IG_STATUS_OK);
    EXPECT_EQ(popup.ig->current[0], ics);
    EXPECT_EQ(popup.ig->activePage, nullptr);
    EXPECT_EQ(popup.ig->selectedButton, nullptr);
    int value = 0;
    ASSERT_EQ(popup.rig.layer->GetLevel(popup.rig.layer, &value), DFB_OK);
    EXPECT_EQ(value, IG_DISPLAY_NO_SHOW);
    const std::vector<IgEvent> events = popup.events.taken();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, IG_EVENT_ACTIVATE_PAGE);
    // The page event is still sent, with the "none" value in place of a page id, so the navigator
    // learns that no page is showing.
    EXPECT_EQ(events[0].page, kIgNoButton);
    for (const IGPage* page : {&ics->pages[0], &ics->pages[1]})
        for (u32 b = 0; b < page->groups[0].buttonCount; ++b)
            EXPECT_EQ(page->groups[0].buttons[b].state, kIgButtonHidden);
}

TEST_F(Present, CompositionWithoutPagesShowsNoPage) {
    ASSERT_NE(scene.ig, nullptr);
    tag_InteractiveCompositionSegment* ics = scene.load(0);
    // Takes away the pages but leaves the composition itself, which can still be presented and
    // become current.
    IGFreeICSPages(ics);
    LogCapture log;
    ASSERT_EQ(present(ics), IG_STATUS_OK);
    EXPECT_TRUE(log.contains("RenderICS(): There are no pages in this ICS"));
    const std::vector<IgEvent> events = scene.events.taken();
    ASSERT_EQ(events.size(), 1u);
    // Unlike the preloaded pop-up, which reports a page event without a page, this case reports a
    // button selection without a button.
    EXPECT_EQ(events[0].code, IG_EVENT_SELECT_BUTTON);
    EXPECT_EQ(events[0].button, kIgNoButton);
    EXPECT_EQ(scene.ig->current[0], ics);
    EXPECT_EQ(scene.ig->activePage, nullptr);
    EXPECT_EQ(scene.ig->selectedButton, nullptr);
}

TEST_F(Present, ResetDropsWhatIsShownAndTellsTheNavigator) {
    ASSERT_NE(scene.ig, nullptr);
    scene.install(scene.load(0));
    // Every field checked below is first given a value other than its reset value, so a field the
    // reset forgot would be noticed.
    scene.ig->selectedButton = scene.button(1);
    scene.ig->pendingEnable = scene.button(2);
    scene.ig->compositionTimeout = 5;
    scene.ig->selectionTimeout = 6;
    scene.ig->stopEffects = 1;
    // icsLock is held around the reset because the pointers it clears are shared with the
    // decoder's render task.
    IGTakeLock(scene.ig->icsLock);
    IGICSReset(scene.ig);
    OS_SemGive(scene.ig->icsLock);
    EXPECT_EQ(scene.events.codes(), std::vector<u32>{IG_EVENT_ICS_INVALID});
    // The cast to const void* lets pointers to compositions, a page and buttons share one list.
    for (const void* p :
         {static_cast<const void*>(scene.ig->current[0]), static_cast<const void*>(scene.ig->current[1]),
          static_cast<const void*>(scene.ig->activePage), static_cast<const void*>(scene.ig->selectedButton),
          static_cast<const void*>(scene.ig->pendingEnable)})
        EXPECT_EQ(p, nullptr);
    EXPECT_EQ(scene.ig->compositionTimeout, 0u);
    EXPECT_EQ(scene.ig->selectionTimeout, 0u);
    EXPECT_EQ(scene.ig->stopEffects, 0);
}

TEST_F(Present, QuestionsOfStreamControl) {
    ASSERT_NE(scene.ig, nullptr);
    tag_IGInfo* ig = scene.ig;
    // A marker value: the failing call must leave the caller's variable as it was.
    u8 model = 0x55;
    EXPECT_EQ(IGIsButtonSelected(ig), 0u);
    EXPECT_EQ(IGIsPopupOn(ig), 0u);
    EXPECT_EQ(IGGetStreamAndUIModel(ig, &model), IG_STATUS_FAILURE);
    EXPECT_EQ(model, 0x55);

    tag_InteractiveCompositionSegment* ics = scene.load(0);
    scene.install(ics);
    ics->model = kIgPopupModel;
    ig->popupOn = 1;
    // A pop-up can be on with nothing selected, so the two questions are answered independently.
    EXPECT_EQ(IGIsButtonSelected(ig), 0u);
    EXPECT_EQ(IGIsPopupOn(ig), 1u);
    EXPECT_EQ(IGGetStreamAndUIModel(ig, &model), IG_STATUS_OK);
    EXPECT_EQ(model, kIgPopupModel);
    ig->selectedButton = scene.button(1);
    EXPECT_EQ(IGIsButtonSelected(ig), 1u);
    // An always-on menu has no pop-up to be on.
    ics->model = 0;
    // popupOn is still 1 here, so the 0 must come from the composition's model and not from the
    // flag.
    EXPECT_EQ(IGIsPopupOn(ig), 0u);

    LogCapture log;
    EXPECT_EQ(IGIsButtonSelected(nullptr), 0u);
    EXPECT_EQ(IGIsPopupOn(nullptr), 0u);
    EXPECT_EQ(IGGetStreamAndUIModel(nullptr, &model), IG_STATUS_INVALID_HANDLE);
    for (const char* name : {"IGIsButtonSelected", "IGIsPopupOn", "IGGetStreamAndUIModel"})
        EXPECT_TRUE(log.contains(std::string(name) + ": Invalid handle")) << name;

    // Makes the menu a pop-up again, so the 0 after the stop cannot be owed to an always-on model.
    // `ics` must not be touched once IGStop has freed it.
    ics->model = kIgPopupModel;
    ASSERT_EQ(IGStop(ig), IG_STATUS_OK);  // frees what is current
    EXPECT_EQ(IGIsPopupOn(ig), 0u);
    EXPECT_EQ(IGGetStreamAndUIModel(ig, &model), IG_STATUS_FAILURE);
}

TEST_F(Present, ResetIsRefusedUnlessAPreloadedCompositionIsCurrent) {
    ASSERT_NE(scene.ig, nullptr);
    LogCapture log;
    EXPECT_EQ(IGReset(nullptr), IG_STATUS_INVALID_HANDLE);
    EXPECT_EQ(IGReset(scene.ig), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("IGReset(): Current ICS not valid"));
    scene.install(scene.load(0));  // multiplexed
    EXPECT_EQ(IGReset(scene.ig), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("IGReset(): Reset is not valid for in-mux IG"));
    // Gives the render task a fifth of a second to act, so a message posted in spite of the
    // refusal would show up as an event.
    OS_TaskDelay(OS_GetTickRate() / 5);
    EXPECT_TRUE(scene.events.codes().empty());
    ASSERT_EQ(IGStop(scene.ig), IG_STATUS_OK);
    // Stopping has also left no current composition, yet the answer is not IG_STATUS_FAILURE:
    // whether the decoder runs is checked first.
    EXPECT_EQ(IGReset(scene.ig), IG_STATUS_NOT_RUNNING);
    EXPECT_TRUE(log.contains("IGReset(): IG must be running to reset"));
}

TEST_F(Present, ResetPairNoLongerCurrentIsNotRead) {
    ASSERT_NE(scene.ig, nullptr);
    tag_InteractiveCompositionSegment* shown = scene.load(0);
    scene.install(shown);
    // Stands for a pair that a later epoch replaced after IGReset posted it.
    tag_InteractiveCompositionSegment* gone = scene.load(2);
    LogCapture log;
    // The 1 marks a pair to be presented again. Such a pointer may refer to freed memory, so it
    // can be compared with the current one but must not be followed.
    IGRenderMessage message{gone, nullptr, 0, 1};
    EXPECT_EQ(RenderICS(scene.ig, &message), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("RenderICS(): The ICS to present again is no longer current"));
    EXPECT_EQ(scene.ig->current[0], shown);
    EXPECT_TRUE(scene.events.codes().empty());
    // Unlike a refused update, this pair is not freed by RenderICS, so the test still owns it.
    IGFreeICS(gone);
}

TEST_F(Present, SelectionFollowsTheNavigatorsAnswerToTheActivatePageEvent) {
    ASSERT_NE(scene.ig, nullptr);
    struct Case {
        const char* what;
        u32 answer;
        u16 selected;
    };
    // Page 1 of the menu shown first, with no default selected button and a
    // second group whose default valid button is 14.
    for (const Case& c : {Case{"the navigator's button", 14, 14}, Case{"no answer", kIgNoButton, 10}}) {
        SCOPED_TRACE(c.what);
        tag_InteractiveCompositionSegment* ics = scene.load(0);
        // The page with id 1 now sits at index 0. The event is expected to carry 1, which shows
        // that it reports the page's id and not its index.
        std::swap(ics->pages[0], ics->pages[1]);
        ics->pages[0].defaultSelectedButtonId = kIgNoButton;
        // Puts button 14 on screen, which it must be for the navigator's answer to select it.
        // Without an answer the selection falls to 10, the button shown in the first group.
        ics->pages[0].groups[1].defaultValidButtonId = 14;
        scene.events.clear();
        scene.events.answer = c.answer;
        ASSERT_EQ(present(ics), IG_STATUS_OK);
        const std::vector<IgEvent> events = scene.events.taken();
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[0].code, IG_EVENT_ACTIVATE_PAGE);
        EXPECT_EQ(events[0].page, 1);
        EXPECT_EQ(events[1].code, IG_EVENT_SELECT_BUTTON);
        EXPECT_EQ(events[1].button, c.selected);
        ASSERT_NE(scene.ig->selectedButton, nullptr);
        EXPECT_EQ(scene.ig->selectedButton->buttonId, c.selected);
        EXPECT_EQ(scene.ig->selectedButton->state, kIgButtonSelected);
        // Drops this round's composition and selection, so the second round is again a fresh
        // presentation.
        IGTakeLock(scene.ig->icsLock);
        IGICSReset(scene.ig);
        OS_SemGive(scene.ig->icsLock);
    }
}

// The plane as the navigator sees it after the flip, read back from a PNG of
// the layer's first view.
TEST_F(Present, PlaneShowsTheSelectedAndNormalFacesAndNothingElse) {
    ASSERT_NE(scene.ig, nullptr);
    tag_InteractiveCompositionSegment* ics = scene.load(0);
    std::swap(ics->pages[0], ics->pages[1]);  // page 1: two groups shown
    ics->pages[0].defaultSelectedButtonId = kIgNoButton;
    ics->pages[0].groups[1].defaultValidButtonId = 14;
    scene.events.answer = 14;
    ASSERT_EQ(present(ics), IG_STATUS_OK);
    ASSERT_EQ(scene.selected(), 14);
    OS_TaskDelay(OS_GetTickRate() / 10);  // the flip timer

    const std::string path = ::testing::TempDir() + "ig_present_plane.png";
    ASSERT_TRUE(standin::graphics::WriteLayerPng(bdvd_dfb_ext_layer_ig, 1, path));
    const pngfile::Rgba plane = pngfile::Read(path);
    // Removed as soon as it is read, so that a failing assertion further down leaves no file
    // behind.
    std::remove(path.c_str());
    ASSERT_EQ(plane.width, 1920u);
    ASSERT_EQ(plane.height, 1080u);
    // Pixels are stored row by row: (10, 10) is index 10 * 1920 + 10 = 19210.
    const auto at = [&](int x, int y) { return plane.pixels[static_cast<std::size_t>(y) * plane.width + x]; };
    const auto colour = [&](u32 index) {
        const u8* e = scene.ig->palettes[ics->pages[0].paletteId].entries[index];  // A, R, G, B
        // Reorders the entry to the PNG's RGBA with alpha in the lowest byte: bytes FF, 10, 20, 30
        // give 0x102030FF. Widening to u32 first keeps the shift by 24 out of signed int.
        return u32{e[1]} << 24 | u32{e[2]} << 16 | u32{e[3]} << 8 | e[0];
    };
    // The face checks mean something only if the two fills differ from each other and neither is
    // transparent.
    ASSERT_NE(colour(1), colour(2));
    ASSERT_NE(colour(1) & 0xFF, 0u);
    ASSERT_NE(colour(2) & 0xFF, 0u);
    // Faces of 200x60: a border of entry 4 around the state's fill (1
    // normal, 2 selected).
    struct Face {
        u16 button;
        u32 fill;
    };
    for (const Face& f : {Face{14, 2}, Face{10, 1}}) {
        SCOPED_TRACE(f.button);
        const _tag_Button* b = scene.button(f.button);
        ASSERT_NE(b, nullptr);
        // The middle of a 200x60 face, well inside the border. The next two checks take its first
        // and last corner pixels, (0, 0) and (199, 59).
        EXPECT_EQ(at(b->x + 100, b->y + 30), colour(f.fill));
        EXPECT_EQ(at(b->x, b->y), colour(4));
        EXPECT_EQ(at(b->x + 199, b->y + 59), colour(4));
        // Just outside the face.
        EXPECT_EQ(at(b->x + 200, b->y + 30) & 0xFF, 0u);
    }
    // Hidden buttons (11, 12, 13, 15) and everything else: transparent.
    for (u16 id : {u16{11}, u16{12}, u16{13}, u16{15}}) {
        const _tag_Button* b = scene.button(id);
        EXPECT_EQ(at(b->x + 100, b->y + 30) & 0xFF, 0u) << id;
    }
    EXPECT_EQ(at(10, 10) & 0xFF, 0u);
    EXPECT_EQ(colour(255) & 0xFF, 0u);
}

}  // namespace
