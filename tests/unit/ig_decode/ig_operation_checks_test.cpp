// The checks the button operations make before they act: each refusal's
// answer and log line, in each operation's order, and the ICS lock free
// again afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ig_scene.h"
#include "recorders/log_capture.h"

namespace {

// A table names an operation, the one thing the scene lacks, and the status and log line expected.
// For each row the test builds a new scene, takes that thing away, calls the operation and
// compares the answer. It then checks that no event was sent and that the ICS lock can be taken.
// The order of the checks shows because some scenes lack several things at once, and the answer
// must name the first one the operation looks for.
enum class Lacking { Running, Composition, PopupOn, ActivePage, SelectedButton, SelectionTime };

// The call is wrapped in a std::function so that operations with different arguments can share one
// loop.
struct CheckCase {
    const char* operation;
    std::function<u32(tag_IGInfo*)> call;
    Lacking lacking;
    u32 status;
    std::string line;  // empty: refused without a line
};

// Tries the lock without waiting, so a lock left held gives false and does not hang the test. A
// successful take is given back at once.
bool IcsLockFree(tag_IGInfo* ig) {
    if (OS_SemTakeTrack(ig->icsLock, OS_NO_WAIT, __FILE__, __LINE__) != 0) return false;
    OS_SemGive(ig->icsLock);
    return true;
}

// The scene lacking one thing: a menu with button 1 selected otherwise.
void Prepare(IgScene& scene, Lacking lacking) {
    // Nothing has been installed at this point either, so the not-running answer must win over the
    // one for a missing composition.
    if (lacking == Lacking::Running) {
        ASSERT_EQ(IGStop(scene.ig), IG_STATUS_OK);
        return;
    }
    // A new scene has no composition installed, so leaving it as it is makes this case.
    if (lacking == Lacking::Composition) return;
    scene.install(scene.load(0), 0);
    scene.put(1, kIgButtonSelected);
    if (lacking == Lacking::ActivePage) {
        // The selected button goes with its page. For the move this also fixes an order: both are
        // missing, and the line about the page must be the one logged.
        scene.ig->activePage = nullptr;
        scene.ig->selectedButton = nullptr;
    }
    if (lacking == Lacking::SelectedButton) scene.ig->selectedButton = nullptr;
    if (lacking == Lacking::SelectionTime) scene.ig->selectionTimedOut = 1;
}

TEST(IgOperationChecks, RefuseInTheOperationsOrder) {
    const auto select = [](tag_IGInfo* ig) { return IGRenderButtonSelect(ig, 2, 1); };
    const auto both = [](tag_IGInfo* ig) { return IGButtonSelectAndActivate(ig, 2, 0); };
    const auto move = [](tag_IGInfo* ig) { return IGRenderButtonMove(ig, 3); };
    // The same lack can get different answers: a selection that has timed out gives
    // IG_STATUS_NOTHING from both select operations but IG_STATUS_FAILURE from the move.
    const CheckCase cases[] = {
        {"select", select, Lacking::Running, IG_STATUS_NOT_RUNNING,
         "IGRenderButtonSelect(): IG_STATUS_NOT_RUNNING\n"},
        {"select", select, Lacking::Composition, IG_STATUS_FAILURE,
         "IGRenderButtonSelect(): No Current ICS is valid\n"},
        {"select", select, Lacking::PopupOn, IG_STATUS_OK, ""},
        {"select", select, Lacking::ActivePage, IG_STATUS_NOTHING,
         "IGRenderButtonSelect(): no active page in IG\n"},
        {"select", select, Lacking::SelectionTime, IG_STATUS_NOTHING,
         "IGRenderButtonSelect(): Selection Timeout Fired already\n"},
        {"select and activate", both, Lacking::Running, IG_STATUS_NOT_RUNNING,
         "IGButtonSelectAndActivate(): Return state != RUNNING"},
        {"select and activate", both, Lacking::Composition, IG_STATUS_FAILURE,
         "IGButtonSelectAndActivate(): No Current ICS is valid"},
        {"select and activate", both, Lacking::PopupOn, IG_STATUS_OK, ""},
        {"select and activate", both, Lacking::ActivePage, IG_STATUS_NOTHING,
         "IGButtonSelectAndActivate(): no active page in IG"},
        {"select and activate", both, Lacking::SelectionTime, IG_STATUS_NOTHING,
         "IGButtonSelectAndActivate(): Selection Timeout Fired already"},
        {"move", move, Lacking::Running, IG_STATUS_NOT_RUNNING,
         "IGRenderButtonMove(): Return IG_STATUS_NOT_RUNNING\n"},
        {"move", move, Lacking::Composition, IG_STATUS_FAILURE,
         "IGRenderButtonMove(): No Current ICS is valid\n"},
        {"move", move, Lacking::ActivePage, IG_STATUS_NOTHING,
         "IGRenderButtonMove(): No active page in IG\n"},
        {"move", move, Lacking::PopupOn, IG_STATUS_OK, ""},
        {"move", move, Lacking::SelectedButton, IG_STATUS_NOTHING,
         "IGRenderButtonMove(): No selected button in IG\n"},
        {"move", move, Lacking::SelectionTime, IG_STATUS_FAILURE,
         "IGRenderButtonMove(): Selection Timeout Fired\n"},
    };
    for (const CheckCase& c : cases) {
        // The lack is shown by its position in the enum, counted from 0, so 4 stands for
        // SelectedButton.
        SCOPED_TRACE(std::string(c.operation) + " lacking " + std::to_string(static_cast<int>(c.lacking)));
        IgScene scene(c.lacking == Lacking::PopupOn ? "popup" : "menu");
        ASSERT_NE(scene.ig, nullptr);
        // This case needs the popup stream and button 2 selected, so it is set up here and does
        // not go through Prepare.
        if (c.lacking == Lacking::PopupOn) {
            scene.install(scene.load(0), 0);
            scene.put(2, kIgButtonSelected);
        } else {
            Prepare(scene, c.lacking);
        }
        // Started after the set-up, so that lines logged while stopping or installing do not
        // count. A row without a line requires an empty log.
        LogCapture log;
        EXPECT_EQ(c.call(scene.ig), c.status);
        if (c.line.empty()) {
            EXPECT_EQ(log.text(), "");
        } else {
            EXPECT_TRUE(log.contains(c.line)) << log.text();
        }
        EXPECT_TRUE(scene.events.taken().empty());
        EXPECT_TRUE(IcsLockFree(scene.ig));
    }
}

}  // namespace
