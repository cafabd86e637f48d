// Loading an interactive composition as the view's composition under
// construction: which compositions an epoch takes, what an epoch start
// clears, and refusals that leave nothing under construction.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "ig_decode/render/ig_render.h"
#include "ig_rig.h"
#include "ig_segments.h"
#include "recorders/log_capture.h"

namespace {

// Encodes a composition of one page, one group and one button, passes its bytes to IGLoadICS and
// checks what the parser then holds under construction. The tests share the fixture's running
// decoder: load() leaves its result in the parser's building pointer, and show() moves that to
// current[0], so that a later load meets a composition already on screen. The model is preloaded,
// so the bytes carry no composition or selection timeout.
igseg::Composition Menu(u16 number, u8 state) {
    igseg::Composition c;
    c.number = number;
    c.state = state;
    c.model = kIgStreamModelPreloaded;
    igseg::Button button;
    button.id = 1;
    igseg::Group group;
    group.defaultValid = 1;
    group.buttons = {button};
    igseg::Page page;
    page.groups = {group};
    c.pages = {page};
    return c;
}

class IgLoadIcs : public ::testing::Test {
protected:
    void SetUp() override {
        ig_ = rig_.run();
        ASSERT_NE(ig_, nullptr);
        parser_ = ig_->parsers[0];
    }
    // Also run between cases inside a test, so both pointers are nulled after the free; otherwise
    // the next run would free the same composition again.
    void TearDown() override {
        IGFreeICS(parser_->building);
        parser_->building = nullptr;
        IGFreeICS(ig_->current[0]);
        ig_->current[0] = nullptr;
    }
    u32 load(const igseg::Composition& c, u32 pts = 4500, u8 flags = 2) {
        const igseg::Bytes body = igseg::CompositionBody(c);
        return IGLoadICS(ig_, body.data(), static_cast<u32>(body.size()), pts, flags, false);
    }
    // What is under construction now becomes what is on screen.
    void show() {
        // The composition shown before is freed before its pointer is overwritten. Clearing
        // building afterwards completes the hand-over, so TearDown does not free one composition
        // through two pointers.
        IGFreeICS(ig_->current[0]);
        ig_->current[0] = parser_->building;
        parser_->building = nullptr;
    }
    int building() const { return parser_->building ? parser_->building->compositionNumber : -1; }

    IgRig rig_;
    tag_IGInfo* ig_ = nullptr;
    tag_IGPARSE* parser_ = nullptr;
};

TEST_F(IgLoadIcs, AnEpochTakesOnlyWhatStartsContinuesOrRefreshesIt) {
    struct Case {
        const char* what;
        u8 state;
        u16 number;
        bool showFirst;  // an epoch-start composition 7 on screen before
        int building;    // composition number under construction after; -1 none
    };
    const std::vector<Case> cases = {
        {"normal case before any epoch", kIgNormalCase, 7, false, -1},
        {"acquisition point starts an epoch", kIgAcquisitionPoint, 7, false, 7},
        {"epoch continue starts an epoch", kIgEpochContinue, 7, false, 7},
        {"acquisition point of what is shown", kIgAcquisitionPoint, 7, true, -1},
        {"acquisition point with a new number", kIgAcquisitionPoint, 8, true, 8},
        {"normal case within the epoch", kIgNormalCase, 7, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the shared rig back to nothing built and nothing shown; with epochStarted reset as
        // well, a case does not inherit the epoch of the one before.
        TearDown();
        parser_->epochStarted = 0;
        if (c.showFirst) {
            ASSERT_EQ(load(Menu(7, kIgEpochStart)), IG_STATUS_OK);
            show();
        }
        // A composition that is passed over still returns OK, so building() and not the status
        // tells whether it was taken.
        EXPECT_EQ(load(Menu(c.number, c.state)), IG_STATUS_OK);
        EXPECT_EQ(building(), c.building);
        // Groups as (building or showFirst) ? 1 : 0. The normal case before any epoch has -1 and
        // false, giving 0; the acquisition point of what is shown has -1 and true, giving 1.
        EXPECT_EQ(parser_->epochStarted, c.building >= 0 || c.showFirst ? 1 : 0);
    }
}

TEST_F(IgLoadIcs, EpochStartClearsObjectsAndPalettes) {
    ig_->palettes[3].version = 5;
    ig_->palettes[3].entries[0][1] = 0x12;
    parser_->objects[9].present = 1;
    parser_->objects[9].version = 4;
    parser_->pixelBytesInUse = 100;
    ASSERT_EQ(load(Menu(1, kIgAcquisitionPoint)), IG_STATUS_OK);
    EXPECT_EQ(parser_->objects[9].present, 1) << "an acquisition point keeps the epoch's objects";
    ASSERT_EQ(load(Menu(2, kIgEpochStart)), IG_STATUS_OK);
    EXPECT_EQ(parser_->objects[9].present, 0);
    EXPECT_EQ(parser_->pixelBytesInUse, 0u);
    EXPECT_EQ(ig_->palettes[3].version, 0);
    // A cleared palette is not all zero bytes: its version goes to 0, but this byte goes to 0xFF.
    EXPECT_EQ(ig_->palettes[3].entries[0][1], 0xFF);
    EXPECT_EQ(building(), 2);
}

TEST_F(IgLoadIcs, TimeComesFromThePesHeader) {
    LogCapture log;
    ASSERT_EQ(load(Menu(1, kIgEpochStart), 0x12345, 3), IG_STATUS_OK);
    EXPECT_EQ(parser_->building->presentationTime, 0x12345u);
    EXPECT_FALSE(log.contains("there is no PTS"));
    // The same time is passed again, but with flags 0 it is ignored and 0 is stored.
    ASSERT_EQ(load(Menu(1, kIgEpochStart), 0x12345, 0), IG_STATUS_OK);
    EXPECT_EQ(parser_->building->presentationTime, 0u);
    EXPECT_TRUE(log.contains("IGLoadICS(): there is no PTS time given to the ICS from PES header"));
}

TEST_F(IgLoadIcs, RefusalsLeaveNothingUnderConstruction) {
    igseg::Composition cut = Menu(2, kIgEpochStart);
    cut.pageCount = 3;  // two pages more than the segment holds
    igseg::Composition tooManyCommands = Menu(3, kIgEpochStart);
    tooManyCommands.pages[0].groups[0].buttons[0].commandCount = 256;
    for (const igseg::Composition& bad : {cut, tooManyCommands}) {
        // A good load comes first so that the refused one has something to discard; on an empty
        // parser the null check below would prove nothing.
        ASSERT_EQ(load(Menu(1, kIgEpochStart)), IG_STATUS_OK);
        EXPECT_EQ(load(bad), IG_STATUS_FAILURE);
        EXPECT_EQ(parser_->building, nullptr);
    }
    const igseg::Bytes shortBody(5, 0);
    EXPECT_EQ(IGLoadICS(ig_, shortBody.data(), 5, 0, 2, false), IG_STATUS_FAILURE);

    LogCapture log;
    ASSERT_EQ(IGStop(ig_), IG_STATUS_OK);
    EXPECT_EQ(load(Menu(1, kIgEpochStart)), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("IGLoadICS(): NOT_RUNNING"));
    EXPECT_EQ(parser_->building, nullptr);
}

}  // namespace
