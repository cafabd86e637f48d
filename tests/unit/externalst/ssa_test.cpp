// The SSA/ASS reader: its stamps, the header walks of the parse-init, the
// "Dialogue:" events in every encoding, the line breaks and leading override
// blocks of the drawing, the word drawing with the box's fonts, and the skip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/standin_graphics.h"
#include "doubles/externalst_draws.h"
#include "externalst/Source/ExternalST_formats.h"
#include "externalst/Source/ExternalST_readers.h"
#include "reader_rig.h"
#include "recorders/log_capture.h"
#include "rigs/graphics_layer_rig.h"
#include "runtime/box_fonts.h"
#include "runtime/temp_root.h"

namespace {

using externalst_test::ParseAll;
using externalst_test::Parsed;
using externalst_test::ReaderRig;
using externalst_test::Units;
using externalst_test::Utf16;

constexpr u32 kSecond = 45000;

std::string Script(const std::string& style, const std::vector<std::string>& texts) {
    std::string s =
        "[Script Info]\r\nTitle: side\r\nScriptType: v4.00+\r\nPlayResY: 288\r\nTimer: 100.0000\r\n\r\n"
        "[V4+ Styles]\r\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
        "BackColour, Bold, Italic, Underline\r\nStyle: " +
        style +
        "\r\n\r\n[Events]\r\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, "
        "Text\r\n";
    u32 second = 1;
    for (const std::string& text : texts) {
        s += "Dialogue: 0,0:00:0" + std::to_string(second) + ".00,0:00:0" + std::to_string(second + 1) +
             ".00,Default,,0000,0000,0000,," + text + "\r\n";
        second += 2;
    }
    return s;
}
const std::string kPlainStyle = "Default,Arial,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0";

TEST(SsaStamp, TwoLayoutsAndTheirFailures) {
    struct StampCase {
        const char* stamp;
        u32 ticks;
        const char* logged;  // null: nothing
    };
    const StampCase cases[] = {
        {"0:00:01.00", 45000, nullptr},
        {"0:00:02.50", 112500, nullptr},
        {"10:00:00.00", 1620000000u, nullptr},
        {"00:01:02.34", 62340u * 45, nullptr},
        {"0:00:01.5", 0, "EXTST Subtitle duration corrupted num"},
        {"0:00:01,50", 0, "EXTST Subtitle duration corrupted 8"},
        {"0:0001.00", 0, "EXTST Subtitle duration corrupted 5"},
        {"abc", 0, "EXTST Subtitle duration corrupted 2 p[2] c"},
        {"", 0, "EXTST Subtitle duration corrupted 2"},
    };
    for (const StampCase& c : cases) {
        SCOPED_TRACE(c.stamp);
        LogCapture log;
        EXPECT_EQ(SSA_DurationTo45Khz(c.stamp), c.ticks);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
        }
    }
}

TEST(SsaInit, StyleWalkAndTheEvents) {
    struct InitCase {
        const char* name;
        std::string file;
        i32 result;
        u32 bold, italic;
    };
    const InitCase cases[] = {
        {"Bold -1, Italic 0", Script("Default,Arial,20,&H00FFFFFF,&H0,&H0,&H0,-1,0,0", {"x"}), 0, 1, 0},
        {"Bold 1 is not bold", Script("Default,Arial,20,&H00FFFFFF,&H0,&H0,&H0,1,-1,0", {"x"}), 0, 0, 1},
        {"a Bold of four characters stops both", Script("Default,Arial,20,&H0,&H0,&H0,&H0,-1-1,-1,0", {"x"}),
         0, 0, 0},
        {"SSA v4 styles",
         "[Script Info]\r\nTimer: 100.0000\r\n\r\n[V4 Styles]\r\nFormat: Name\r\n"
         "Style: Default,Arial,20,1,2,3,4,-1,-1,0\r\n\r\n[Events]\r\n",
         0, 1, 1},
        {"no header at all", "[Events]\r\nDialogue: 0,0:00:01.00,0:00:02.00,,,0,0,0,,x\r\n", 0, 0, 0},
        {"no [Events]", "[Script Info]\r\nTitle: x\r\n", -1, 0, 0},
    };
    for (const InitCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ReaderRig rig(c.file);
        EXPECT_EQ(ExternalSTParseSSA_Init(&rig.h), c.result);
        EXPECT_EQ(rig.h.bBold, c.bold);
        EXPECT_EQ(rig.h.bItalic, c.italic);
        if (c.result == 0) {
            EXPECT_TRUE(rig.startsAt("[Events]"));
        } else {
            EXPECT_TRUE(
                log.contains("ExternalSTParseSSA_Init: ERROR - [Events] Not present in Subtitle File"));
        }
    }
}

TEST(SsaParse, EventsInEveryEncoding) {
    const std::string file = Script(kPlainStyle, {"Hello, world", "one\\Ntwo"}) +
                             "Comment: 0,0:00:09.00,0:00:10.00,Default,,0,0,0,,not shown\r\n";
    const std::vector<Parsed> bytes = {{45000, 2 * kSecond, "Hello, world"},
                                       {3 * kSecond, 4 * kSecond, "one\\Ntwo"}};
    for (u32 encoding : {EXTST_ENC_BYTES, EXTST_ENC_UTF8, EXTST_ENC_UTF16LE, EXTST_ENC_UTF16BE}) {
        SCOPED_TRACE(encoding);
        const bool unicode = encoding == EXTST_ENC_UTF16LE || encoding == EXTST_ENC_UTF16BE;
        ReaderRig rig(unicode                      ? Utf16(file, encoding)
                      : encoding == EXTST_ENC_UTF8 ? "\xEF\xBB\xBF" + file
                                                   : file);
        ASSERT_EQ(ExternalSTParseSSA_Init(&rig.h), 0);
        EXPECT_EQ(rig.h.ui32Encoding, encoding);
        std::vector<Parsed> expected = bytes;
        if (unicode)
            for (Parsed& p : expected) p.text = Units(p.text, encoding);
        EXPECT_EQ(ParseAll(rig, ExternalSTParseSSA), expected);
    }
}

TEST(SsaParse, MalformedEventsAndCutFiles) {
    const std::string head = "[Events]\r\n";
    struct EventCase {
        const char* name;
        std::string events;
        std::vector<Parsed> entries;
    };
    const EventCase cases[] = {
        {"the comma in the text stays",
         "Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0000,0000,0000,,Hello, world\r\n",
         {{45000, 112500, "Hello, world"}}},
        {"LF line ends yield nothing", "Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,Hello\n", {}},
        {"a stamp of 27 characters stops the events",
         "Dialogue: 0," + std::string(27, '0') +
             ",0:00:02.00,,,0,0,0,,a\r\nDialogue: 0,0:00:03.00,0:00:04.00,,,0,0,0,,b\r\n",
         {}},
        {"a malformed stamp reads as 0",
         "Dialogue: 0,0:00:01.5,0:00:02.00,,,0,0,0,,early\r\n",
         {{0, 2 * kSecond, "early"}}},
        {"the file ends inside the fields", "Dialogue: 0,0:00:01.00,0:00:02.00,Default,", {}},
        {"the file ends inside the text", "Dialogue: 0,0:00:01.00,0:00:02.00,,,0,0,0,,no end", {}},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderRig rig(head + c.events);
        ASSERT_EQ(ExternalSTParseSSA_Init(&rig.h), 0);
        EXPECT_EQ(ParseAll(rig, ExternalSTParseSSA), c.entries);
        EXPECT_EQ(ExternalSTParseSSA(&rig.h), -1);
    }
}

// ---- drawing --------------------------------------------------------------------

struct Line {
    std::string text;
    i32 x, y;
};

TEST(SsaDraw, BreaksAndLeadingBlocks) {
    struct DrawCase {
        const char* name;
        std::string text;
        std::vector<Line> lines;  // as drawn, bottom up
        u8 colour[3];
    };
    const DrawCase cases[] = {
        {"\\N splits", "one\\Ntwo", {{"two", 960, 980}, {"one", 960, 930}}, {255, 255, 255}},
        {"\\N before \\n: the part before holds no \\n",
         "a\\Nb\\nc",
         {{"b\\nc", 960, 980}, {"a", 960, 930}},
         {255, 255, 255}},
        {"\\n once no \\N is left",
         "a\\nb\\Nc",
         {{"c", 960, 980}, {"b", 960, 930}, {"a", 960, 880}},
         {255, 255, 255}},
        {"blue, green, red", "{\\c&H0000FF&}Red", {{"Red", 960, 980}}, {255, 0, 0}},
        {"one pair is every colour", "{\\c&HFF&}White", {{"White", 960, 980}}, {255, 255, 255}},
        {"a one-digit value reads as F0", "{\\c&HF&}x", {{"x", 960, 980}}, {0xF0, 0xF0, 0xF0}},
        {"two pairs: red repeats green", "{\\c&H00FF&}x", {{"x", 960, 980}}, {255, 255, 0}},
        {"a short position", "{\\pos(9,500)}There", {{"There", 9, 500}}, {255, 255, 255}},
        {"a font size", "{\\fs30}x", {{"x", 960, 980}}, {255, 255, 255}},
        {"an alignment code is removed", "{\\an8}x", {{"x", 960, 980}}, {255, 255, 255}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderRig rig("[Events]\r\nDialogue: 0,0:00:01.00,0:00:02.00,,,0,0,0,," + c.text +
                      "\r\nDialogue: 0,0:00:03.00,0:00:04.00,,,0,0,0,,next\r\n");
        ASSERT_EQ(ExternalSTParseSSA_Init(&rig.h), 0);
        ASSERT_EQ(ExternalSTParseSSA(&rig.h), 0);
        ASSERT_EQ(ExternalSTRenderSSA(&rig.h), 0);
        const auto& calls = rig.draws.calls();
        ASSERT_EQ(calls.size(), c.lines.size());
        for (std::size_t i = 0; i < calls.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(calls[i].text, c.lines[i].text);
            EXPECT_EQ(calls[i].x, c.lines[i].x);
            EXPECT_EQ(calls[i].y, c.lines[i].y);
            EXPECT_EQ(calls[i].alignment, 0u);
        }
        EXPECT_EQ(calls.back().colour[0], c.colour[0]);
        EXPECT_EQ(calls.back().colour[1], c.colour[1]);
        EXPECT_EQ(calls.back().colour[2], c.colour[2]);
        // The next entry is back at the default place, in the colour that stays.
        rig.draws.clear();
        ASSERT_EQ(ExternalSTParseSSA(&rig.h), 0);
        ASSERT_EQ(ExternalSTRenderSSA(&rig.h), 0);
        ASSERT_EQ(rig.draws.calls().size(), 1u);
        EXPECT_EQ(rig.draws.calls()[0].x, 960);
        EXPECT_EQ(rig.draws.calls()[0].y, 980);
        EXPECT_EQ(rig.draws.calls()[0].colour[0], c.colour[0]);
        EXPECT_EQ(rig.draws.calls()[0].colour[2], c.colour[2]);
    }
}

TEST(SsaDraw, LongOrUnpairedBlocksEndTheWordDrawing) {
    // None of these blocks is applied: a code over 10 characters, a closing
    // code whose opening code was the leading block, an opening code without
    // its partner. The word drawing's pass changes nothing, so it ends and
    // the rest is drawn as plain text.
    struct WordCase {
        std::string text;
        std::vector<std::string> drawn;
    };
    const WordCase cases[] = {
        {"{\\pos(960,540)}Long", {"Long"}},
        {"{\\i1}Italic{\\i0} words", {"Italic words"}},
        {"a{\\i1}b{\\u1}c", {"abc"}},
        {"{\\i0}x{\\b1}y", {"xy"}},
        {"a{\\b1}bold{\\b0} {\\u1}u{\\u0} {\\i1", {"a", "bold", " u {\\i1"}},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.text);
        ReaderRig rig("[Events]\r\nDialogue: 0,0:00:01.00,0:00:02.00,,,0,0,0,," + c.text + "\r\n");
        ASSERT_EQ(ExternalSTParseSSA_Init(&rig.h), 0);
        ASSERT_EQ(ExternalSTParseSSA(&rig.h), 0);
        ASSERT_EQ(ExternalSTRenderSSA(&rig.h), 0);
        EXPECT_EQ(rig.draws.texts(), c.drawn);
        for (const auto& call : rig.draws.calls()) EXPECT_EQ(call.alignment, 1u);
        EXPECT_EQ(rig.h.ui32Alignment, 0u);
    }
}

TEST(SsaDraw, ClosingCodeBeforeItsOpeningFails) {
    ReaderRig rig("[Events]\r\nDialogue: 0,0:00:01.00,0:00:02.00,,,0,0,0,,a{\\i0}b{\\i1}c\r\n");
    ASSERT_EQ(ExternalSTParseSSA_Init(&rig.h), 0);
    ASSERT_EQ(ExternalSTParseSSA(&rig.h), 0);
    EXPECT_EQ(ExternalSTRenderSSA(&rig.h), -5);
    EXPECT_TRUE(rig.draws.calls().empty());
    char line[] = "{\\b0}x{\\b1}y";
    EXPECT_EQ(ExternalSTDrawWord(&rig.h, line), -5);
    EXPECT_EQ(ExternalSTDrawWord(&rig.h, nullptr), -1);
}

TEST(SsaDraw, AFailingOneLineDrawReturnsAtOnce) {
    ReaderRig rig("[Events]\r\nDialogue: 0,0:00:01.00,0:00:02.00,,,0,0,0,,{\\pos(9,500)}x\r\n");
    ASSERT_EQ(ExternalSTParseSSA_Init(&rig.h), 0);
    ASSERT_EQ(ExternalSTParseSSA(&rig.h), 0);
    rig.draws.answer(-1);
    EXPECT_EQ(ExternalSTRenderSSA(&rig.h), -1);
    // The position it reached stays.
    EXPECT_EQ(rig.h.i32PosX, 9);
    EXPECT_EQ(rig.h.i32PosY, 500);
}

TEST(SsaDraw, StyleOfTheFirstStyleLineForTheFirstEntryAlone) {
    ReaderRig rig(Script("Default,Arial,20,&H00FFFFFF,&H0,&H0,&H0,-1,0,0", {"first", "second"}));
    ASSERT_EQ(ExternalSTParseSSA_Init(&rig.h), 0);
    for (u32 bold : {1u, 0u}) {
        rig.draws.clear();
        ASSERT_EQ(ExternalSTParseSSA(&rig.h), 0);
        ASSERT_EQ(ExternalSTRenderSSA(&rig.h), 0);
        ASSERT_EQ(rig.draws.calls().size(), 1u);
        EXPECT_EQ(rig.draws.calls()[0].bold, bold);
    }
}

TEST(SsaDraw, Utf16SplitsWithoutOverrides) {
    for (u32 encoding : {EXTST_ENC_UTF16LE, EXTST_ENC_UTF16BE}) {
        SCOPED_TRACE(encoding);
        ReaderRig rig(
            Utf16("[Events]\r\nDialogue: 0,0:00:01.00,0:00:02.00,,,0,0,0,,{\\i1}a\\Nb\\nc\r\n", encoding));
        ASSERT_EQ(ExternalSTParseSSA_Init(&rig.h), 0);
        ASSERT_EQ(ExternalSTParseSSA(&rig.h), 0);
        ASSERT_EQ(ExternalSTRenderSSA(&rig.h), 0);
        const auto& calls = rig.draws.calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].text, Units("b\\nc", encoding));
        EXPECT_EQ(calls[1].text, Units("{\\i1}a", encoding));
        EXPECT_EQ(calls[1].italic, 0u);
        EXPECT_EQ(calls[1].y, 930);
    }
}

// The word drawing measures with the standard font set: the box's fonts below
// a temporary root, through the stand-in's DirectFB.
class SsaWords : public testing::Test {
protected:
    void SetUp() override {
        LinkBoxFonts();
        gpstExtSubFB = layer_.dfb;
    }
    void TearDown() override {
        extst_release();
        gpstExtSubFB = nullptr;
    }
    static void extst_release() {
        for (IDirectFBFont** f : {&gpstItalicFonts, &gpstRegFonts, &gpstItalicFontsBd, &gpstRegFontsBd}) {
            if (*f) (*f)->Release(*f);
            *f = nullptr;
        }
    }
    static int Ink(IDirectFBFont* font, const std::string& s) {
        DFBRectangle logical{}, ink{};
        EXPECT_EQ(font->GetStringExtents(font, s.c_str(), -1, &logical, &ink), DFB_OK);
        return ink.w;
    }
    static int Width(IDirectFBFont* font, const std::string& s) {
        int w = 0;
        EXPECT_EQ(font->GetStringWidth(font, s.c_str(), -1, &w), DFB_OK);
        return w;
    }
    TempRoot root_{"extst_ssa"};
    GraphicsLayerRig layer_{bdvd_dfb_ext_layer_subpicture, standin::graphics::kSubpictureLayerId};
};

TEST_F(SsaWords, SpansLeftToRightEachWithItsFlag) {
    const u32 fontsBefore = standin::graphics::LiveObjects().fonts;
    const std::string text = "Hello {\\i1}big{\\i0} and {\\b1}bold{\\b0} world";
    ReaderRig rig("[Events]\r\nDialogue: 0,0:00:01.00,0:00:02.00,,,0,0,0,," + text + "\r\n");
    ASSERT_EQ(ExternalSTParseSSA_Init(&rig.h), 0);
    ASSERT_NE(gpstRegFonts, nullptr);
    ASSERT_NE(gpstRegFontsBd, nullptr);
    EXPECT_EQ(standin::graphics::LiveObjects().fonts, fontsBefore + 4);
    ASSERT_EQ(ExternalSTParseSSA(&rig.h), 0);
    ASSERT_EQ(ExternalSTRenderSSA(&rig.h), 0);
    const auto& calls = rig.draws.calls();
    ASSERT_EQ(calls.size(), 5u);
    struct Segment {
        const char* text;
        u32 italic, bold;
        int width;  // how far the next segment starts, less 15
    };
    const Segment segments[] = {
        {"Hello ", 0, 0, Ink(gpstRegFonts, "Hello ")}, {"big", 1, 0, Ink(gpstRegFonts, "big")},
        {" and ", 0, 0, Width(gpstRegFonts, " and ")}, {"bold", 0, 1, Width(gpstRegFontsBd, "bold")},
        {" world", 0, 0, Ink(gpstRegFonts, " world")},
    };
    int left = (1920 - Ink(gpstRegFonts, text)) / 2;
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(segments[i].text);
        EXPECT_EQ(calls[i].text, segments[i].text);
        EXPECT_EQ(calls[i].italic, segments[i].italic);
        EXPECT_EQ(calls[i].bold, segments[i].bold);
        // Right-aligned at the segment's right end, so its left end is `left`.
        EXPECT_EQ(calls[i].alignment, 1u);
        EXPECT_EQ(calls[i].x, left + segments[i].width);
        EXPECT_EQ(calls[i].y, 980);
        left += segments[i].width + 15;
    }
    EXPECT_EQ(rig.h.ui32Alignment, 0u);
    EXPECT_EQ(ExternalSTParseSSA_UnInit(&rig.h), 0);
    // The format's uninit leaves the fourth font to the renderer's teardown.
    EXPECT_EQ(standin::graphics::LiveObjects().fonts, fontsBefore + 1);
    EXPECT_NE(gpstRegFontsBd, nullptr);
}

// ---- skip -----------------------------------------------------------------------

TEST(SsaSkip, TheThirdEventBecomesCurrent) {
    const std::string file = Script(kPlainStyle, {"first", "second", "third", "fourth"});
    for (u32 encoding : {EXTST_ENC_BYTES, EXTST_ENC_UTF16LE, EXTST_ENC_UTF16BE}) {
        SCOPED_TRACE(encoding);
        const bool unicode = encoding != EXTST_ENC_BYTES;
        ReaderRig rig(unicode ? Utf16(file, encoding) : file);
        ASSERT_EQ(ExternalSTParseSSA_Init(&rig.h), 0);
        ASSERT_EQ(ExternalSTSkipSSAInit(&rig.h), 0);
        EXPECT_TRUE(rig.startsAt("Dialogue"));
        // The third event runs from 5 s to 6 s.
        ASSERT_EQ(ExternalSTSkipSSA(&rig.h, 5 * kSecond + 22500), 0);
        EXPECT_EQ(rig.h.ui32ParseState, static_cast<u32>(EXTST_PARSE_WAITING));
        EXPECT_EQ(rig.h.ui32StartTime, 5 * kSecond);
        EXPECT_EQ(rig.h.ui32EndTime, 6 * kSecond);
        EXPECT_EQ(rig.text(), unicode ? Units("third", encoding) : "third");
        const auto rest = ParseAll(rig, ExternalSTParseSSA);
        ASSERT_EQ(rest.size(), 1u);
        EXPECT_EQ(rest[0].start, 7 * kSecond);
        EXPECT_EQ(ExternalSTSkipSSA(&rig.h, 20 * kSecond), -1);
    }
    ReaderRig rig("[Events]\r\nno events\r\n");
    ASSERT_EQ(ExternalSTParseSSA_Init(&rig.h), 0);
    EXPECT_EQ(ExternalSTSkipSSAInit(&rig.h), -1);
}

}  // namespace
