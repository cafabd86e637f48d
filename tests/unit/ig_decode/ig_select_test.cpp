// Selecting a button by its numeric select value, selecting and activating
// in one step, and the button-selected event, on page 0 of the writer's
// always-on menu (one group of buttons 1 to 3, numeric values equal to the
// ids).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ig_scene.h"
#include "log_capture.h"
#include "sys/sys.h"

namespace {

using Seen = std::vector<std::pair<u32, u16>>;  // event code, button id

Seen SeenBy(IgEvents& events) {
    Seen out;
    for (const IgEvent& e : events.taken()) out.emplace_back(e.code, e.button);
    return out;
}

// Page 0 with every button shown and button 1 selected.
void ShowAll(IgScene& scene) {
    scene.install(scene.load(0), 0);
    scene.put(1, kIgButtonSelected);
    scene.put(2, kIgButtonNormal);
    scene.put(3, kIgButtonNormal);
}

TEST(IgSelect, ByNumberHidesTheOthersOfTheGroup) {
    IgScene scene;
    ASSERT_NE(scene.ig, nullptr);
    ShowAll(scene);
    const u16 objectOfTwo = scene.button(2)->currentObjectId;

    EXPECT_EQ(IGRenderButtonSelect(scene.ig, 3, 1), IG_STATUS_OK);
    EXPECT_EQ(scene.selected(), 3);
    EXPECT_EQ(scene.button(3)->state, kIgButtonSelected);
    EXPECT_EQ(scene.button(3)->currentObjectId, scene.button(3)->selectedStartObjectId);
    EXPECT_EQ(scene.button(2)->state, kIgButtonHidden);
    EXPECT_EQ(scene.button(2)->currentObjectId, objectOfTwo);  // hiding a group's other leaves its object
    EXPECT_EQ(scene.button(1)->state, kIgButtonHidden);        // normal first, then hidden with the group
    EXPECT_EQ(scene.button(1)->currentObjectId, scene.button(1)->normalStartObjectId);
    EXPECT_EQ(SeenBy(scene.events), (Seen{{IG_EVENT_SELECT_BUTTON, 3}}));
}

struct RefusedSelect {
    const char* name;
    u16 value;
    u32 type;
    u32 activatedFirst;  // 1: the selected button is activated
    u16 hide;            // kIgNoButton: none
    u32 status;
    std::vector<std::string> lines;
};

TEST(IgSelect, ByNumberRefusals) {
    const RefusedSelect cases[] = {
        {"type by id",
         2,
         0,
         0,
         kIgNoButton,
         IG_STATUS_FAILURE,
         {"IGRenderButtonSelect(): Invalid Button Type\n"}},
        {"value 10000",
         10000,
         1,
         0,
         kIgNoButton,
         IG_STATUS_OK,
         {"IGRenderButtonSelect(): Button Value out of range\n"}},
        {"no such value",
         9999,
         1,
         0,
         kIgNoButton,
         IG_STATUS_FAILURE,
         {"IGRenderButtonSelect(): Button doesn't exist\n"}},
        {"hidden", 2, 1, 0, 2, IG_STATUS_OK, {}},
        {"selected one activated", 2, 1, 1, kIgNoButton, IG_STATUS_OK, {}},
    };
    for (const RefusedSelect& c : cases) {
        SCOPED_TRACE(c.name);
        IgScene scene;
        ASSERT_NE(scene.ig, nullptr);
        ShowAll(scene);
        if (c.activatedFirst) scene.put(1, kIgButtonActivated);
        if (c.hide != kIgNoButton) scene.put(c.hide, kIgButtonHidden);
        const u32 before[] = {scene.button(1)->state, scene.button(2)->state, scene.button(3)->state};
        LogCapture log;
        EXPECT_EQ(IGRenderButtonSelect(scene.ig, c.value, c.type), c.status);
        for (const std::string& line : c.lines) EXPECT_TRUE(log.contains(line)) << log.text();
        EXPECT_EQ(scene.selected(), 1);
        const u32 after[] = {scene.button(1)->state, scene.button(2)->state, scene.button(3)->state};
        EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));
        EXPECT_TRUE(scene.events.taken().empty());
    }
}

TEST(IgSelect, SelectAndActivateRefusals) {
    const RefusedSelect cases[] = {
        {"unknown type",
         2,
         2,
         0,
         kIgNoButton,
         IG_STATUS_FAILURE,
         {"IGButtonSelectAndActivate(): Invalid Button Type"}},
        {"by id, selected one activated", 2, 0, 1, kIgNoButton, IG_STATUS_OK, {}},
        {"by id, no such id",
         99,
         0,
         0,
         kIgNoButton,
         IG_STATUS_FAILURE,
         {"IGButtonSelectAndActivate(): Button doesn't exist"}},
        {"by id, beyond the ids",
         kIgButtonIdLimit,
         0,
         0,
         kIgNoButton,
         IG_STATUS_FAILURE,
         {"IGButtonSelectAndActivate(): Button doesn't exist"}},
        {"by value 10000",
         10000,
         1,
         0,
         kIgNoButton,
         IG_STATUS_FAILURE,
         {"IGButtonSelectAndActivate(): Button Value out of rang",
          "IGButtonSelectAndActivate(): Button doesn't exist"}},
        {"by value, hidden", 2, 1, 0, 2, IG_STATUS_OK, {}},
    };
    for (const RefusedSelect& c : cases) {
        SCOPED_TRACE(c.name);
        IgScene scene;
        ASSERT_NE(scene.ig, nullptr);
        ShowAll(scene);
        if (c.activatedFirst) scene.put(1, kIgButtonActivated);
        if (c.hide != kIgNoButton) scene.put(c.hide, kIgButtonHidden);
        LogCapture log;
        EXPECT_EQ(IGButtonSelectAndActivate(scene.ig, c.value, c.type), c.status);
        for (const std::string& line : c.lines) EXPECT_TRUE(log.contains(line)) << log.text();
        EXPECT_EQ(scene.selected(), 1);
        EXPECT_TRUE(scene.events.taken().empty());
    }
}

struct SelectEventCase {
    const char* name;
    bool callback;
    int qaLevel;
    bool button;
    bool noSound;
    u32 answer;
    u32 code;  // 0: no event
    std::vector<std::string> lines;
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
        if (!c.callback) {
            ASSERT_EQ(IGDetachEvent(scene.ig), IG_STATUS_OK);
        }
        scene.events.result = c.answer;
        QAPrintSetLevel(c.qaLevel);
        LogCapture log;
        EXPECT_EQ(IGToPEButtonSelect(scene.ig, c.button ? scene.button(2) : nullptr, c.noSound),
                  IG_STATUS_OK);
        QAPrintSetLevel(-1);
        for (const std::string& line : c.lines) EXPECT_TRUE(log.contains(line)) << log.text();
        for (const std::string& line : c.absent) EXPECT_FALSE(log.contains(line)) << log.text();
        const std::vector<IgEvent> seen = scene.events.taken();
        if (!c.code) {
            EXPECT_TRUE(seen.empty());
            continue;
        }
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].code, c.code);
        EXPECT_EQ(seen[0].button, c.button ? 2 : kIgNoButton);
    }
}

}  // namespace
