// Selecting a button by its numeric select value, selecting and activating
// in one step, and the button-selected event, on page 0 of the writer's
// always-on menu (one group of buttons 1 to 3, numeric values equal to the
// ids).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ig_scene.h"
#include "recorders/log_capture.h"
#include "sys/sys.h"

namespace {

using Seen = std::vector<std::pair<u32, u16>>;  // event code, button id

// Page 0 with every button shown and button 1 selected.
void ShowAll(IgScene& scene) {
    // install() leaves only button 1, the group's default, shown, so 2 and 3 are put normal by
    // hand. It also takes over the composition load() returns, which the scene's destructor frees.
    // None of these steps sends an event, so a test sees only those of the operation it calls.
    scene.install(scene.load(0), 0);
    scene.put(1, kIgButtonSelected);
    scene.put(2, kIgButtonNormal);
    scene.put(3, kIgButtonNormal);
}

TEST(IgSelect, ByNumberHidesTheOthersOfTheGroup) {
    IgScene scene;
    ASSERT_NE(scene.ig, nullptr);
    ShowAll(scene);
    // Read before the call because hiding a button with its group changes only its state. A button
    // hidden by the scene's put() loses its object instead, so a fixed expected value would not
    // tell the two apart.
    const u16 objectOfTwo = scene.button(2)->currentObjectId;

    // The last argument, 1, says that 3 is a numeric value and not an id.
    EXPECT_EQ(IGRenderButtonSelect(scene.ig, 3, 1), IG_STATUS_OK);
    EXPECT_EQ(scene.selected(), 3);
    EXPECT_EQ(scene.button(3)->state, kIgButtonSelected);
    EXPECT_EQ(scene.button(3)->currentObjectId, scene.button(3)->selectedStartObjectId);
    EXPECT_EQ(scene.button(2)->state, kIgButtonHidden);
    EXPECT_EQ(scene.button(2)->currentObjectId, objectOfTwo);  // hiding a group's other leaves its object
    EXPECT_EQ(scene.button(1)->state, kIgButtonHidden);        // normal first, then hidden with the group
    EXPECT_EQ(scene.button(1)->currentObjectId, scene.button(1)->normalStartObjectId);
    // One event for the whole change: neither the loss of selection by 1 nor the hiding of 2 is
    // reported.
    EXPECT_EQ(scene.events.seen(), (Seen{{IG_EVENT_SELECT_BUTTON, 3}}));
}

using SelectCall = u32 (*)(tag_IGInfo*, u16, u32);

// One refused call. The status is a column of its own because a refusal is not always a failure:
// the value 10000 gives IG_STATUS_OK from IGRenderButtonSelect but IG_STATUS_FAILURE from
// IGButtonSelectAndActivate.
struct RefusedSelect {
    const char* name;
    SelectCall call;
    u16 value;
    // 0 takes `value` as an id, 1 as a numeric value. IGRenderButtonSelect refuses 0,
    // IGButtonSelectAndActivate accepts both and refuses 2.
    u32 type;
    bool activatedFirst;  // the selected button is activated
    u16 hide;             // kIgNoButton: none
    u32 status;
    // Each must be found in the log. An empty list checks nothing about the log; it does not claim
    // that the call is silent.
    std::vector<std::string> lines;
};

// Page 0 with every button shown and 1 selected: nothing changes, nothing is
// reported.
TEST(IgSelect, Refusals) {
    const SelectCall select = IGRenderButtonSelect, both = IGButtonSelectAndActivate;
    const u16 none = kIgNoButton;
    const RefusedSelect cases[] = {
        {"select by id",
         select,
         2,
         0,
         false,
         none,
         IG_STATUS_FAILURE,
         {"IGRenderButtonSelect(): Invalid Button Type\n"}},
        {"select 10000",
         select,
         10000,
         1,
         false,
         none,
         IG_STATUS_OK,
         {"IGRenderButtonSelect(): Button Value out of range\n"}},
        {"select no such value",
         select,
         9999,
         1,
         false,
         none,
         IG_STATUS_FAILURE,
         {"IGRenderButtonSelect(): Button doesn't exist\n"}},
        {"select hidden", select, 2, 1, false, 2, IG_STATUS_OK, {}},
        {"select while activated", select, 2, 1, true, none, IG_STATUS_OK, {}},
        {"both, unknown type",
         both,
         2,
         2,
         false,
         none,
         IG_STATUS_FAILURE,
         {"IGButtonSelectAndActivate(): Invalid Button Type"}},
        {"both by id while activated", both, 2, 0, true, none, IG_STATUS_OK, {}},
        {"both, no such id",
         both,
         99,
         0,
         false,
         none,
         IG_STATUS_FAILURE,
         {"IGButtonSelectAndActivate(): Button doesn't exist"}},
        {"both, beyond the ids",
         both,
         kIgButtonIdLimit,
         0,
         false,
         none,
         IG_STATUS_FAILURE,
         {"IGButtonSelectAndActivate(): Button doesn't exist"}},
        {"both by value 10000",
         both,
         10000,
         1,
         false,
         none,
         IG_STATUS_FAILURE,
         {"IGButtonSelectAndActivate(): Button Value out of rang",
          "IGButtonSelectAndActivate(): Button doesn't exist"}},
        {"both by value, hidden", both, 2, 1, false, 2, IG_STATUS_OK, {}},
    };
    // Each case gets a scene of its own, so a button put in another state by one row cannot affect
    // the next.
    for (const RefusedSelect& c : cases) {
        SCOPED_TRACE(c.name);
        IgScene scene;
        ASSERT_NE(scene.ig, nullptr);
        ShowAll(scene);
        // put() keeps 1 as the selected button when it activates it, so the check for selected()
        // == 1 below holds for these rows too.
        if (c.activatedFirst) scene.put(1, kIgButtonActivated);
        if (c.hide != kIgNoButton) scene.put(c.hide, kIgButtonHidden);
        // Taken after the case's own set-up, so the comparison is with the screen the call really
        // met, for example with button 2 hidden.
        const u32 before[] = {scene.button(1)->state, scene.button(2)->state, scene.button(3)->state};
        LogCapture log;
        EXPECT_EQ(c.call(scene.ig, c.value, c.type), c.status);
        for (const std::string& line : c.lines) EXPECT_TRUE(log.contains(line)) << log.text();
        EXPECT_EQ(scene.selected(), 1);
        const u32 after[] = {scene.button(1)->state, scene.button(2)->state, scene.button(3)->state};
        EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));
        EXPECT_TRUE(scene.events.taken().empty());
    }
}

struct ActivatingCase {
    const char* name;
    // A lambda without captures converts to this plain function pointer, which lets each row fix
    // its own operation and arguments.
    u32 (*call)(tag_IGInfo*);
    // The button whose autoAction flag is set before the call.
    u16 autoAction;  // kIgNoButton: none
    u16 activated;
    // In the order sent. Selecting through an auto-action button reports only the activation;
    // selecting and activating in one step reports the selection first, then the activation.
    Seen events;
};

// Page 0 with every button shown and 1 selected: each operation that
// activates leaves its button activated and selected, 1 no longer selected.
TEST(IgSelect, OperationsThatActivate) {
    const ActivatingCase cases[] = {
        {"select by number, auto action",
         [](tag_IGInfo* ig) { return IGRenderButtonSelect(ig, 3, 1); },
         3,
         3,
         {{IG_EVENT_BUTTON_ACTIVATED, 3}}},
        {"move, auto action",
         [](tag_IGInfo* ig) { return IGRenderButtonMove(ig, 3); },
         2,
         2,
         {{IG_EVENT_BUTTON_ACTIVATED, 2}}},
        {"select and activate by id",
         [](tag_IGInfo* ig) { return IGButtonSelectAndActivate(ig, 3, 0); },
         kIgNoButton,
         3,
         {{IG_EVENT_SELECT_BUTTON, 3}, {IG_EVENT_BUTTON_ACTIVATED, 3}}},
        {"select and activate by value",
         [](tag_IGInfo* ig) { return IGButtonSelectAndActivate(ig, 2, 1); },
         kIgNoButton,
         2,
         {{IG_EVENT_SELECT_BUTTON, 2}, {IG_EVENT_BUTTON_ACTIVATED, 2}}},
    };
    for (const ActivatingCase& c : cases) {
        SCOPED_TRACE(c.name);
        IgScene scene;
        ASSERT_NE(scene.ig, nullptr);
        ShowAll(scene);
        // With the flag set, a select or a move that lands on this button goes on to activate it.
        // It is written into this scene's own composition, so it is gone with the scene.
        if (c.autoAction != kIgNoButton) scene.button(c.autoAction)->autoAction = 1;
        EXPECT_EQ(c.call(scene.ig), IG_STATUS_OK);
        EXPECT_EQ(scene.selected(), c.activated);
        EXPECT_EQ(scene.button(c.activated)->state, kIgButtonActivated);
        EXPECT_EQ(scene.button(c.activated)->currentObjectId,
                  scene.button(c.activated)->activatedStartObjectId);
        // A select by number hides button 1, so its exact state is not asked for here; it must
        // only have stopped being the selected one.
        EXPECT_NE(scene.button(1)->state, kIgButtonSelected);
        EXPECT_EQ(scene.events.seen(), c.events);
        for (const IgEvent& e : scene.events.taken())
            if (e.code == IG_EVENT_BUTTON_ACTIVATED) {
                // Checked with ASSERT because the lines below read through the pointer.
                ASSERT_NE(e.activation, nullptr);
                // The record refers to the live button, page and composition: the pointers
                // themselves are compared, not ids that a copy could share.
                EXPECT_EQ(e.activation->button, scene.button(c.activated));
                EXPECT_EQ(e.activation->page, scene.ig->activePage);
                EXPECT_EQ(e.activation->composition, scene.ig->current[0]);
            }
        // The test has to free the records of event 6 in the navigator's place. Call this once per
        // scene: the events stay recorded, so a second call would free the same records again.
        scene.events.freeActivations();
    }
}

// The by-id counterpart of the refused row "both by value, hidden": the same hidden button 2 is
// taken when it is named by its id.
TEST(IgSelect, SelectAndActivateByIdTakesAHiddenButton) {
    IgScene scene;
    ASSERT_NE(scene.ig, nullptr);
    // ShowAll is not used here, since it would show button 2; install() alone leaves 2 and 3
    // hidden.
    scene.install(scene.load(0), 0);
    scene.put(1, kIgButtonSelected);
    // Makes sure the case is what the name says before the call, or the test could pass on a shown
    // button.
    ASSERT_EQ(scene.button(2)->state, kIgButtonHidden);
    EXPECT_EQ(IGButtonSelectAndActivate(scene.ig, 2, 0), IG_STATUS_OK);
    EXPECT_EQ(scene.selected(), 2);
    EXPECT_EQ(scene.button(2)->state, kIgButtonActivated);
    // Button 1 is drawn normal, then hidden with the rest of the group.
    EXPECT_EQ(scene.button(1)->state, kIgButtonHidden);
    EXPECT_EQ(scene.events.seen(), (Seen{{IG_EVENT_SELECT_BUTTON, 2}, {IG_EVENT_BUTTON_ACTIVATED, 2}}));
    scene.events.freeActivations();
}

// One direct call of IGToPEButtonSelect, with the event and the log lines it should leave.
struct SelectEventCase {
    const char* name;
    bool callback;
    // The rows with -1 expect no position line, those with 1 may print one.
    int qaLevel;
    // False passes a null button: the event is still sent, but no position is printed.
    bool button;
    bool noSound;
    // What the callback returns. A failure is only logged; the call itself still returns
    // IG_STATUS_OK.
    u32 answer;
    u32 code;  // 0: no event
    std::vector<std::string> lines;
    // Lines that must not be in the log.
    std::vector<std::string> absent;
};

TEST(IgSelect, SelectedEvent) {
    const SelectEventCase cases[] = {
        {"selected", true, -1, true, false, IG_STATUS_OK, IG_EVENT_SELECT_BUTTON, {}, {"Position:"}},
        {"without sound", true, -1, true, true, IG_STATUS_OK, IG_EVENT_SELECT_BUTTON_SILENT, {}, {}},
        {"position printed",
         true,
         1,
         true,
         false,
         IG_STATUS_OK,
         IG_EVENT_SELECT_BUTTON,
         {"Position: 3\n"},
         {}},
        {"no button, no position",
         true,
         1,
         false,
         false,
         IG_STATUS_OK,
         IG_EVENT_SELECT_BUTTON,
         {},
         {"Position:"}},
        {"refused",
         true,
         -1,
         true,
         false,
         IG_STATUS_FAILURE,
         IG_EVENT_SELECT_BUTTON,
         {"IGToPEButtonSelect(): Failed call to IG_EVENT_SELECT_BUTTON"},
         {}},
        {"no callback",
         false,
         1,
         true,
         false,
         IG_STATUS_OK,
         0,
         {"IGToPEButtonSelect(): WARNING -> IG event was null while trying to fire event"},
         {"Position:"}},
    };
    for (const SelectEventCase& c : cases) {
        SCOPED_TRACE(c.name);
        IgScene scene;
        ASSERT_NE(scene.ig, nullptr);
        scene.install(scene.load(0), 0);
        // A new scene has its callback attached by the constructor, so the row without one has to
        // detach it first.
        if (!c.callback) {
            ASSERT_EQ(IGDetachEvent(scene.ig), IG_STATUS_OK);
        }
        scene.events.result = c.answer;
        // The level is not tied to the scene, so it outlives this case unless it is put back.
        QAPrintSetLevel(c.qaLevel);
        LogCapture log;
        EXPECT_EQ(IGToPEButtonSelect(scene.ig, c.button ? scene.button(2) : nullptr, c.noSound),
                  IG_STATUS_OK);
        // Put back before the checks below, since a failing ASSERT there leaves the test at once
        // and would carry the level into later tests.
        QAPrintSetLevel(-1);
        for (const std::string& line : c.lines) EXPECT_TRUE(log.contains(line)) << log.text();
        for (const std::string& line : c.absent) EXPECT_FALSE(log.contains(line)) << log.text();
        const std::vector<IgEvent> seen = scene.events.taken();
        // With no callback there is nothing recorded to index, so the row ends here.
        if (!c.code) {
            EXPECT_TRUE(seen.empty());
            continue;
        }
        // Exactly one event: a second one, such as the silent form beside the sounding one, would
        // fail here before seen[0] is read.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].code, c.code);
        // For a null button the callback gets null data, so the recorded id stays at kIgNoButton.
        EXPECT_EQ(seen[0].button, c.button ? 2 : kIgNoButton);
    }
}

}  // namespace
