// The IG user operations as stream control calls them: a null handle is
// refused by name, queued operations answer 0x70000 whatever the renderer
// makes of them, and a set button and page the renderer did not follow
// tells the navigator what was asked for.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ig_buttons.h"
#include "ig_scene.h"
#include "recorders/log_capture.h"
#include "os/os.h"
#include "runtime/wait_until.h"

namespace {

struct Operation {
    const char* name;
    std::function<u32(tag_IGInfo*)> call;
};

const std::vector<Operation>& Operations() {
    static const std::vector<Operation> all{
        {"IGButtonSelect", [](tag_IGInfo* ig) { return IGButtonSelect(ig, 1, 0); }},
        {"IGButtonActivate", [](tag_IGInfo* ig) { return IGButtonActivate(ig); }},
        {"IGButtonActivateComplete", [](tag_IGInfo* ig) { return IGButtonActivateComplete(ig, nullptr); }},
        {"IGButtonEnable", [](tag_IGInfo* ig) { return IGButtonEnable(ig, 1); }},
        {"IGButtonDisable", [](tag_IGInfo* ig) { return IGButtonDisable(ig, 1); }},
        {"IGButtonLeft", [](tag_IGInfo* ig) { return IGButtonLeft(ig); }},
        {"IGButtonRight", [](tag_IGInfo* ig) { return IGButtonRight(ig); }},
        {"IGButtonUp", [](tag_IGInfo* ig) { return IGButtonUp(ig); }},
        {"IGButtonDown", [](tag_IGInfo* ig) { return IGButtonDown(ig); }},
        {"IGPopupOn", [](tag_IGInfo* ig) { return IGPopupOn(ig); }},
        {"IGPopupOff", [](tag_IGInfo* ig) { return IGPopupOff(ig); }},
        {"IGSetButtonPage", [](tag_IGInfo* ig) { return IGSetButtonPage(ig, 1, 0, 3); }},
        {"IGResetUserTimeout", [](tag_IGInfo* ig) { return IGResetUserTimeout(ig); }},
        {"IGAnimateActivatedButton", [](tag_IGInfo* ig) { return IGAnimateActivatedButton(ig, nullptr); }},
    };
    return all;
}

TEST(IgUserOperations, NullHandleIsRefusedByName) {
    for (const Operation& op : Operations()) {
        SCOPED_TRACE(op.name);
        LogCapture log;
        EXPECT_EQ(op.call(nullptr), IG_STATUS_INVALID_HANDLE);
        EXPECT_TRUE(log.contains(std::string(op.name) + ": Invalid handle")) << log.text();
    }
}

// The messenger runs what was queued once the caller lets it.
void LetQueuedRun() { OS_TaskDelayMsec(50); }

TEST(IgUserOperations, QueuedOperationsAnswerOnceQueued) {
    IgScene scene;
    ASSERT_NE(scene.ig, nullptr);
    // Stopped: the renderer refuses each, which a queued caller never sees.
    ASSERT_EQ(IGStop(scene.ig), IG_STATUS_OK);
    LogCapture log;
    EXPECT_EQ(IGPopupOn(scene.ig), IG_STATUS_OK);
    EXPECT_EQ(IGPopupOff(scene.ig), IG_STATUS_OK);
    EXPECT_EQ(IGResetUserTimeout(scene.ig), IG_STATUS_OK);
    EXPECT_EQ(IGAnimateActivatedButton(scene.ig, nullptr), IG_STATUS_OK);
    EXPECT_EQ(IGButtonActivateComplete(scene.ig, nullptr), IG_STATUS_OK);
    LetQueuedRun();
    for (const char* refused :
         {"IGRenderPopupOn(): Return IG_STATUS_NOT_RUNNING", "IGRenderPopupOff(): IG_STATUS_NOT_RUNNING",
          "IGRenderAnimateActivatedButton(): Return IG_STATUS_NOT_RUNNING"})
        EXPECT_TRUE(log.contains(refused)) << refused;
}

TEST(IgUserOperations, PopupOnAndOffReachTheirOwnRenderer) {
    IgScene scene("popup");
    ASSERT_NE(scene.ig, nullptr);
    // As presenting the preloaded pop-up leaves it: current, nothing shown.
    scene.install(scene.load(0));
    IGTakeLock(scene.ig->icsLock);
    scene.ig->activePage = nullptr;
    scene.ig->popupOn = 0;
    OS_SemGive(scene.ig->icsLock);
    EXPECT_EQ(IGPopupOn(scene.ig), IG_STATUS_OK);
    EXPECT_TRUE(WaitUntil([&] { return scene.ig->popupOn == 1; }));
    EXPECT_EQ(IGPopupOff(scene.ig), IG_STATUS_OK);
    EXPECT_TRUE(WaitUntil([&] { return scene.ig->popupOn == 0; }));
}

TEST(IgUserOperations, SetButtonPageNotFollowedReportsWhatWasAsked) {
    struct Case {
        u32 flags;
        std::vector<u32> codes;
    };
    // Running without a composition: the renderer refuses every set button
    // and page. Bits above the two flags are not flags.
    const u32 page = IG_EVENT_ACTIVATE_PAGE_REPORTED;
    const u32 button = IG_EVENT_SELECT_BUTTON_SILENT;
    for (const Case& c :
         std::vector<Case>{{0, {}}, {4, {}}, {1, {page}}, {2, {button}}, {3, {page, button}}}) {
        SCOPED_TRACE(c.flags);
        IgScene scene;
        ASSERT_NE(scene.ig, nullptr);
        EXPECT_EQ(IGSetButtonPage(scene.ig, 0x10000 | 12, 0x7F01, c.flags), IG_STATUS_OK);
        LetQueuedRun();
        const std::vector<IgEvent> seen = scene.events.taken();
        EXPECT_EQ(scene.events.codes(), c.codes);
        for (const IgEvent& e : seen)
            EXPECT_EQ(e.code == page ? e.page : e.button, e.code == page ? 1u : 12u);
    }
}

// The writer's menu on screen: each operation reaches the renderer with its
// own arguments.
class IgUserOperationsRouted : public IgButtons {
protected:
    // Every button of page `index` shown normal, none selected, so that any
    // neighbour can be moved to.
    void showAll(u8 index) {
        showPage(index);
        IGTakeLock(ig()->icsLock);
        IGPage& page = ics->pages[index];
        for (u32 g = 0; g < page.groupCount; ++g)
            for (u32 b = 0; b < page.groups[g].buttonCount; ++b)
                IGSetButtonState(&page.groups[g].buttons[b], kIgButtonNormal);
        OS_SemGive(ig()->icsLock);
    }
    u16 selectedId() {
        IGTakeLock(ig()->icsLock);
        const u16 id = ig()->selectedButton ? ig()->selectedButton->buttonId : kIgNoButton;
        OS_SemGive(ig()->icsLock);
        return id;
    }
};

TEST_F(IgUserOperationsRouted, SelectionTakesTheLowSixteenBitsAndTheType) {
    showAll(0);
    // Whole, the value is no numeric select value (those end below 10000).
    EXPECT_EQ(IGButtonSelect(ig(), 0x10002, 1), IG_STATUS_OK);
    EXPECT_EQ(selectedId(), 2);
    showAll(0);  // the selection hid the rest of its group
    EXPECT_EQ(IGButtonSelect(ig(), 0x20003, 1), IG_STATUS_OK);
    EXPECT_EQ(selectedId(), 3);
    std::vector<u16> selected;
    for (const IgEvent& e : scene.events.taken())
        if (e.code == IG_EVENT_SELECT_BUTTON) selected.push_back(e.button);
    EXPECT_EQ(selected, (std::vector<u16>{2, 3}));
    // The renderer selects by number only: a selection by id is refused.
    LogCapture log;
    EXPECT_EQ(IGButtonSelect(ig(), 2, 0), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("IGRenderButtonSelect(): Invalid Button Type")) << log.text();
    EXPECT_EQ(selectedId(), 3);
}

TEST_F(IgUserOperationsRouted, EachMoveFollowsItsOwnNeighbour) {
    struct Case {
        const char* name;
        u32 (*move)(tag_IGInfo*);
        u8 page;
        u16 from, to;
    };
    // Page 0's buttons are their own left and right neighbours, page 1's
    // first button has different left and right ones.
    for (const Case& c : std::vector<Case>{{"up", IGButtonUp, 0, 2, 1},
                                           {"down", IGButtonDown, 0, 2, 3},
                                           {"left", IGButtonLeft, 1, 10, 12},
                                           {"right", IGButtonRight, 1, 10, 11}}) {
        SCOPED_TRACE(c.name);
        showAll(c.page);
        select(c.from);
        EXPECT_EQ(c.move(ig()), IG_STATUS_OK);
        EXPECT_EQ(selectedId(), c.to);
    }
}

TEST_F(IgUserOperationsRouted, EnableAndDisableTakeTheLowSixteenBits) {
    EXPECT_EQ(IGButtonEnable(ig(), 0x10003), IG_STATUS_OK);
    EXPECT_EQ(scene.button(3)->state, kIgButtonNormal);
    EXPECT_EQ(scene.button(1)->state, kIgButtonHidden) << "its group shows one button";
    EXPECT_EQ(IGButtonDisable(ig(), 0x10003), IG_STATUS_OK);
    EXPECT_EQ(scene.button(3)->state, kIgButtonHidden);
}

TEST_F(IgUserOperationsRouted, ActivationAndItsCompletion) {
    select(2);
    EXPECT_EQ(IGButtonActivate(ig()), IG_STATUS_OK);
    const std::vector<IgEvent> seen = scene.events.taken();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().code, IG_EVENT_BUTTON_ACTIVATED);
    EXPECT_EQ(seen.back().button, 2u);
    ASSERT_NE(seen.back().activation, nullptr);
    EXPECT_EQ(scene.button(2)->state, kIgButtonActivated);
    // Handing the record back frees it (the rig finds any memory left).
    EXPECT_EQ(IGButtonActivateComplete(ig(), seen.back().activation), IG_STATUS_OK);
    LetQueuedRun();
    LetQueuedRun();
    LetQueuedRun();
    EXPECT_EQ(scene.button(2)->state, kIgButtonSelected);
}

TEST_F(IgUserOperationsRouted, SetButtonPageFollowedReportsNothingMore) {
    EXPECT_EQ(IGSetButtonPage(ig(), 11, 1, 3), IG_STATUS_OK);
    LetQueuedRun();
    IGTakeLock(ig()->icsLock);
    ASSERT_NE(ig()->activePage, nullptr);
    EXPECT_EQ(ig()->activePage->pageId, 1u);
    OS_SemGive(ig()->icsLock);
    EXPECT_EQ(selectedId(), 11);
    for (const u32 code : scene.events.codes()) {
        EXPECT_NE(code, IG_EVENT_ACTIVATE_PAGE_REPORTED);
        EXPECT_NE(code, IG_EVENT_SELECT_BUTTON_SILENT);
    }
}

}  // namespace
