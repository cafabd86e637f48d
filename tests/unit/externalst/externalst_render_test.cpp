// The side-file renderer on the sub-picture layer: where lines land, which
// font and colour draw them, what clears the layer, what DirectFB is given,
// and what happens without a renderer or without a font.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "externalst/Source/ExternalST_formats.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "unit/externalst/render_rig.h"

using namespace extst_test;

namespace {

const u8* Bytes(const std::string& s) { return reinterpret_cast<const u8*>(s.c_str()); }

// Where DirectFB's centred string drawing puts a line's ink, from the font's
// own metrics: the pen starts half the advance left of x, the ink rectangle
// is the font's, relative to the pen on the baseline.
InkBox ExpectedInk(IDirectFBFont* font, const std::string& text, int x, int baseline) {
    int width = 0;
    EXPECT_EQ(font->GetStringWidth(font, text.c_str(), -1, &width), DFB_OK);
    DFBRectangle ink{};
    EXPECT_EQ(dfbmap::InkExtents(font, text.c_str(), -1, &ink), DFB_OK);
    const int pen = x - width / 2;
    return {pen + ink.x, baseline + ink.y, pen + ink.x + ink.w, baseline + ink.y + ink.h};
}

bool Near(const InkBox& a, const InkBox& b) {
    const auto close = [](int p, int q) { return p - q <= 1 && q - p <= 1; };
    return close(a.x0, b.x0) && close(a.y0, b.y0) && close(a.x1, b.x1) && close(a.y1, b.y1);
}

}  // namespace

TEST(ExternalSTRender, InitSetsTheDefaultStyleAndClearsTheLayer) {
    RenderRig rig;
    const tagEXTERNALST_INFO& h = rig.handle;
    EXPECT_EQ(h.aui8Color[0], 255);
    EXPECT_EQ(h.aui8Color[1], 255);
    EXPECT_EQ(h.aui8Color[2], 255);
    EXPECT_EQ(h.ui32FontSize, 40u);
    EXPECT_STREQ(h.acFontName, "arial");
    EXPECT_EQ(h.bItalic + h.bBold + h.bUnderline + h.bMultiLine + h.bSurfaceCleared + h.ui32Alignment, 0u);
    const standin::graphics::LayerRecord layer = standin::graphics::Layer(bdvd_dfb_ext_layer_subpicture);
    EXPECT_EQ(layer.width, 1920u);
    EXPECT_EQ(layer.height, 1080u);
    EXPECT_EQ(layer.pixelformat, static_cast<u32>(DSPF_ARGB));
    EXPECT_EQ(layer.level, 1);
    EXPECT_TRUE(InkIn(rig.shown()).empty());
}

// An entry's lines are drawn from the bottom up, as every reader draws them:
// the last on 980, each one above it 50 higher, all centred on 960.
TEST(ExternalSTRender, LinesStackUpFromTheBaselineCentred) {
    RenderRig rig;
    ASSERT_EQ(ExternalSTCreateFontSet(), 0);
    IDirectFBFont* regular = rig.font("TimesNewRoman.ttf");
    ASSERT_NE(regular, nullptr);
    const std::string lines[] = {"Third line", "Second", "First HX"};  // bottom first
    rig.handle.bMultiLine = 1;
    std::vector<InkBox> expected;
    for (const std::string& line : lines) {
        expected.push_back(ExpectedInk(regular, line, 960, rig.handle.i32PosY));
        ASSERT_EQ(ExternalSTRenderDraw(&rig.handle, Bytes(line)), 0);
        rig.handle.i32PosY -= 50;
    }
    const Pixels shown = rig.shown();
    for (size_t i = 0; i < expected.size(); ++i) {
        const InkBox& e = expected[i];
        ASSERT_EQ(e.y1 > (i + 1 < expected.size() ? expected[i + 1].y1 : 0), true);
        // Each line's ink alone: the band between the lines above and below.
        const int top = i + 1 < expected.size() ? expected[i + 1].y1 : 0;
        const int bottom = i > 0 ? expected[i - 1].y0 : kHeight;
        const InkBox seen = InkIn(shown, 0, std::max(top, e.y0 - 2), kWidth, std::min(bottom, e.y1 + 2));
        EXPECT_TRUE(Near(seen, e)) << lines[i] << ": ink " << seen << ", the font says " << e;
    }
    // Nothing outside the three lines.
    const InkBox all = InkIn(shown);
    EXPECT_GE(all.y0, expected.back().y0 - 1);
    EXPECT_LE(all.y1, expected.front().y1 + 1);
}

// Italic lines in the italic font, every line in the entry's colour, each
// pixel as the font draws the line apart. (Debian's DirectFB draws its
// italic attribute upright, so the font in use is asked as well.)
TEST(ExternalSTRender, StyleAndColourAsTheFontDrawsThemApart) {
    struct Case {
        const char* name;
        u32 italic;
        u8 colour[3];
    } const cases[] = {
        {"regular white", 0, {255, 255, 255}},
        {"italic white", 1, {255, 255, 255}},
        {"regular orange", 0, {255, 128, 0}},
        {"italic blue", 1, {0, 0, 255}},
    };
    RenderRig rig;
    ASSERT_EQ(ExternalSTCreateFontSet(), 0);
    ASSERT_NE(gpstItalicFonts, gpstRegFonts);
    IDirectFBFont* regular = rig.font("TimesNewRoman.ttf");
    IDirectFBFont* italic = rig.font("TimesNewRoman.ttf", DFFA_STYLE_ITALIC);
    const std::string text = "Halfway home";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.handle.bItalic = c.italic;
        std::memcpy(rig.handle.aui8Color, c.colour, 3);
        ASSERT_EQ(ExternalSTRenderDraw(&rig.handle, Bytes(text)), 0);
        IDirectFBFont* used = nullptr;
        ASSERT_EQ(WexaSPSurface->GetFont(WexaSPSurface, &used), DFB_OK);
        EXPECT_EQ(used, c.italic ? gpstItalicFonts : gpstRegFonts);
        used->Release(used);
        const Pixels shown = rig.shown();
        EXPECT_TRUE(shown == rig.stringApart(c.italic ? italic : regular, text, 960, 980, c.colour[0],
                                             c.colour[1], c.colour[2]));
        u32 opaque = 0;
        for (u32 p : shown.argb)
            if (p >> 24 == 0xFF) {
                ++opaque;
                ASSERT_EQ(p & 0xFFFFFF, u32{c.colour[0]} << 16 | u32{c.colour[1]} << 8 | c.colour[2]);
            }
        EXPECT_GT(opaque, 100u);
    }
}

// The bar lies under the text: centred text has it centred, right-aligned
// text has it end where the text ends.
TEST(ExternalSTRender, UnderlineUnderCentredAndRightAlignedText) {
    RenderRig rig;
    ASSERT_EQ(ExternalSTCreateFontSet(), 0);
    IDirectFBFont* regular = rig.font("TimesNewRoman.ttf");
    const std::string text = "Underlined";  // nothing below the baseline but the bar
    int width = 0;
    ASSERT_EQ(regular->GetStringWidth(regular, text.c_str(), -1, &width), DFB_OK);
    struct Case {
        u32 alignment;
        int x;
        int barStart;
    } const cases[] = {{0, 960, 960 - width / 2}, {1, 1500, 1500 - width}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        rig.handle.bUnderline = 1;
        rig.handle.ui32Alignment = c.alignment;
        rig.handle.i32PosX = c.x;
        rig.handle.aui8Color[0] = 0;  // the bar is white whatever the text's colour
        ASSERT_EQ(ExternalSTRenderDraw(&rig.handle, Bytes(text)), 0);
        const Pixels shown = rig.shown();
        EXPECT_EQ(InkIn(shown, 0, 982, kWidth, kHeight), (InkBox{c.barStart, 982, c.barStart + width, 986}));
        EXPECT_EQ(shown.at(c.barStart, 983), 0xFFFFFFFFu);
        EXPECT_EQ(shown.at(c.barStart + width - 1, 985), 0xFFFFFFFFu);
    }
}

// The last column and row are cleared too, by the erase and by a draw.
TEST(ExternalSTRender, EraseAndDrawClearTheWholeLayer) {
    RenderRig rig;
    ASSERT_EQ(ExternalSTCreateFontSet(), 0);
    const auto paint = [&] {
        WexaSPSurface->SetColor(WexaSPSurface, 10, 20, 30, 255);
        WexaSPSurface->FillRectangle(WexaSPSurface, 0, 0, kWidth, kHeight);
        WexaSPSurface->Flip(WexaSPSurface, nullptr, DSFLIP_NONE);
        ASSERT_EQ(rig.shown().at(1919, 1079), 0xFF0A141Eu);
    };
    paint();
    const u32 flips = rig.flips();
    ASSERT_EQ(ExternalSTRenderErase(), 0);
    EXPECT_EQ(rig.flips(), flips + 1);
    EXPECT_TRUE(InkIn(rig.shown()).empty());
    paint();
    ASSERT_EQ(ExternalSTRenderDraw(&rig.handle, Bytes("x")), 0);
    const Pixels shown = rig.shown();
    EXPECT_EQ(shown.at(1919, 1079), 0u);
    EXPECT_EQ(shown.at(1919, 0), 0u);
    EXPECT_EQ(shown.at(0, 1079), 0u);
    EXPECT_EQ(rig.handle.bSurfaceCleared, 1u);
}

// DirectFB is only ever given well-formed UTF-8: a byte line that is UTF-8
// already is drawn as it is, any other is Windows-1252; a UTF-8 file's
// ill-formed bytes become U+FFFD.
TEST(ExternalSTRender, TextReachesDirectFBAsUtf8) {
    struct Case {
        const char* name;
        u32 encoding;
        std::string bytes;
        std::string drawn;
    } const cases[] = {
        {"ASCII", EXTST_ENC_BYTES, "Cafe au lait", "Cafe au lait"},
        {"UTF-8 without a mark", EXTST_ENC_BYTES, "Caf\xC3\xA9 \xD0\x96", "Caf\xC3\xA9 \xD0\x96"},
        {"Windows-1252", EXTST_ENC_BYTES, "Caf\xE9 \x80 \x93ok\x94",
         "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cok\xE2\x80\x9D"},
        {"Windows-1252 undefined byte", EXTST_ENC_BYTES, "a\x81z", "a\xEF\xBF\xBDz"},
        {"UTF-8 marked", EXTST_ENC_UTF8, "Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"UTF-8 marked, ill-formed", EXTST_ENC_UTF8, "Caf\xE9!", "Caf\xEF\xBF\xBD!"},
        {"UTF-8 marked, cut lead byte", EXTST_ENC_UTF8, "ab\xE2\x82", "ab\xEF\xBF\xBD"},
    };
    RenderRig rig;
    ASSERT_EQ(ExternalSTCreateFontSet(), 0);
    IDirectFBFont* regular = rig.font("TimesNewRoman.ttf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.handle.ui32Encoding = c.encoding;
        ASSERT_EQ(ExternalSTRenderDraw(&rig.handle, Bytes(c.bytes)), 0);
        const Pixels shown = rig.shown();
        EXPECT_FALSE(InkIn(shown).empty());
        EXPECT_TRUE(shown == rig.stringApart(regular, c.drawn, 960, 980));
    }
}

TEST(ExternalSTRender, WithoutARendererNothingIsTouched) {
    RenderRig rig;
    ASSERT_EQ(ExternalSTCreateFontSet(), 0);
    ASSERT_EQ(ExternalSTRenderUninit(), 0);
    EXPECT_EQ(standin::graphics::LiveObjects().fonts, 0u);
    ASSERT_EQ(ExternalSTCreateFontSet(), 0);  // fonts alone make no renderer
    const u32 flips = rig.flips();
    LogCapture log;
    EXPECT_EQ(ExternalSTRenderDraw(&rig.handle, Bytes("nothing")), -1);
    EXPECT_EQ(ExternalSTRenderErase(), -1);
    rig.handle.ui32Encoding = EXTST_ENC_UTF16LE;
    rig.handle.ui32TextLen = 2;
    EXPECT_EQ(ExternalSTRenderDraw(&rig.handle, Bytes("A")), -1);
    EXPECT_EQ(rig.flips(), flips);
    EXPECT_TRUE(log.errorLines().empty());

    // Without DirectFB or without the layer the renderer does not start.
    IDirectFB* dfb = gpstExtSubFB;
    gpstExtSubFB = nullptr;
    EXPECT_EQ(ExternalSTRenderInit(&rig.handle), -1);
    EXPECT_TRUE(log.contains("ERROR: Subpic surface not created!"));
    gpstExtSubFB = dfb;
    bdvd_dfb_ext_layer* layer = dfb_spu_graphics_layer;
    dfb_spu_graphics_layer = nullptr;
    EXPECT_EQ(ExternalSTRenderInit(&rig.handle), -1);
    EXPECT_TRUE(log.contains("ERROR: Subpiclayer get failed!"));
    dfb_spu_graphics_layer = layer;
    EXPECT_EQ(WexaSPSurface, nullptr);
    EXPECT_EQ(ExternalSTRenderInit(&rig.handle), 0);  // the rig takes it down
}

// The four fonts of the set live until the renderer's teardown; a format's
// uninit leaves the bold regular one, and a second set replaces the first.
TEST(ExternalSTRender, FontSetLifetime) {
    RenderRig rig;
    const u32 before = standin::graphics::LiveObjects().fonts;
    ASSERT_EQ(ExternalSTCreateFontSet(), 0);
    EXPECT_EQ(standin::graphics::LiveObjects().fonts, before + 4);
    for (IDirectFBFont* f : {gpstItalicFonts, gpstRegFonts, gpstItalicFontsBd, gpstRegFontsBd}) {
        int height = 0;
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetHeight(f, &height), DFB_OK);
        EXPECT_GE(height, 55);  // the line height DirectFB gives a 55-pixel font
    }
    ASSERT_EQ(ExternalSTCreateFontSet(), 0);
    EXPECT_EQ(standin::graphics::LiveObjects().fonts, before + 4);
    ExternalSTReleaseFormatFonts();
    EXPECT_EQ(standin::graphics::LiveObjects().fonts, before + 1);
    EXPECT_NE(gpstRegFontsBd, nullptr);
    ASSERT_EQ(ExternalSTCreateFontSet(), 0);
    EXPECT_EQ(standin::graphics::LiveObjects().fonts, before + 4);
    ASSERT_EQ(ExternalSTRenderUninit(), 0);
    EXPECT_EQ(standin::graphics::LiveObjects().fonts, before);
    for (IDirectFBFont* f : {gpstItalicFonts, gpstRegFonts, gpstItalicFontsBd, gpstRegFontsBd})
        EXPECT_EQ(f, nullptr);
    ASSERT_EQ(ExternalSTRenderInit(&rig.handle), 0);
}

// A font file that is missing fails the set with the failed call logged;
// the style it should have drawn draws nothing.
TEST(ExternalSTRender, MissingFontFileDrawsNothing) {
    RenderRig rig;
    std::filesystem::remove(BoxFontPath("TimesNewRoman.ttf"));
    LogCapture log;
    EXPECT_EQ(ExternalSTCreateFontSet(), -1);
    EXPECT_TRUE(log.contains("src/externalst/Source/ExternalST_render <")) << log.text();
    EXPECT_TRUE(log.contains("CreateFont")) << log.text();
    EXPECT_EQ(gpstRegFonts, nullptr);
    EXPECT_EQ(gpstItalicFonts, nullptr);
    EXPECT_NE(gpstRegFontsBd, nullptr);
    const u32 flips = rig.flips();
    EXPECT_EQ(ExternalSTRenderDraw(&rig.handle, Bytes("unseen")), -1);
    EXPECT_EQ(rig.flips(), flips);
    EXPECT_TRUE(InkIn(rig.shown()).empty());
}

// The renderer's whole life, many times over, with the Unicode tables made
// and deleted as the navigator does: nothing of DirectFB or the OS layer is
// left.
TEST(ExternalSTRender, CyclesLeaveNothing) {
    RenderRig rig;
    ASSERT_EQ(ExternalSTRenderUninit(), 0);
    const standin::graphics::Live before = standin::graphics::LiveObjects();
    OsLeakCheck leaks;
    const std::vector<u8> unicode = Utf16(u"A\u3042", false);
    for (int cycle = 0; cycle < 200; ++cycle) {
        ASSERT_EQ(ExternalSTRenderInit(&rig.handle), 0);
        ASSERT_EQ(ExternalSTCreateFontSet(), 0);
        rig.handle.ui32Encoding = EXTST_ENC_BYTES;
        ASSERT_EQ(ExternalSTRenderDraw(&rig.handle, Bytes("cycle")), 0);
        if (cycle % 50 == 0) {
            ASSERT_EQ(ExternalCreateUniTables(), 0);
            rig.handle.ui32Encoding = EXTST_ENC_UTF16LE;
            rig.handle.ui32TextLen = static_cast<u32>(unicode.size());
            ASSERT_EQ(ExternalSTRenderDraw(&rig.handle, unicode.data()), 0);
            ASSERT_EQ(ExternalDeleteUniTables(), 0);
        }
        ASSERT_EQ(ExternalSTRenderErase(), 0);
        ExternalSTReleaseFormatFonts();
        ASSERT_EQ(ExternalSTRenderUninit(), 0);
    }
    const standin::graphics::Live after = standin::graphics::LiveObjects();
    EXPECT_EQ(after.fonts, before.fonts);
    EXPECT_EQ(after.surfaces, before.surfaces);
    EXPECT_EQ(after.layerInterfaces, before.layerInterfaces);
    leaks.expectNothingLeft();
    ASSERT_EQ(ExternalSTRenderInit(&rig.handle), 0);
}

// An SRT entry of two lines drawn through its reader: the last line on 980,
// the one above on 930, both centred on 960; in UTF-16 the same rows.
TEST(ExternalSTRender, ReaderEntryOnTheLayer) {
    RenderRig rig;
    IDirectFBFont* regular = rig.font("TimesNewRoman.ttf");
    struct Case {
        const char* name;
        std::string file;
    } const cases[] = {
        {"bytes", "1\r\n00:00:01,000 --> 00:00:02,000\r\nFirst HX\r\nThird line\r\n\r\n"},
        {"UTF-16", std::string("\xFF\xFE", 2) +
                       [] {
                           std::string s;
                           for (char c : std::string(
                                    "1\r\n00:00:01,000 --> 00:00:02,000\r\nFirst HX\r\nThird line\r\n\r\n")) {
                               s += c;
                               s += '\0';
                           }
                           return s;
                       }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<u8> image(c.file.begin(), c.file.end());  // exact size, no terminator
        gpui8ExtSTImage = image.data();
        rig.handle.pui8Data = image.data();
        rig.handle.ui32DataSize = static_cast<u32>(image.size());
        rig.handle.bSurfaceCleared = 0;
        ASSERT_EQ(ExternalSTParseSRT_Init(&rig.handle), 0);
        ASSERT_EQ(ExternalSTParseSRT(&rig.handle), 0);
        ASSERT_EQ(ExternalSTRenderSRT(&rig.handle), 0);
        const Pixels shown = rig.shown();
        if (rig.handle.ui32Encoding == EXTST_ENC_BYTES) {
            const InkBox last = ExpectedInk(regular, "Third line", 960, 980);
            const InkBox first = ExpectedInk(regular, "First HX", 960, 930);
            ASSERT_LT(first.y1, last.y0);
            const int split = (first.y1 + last.y0) / 2;
            EXPECT_TRUE(Near(InkIn(shown, 0, split), last)) << InkIn(shown, 0, split);
            EXPECT_TRUE(Near(InkIn(shown, 0, 0, kWidth, split), first)) << InkIn(shown, 0, 0, kWidth, split);
        } else {
            // Each line's ink stands on its baseline, the lower one on 980.
            EXPECT_EQ(InkIn(shown, 0, 940, kWidth, kHeight).y1, InkIn(shown).y1);
            EXPECT_LE(InkIn(shown, 0, 940, kWidth, kHeight).y1, 981);
            EXPECT_GE(InkIn(shown, 0, 940, kWidth, kHeight).y1, 979);
            EXPECT_GE(InkIn(shown, 0, 0, kWidth, 940).y1, 929);
            EXPECT_LE(InkIn(shown, 0, 0, kWidth, 940).y1, 931);
        }
        EXPECT_EQ(rig.handle.i32PosY, 980);
        ASSERT_EQ(ExternalSTParseSRT_UnInit(&rig.handle), 0);
        ASSERT_EQ(ExternalSTRenderErase(), 0);
        gpui8ExtSTImage = nullptr;
    }
}
