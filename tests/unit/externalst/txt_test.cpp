// The bracketed-text reader: the kind from the first character, entries in
// braces and square brackets in every encoding, the style codes, the CR that
// a CR LF file keeps, and the skips with their line ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/externalst_draws.h"
#include "externalst/Source/ExternalST_formats.h"
#include "externalst/Source/ExternalST_readers.h"
#include "reader_rig.h"
#include "recorders/log_capture.h"

namespace {

using externalst_test::ParseAll;
using externalst_test::Parsed;
using externalst_test::ReaderRig;
using externalst_test::Units;
using externalst_test::Utf16;

constexpr u32 kSecond = 45000;

TEST(TxtInit, TheKindFromTheFirstCharacter) {
    struct KindCase {
        const char* name;
        std::string file;
        i32 result;
        EXTST_TXT_TYPE kind;
        EXTST_OP parse;
    };
    const KindCase cases[] = {
        {"braces", "{25}{75}Hello\n", 0, EXTST_TXT_TEXT1, ExternalSTParse_Text1},
        {"square", "[25][75]Hello\n", 0, EXTST_TXT_TEXT2, ExternalSTParse_Text2},
        {"UTF-8 mark, square", "\xEF\xBB\xBF[25][75]Hello\n", 0, EXTST_TXT_TEXT2, ExternalSTParse_Text2},
        {"UTF-16 BE braces", Utf16("{25}{75}Hello\n", EXTST_ENC_UTF16BE), 0, EXTST_TXT_TEXT1,
         ExternalSTParse_Text1Unicode},
        {"UTF-16 LE square", Utf16("[25][75]Hello\n", EXTST_ENC_UTF16LE), 0, EXTST_TXT_TEXT2,
         ExternalSTParse_Text2Unicode},
        {"a blank first", " {25}{75}Hello\n", -1, EXTST_TXT_TEXT1, nullptr},
        {"a letter first", "x\n{25}{75}Hello\n", -1, EXTST_TXT_TEXT1, nullptr},
        {"empty", "", -1, EXTST_TXT_TEXT1, nullptr},
        {"a mark alone", "\xFF\xFE", -1, EXTST_TXT_TEXT1, nullptr},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        gpfnExtST_TxtParse = nullptr;
        ReaderRig rig(c.file);
        EXPECT_EQ(ExternalSTParseTXT_Init(&rig.h), c.result);
        EXPECT_EQ(rig.h.bParseInit, c.result == 0 ? 1u : 0u);
        if (c.result == 0) {
            EXPECT_EQ(genTxtType, c.kind);
            EXPECT_EQ(gpfnExtST_TxtParse, c.parse);
        } else {
            EXPECT_TRUE(log.contains("ExternalSTParseTXT_Init: Not a Known Text Format"));
        }
    }
    EXPECT_EQ(ExternalSTParseTXT_Init(nullptr), -5);
}

TEST(TxtParse, EntriesInEveryEncodingAndBothKinds) {
    const std::string braces = "{25}{75}Hello\n{100}{150}one|two\n{200}{249}Last";
    const std::vector<Parsed> bytes = {{kSecond, 3 * kSecond, "Hello"},
                                       {4 * kSecond, 6 * kSecond, "one|two"}};
    std::string square = braces;
    for (char& c : square) c = c == '{' ? '[' : c == '}' ? ']' : c;
    for (const std::string& file : {braces, square}) {
        for (u32 encoding : {EXTST_ENC_BYTES, EXTST_ENC_UTF8, EXTST_ENC_UTF16LE, EXTST_ENC_UTF16BE}) {
            SCOPED_TRACE(testing::Message() << file[0] << " encoding " << encoding);
            const bool unicode = encoding == EXTST_ENC_UTF16LE || encoding == EXTST_ENC_UTF16BE;
            const std::string image = unicode                      ? Utf16(file, encoding)
                                      : encoding == EXTST_ENC_UTF8 ? "\xEF\xBB\xBF" + file
                                                                   : file;
            ReaderRig rig(image);
            ASSERT_EQ(ExternalSTParseTXT_Init(&rig.h), 0);
            std::vector<Parsed> expected = bytes;
            if (unicode)
                for (Parsed& p : expected) p.text = Units(p.text, encoding);
            i32 last = 0;
            // The last line has no LF: it is not read, and the engine idles.
            EXPECT_EQ(ParseAll(rig, ExternalSTParseTXT, &last), expected);
            EXPECT_EQ(last, -1);
        }
    }
}

TEST(TxtParse, FrameNumbersAndLineEnds) {
    struct FrameCase {
        const char* name;
        std::string file;
        u32 frameRate;
        std::vector<Parsed> entries;
    };
    const std::string digits27(27, '1'), digits26 = std::string(25, '0') + "1";
    const FrameCase cases[] = {
        {"frames 25 and 75 at 25 fps", "{25}{75}Hello\n", 25000, {{kSecond, 3 * kSecond, "Hello"}}},
        {"whole seconds: frames 10 and 20 give 0", "{10}{20}x\n", 25000, {{0, 0, "x"}}},
        {"frame 100 at 23.976 fps is 4 s", "{100}{200}x\n", 23970, {{4 * kSecond, 8 * kSecond, "x"}}},
        {"a CR LF file keeps its CR",
         "{25}{75}Hi\r\n{75}{100}Ho\r\n",
         25000,
         {{kSecond, 3 * kSecond, "Hi\r"}, {3 * kSecond, 4 * kSecond, "Ho\r"}}},
        {"26 digits fit", "{" + digits26 + "}{75}A\n", 25000, {{0, 3 * kSecond, "A"}}},
        {"27 digits are refused, and the file idles there",
         "{" + digits27 + "}{75}A\n{25}{75}B\n",
         25000,
         {}},
        {"a missing closing bracket", "{25}{75A\n", 25000, {}},
        {"the file ends inside a frame", "{25}{7", 25000, {}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderRig rig(c.file, c.frameRate);
        ASSERT_EQ(ExternalSTParseTXT_Init(&rig.h), 0);
        EXPECT_EQ(ParseAll(rig, ExternalSTParseTXT), c.entries);
        EXPECT_EQ(ExternalSTParseTXT(&rig.h), -1);
    }
}

TEST(TxtMarkup, BackslashBeforeColour) {
    struct CodeCase {
        const char* name;
        std::string line;
        std::string left;
        u32 italic;
        u8 colour[3];
    };
    const CodeCase cases[] = {
        {"italic then colour", "\\{C:$FF0000}Hi", "Hi", 1, {255, 0, 0}},
        {"colour then backslash keeps it as text", "{C:$00FF80}\\Hi", "\\Hi", 0, {0, 255, 128}},
        {"italic alone", "\\Plain", "Plain", 1, {255, 255, 255}},
        {"a colour code cut short stays", "{C:$FF00", "{C:$FF00", 0, {255, 255, 255}},
        {"lower-case digits", "{C:$ff8000}x", "x", 0, {255, 128, 0}},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderRig rig("");
        std::string line = c.line;
        EXPECT_EQ(ExternalSTCheckFontTXT(&rig.h, line.data()), 0);
        EXPECT_EQ(std::string(line.c_str()), c.left);
        EXPECT_EQ(rig.h.bItalic, c.italic);
        EXPECT_EQ(rig.h.aui8Color[0], c.colour[0]);
        EXPECT_EQ(rig.h.aui8Color[1], c.colour[1]);
        EXPECT_EQ(rig.h.aui8Color[2], c.colour[2]);
    }
}

TEST(TxtDraw, BarsSplitLinesAndTheColourStays) {
    ReaderRig rig("{25}{50}one|\\{C:$FF0000}two\n{50}{75}three\r\n");
    ASSERT_EQ(ExternalSTParseTXT_Init(&rig.h), 0);
    ASSERT_EQ(ExternalSTParseTXT(&rig.h), 0);
    ASSERT_EQ(ExternalSTRenderTXT(&rig.h), 0);
    auto calls = rig.draws.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "two");
    EXPECT_EQ(calls[0].y, 980);
    EXPECT_EQ(calls[1].text, "one");
    EXPECT_EQ(calls[1].y, 930);
    // The lower line's codes hold for the line above it too.
    for (const auto& call : calls) {
        EXPECT_EQ(call.italic, 1u);
        EXPECT_EQ(call.colour[1], 0);
        EXPECT_EQ(call.multiLine, 1u);
    }
    EXPECT_EQ(rig.h.i32PosY, 980);
    EXPECT_EQ(rig.h.bItalic, 0u);
    rig.draws.clear();
    ASSERT_EQ(ExternalSTParseTXT(&rig.h), 0);
    ASSERT_EQ(ExternalSTRenderTXT(&rig.h), 0);
    calls = rig.draws.calls();
    ASSERT_EQ(calls.size(), 1u);
    // The CR of a CR LF line is drawn with the text; the red stays.
    EXPECT_EQ(calls[0].text, "three\r");
    EXPECT_EQ(calls[0].italic, 0u);
    EXPECT_EQ(calls[0].colour[0], 255);
    EXPECT_EQ(calls[0].colour[1], 0);
    EXPECT_EQ(ExternalSTParseTXT_UnInit(&rig.h), 0);
    EXPECT_EQ(rig.h.aui8Color[1], 255);
    EXPECT_EQ(rig.h.ui32Encoding, static_cast<u32>(EXTST_ENC_BYTES));
}

TEST(TxtDraw, Utf16LinesWithoutCodes) {
    for (u32 encoding : {EXTST_ENC_UTF16LE, EXTST_ENC_UTF16BE}) {
        SCOPED_TRACE(encoding);
        ReaderRig rig(Utf16("[25][50]\\one|two\n", encoding));
        ASSERT_EQ(ExternalSTParseTXT_Init(&rig.h), 0);
        ASSERT_EQ(ExternalSTParseTXT(&rig.h), 0);
        ASSERT_EQ(ExternalSTRenderTXT(&rig.h), 0);
        const auto& calls = rig.draws.calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].text, Units("two", encoding));
        EXPECT_EQ(calls[1].text, Units("\\one", encoding));
        EXPECT_EQ(calls[1].y, 930);
        EXPECT_EQ(calls[1].italic, 0u);
    }
}

TEST(TxtSkip, FindsTheEntryAndEndsItsText) {
    const std::string braces = "{25}{50}first\r\n{50}{75}second\r\n{100}{200}third\r\n{200}{225}fourth\r\n";
    std::string square = braces;
    for (char& c : square) c = c == '{' ? '[' : c == '}' ? ']' : c;
    std::string squareLf = square;
    for (std::size_t at; (at = squareLf.find("\r\n")) != std::string::npos;) squareLf.erase(at, 1);
    struct SkipCase {
        const char* name;
        std::string file;
        u32 encoding;
        i32 result;
        std::string text;  // the third entry's, as the skip leaves it
    };
    const SkipCase cases[] = {
        {"braces keep the CR", braces, EXTST_ENC_BYTES, 0, "third\r"},
        {"square brackets end at CR LF", square, EXTST_ENC_BYTES, 0, "third"},
        {"square brackets with LF alone cannot be skipped into", squareLf, EXTST_ENC_BYTES, -1, ""},
        {"UTF-16 braces", Utf16(braces, EXTST_ENC_UTF16LE), EXTST_ENC_UTF16LE, 0,
         Units("third\r", EXTST_ENC_UTF16LE)},
        {"UTF-16 square", Utf16(square, EXTST_ENC_UTF16BE), EXTST_ENC_UTF16BE, 0,
         Units("third\r", EXTST_ENC_UTF16BE)},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderRig rig(c.file);
        ASSERT_EQ(ExternalSTParseTXT_Init(&rig.h), 0);
        ASSERT_EQ(ExternalSTSkipTXTInit(&rig.h), 0);
        ASSERT_EQ(ExternalSTSkipTXT(&rig.h, 6 * kSecond), c.result);
        if (c.result != 0) continue;
        EXPECT_EQ(rig.h.ui32ParseState, static_cast<u32>(EXTST_PARSE_WAITING));
        EXPECT_EQ(rig.h.ui32StartTime, 4 * kSecond);
        EXPECT_EQ(rig.h.ui32EndTime, 8 * kSecond);
        EXPECT_EQ(rig.text(), c.text);
        const auto rest = ParseAll(rig, ExternalSTParseTXT);
        ASSERT_EQ(rest.size(), 1u);
        EXPECT_EQ(rest[0].start, 8 * kSecond);
    }
    ReaderRig rig(braces);
    ASSERT_EQ(ExternalSTParseTXT_Init(&rig.h), 0);
    EXPECT_EQ(ExternalSTSkipTXT(&rig.h, 10 * kSecond), -1);
}

TEST(TxtDispatch, RefusalsWithoutAKind) {
    LogCapture log;
    gpfnExtST_TxtParse = nullptr;
    gpfnExtST_TxtDraw = nullptr;
    gpfnExtST_TxtSkip = nullptr;
    ReaderRig rig("{1}{2}x\n");
    EXPECT_EQ(ExternalSTParseTXT(&rig.h), -1);
    EXPECT_EQ(ExternalSTSkipTXT(&rig.h, 0), -1);
    EXPECT_TRUE(log.contains("ExternalSTParseTXT: Invalid File Format!"));
    EXPECT_EQ(ExternalSTRenderTXT(&rig.h), -1);  // no text yet
    EXPECT_EQ(ExternalSTParseTXT(nullptr), -5);
    EXPECT_EQ(ExternalSTRenderTXT(nullptr), -5);
    EXPECT_EQ(ExternalSTSkipTXT(nullptr, 0), -5);
}

}  // namespace
