// The selection procedure run when a page is shown, on the writer's
// always-on menu: page 0 is one group (default valid 1) of buttons 1 to 3,
// page 1 two groups, A (default valid 10) of buttons 10 to 12 and B (no
// default) of buttons 13 to 15.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "ig_scene.h"
#include "recorders/log_capture.h"

namespace {

using Seen = std::vector<std::pair<u32, u16>>;  // event code, button id

constexpr u16 kNone = kIgNoButton;
// An id the search for the first group with a default passes over, though it is accepted as the
// page's default and as the navigator's register. The last three rows below cover one use each.
constexpr u16 kGroupLimit = 0x1FDF;

struct SelectionCase {
    const char* name;
    u8 page;
    // Runs after install(), so a default changed here does not alter which buttons are already
    // shown.
    std::function<void(IgScene&, IGPage&)> setUp;
    // The register's value handed to the procedure; kNone when the navigator has no button to
    // offer.
    u16 navigator;
    u16 selected;  // kNone: nothing selected afterwards
    Seen events;
    // Also check that each button of the page ends hidden and without an object.
    bool allHidden = false;
    u32 state = kIgButtonSelected;  // of the selected button
};

TEST(IgSelection, ChoosesTheButtonToSelect) {
    const auto noDefault = [](IgScene&, IGPage& p) { p.defaultSelectedButtonId = kNone; };
    // The rows follow the order of choice: the page's default, then the register if it is some
    // group's default, then the first group that has one. A page default of 99 is no button, so
    // group A's 10 is taken; a page default of 11 exists but is hidden, and then nothing is
    // selected and no later choice is tried.
    const SelectionCase cases[] = {
        {"the page's default", 0, [](IgScene&, IGPage&) {}, kNone, 1, {{IG_EVENT_SELECT_BUTTON, 1}}},
        {"the page's default over the navigator's",
         1,
         [](IgScene&, IGPage&) {},
         13,
         10,
         {{IG_EVENT_SELECT_BUTTON, 10}}},
        {"a default that is no button",
         1,
         [](IgScene&, IGPage& p) { p.defaultSelectedButtonId = 99; },
         kNone,
         10,
         {{IG_EVENT_SELECT_BUTTON, 10}}},
        {"the navigator's register",
         1,
         [](IgScene&, IGPage& p) {
             p.defaultSelectedButtonId = kNone;
             // Group B has no default in the menu, so without this the register's 13 would match
             // no group and 10 would win. Button 13 is still hidden from install(), yet it is
             // selected, unlike a hidden default of the page.
             p.groups[1].defaultValidButtonId = 13;
         },
         13,
         13,
         {{IG_EVENT_SELECT_BUTTON, 13}}},
        {"a register that is no group's default", 1, noDefault, 14, 10, {{IG_EVENT_SELECT_BUTTON, 10}}},
        {"the register keeps a selection",
         1,
         [](IgScene& s, IGPage& p) {
             p.defaultSelectedButtonId = kNone;
             p.groups[1].defaultValidButtonId = 13;
             // The register matches again, but a button is already selected: 12 stays and no event
             // is sent.
             s.put(12, kIgButtonSelected);
         },
         13,
         12,
         {}},
        {"the first group with a default",
         1,
         [](IgScene&, IGPage& p) {
             p.defaultSelectedButtonId = kNone;
             // Group A would otherwise be found first, with its 10.
             p.groups[0].defaultValidButtonId = kNone;
             p.groups[1].defaultValidButtonId = 14;
         },
         kNone,
         14,
         {{IG_EVENT_SELECT_BUTTON, 14}}},
        {"a hidden default selects nothing",
         1,
         [](IgScene&, IGPage& p) { p.defaultSelectedButtonId = 11; },
         10,
         kNone,
         {}},
        {"no default anywhere",
         1,
         [](IgScene&, IGPage& p) {
             p.defaultSelectedButtonId = kNone;
             p.groups[0].defaultValidButtonId = kNone;
         },
         kNone,
         kNone,
         {},
         true},
        {"no default anywhere drops the selection",
         1,
         [](IgScene& s, IGPage& p) {
             p.defaultSelectedButtonId = kNone;
             p.groups[0].defaultValidButtonId = kNone;
             // With a selection to drop, an event without a button is sent; the row above has none
             // to drop and sends nothing.
             s.put(10, kIgButtonSelected);
         },
         kNone,
         kNone,
         {{IG_EVENT_SELECT_BUTTON, kNone}},
         true},
        {"0x1FDF is no group default",
         1,
         [](IgScene&, IGPage& p) {
             p.defaultSelectedButtonId = kNone;
             p.groups[0].defaultValidButtonId = kGroupLimit;
             // A real button gets this id, so the default is passed over for its value and not
             // because no button has it.
             p.groups[0].buttons[0].buttonId = kGroupLimit;
             p.groups[1].defaultValidButtonId = 13;
         },
         kNone,
         13,
         {{IG_EVENT_SELECT_BUTTON, 13}}},
        {"0x1FDF as the page's default",
         1,
         [](IgScene&, IGPage& p) {
             p.defaultSelectedButtonId = kGroupLimit;
             // Button 10 was shown by install() and keeps that state under its new id, so it can
             // be selected as the page's default.
             p.groups[0].buttons[0].buttonId = kGroupLimit;
         },
         kNone,
         kGroupLimit,
         {{IG_EVENT_SELECT_BUTTON, kGroupLimit}}},
        {"0x1FDF as the navigator's",
         1,
         [](IgScene&, IGPage& p) {
             p.defaultSelectedButtonId = kNone;
             // The register counts only if it is a group's default, so the group has to name this
             // id as well.
             p.groups[0].defaultValidButtonId = kGroupLimit;
             p.groups[0].buttons[0].buttonId = kGroupLimit;
         },
         kGroupLimit,
         kGroupLimit,
         {{IG_EVENT_SELECT_BUTTON, kGroupLimit}}},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        IgScene scene;
        ASSERT_NE(scene.ig, nullptr);
        scene.install(scene.load(0), c.page);
        IGPage& page = *scene.ig->activePage;
        c.setUp(scene, page);
        // The procedure is called with both locks held, icsLock taken first and given back last.
        IGTakeLock(scene.ig->icsLock);
        IGTakeLock(scene.ig->blitLock);
        EXPECT_EQ(IGDoButtonSelection(scene.ig, &page, c.navigator), IG_STATUS_OK);
        OS_SemGive(scene.ig->blitLock);
        OS_SemGive(scene.ig->icsLock);

        EXPECT_EQ(scene.selected(), c.selected);
        // With nothing expected to be selected, selectedButton may be null and must not be read.
        if (c.selected != kNone) {
            EXPECT_EQ(scene.ig->selectedButton->state, kIgButtonSelected);
            EXPECT_EQ(scene.ig->selectedButton->currentObjectId,
                      scene.ig->selectedButton->selectedStartObjectId);
        }
        EXPECT_EQ(scene.events.seen(), c.events);
        if (c.allHidden)
            for (u32 g = 0; g < page.groupCount; ++g)
                for (u32 b = 0; b < page.groups[g].buttonCount; ++b) {
                    EXPECT_EQ(page.groups[g].buttons[b].state, kIgButtonHidden);
                    EXPECT_EQ(page.groups[g].buttons[b].currentObjectId, kIgNoObject);
                }
    }
}

TEST(IgSelection, DrawsTheSelectedButton) {
    IgScene scene;
    ASSERT_NE(scene.ig, nullptr);
    scene.install(scene.load(0), 0);
    _tag_Button* one = scene.button(1);
    constexpr u8 kSelectedFill = 2;  // the writer's palette entry of selected faces
    // Does nothing if load() has already brought this object; either way its inside is filled with
    // index 2.
    scene.object(one->selectedStartObjectId, 240, 80, kSelectedFill);
    IGTakeLock(scene.ig->icsLock);
    IGTakeLock(scene.ig->blitLock);
    EXPECT_EQ(IGDoButtonSelection(scene.ig, scene.ig->activePage, kNone), IG_STATUS_OK);
    OS_SemGive(scene.ig->blitLock);
    OS_SemGive(scene.ig->icsLock);
    // The middle of the 240 x 80 face, 120 across and 40 down from the button's corner, so a
    // border drawn around the face does not matter.
    EXPECT_EQ(Lut8At(scene.ig->planes[0]->surface, one->x + 120, one->y + 40), kSelectedFill);
}

TEST(IgSelection, NullPageIsLoggedAndKeepsTheSelection) {
    IgScene scene;
    ASSERT_NE(scene.ig, nullptr);
    scene.install(scene.load(0), 0);
    // A selection is made first, so that keeping it can be told from having had none.
    scene.put(1, kIgButtonSelected);
    LogCapture log;
    IGTakeLock(scene.ig->icsLock);
    // A null page is no failure to the caller, and the register's 1 is not acted on: no event
    // follows.
    EXPECT_EQ(IGDoButtonSelection(scene.ig, nullptr, 1), IG_STATUS_OK);
    OS_SemGive(scene.ig->icsLock);
    EXPECT_TRUE(log.contains("IGPSR10Procedure(): Null Page Ptr"));
    EXPECT_EQ(scene.selected(), 1);
    EXPECT_TRUE(scene.events.taken().empty());
}

}  // namespace
