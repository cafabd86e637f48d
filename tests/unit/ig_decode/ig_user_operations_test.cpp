// The IG user operations as stream control calls them: a null handle is
// refused by name, queued operations answer 0x70000 whatever the renderer
// makes of them, and a set button and page the renderer did not follow
// tells the navigator what was asked for.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ig_scene.h"
#include "log_capture.h"
#include "os/os.h"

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
    // Stopped: every renderer function refuses, which a queued caller never sees.
    ASSERT_EQ(IGStop(scene.ig), IG_STATUS_OK);
    EXPECT_EQ(IGPopupOn(scene.ig), IG_STATUS_OK);
    EXPECT_EQ(IGPopupOff(scene.ig), IG_STATUS_OK);
    EXPECT_EQ(IGResetUserTimeout(scene.ig), IG_STATUS_OK);
    EXPECT_EQ(IGAnimateActivatedButton(scene.ig, nullptr), IG_STATUS_OK);
    EXPECT_EQ(IGButtonActivateComplete(scene.ig, nullptr), IG_STATUS_OK);
    LetQueuedRun();
}

TEST(IgUserOperations, SetButtonPageNotFollowedReportsWhatWasAsked) {
    struct Case {
        u32 flags;
        std::vector<u32> codes;
    };
    // Running without a composition: the renderer refuses every set button
    // and page. Bits above the two flags are not flags.
    for (const Case& c : std::vector<Case>{{0, {}}, {4, {}}, {1, {IG_EVENT_ACTIVATE_PAGE_REPORTED}}}) {
        SCOPED_TRACE(c.flags);
        IgScene scene;
        ASSERT_NE(scene.ig, nullptr);
        EXPECT_EQ(IGSetButtonPage(scene.ig, 0x10000 | 12, 0x7F01, c.flags), IG_STATUS_OK);
        LetQueuedRun();
        const std::vector<IgEvent> seen = scene.events.taken();
        EXPECT_EQ(scene.events.codes(), c.codes);
        if (!seen.empty()) {
            EXPECT_EQ(seen[0].page, 1u) << "the low 8 bits of the page word";
        }
    }
}

}  // namespace
