// The renderer on the sub-picture layer: run-length decoding, geometry and
// colours after the flip, clearing what a new area leaves uncovered, the
// highlight, line-control rows, clipping to the layer (also one that stream
// control made smaller) and one flip per burst of changes.
#include <directfb.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "decoder/standin_graphics.h"
#include "recorders/log_capture.h"
#include "spu_render_fixture.h"

namespace {

using Expect = std::function<u32(u32 x, u32 y)>;

// Every pixel of the window [x0, x1) x [y0, y1) of the layer against `expect`.
void ExpectWindow(u32 x0, u32 y0, u32 x1, u32 y1, const Expect& expect) {
    const auto shown = SpuGraphicsRig::Shown();
    ASSERT_GE(shown.width, x1);
    ASSERT_GE(shown.height, y1);
    u32 wrong = 0;
    for (u32 y = y0; y < y1; ++y)
        for (u32 x = x0; x < x1; ++x)
            if (shown.at(x, y) != expect(x, y) && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): 0x" << std::hex << shown.at(x, y)
                              << ", expected 0x" << expect(x, y);
    EXPECT_EQ(wrong, 0u);
}

bool Inside(u32 x, u32 y, u32 ax, u32 ay, u32 aw, u32 ah) {
    return x >= ax && x < ax + aw && y >= ay && y < ay + ah;
}

u32 Count(const std::string& text, const std::string& fragment) {
    u32 n = 0;
    for (auto at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}

// The 4-, 8-, 12- and 16-bit codes, each at both ends of its range, then the
// end-of-line code for the rest of the line.
TEST_F(SpuRenderTest, RunLengthCodesOfEveryLengthDecodeToTheirRuns) {
    struct Case {
        u32 run;
        u32 value;
    };
    for (const Case c : {Case{1, 1}, Case{3, 2}, Case{4, 3}, Case{15, 1}, Case{16, 2}, Case{63, 3},
                         Case{64, 1}, Case{255, 2}}) {
        SCOPED_TRACE("run " + std::to_string(c.run));
        FieldWriter top, bottom;
        top.run(c.run, c.value);
        top.toLineEnd(3);
        top.endLine();
        bottom.toLineEnd(1);  // 16 zero bits but the value: the whole line
        bottom.endLine();
        loadUnit(top, bottom, 10, 20, 300, 2);
        decodeAndDraw();
        ExpectWindow(0, 18, 320, 24, [&](u32 x, u32 y) -> u32 {
            if (!Inside(x, y, 10, 20, 300, 2)) return 0;
            if (y == 21) return Grey(1, 255);
            return Grey(x - 10 < c.run ? c.value : 3, 255);
        });
    }
}

TEST_F(SpuRenderTest, FieldsAlternateRowsAndEachLineStartsOnAByte) {
    FieldWriter top, bottom;
    for (u32 line = 0; line < 3; ++line) {  // top: rows 0, 2, 4 in odd nibble counts
        top.run(1, 1);
        top.run(2, 2);
        top.toLineEnd(3);
        top.endLine();
    }
    for (u32 line = 0; line < 3; ++line) {  // bottom: rows 1, 3, 5
        bottom.run(5, 2);
        bottom.toLineEnd(0);
        bottom.endLine();
    }
    loadUnit(top, bottom, 100, 50, 16, 6);
    decodeAndDraw();
    ExpectWindow(90, 45, 130, 60, [](u32 x, u32 y) -> u32 {
        if (!Inside(x, y, 100, 50, 16, 6)) return 0;
        const u32 col = x - 100;
        if ((y - 50) % 2 == 0) return Grey(col < 1 ? 1 : col < 3 ? 2 : 3, 255);
        return Grey(col < 5 ? 2 : 0, 255);
    });
}

TEST_F(SpuRenderTest, ARunPastTheStandardLineLimitIsCutAtTheAreaAndLoggedOnce) {
    FieldWriter top, bottom;
    top.run(255, 1);
    top.run(255, 2);
    top.run(255, 3);  // ends at 765, past 720
    top.endLine();
    bottom.toLineEnd(2);
    bottom.endLine();
    loadUnit(top, bottom, 0, 0, 720, 2);
    LogCapture log;
    decodeAndDraw();
    EXPECT_EQ(Count(log.text(), "invalid line length"), 1u) << log.text();
    ExpectWindow(0, 0, 800, 3, [](u32 x, u32 y) -> u32 {
        if (x >= 720 || y >= 2) return 0;
        if (y == 1) return Grey(2, 255);
        return Grey(x < 255 ? 1 : x < 510 ? 2 : 3, 255);
    });
}

TEST_F(SpuRenderTest, DecodingStopsAtTheSurfacesLastRow) {
    // A one-column area 2000 rows high: far fewer pixels than the surface
    // holds, far more rows.
    FieldWriter top, bottom;
    for (u32 row = 0; row < 2000; ++row) {
        FieldWriter& f = row % 2 == 0 ? top : bottom;
        f.run(1, 1 + row % 3);
        f.endLine();
    }
    loadUnit(top, bottom, 5, 0, 1, 2000);
    decodeAndDraw();
    ExpectWindow(4, 1070, 7, 1080, [](u32 x, u32 y) -> u32 { return x == 5 ? Grey(1 + y % 3, 255) : 0; });
}

TEST_F(SpuRenderTest, FieldOffsetsOutsideThePixelDataAreRefused) {
    loadUniform(1, 0, 0, 10, 2);
    const u32 end = d_->dcsqOffset;
    struct Case {
        u32 top;
        u32 bottom;
    };
    for (const Case c : {Case{2, 4}, Case{4, end + 1}, Case{end + 100, 4}, Case{0xFFFFFFF0u, 4}}) {
        d_->topFieldOffset = c.top;
        d_->bottomFieldOffset = c.bottom;
        LogCapture log;
        EXPECT_EQ(SPURenderRLEDecodePxd(d_.get()), -1) << c.top << ", " << c.bottom;
        EXPECT_TRUE(log.contains("outside the pixel data")) << log.text();
    }
    d_->topFieldOffset = 4;
    d_->bottomFieldOffset = 4;
    d_->dcsqOffset = d_->unitSize + 1;  // a first sequence past the unit
    EXPECT_EQ(SPURenderRLEDecodePxd(d_.get()), -1);
}

// A new area against the one shown: what the new one leaves of the old is
// cleared, nothing else. The layer is first filled with value 3 over a wide
// area so that any clearing outside the old area shows.
TEST_F(SpuRenderTest, ANewAreaClearsExactlyTheStripsItLeavesUncovered) {
    struct Rect {
        u32 x, y, w, h;
    };
    struct Case {
        const char* name;
        Rect shown;
        Rect fresh;
    };
    const Case cases[] = {
        {"smaller inside", {100, 100, 200, 100}, {150, 120, 50, 30}},
        {"shifted down right", {100, 100, 100, 100}, {150, 150, 100, 100}},
        {"shifted up left", {100, 100, 100, 100}, {60, 70, 100, 100}},
        {"disjoint", {100, 100, 50, 50}, {250, 250, 20, 20}},
        {"covering", {120, 120, 50, 50}, {100, 100, 100, 100}},
        {"same", {100, 100, 100, 100}, {100, 100, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d_->displayState = SPU_DISPLAY_NONE;
        loadUniform(3, 0, 0, 400, 400);
        decodeAndDraw();
        loadUniform(1, c.fresh.x, c.fresh.y, c.fresh.w, c.fresh.h);
        d_->displayState = SPU_DISPLAY_DRAWN;
        const u32 shown[4] = {c.shown.x, c.shown.y, c.shown.w, c.shown.h};
        std::copy(shown, shown + 4, d_->shownArea);
        decodeAndDraw();
        ExpectWindow(0, 0, 420, 420, [&](u32 x, u32 y) -> u32 {
            if (Inside(x, y, c.fresh.x, c.fresh.y, c.fresh.w, c.fresh.h)) return Grey(1, 255);
            if (Inside(x, y, c.shown.x, c.shown.y, c.shown.w, c.shown.h)) return 0;
            return x < 400 && y < 400 ? Grey(3, 255) : 0;
        });
    }
}

TEST_F(SpuRenderTest, NothingIsClearedWhileNoUnitIsOnTheLayer) {
    loadUniform(3, 0, 0, 300, 300);
    decodeAndDraw();
    loadUniform(1, 100, 100, 10, 10);
    d_->displayState = SPU_DISPLAY_WAITING;
    d_->shownArea[0] = 0, d_->shownArea[1] = 0, d_->shownArea[2] = 300, d_->shownArea[3] = 300;
    decodeAndDraw();
    ExpectWindow(0, 0, 300, 300,
                 [](u32 x, u32 y) -> u32 { return Grey(Inside(x, y, 100, 100, 10, 10) ? 1 : 3, 255); });
}

// The highlight word: palette entries 9 (pattern) .. and contrasts; the
// highlight colours of the pattern value replace it inside the rectangle.
TEST_F(SpuRenderTest, TheHighlightIsBlittedWhereItMeetsTheArea) {
    u32 colours[4] = {};
    // Entries: emphasis 2 = 12, emphasis 1 = 11, pattern = 10, background = 9; contrasts 15, 15, 15, 0.
    ASSERT_EQ(SPURenderSetHLIColorsDVD(d_.get(), 0xCBA9FFF0u, colours), 0);
    EXPECT_EQ(colours[1], Grey(10, 240));
    struct Case {
        const char* name;
        u16 hx0, hx1, hy0, hy1;
        bool drawn;
        u32 x1, x2, y1, y2;  // the rectangle that takes the highlight
    };
    const Case cases[] = {
        {"inside", 120, 150, 110, 130, true, 120, 150, 110, 130},
        {"partly outside", 50, 150, 80, 120, true, 100, 150, 100, 120},
        {"outside", 300, 400, 300, 400, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadUniform(1, 100, 100, 100, 50);
        d_->highlight = 1;
        d_->highlightArea[0] = c.hx0;
        d_->highlightArea[1] = c.hx1;
        d_->highlightArea[2] = c.hy0;
        d_->highlightArea[3] = c.hy1;
        LogCapture log;
        decodeAndDraw();
        EXPECT_EQ(log.contains("SPURenderDraw(line "), !c.drawn) << log.text();
        EXPECT_EQ(log.contains("HLI is outside screen area!!"), !c.drawn);
        ExpectWindow(90, 90, 210, 160, [&](u32 x, u32 y) -> u32 {
            if (!Inside(x, y, 100, 100, 100, 50)) return 0;
            if (c.drawn && x >= c.x1 && x < c.x2 && y >= c.y1 && y < c.y2) return Grey(10, 240);
            return Grey(1, 255);
        });
        clearLayer();
    }
}

// Rows 103..105 change colour at columns 100 and 150; the rest keep the current colours.
TEST_F(SpuRenderTest, LineControlRowsTakeTheColoursOfTheirChangePoints) {
    const u8 colcon[] = {
        0x00, 0x67, 0x20, 0x69,              // lines 103..105 (0x67, 0x69), two points
        0x00, 0x64, 0x00, 0x50, 0x00, 0xF0,  // from column 100: pattern entry 5, contrast 15
        0x00, 0x96, 0x00, 0x60, 0x00, 0x80,  // from column 150: pattern entry 6, contrast 8
        0x0F, 0xFF, 0xFF, 0xFF,
    };
    ASSERT_EQ(SPURenderSetPixelControlData(d_.get(), colcon, sizeof colcon), 0);
    loadUniform(1, 80, 100, 120, 10);
    decodeAndDraw();
    ExpectWindow(70, 95, 210, 115, [](u32 x, u32 y) -> u32 {
        if (!Inside(x, y, 80, 100, 120, 10)) return 0;
        if (y < 103 || y > 105 || x < 100) return Grey(1, 255);
        return x < 150 ? Grey(5, 240) : Grey(6, 128);
    });
}

// Areas from 11-bit fields reach 2047; an end before its start wraps the width.
TEST_F(SpuRenderTest, AreasAreClippedToTheLayerOnEveryPath) {
    const u8 colcon[] = {0x04, 0x30, 0x17, 0xFF, 0x07, 0x80, 0x00, 0x70, 0x00, 0xF0, 0x0F, 0xFF, 0xFF, 0xFF};
    for (const bool lineControl : {false, true}) {
        SCOPED_TRACE(lineControl ? "line control" : "plain blit");
        if (lineControl) {
            ASSERT_EQ(SPURenderSetPixelControlData(d_.get(), colcon, sizeof colcon), 0);
        }
        loadUniform(2, 1900, 1070, 147, 40);  // lines 1072..2047 change from column 1920 on: none shown
        d_->lineWidthLimit = kSpuExtendedLineLimit;
        decodeAndDraw();
        ExpectWindow(1890, 1060, 1920, 1080,
                     [](u32 x, u32 y) -> u32 { return Inside(x, y, 1900, 1070, 20, 10) ? Grey(2, 255) : 0; });
        clearLayer();
    }
    SPURenderSetPixelControlData(d_.get(), nullptr, 0);
    loadUniform(2, 500, 500, 10, 10);
    setArea(500, 500, 0xFFFFFFF0u, 10);  // x end 15 below x start
    ASSERT_EQ(SPURenderRLEDecodePxd(d_.get()), 0);
    EXPECT_EQ(SPURenderDraw(d_.get()), 0);
    setArea(500, 500, 10, 0xFFFFFFFEu);
    EXPECT_EQ(SPURenderDraw(d_.get()), 0);
    settle();
    ExpectWindow(0, 0, 1920, 1080, [](u32, u32) -> u32 { return 0; });
}

// Stream control may give the layer a smaller source size while the renderer
// holds its surface; composition must stay inside the surface's new size.
TEST_F(SpuRenderTest, ALayerMadeSmallerIsNeverWrittenOutside) {
    IDirectFBDisplayLayer* layer = nullptr;
    ASSERT_EQ(pDfb->GetDisplayLayer(pDfb, standin::graphics::kSubpictureLayerId, &layer), DFB_OK);
    ASSERT_EQ(layer->SetCooperativeLevel(layer, DLSCL_ADMINISTRATIVE), DFB_OK);
    DFBDisplayLayerConfig config{};
    config.flags = static_cast<DFBDisplayLayerConfigFlags>(DLCONF_WIDTH | DLCONF_HEIGHT);
    config.width = 720;
    config.height = 576;
    ASSERT_EQ(layer->SetConfiguration(layer, &config), DFB_OK);
    layer->Release(layer);
    const u8 colcon[] = {0x02, 0x00, 0x17, 0xFF, 0x00, 0x00, 0x00, 0x70, 0x00, 0xF0, 0x0F, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(SPURenderSetPixelControlData(d_.get(), colcon, sizeof colcon), 0);  // lines 512..2047
    loadUniform(1, 700, 560, 100, 40);
    decodeAndDraw();
    const auto shown = SpuGraphicsRig::Shown();
    ASSERT_EQ(shown.width, 720u);
    ASSERT_EQ(shown.height, 576u);
    ExpectWindow(690, 550, 720, 576,
                 [](u32 x, u32 y) -> u32 { return Inside(x, y, 700, 560, 20, 16) ? Grey(7, 240) : 0; });
    d_->displayState = SPU_DISPLAY_DRAWN;
    markShown();
    EXPECT_EQ(SPURenderErase(d_.get()), 0);
    settle();
    ExpectWindow(0, 0, 720, 576, [](u32, u32) -> u32 { return 0; });
}

TEST_F(SpuRenderTest, ABurstOfChangesWithinATickEndsInOneFlip) {
    loadUniform(1, 10, 10, 20, 20);
    ASSERT_EQ(SPURenderRLEDecodePxd(d_.get()), 0);
    settle();
    const u32 before = SpuGraphicsRig::Flips();
    ASSERT_EQ(SPURenderDraw(d_.get()), 0);
    markShown();
    ASSERT_EQ(SPURenderErase(d_.get()), 0);
    ASSERT_EQ(SPURenderDraw(d_.get()), 0);
    u8 palette[3] = {235, 128, 128};
    ASSERT_EQ(SPURenderSetPalette(d_.get(), palette, sizeof palette), 0);
    // The virtual clock has not moved: the one-tick timer has not fired yet.
    EXPECT_EQ(SpuGraphicsRig::Flips(), before);
    OS_TaskDelay(2);  // a tick after the last change
    EXPECT_EQ(SpuGraphicsRig::Flips(), before + 1);
    settle();
    EXPECT_EQ(SpuGraphicsRig::Flips(), before + 1);
    ASSERT_EQ(SPURenderErase(d_.get()), 0);
    settle();
    EXPECT_EQ(SpuGraphicsRig::Flips(), before + 2);
}

TEST_F(SpuRenderTest, ErasingClearsTheShownAreaOnly) {
    loadUniform(3, 0, 0, 200, 200);
    decodeAndDraw();
    setArea(50, 60, 20, 30);
    markShown();
    ASSERT_EQ(SPURenderErase(d_.get()), 0);
    settle();
    ExpectWindow(0, 0, 210, 210, [](u32 x, u32 y) -> u32 {
        return Inside(x, y, 50, 60, 20, 30) || x >= 200 || y >= 200 ? 0 : Grey(3, 255);
    });
}

}  // namespace
