// Pop-up on and off with the writer's pop-up menu: the first page shown
// after its in-effects with its default button selected, the out-effects
// played on the way off, the plane's level and the events in order; an
// always-on menu ignores both.
#include <gtest/gtest.h>

#include <vector>

#include "decoder/standin_graphics.h"
#include "ig_scene.h"
#include "recorders/log_capture.h"
#include "os/os.h"

namespace {

int Level() { return standin::graphics::Layer(bdvd_dfb_ext_layer_ig).level; }
u32 Flips() { return standin::graphics::Layer(bdvd_dfb_ext_layer_ig).flips; }

// The preloaded pop-up as its presentation leaves it: current, nothing shown.
class IgPopup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(scene.ig, nullptr);
        scene.install(scene.load(0));
        ASSERT_TRUE(scene.ig->current[0]->model & kIgPopupModel);
        scene.ig->activePage = nullptr;
        scene.ig->popupOn = 0;
        // The writer's default selected button (2) is hidden behind its
        // group's default valid one, so that nothing would be selected.
        scene.ig->current[0]->pages[0].defaultSelectedButtonId = 1;
    }
    // Runs `operation` on the decoder; the ticks it took.
    template <typename Operation>
    u64 timed(Operation operation, u32 expected = IG_STATUS_OK) {
        const u64 start = OS_GetTicks64();
        EXPECT_EQ(operation(scene.ig), expected);
        return OS_GetTicks64() - start;
    }
    IgScene scene{"popup"};
};

TEST_F(IgPopup, OnShowsTheFirstPageAfterItsInEffects) {
    const u32 flipsBefore = Flips();
    // Two in-effect frames of 22,500 units of 90 kHz.
    EXPECT_EQ(timed(IGRenderPopupOn), 500000u);
    EXPECT_GE(Flips() - flipsBefore, 2u) << "each effect frame flips";
    EXPECT_EQ(scene.ig->popupOn, 1);
    EXPECT_EQ(Level(), IG_DISPLAY_LEVEL);
    ASSERT_EQ(scene.ig->activePage, &scene.ig->current[0]->pages[0]);
    ASSERT_NE(scene.ig->selectedButton, nullptr);
    EXPECT_EQ(scene.ig->selectedButton->buttonId, 1) << "the page's default selected button";
    EXPECT_EQ(scene.ig->selectedButton->state, kIgButtonSelected);
    const std::vector<IgEvent> events = scene.events.taken();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].code, static_cast<u32>(IG_EVENT_ACTIVATE_PAGE));
    EXPECT_EQ(events[0].page, 0);
    EXPECT_EQ(events[1].code, static_cast<u32>(IG_EVENT_SELECT_BUTTON));
    EXPECT_EQ(events[1].button, 1);
}

TEST_F(IgPopup, OffPlaysTheOutEffectsAndHidesThePlane) {
    EXPECT_EQ(timed(IGRenderPopupOn), 500000u);
    _tag_Button* selected = scene.ig->selectedButton;
    ASSERT_NE(selected, nullptr);
    scene.events.clear();
    // One out-effect frame of 45,000 units.
    EXPECT_EQ(timed(IGRenderPopupOff), 500000u);
    EXPECT_EQ(scene.ig->popupOn, 0);
    EXPECT_EQ(Level(), IG_DISPLAY_NO_SHOW);
    EXPECT_EQ(scene.ig->activePage, nullptr);
    EXPECT_EQ(scene.ig->selectedButton, nullptr);
    EXPECT_EQ(selected->state, kIgButtonNormal);
    const std::vector<IgEvent> events = scene.events.taken();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].code, static_cast<u32>(IG_EVENT_ACTIVATE_PAGE));
    EXPECT_EQ(events[0].page, kIgNoButton) << "no page";
    EXPECT_EQ(events[1].code, static_cast<u32>(IG_EVENT_ICS_INVALID));
    // Off again: nothing to play, but the plane is hidden and the navigator told again.
    scene.events.clear();
    EXPECT_EQ(timed(IGRenderPopupOff), 0u);
    EXPECT_EQ(Level(), IG_DISPLAY_NO_SHOW);
    EXPECT_EQ(scene.events.codes(), (std::vector<u32>{IG_EVENT_ACTIVATE_PAGE, IG_EVENT_ICS_INVALID}));
}

TEST_F(IgPopup, PagesMissingOrTheDecoderStopped) {
    LogCapture log;
    tag_InteractiveCompositionSegment* ics = scene.ig->current[0];
    const u8 pages = ics->pageCount;
    ics->pageCount = 0;
    EXPECT_EQ(timed(IGRenderPopupOn), 0u);
    EXPECT_TRUE(log.contains("IGRenderPopupOn(): Page 0 doesn't exist for popup"));
    ics->pageCount = pages;
    EXPECT_EQ(scene.ig->popupOn, 0);
    EXPECT_TRUE(scene.events.taken().empty());
    ASSERT_EQ(IGStop(scene.ig), IG_STATUS_OK);
    timed(IGRenderPopupOn, IG_STATUS_NOT_RUNNING);
    EXPECT_TRUE(log.contains("IGRenderPopupOn(): Return IG_STATUS_NOT_RUNNING"));
    timed(IGRenderPopupOff, IG_STATUS_NOT_RUNNING);
    EXPECT_TRUE(log.contains("IGRenderPopupOff(): IG_STATUS_NOT_RUNNING"));
}

TEST(IgPopupAlwaysOn, BothOperationsChangeNothing) {
    IgScene scene;
    ASSERT_NE(scene.ig, nullptr);
    scene.install(scene.load(0));
    IGPage* page = scene.ig->activePage;
    const int level = Level();
    EXPECT_EQ(IGRenderPopupOn(scene.ig), IG_STATUS_OK);
    EXPECT_EQ(IGRenderPopupOff(scene.ig), IG_STATUS_OK);
    EXPECT_EQ(scene.ig->activePage, page);
    EXPECT_EQ(scene.ig->popupOn, 0);
    EXPECT_EQ(Level(), level);
    EXPECT_TRUE(scene.events.taken().empty());
}

}  // namespace
