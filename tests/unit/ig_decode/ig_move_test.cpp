// Moving the selection along the neighbour links of the writer's always-on
// menu. Page 0: buttons 1, 2, 3 in a column (down 1 -> 2 -> 3 -> 1, left and
// right stay); page 1: row A 10 11 12 over row B 13 14 15, rows wrapping
// left and right, up and down between the rows.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ig_decode/render/ig_render_operation.h"
#include "ig_scene.h"
#include "recorders/log_capture.h"

namespace {

// Each test puts a page on display through ShowPage, calls IGRenderButtonMove and then looks at
// what the move left behind: button states, the event sent, pixels on the plane or a log line. The
// first two tests cover moves that succeed, the last one a table of moves that must leave the
// selection where it was. A scene is built afresh for each test, and for each row of the table, so
// no selection carries over.
enum : u32 { kLeft = 0, kRight = 1, kUp = 2, kDown = 3 };

// The selected button is put last, so an id that is also in the list ends up selected and not
// normal, as button 10 does in the first test. Buttons that are not named are not put at all.
void ShowPage(IgScene& scene, u8 page, std::initializer_list<u16> ids, u16 selected) {
    scene.install(scene.load(0), page);
    for (u16 id : ids) scene.put(id, kIgButtonNormal);
    scene.put(selected, kIgButtonSelected);
}

TEST(IgMove, FollowsTheNeighbourLinks) {
    IgScene scene;
    ASSERT_NE(scene.ig, nullptr);
    ShowPage(scene, 1, {10, 11, 12, 13, 14, 15}, 10);
    // Each step starts where the one before ended. From 10, right goes to 11 and 12 and wraps to
    // 10, left wraps back to 12, and down reaches 15. The order matters, since a step's target is
    // only right for that start.
    const std::pair<u32, u16> steps[] = {{kRight, 11}, {kRight, 12}, {kRight, 10}, {kLeft, 12},  {kDown, 15},
                                         {kLeft, 14},  {kUp, 11},    {kDown, 14},  {kRight, 15}, {kUp, 12}};
    u16 from = 10;
    for (const auto& [direction, to] : steps) {
        SCOPED_TRACE("from " + std::to_string(from) + " direction " + std::to_string(direction));
        // Cleared before each move, so that the single event expected below can only come from
        // this step.
        scene.events.clear();
        EXPECT_EQ(IGRenderButtonMove(scene.ig, direction), IG_STATUS_OK);
        EXPECT_EQ(scene.selected(), to);
        EXPECT_EQ(scene.button(to)->state, kIgButtonSelected);
        EXPECT_EQ(scene.button(to)->currentObjectId, scene.button(to)->selectedStartObjectId);
        EXPECT_EQ(scene.button(from)->state, kIgButtonNormal);
        EXPECT_EQ(scene.button(from)->currentObjectId, scene.button(from)->normalStartObjectId);
        const std::vector<IgEvent> seen = scene.events.taken();
        // An assertion that ends the test, because the next lines read the first element.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].code, IG_EVENT_SELECT_BUTTON);
        EXPECT_EQ(seen[0].button, to);
        // A move hides nothing of the new button's group.
        for (u16 id : {10, 11, 12, 13, 14, 15}) EXPECT_NE(scene.button(id)->state, kIgButtonHidden) << id;
        from = to;
    }
}

// The faces' fills (the writer's palette entries) and page 1's face size.
constexpr u8 kNormalFill = 1;
constexpr u8 kSelectedFill = 2;
constexpr int kFaceWidth = 200;
constexpr int kFaceHeight = 60;

TEST(IgMove, RedrawsBothButtons) {
    IgScene scene;
    ASSERT_NE(scene.ig, nullptr);
    ShowPage(scene, 1, {11}, 10);
    // Both faces of both buttons get an object with its own fill, so one pixel tells which face
    // was drawn last.
    for (u16 id : {10, 11}) {
        scene.object(scene.button(id)->normalStartObjectId, kFaceWidth, kFaceHeight, kNormalFill);
        scene.object(scene.button(id)->selectedStartObjectId, kFaceWidth, kFaceHeight, kSelectedFill);
    }
    IDirectFBSurface* plane = scene.ig->planes[0]->surface;
    // Samples the middle of the face, 100 pixels right and 30 down from the button's corner, well
    // away from its edges.
    const auto centre = [&](u16 id) {
        const _tag_Button* b = scene.button(id);
        return Lut8At(plane, b->x + kFaceWidth / 2, b->y + kFaceHeight / 2);
    };
    // Both buttons are drawn and checked first, so the colours swapped afterwards can only be the
    // move's work.
    ASSERT_EQ(IGRenderButtonLocked(scene.ig, scene.button(10), kIgDrawButton), IG_STATUS_OK);
    ASSERT_EQ(IGRenderButtonLocked(scene.ig, scene.button(11), kIgDrawButton), IG_STATUS_OK);
    ASSERT_EQ(centre(10), kSelectedFill);
    ASSERT_EQ(centre(11), kNormalFill);

    EXPECT_EQ(IGRenderButtonMove(scene.ig, kRight), IG_STATUS_OK);
    EXPECT_EQ(centre(10), kNormalFill);
    EXPECT_EQ(centre(11), kSelectedFill);
}

struct StayCase {
    const char* name;
    u32 direction;
    void (*setUp)(IgScene&);
    u32 status;
    std::string line;  // empty: none expected
};

TEST(IgMove, KeepsTheSelection) {
    const StayCase cases[] = {
        {"to itself", kLeft, [](IgScene&) {}, IG_STATUS_OK, ""},
        {"to a hidden neighbour", kDown, [](IgScene&) {}, IG_STATUS_OK,
         "IGRenderButtonMove(): Attempted to move to disabled button\n"},
        {"beyond the ids", kRight, [](IgScene& s) { s.button(1)->rightButtonId = kIgButtonIdLimit; },
         IG_STATUS_OK, ""},
        {"to no button", kRight, [](IgScene& s) { s.button(1)->rightButtonId = 99; }, IG_STATUS_OK, ""},
        {"while activated", kUp,
         [](IgScene& s) {
             // Button 3 is made visible first, so that a hidden target cannot be what holds the
             // selection here.
             s.put(3, kIgButtonNormal);
             s.put(1, kIgButtonActivated);
         },
         IG_STATUS_OK, ""},
        {"no such direction", 4, [](IgScene&) {}, IG_STATUS_FAILURE,
         "IGRenderButtonMove(): Invalid movement direction\n"},
    };
    for (const StayCase& c : cases) {
        SCOPED_TRACE(c.name);
        IgScene scene;
        ASSERT_NE(scene.ig, nullptr);
        ShowPage(scene, 0, {}, 1);
        c.setUp(scene);
        // Read after the row's set-up, because one row leaves button 1 activated and the move must
        // keep that state too.
        const u32 state = scene.button(1)->state;
        LogCapture log;
        EXPECT_EQ(IGRenderButtonMove(scene.ig, c.direction), c.status);
        if (!c.line.empty()) {
            EXPECT_TRUE(log.contains(c.line)) << log.text();
        }
        EXPECT_EQ(scene.selected(), 1);
        EXPECT_EQ(scene.button(1)->state, state);
        EXPECT_TRUE(scene.events.taken().empty());
    }
}

}  // namespace
