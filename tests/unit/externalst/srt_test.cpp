// The SRT reader on small inline files: entries read straight from the image
// in both byte modes and both UTF-16 orders, the markup of byte lines, the
// bottom-up drawing, the skip to a later time, and one entry on the layer
// through the renderer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "doubles/externalst_draws.h"
#include "externalst/Source/ExternalST_formats.h"
#include "externalst/Source/ExternalST_readers.h"
#include "reader_rig.h"
#include "recorders/log_capture.h"
#include "render_rig.h"

namespace {

using externalst_test::ParseAll;
using externalst_test::Parsed;
using externalst_test::ReaderRig;
using externalst_test::Units;
using externalst_test::Utf16;

constexpr u32 kSecond = 45000;

const std::string kTwoEntries =
    "1\r\n00:00:01,000 --> 00:00:02,500\r\nHello\r\n\r\n"
    "2\r\n00:00:03,000 --> 00:00:04,000\r\nLine one\r\nLine two\r\n\r\n";

struct ParseCase {
    const char* name;
    std::string file;
    std::vector<Parsed> entries;
};

TEST(SrtParse, EntriesUntilTheFileRunsOut) {
    const ParseCase cases[] = {
        {"two entries",
         kTwoEntries,
         {{45000, 112500, "Hello"}, {3 * kSecond, 4 * kSecond, "Line one\r\nLine two"}}},
        {"hundredths after a dot",
         "1\r\n00:00:01.50 --> 00:00:02.25\r\nDot\r\n\r\n",
         {{67500, 101250, "Dot"}}},
        {"a malformed stamp reads as 0",
         "1\r\n0:00:01,000 --> 00:00:02,000\r\nEarly\r\n\r\n",
         {{0, 2 * kSecond, "Early"}}},
        {"LF line ends yield nothing", "1\n00:00:01,000 --> 00:00:02,500\nHello\n\n", {}},
        {"no blank line after the last text", "1\r\n00:00:01,000 --> 00:00:02,500\r\nHello\r\n", {}},
        {"the file ends inside the start stamp", "1\r\n00:00:0", {}},
        {"the file ends inside the arrow", "1\r\n00:00:01,000 -", {}},
        {"the last of two entries cut short",
         kTwoEntries.substr(0, kTwoEntries.size() - 3),
         {{45000, 112500, "Hello"}}},
        {"empty", "", {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderRig rig(c.file);
        ASSERT_EQ(ExternalSTParseSRT_Init(&rig.h), 0);
        EXPECT_EQ(rig.h.ui32Encoding, static_cast<u32>(EXTST_ENC_BYTES));
        i32 last = 0;
        EXPECT_EQ(ParseAll(rig, ExternalSTParseSRT, &last), c.entries);
        EXPECT_EQ(last, -1);
        // The engine retries every step at the end: nothing more, nothing moved.
        const u8* stuck = rig.h.pui8Data;
        EXPECT_EQ(ExternalSTParseSRT(&rig.h), -1);
        EXPECT_EQ(rig.h.pui8Data, stuck);
    }
}

TEST(SrtParse, EveryEncodingReadsTheSameEntries) {
    const std::vector<Parsed> bytes = {{45000, 112500, "Hello"},
                                       {3 * kSecond, 4 * kSecond, "Line one\r\nLine two"}};
    struct EncodingCase {
        const char* name;
        std::string file;
        u32 encoding;
        bool unicode;
    };
    const EncodingCase cases[] = {
        {"no mark", kTwoEntries, EXTST_ENC_BYTES, false},
        {"UTF-8 mark", "\xEF\xBB\xBF" + kTwoEntries, EXTST_ENC_UTF8, false},
        {"UTF-16 LE", Utf16(kTwoEntries, EXTST_ENC_UTF16LE), EXTST_ENC_UTF16LE, true},
        {"UTF-16 BE", Utf16(kTwoEntries, EXTST_ENC_UTF16BE), EXTST_ENC_UTF16BE, true},
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderRig rig(c.file);
        ASSERT_EQ(ExternalSTParseSRT_Init(&rig.h), 0);
        EXPECT_EQ(rig.h.ui32Encoding, c.encoding);
        EXPECT_EQ(rig.h.bParseInit, 1u);
        std::vector<Parsed> expected = bytes;
        if (c.unicode)
            for (Parsed& p : expected) p.text = Units(p.text, c.encoding);
        EXPECT_EQ(ParseAll(rig, ExternalSTParseSRT), expected);
        EXPECT_EQ(rig.left(), 0u);
    }
}

TEST(SrtParse, Utf16StampsOverTheirFieldsAreRefused) {
    // 27 code units between the counter line and the arrow: too long for the
    // field; one fewer fits. The refused entry stops the file there.
    const std::string longStamp = "00:00:01,000" + std::string(14, ' ');  // 26 units, 27 with the blank
    const std::string fits = "00:00:01,000" + std::string(13, ' ');
    for (const auto& [stamp, read] : {std::pair{longStamp, false}, std::pair{fits, true}}) {
        SCOPED_TRACE(stamp.size());
        const std::string file = "1\r\n" + stamp + " --> 00:00:02,000\r\nHi\r\n\r\n" + kTwoEntries;
        ReaderRig rig(Utf16(file, EXTST_ENC_UTF16LE));
        ASSERT_EQ(ExternalSTParseSRT_Init(&rig.h), 0);
        const auto entries = ParseAll(rig, ExternalSTParseSRT);
        EXPECT_EQ(entries.size(), read ? 3u : 0u);
    }
}

TEST(SrtParse, Utf16TailOfOneByteIsNotReadPast) {
    // An odd last byte after the last blank line: the searches stop before it.
    const std::string file = Utf16(kTwoEntries, EXTST_ENC_UTF16BE) + std::string(1, '\0');
    ReaderRig rig(file);
    ASSERT_EQ(ExternalSTParseSRT_Init(&rig.h), 0);
    EXPECT_EQ(ParseAll(rig, ExternalSTParseSRT).size(), 2u);
    EXPECT_EQ(rig.left(), 1u);
}

TEST(SrtParse, RefusesWithoutHandleOrImage) {
    LogCapture log;
    EXPECT_EQ(ExternalSTParseSRT(nullptr), -5);
    EXPECT_EQ(ExternalSTRenderSRT(nullptr), -5);
    EXPECT_EQ(ExternalSTSkipSRT(nullptr, 0), -5);
    tagEXTERNALST_INFO h{};
    EXPECT_EQ(ExternalSTParseSRT(&h), -1);
    EXPECT_EQ(ExternalSTRenderSRT(&h), -1);
    EXPECT_EQ(ExternalSTSkipSRT(&h, 0), -1);
    EXPECT_TRUE(log.contains("ExternalSTParseSRT: Invalid SPB!"));
    ReaderRig rig("x");
    EXPECT_EQ(ExternalSTRenderSRT(&rig.h), -1);
    EXPECT_TRUE(log.contains("ExternalSTRenderSRT: Invalid bString!"));
    EXPECT_EQ(ExternalSTSkipSRTInit(&rig.h), 0);
}

// ---- markup ---------------------------------------------------------------------

struct MarkupCase {
    const char* name;
    std::string line;
    std::string left;
    u32 bold, italic, underline;
    u8 colour[3];
};

TEST(SrtMarkup, TagsTakenOutInTheirOrder) {
    const MarkupCase cases[] = {
        {"italic", "<i>Hi</i>", "Hi", 0, 1, 0, {255, 255, 255}},
        {"all three, first occurrences only", "<u><b>A<i>B<i>", "AB<i>", 1, 1, 1, {255, 255, 255}},
        {"six digits set the colour", "<font color=FF8000>Red</font>", "Red", 0, 0, 0, {255, 128, 0}},
        {"seven characters only cut the tag",
         "<font color=#FF0000>Hash</font>",
         "Hash",
         0,
         0,
         0,
         {255, 255, 255}},
        {"no '>' cuts the tag and one character", "<font color=X rest", " rest", 0, 0, 0, {255, 255, 255}},
        {"'</' without '>' stays", "a</b", "a</b", 0, 0, 0, {255, 255, 255}},
        {"closing tags until one lacks its '>'", "a</b>b</i>c</u", "abc</u", 0, 0, 0, {255, 255, 255}},
        {"opening tags come before closing ones", "</i><i>x", "x", 0, 1, 0, {255, 255, 255}},
    };
    for (const MarkupCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderRig rig("");
        std::string line = c.line;
        ASSERT_EQ(ExternalSTCheckFontSRT(&rig.h, line.data()), 0);
        EXPECT_EQ(std::string(line.c_str()), c.left);
        EXPECT_EQ(rig.h.bBold, c.bold);
        EXPECT_EQ(rig.h.bItalic, c.italic);
        EXPECT_EQ(rig.h.bUnderline, c.underline);
        EXPECT_EQ(rig.h.aui8Color[0], c.colour[0]);
        EXPECT_EQ(rig.h.aui8Color[1], c.colour[1]);
        EXPECT_EQ(rig.h.aui8Color[2], c.colour[2]);
    }
    EXPECT_EQ(ExternalSTCheckFontSRT(nullptr, nullptr), -1);
}

// ---- drawing --------------------------------------------------------------------

TEST(SrtDraw, LinesBottomUpWithStylesForTheWholeEntry) {
    const std::string file =
        "1\r\n00:00:01,000 --> 00:00:02,000\r\nOne\r\n<i>Two</i>\r\nThree\r\n\r\n"
        "2\r\n00:00:03,000 --> 00:00:04,000\r\n<font color=FF0000>Red\r\n\r\n"
        "3\r\n00:00:05,000 --> 00:00:06,000\r\nStill red\r\n\r\n";
    ReaderRig rig(file);
    ASSERT_EQ(ExternalSTParseSRT_Init(&rig.h), 0);
    ASSERT_EQ(ExternalSTParseSRT(&rig.h), 0);
    ASSERT_EQ(ExternalSTRenderSRT(&rig.h), 0);
    const auto& calls = rig.draws.calls();
    ASSERT_EQ(calls.size(), 3u);
    const char* texts[] = {"Three", "Two", "One"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].text, texts[i]);
        EXPECT_EQ(calls[i].x, 960);
        EXPECT_EQ(calls[i].y, 980 - 50 * static_cast<i32>(i));
        EXPECT_EQ(calls[i].multiLine, 1u);
        // "<i>" on the middle line applies to it and the line above it.
        EXPECT_EQ(calls[i].italic, i >= 1 ? 1u : 0u);
    }
    EXPECT_EQ(rig.h.i32PosY, 980);
    EXPECT_EQ(rig.h.bItalic, 0u);

    // A colour set by markup stays for the following entries.
    for (const char* expected : {"Red", "Still red"}) {
        rig.draws.clear();
        ASSERT_EQ(ExternalSTParseSRT(&rig.h), 0);
        ASSERT_EQ(ExternalSTRenderSRT(&rig.h), 0);
        ASSERT_EQ(rig.draws.calls().size(), 1u);
        EXPECT_EQ(rig.draws.calls()[0].text, expected);
        EXPECT_EQ(rig.draws.calls()[0].multiLine, 0u);
        EXPECT_EQ(rig.draws.calls()[0].colour[0], 255);
        EXPECT_EQ(rig.draws.calls()[0].colour[1], 0);
        EXPECT_EQ(rig.draws.calls()[0].colour[2], 0);
    }
    // The uninit brings white back.
    EXPECT_EQ(ExternalSTParseSRT_UnInit(&rig.h), 0);
    EXPECT_EQ(rig.h.aui8Color[1], 255);
    EXPECT_EQ(rig.h.pui8Text, nullptr);
    EXPECT_EQ(rig.h.bParseInit, 0u);
}

TEST(SrtDraw, ARedrawAppliesTheMarkupAgain) {
    // Hiding and showing draws the same entry again: its text is as parsed.
    ReaderRig rig("1\r\n00:00:01,000 --> 00:00:02,000\r\n<i>Again</i>\r\n\r\n");
    ASSERT_EQ(ExternalSTParseSRT_Init(&rig.h), 0);
    ASSERT_EQ(ExternalSTParseSRT(&rig.h), 0);
    ASSERT_EQ(ExternalSTRenderSRT(&rig.h), 0);
    ASSERT_EQ(ExternalSTRenderSRT(&rig.h), 0);
    ASSERT_EQ(rig.draws.calls().size(), 2u);
    for (const auto& call : rig.draws.calls()) {
        EXPECT_EQ(call.text, "Again");
        EXPECT_EQ(call.italic, 1u);
    }
}

TEST(SrtDraw, Utf16LinesWithoutMarkup) {
    for (u32 encoding : {EXTST_ENC_UTF16LE, EXTST_ENC_UTF16BE}) {
        SCOPED_TRACE(encoding);
        ReaderRig rig(Utf16("1\r\n00:00:01,000 --> 00:00:02,000\r\n<i>One</i>\r\nTwo\r\n\r\n", encoding));
        ASSERT_EQ(ExternalSTParseSRT_Init(&rig.h), 0);
        ASSERT_EQ(ExternalSTParseSRT(&rig.h), 0);
        const u32 whole = rig.h.ui32TextLen;
        ASSERT_EQ(ExternalSTRenderSRT(&rig.h), 0);
        const auto& calls = rig.draws.calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].text, Units("Two", encoding));
        EXPECT_EQ(calls[0].y, 980);
        EXPECT_EQ(calls[1].text, Units("<i>One</i>", encoding));
        EXPECT_EQ(calls[1].y, 930);
        EXPECT_EQ(calls[1].italic, 0u);
        EXPECT_EQ(rig.h.ui32TextLen, whole);
    }
}

// ---- skip -----------------------------------------------------------------------

TEST(SrtSkip, MakesTheFirstEntryNotYetEndedCurrent) {
    const std::string three = kTwoEntries +
                              "3\r\n00:00:05,000 --> 00:00:07,000\r\nThird\r\n\r\n"
                              "4\r\n00:00:08,000 --> 00:00:09,000\r\nFourth\r\n\r\n";
    struct SkipCase {
        const char* name;
        u32 time;
        i32 result;
        Parsed current;
        const char* next;  // what the following parse reads; null: nothing
    };
    const SkipCase cases[] = {
        {"inside the third", 6 * kSecond, 0, {5 * kSecond, 7 * kSecond, "Third"}, "Fourth"},
        {"between entries",
         2 * kSecond + 22500 + 1,
         0,
         {3 * kSecond, 4 * kSecond, "Line one\r\nLine two"},
         "Third"},
        {"at an end time exactly", 7 * kSecond, 0, {8 * kSecond, 9 * kSecond, "Fourth"}, nullptr},
        {"after the last end", 10 * kSecond, -1, {}, nullptr},
    };
    for (u32 encoding : {EXTST_ENC_BYTES, EXTST_ENC_UTF16LE, EXTST_ENC_UTF16BE}) {
        const bool unicode = encoding != EXTST_ENC_BYTES;
        for (const SkipCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", encoding " << encoding);
            ReaderRig rig(unicode ? Utf16(three, encoding) : three);
            ASSERT_EQ(ExternalSTParseSRT_Init(&rig.h), 0);
            ASSERT_EQ(ExternalSTSkipSRTInit(&rig.h), 0);
            ASSERT_EQ(ExternalSTSkipSRT(&rig.h, c.time), c.result);
            if (c.result != 0) continue;
            EXPECT_EQ(rig.h.ui32ParseState, static_cast<u32>(EXTST_PARSE_WAITING));
            EXPECT_EQ(rig.h.ui32StartTime, c.current.start);
            EXPECT_EQ(rig.h.ui32EndTime, c.current.end);
            EXPECT_EQ(rig.text(), unicode ? Units(c.current.text, encoding) : c.current.text);
            // A skip to a time before the current end keeps the entry.
            EXPECT_EQ(ExternalSTSkipSRT(&rig.h, c.current.end - 1), 0);
            EXPECT_EQ(rig.h.ui32StartTime, c.current.start);
            const auto rest = ParseAll(rig, ExternalSTParseSRT);
            if (c.next) {
                ASSERT_FALSE(rest.empty());
                EXPECT_EQ(rest[0].text, unicode ? Units(c.next, encoding) : c.next);
            } else {
                EXPECT_TRUE(rest.empty());
            }
        }
    }
}

}  // namespace

// ---- through the renderer -----------------------------------------------------

namespace {

using extst_test::InkIn;
using extst_test::Pixels;
using extst_test::RenderRig;

TEST(SrtOnTheLayer, LinesAsTheBoxFontsDrawThemApart) {
    // Bottom up: "Two" italic in white at 980, then "One" at 930, where the
    // colour tag turns red and the italic of the line below still holds.
    const std::string file =
        "1\r\n00:00:01,000 --> 00:00:02,000\r\n<font color=FF0000>One\r\n<i>Two</i>\r\n\r\n";
    const std::unique_ptr<u8[]> image(new u8[file.size()]);
    std::memcpy(image.get(), file.data(), file.size());
    RenderRig rig;
    gpui8ExtSTImage = image.get();
    rig.handle.pui8Data = image.get();
    rig.handle.ui32DataSize = static_cast<u32>(file.size());
    ASSERT_EQ(ExternalSTParseSRT_Init(&rig.handle), 0);
    ASSERT_EQ(ExternalSTParseSRT(&rig.handle), 0);
    ASSERT_EQ(ExternalSTRenderSRT(&rig.handle), 0);
    const Pixels shown = rig.shown();

    IDirectFBFont* italic = rig.font("TimesNewRoman.ttf", DFFA_STYLE_ITALIC);
    ASSERT_NE(italic, nullptr);
    IDirectFBSurface* apart = rig.apart();
    apart->SetFont(apart, italic);
    apart->SetColor(apart, 255, 255, 255, 255);
    apart->DrawString(apart, "Two", -1, 960, 980, DSTF_CENTER);
    apart->SetColor(apart, 255, 0, 0, 255);
    apart->DrawString(apart, "One", -1, 960, 930, DSTF_CENTER);
    const Pixels expected = rig.apartPixels();
    EXPECT_FALSE(InkIn(shown).empty());
    EXPECT_TRUE(shown.argb == expected.argb) << "shown ink " << InkIn(shown) << ", apart " << InkIn(expected);

    EXPECT_EQ(ExternalSTParseSRT_UnInit(&rig.handle), 0);
    gpui8ExtSTImage = nullptr;
}

}  // namespace
