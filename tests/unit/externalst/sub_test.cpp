// The SUB reader: the kind from the first line (MicroDVD, SubViewer 2 and 1),
// MicroDVD frames and style codes, the SubViewer 2 header and "[br]" lines,
// SubViewer 1's entries without text, and the kinds' skips.
#include <gtest/gtest.h>

#include <cstring>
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

const std::string kSubview2 =
    "[INFORMATION]\r\n[TITLE]side\r\n[END INFORMATION]\r\n\r\n[SUBTITLE]\r\n"
    "[COLF]&HFF8000,[STYLE]bd,[SIZE]18,[FONT]Arial\r\n"
    "00:00:01.00,00:00:02.50\r\nHello[br]World\r\n\r\n"
    "00:00:03.00,00:00:04.00\r\nSecond\r\n\r\n"
    "00:00:05.00,00:00:07.00\r\nThird\r\n\r\n"
    "00:00:08.00,00:00:09.00\r\nFourth\r\n\r\n";

TEST(SubInit, TheKindFromTheFirstLine) {
    struct KindCase {
        const char* name;
        std::string file;
        i32 result;
        EXTST_SUB_TYPE kind;
        EXTST_OP parse;
    };
    const KindCase cases[] = {
        {"[INFORMATION] is SubViewer 2", "[INFORMATION]\r\n00:00:01.00,00:00:02.00\r\nx\r\n\r\n", 0,
         EXTST_SUB_SUBVIEW2, ExternalSTParse_Subview2},
        {"[BEGIN] is SubViewer 2", "[BEGIN]\r\n", 0, EXTST_SUB_SUBVIEW2, ExternalSTParse_Subview2},
        {"bytes compare the whole line", "[INFORMATION] \r\n", 0, EXTST_SUB_MICRODVD,
         ExternalSTParse_MicroDvd},
        {"UTF-16 compares a prefix", Utf16("[INFORMATION] \r\n", EXTST_ENC_UTF16LE), 0, EXTST_SUB_SUBVIEW2,
         ExternalSTParse_Subview2Unicode},
        {"[TITLE] is SubViewer 1", "[TITLE]\r\nname\r\n", 0, EXTST_SUB_SUBVIEW1, ExternalSTParse_Subview1},
        {"UTF-16 SubViewer 1 is refused", Utf16("[TITLE]\r\n", EXTST_ENC_UTF16BE), -1, EXTST_SUB_SUBVIEW1,
         nullptr},
        {"anything else is MicroDVD", "{1}{2}x\r\n", 0, EXTST_SUB_MICRODVD, ExternalSTParse_MicroDvd},
        {"UTF-16 MicroDVD", Utf16("{1}{2}x\r\n", EXTST_ENC_UTF16BE), 0, EXTST_SUB_MICRODVD,
         ExternalSTParse_MicroDvdUnicode},
        {"a first line without CR LF", "{1}{2}x\n", -1, EXTST_SUB_MICRODVD, nullptr},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderRig rig(c.file);
        EXPECT_EQ(ExternalSTParseSUB_Init(&rig.h), c.result);
        EXPECT_EQ(gpfnExtST_SubParse, c.parse);
        if (c.result == 0 || c.kind == EXTST_SUB_SUBVIEW1) {
            EXPECT_EQ(genSubType, c.kind);
        }
        EXPECT_EQ(rig.h.bParseInit, c.result == 0 ? 1u : 0u);
        EXPECT_EQ(ExternalSTParseSUB_UnInit(&rig.h), 0);
        EXPECT_EQ(gpfnExtST_SubParse, nullptr);
    }
    EXPECT_EQ(ExternalSTParseSUB_Init(nullptr), -5);
    tagEXTERNALST_INFO empty{};
    EXPECT_EQ(ExternalSTParseSUB_Init(&empty), -1);
}

TEST(SubInit, HeaderLineKeepsAtMost99Bytes) {
    const std::string first(150, 'a');
    ReaderRig rig(first + "\r\n{1}{2}x\r\n");
    ASSERT_EQ(ExternalSTParseSUB_Init(&rig.h), 0);
    EXPECT_EQ(std::string(rig.h.acHeaderLine), first.substr(0, 99));
}

// ---- MicroDVD -------------------------------------------------------------------

TEST(MicroDvdParse, FramesInWholeSeconds) {
    struct FrameCase {
        const char* name;
        std::string file;
        u32 frameRate;
        std::vector<Parsed> entries;
    };
    const std::string digits27(27, '2');
    const FrameCase cases[] = {
        {"frames 25 and 50 at 25 fps",
         "{25}{50}Hello\r\n{75}{100}Bye\r\n",
         25000,
         {{kSecond, 2 * kSecond, "Hello"}, {3 * kSecond, 4 * kSecond, "Bye"}}},
        {"frames 10 and 20 both give 0", "{10}{20}x\r\n", 25000, {{0, 0, "x"}}},
        {"frame 100 at 23.976 fps is 4 s", "{100}{200}x\r\n", 23970, {{4 * kSecond, 8 * kSecond, "x"}}},
        {"LF line ends yield nothing", "{25}{50}Hello\n{75}{100}Bye\n", 25000, {}},
        {"27 digits stop the file there",
         "{1}{2}a\r\n{" + digits27 + "}{50}b\r\n{75}{100}c\r\n",
         25000,
         {{0, 0, "a"}}},
        {"the file ends inside the text", "{25}{50}Hel", 25000, {}},
    };
    for (const FrameCase& c : cases) {
        for (u32 encoding : {EXTST_ENC_BYTES, EXTST_ENC_UTF16LE, EXTST_ENC_UTF16BE}) {
            SCOPED_TRACE(testing::Message() << c.name << ", encoding " << encoding);
            const bool unicode = encoding != EXTST_ENC_BYTES;
            // A first line for the kind detection, then the entries.
            const std::string file = "{0}{0}\r\n" + c.file;
            ReaderRig rig(unicode ? Utf16(file, encoding) : file, c.frameRate);
            ASSERT_EQ(ExternalSTParseSUB_Init(&rig.h), 0);
            ASSERT_EQ(genSubType, EXTST_SUB_MICRODVD);
            ASSERT_EQ(ExternalSTParseSUB(&rig.h), 0);  // the detection line
            std::vector<Parsed> expected = c.entries;
            if (unicode)
                for (Parsed& p : expected) p.text = Units(p.text, encoding);
            EXPECT_EQ(ParseAll(rig, ExternalSTParseSUB), expected);
        }
    }
}

TEST(MicroDvdDraw, CodesAtTheLineStartInTheirOrder) {
    struct DrawCase {
        const char* name;
        std::string text;
        std::vector<std::string> lines;  // bottom up
        std::vector<u32> italic, bold;
    };
    const DrawCase cases[] = {
        {"italic above, bold below", "{y:i}Hello|{y:b}World", {"World", "Hello"}, {0, 1}, {1, 1}},
        {"bold before italic keeps the italic code", "{y:b}{y:i}x", {"{y:i}x"}, {0}, {1}},
        {"all three in order", "{y:i}{y:b}{y:u}x", {"x"}, {1}, {1}},
        {"other codes are text", "{c:$0000FF}x", {"{c:$0000FF}x"}, {0}, {0}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderRig rig("{25}{50}" + c.text + "\r\n");
        ASSERT_EQ(ExternalSTParseSUB_Init(&rig.h), 0);
        ASSERT_EQ(ExternalSTParseSUB(&rig.h), 0);
        ASSERT_EQ(ExternalSTRenderSUB(&rig.h), 0);
        const auto& calls = rig.draws.calls();
        ASSERT_EQ(calls.size(), c.lines.size());
        for (std::size_t i = 0; i < calls.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(calls[i].text, c.lines[i]);
            EXPECT_EQ(calls[i].y, 980 - 50 * static_cast<i32>(i));
            EXPECT_EQ(calls[i].italic, c.italic[i]);
            EXPECT_EQ(calls[i].bold, c.bold[i]);
        }
        EXPECT_EQ(rig.h.bItalic + rig.h.bBold + rig.h.bUnderline, 0u);
        EXPECT_EQ(rig.h.i32PosY, 980);
    }
}

TEST(MicroDvdDraw, Utf16SplitsAtBarsWithoutCodes) {
    ReaderRig rig(Utf16("{25}{50}{y:i}a|b\r\n", EXTST_ENC_UTF16LE));
    ASSERT_EQ(ExternalSTParseSUB_Init(&rig.h), 0);
    ASSERT_EQ(ExternalSTParseSUB(&rig.h), 0);
    ASSERT_EQ(ExternalSTRenderSUB(&rig.h), 0);
    const auto& calls = rig.draws.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, Units("b", EXTST_ENC_UTF16LE));
    EXPECT_EQ(calls[1].text, Units("{y:i}a", EXTST_ENC_UTF16LE));
    EXPECT_EQ(calls[1].italic, 0u);
}

// ---- SubViewer 2 ----------------------------------------------------------------

TEST(Subview2Parse, HeaderThenEntries) {
    ReaderRig rig(kSubview2);
    ASSERT_EQ(ExternalSTParseSUB_Init(&rig.h), 0);
    EXPECT_EQ(genSubType, EXTST_SUB_SUBVIEW2);
    // "[COLF]", two skipped characters, then red, green, blue.
    EXPECT_EQ(rig.h.aui8Color[0], 255);
    EXPECT_EQ(rig.h.aui8Color[1], 128);
    EXPECT_EQ(rig.h.aui8Color[2], 0);
    EXPECT_EQ(rig.h.bBold, 1u);
    EXPECT_EQ(rig.h.ui32FontSize, 36u);
    EXPECT_STREQ(rig.h.acFontName, "Arial");
    const std::vector<Parsed> expected = {{45000, 112500, "Hello[br]World"},
                                          {3 * kSecond, 4 * kSecond, "Second"},
                                          {5 * kSecond, 7 * kSecond, "Third"},
                                          {8 * kSecond, 9 * kSecond, "Fourth"}};
    EXPECT_EQ(ParseAll(rig, ExternalSTParseSUB), expected);
}

TEST(Subview2Parse, TheFirstEntryAfterAnyHeader) {
    // Without a "[FONT]" line the header step stops inside the header, and a
    // UTF-16 header is not read: the entries still start at the first stamp.
    const std::string noFont =
        "[INFORMATION]\r\n[AUTHOR]\r\n[END INFORMATION]\r\n\r\n[SUBTITLE]\r\n[STYLE]no,[SIZE]18\r\n"
        "00:00:00.50,00:00:01.50\r\nA plain line\r\n\r\n00:00:02.00,00:00:03.00\r\nTwo\r\n\r\n";
    for (u32 encoding : {EXTST_ENC_BYTES, EXTST_ENC_UTF16LE, EXTST_ENC_UTF16BE}) {
        for (const bool withFont : {false, true}) {
            SCOPED_TRACE(testing::Message() << "encoding " << encoding << (withFont ? " with [FONT]" : ""));
            const bool unicode = encoding != EXTST_ENC_BYTES;
            const std::string& file = withFont ? kSubview2 : noFont;
            ReaderRig rig(unicode ? Utf16(file, encoding) : file);
            ASSERT_EQ(ExternalSTParseSUB_Init(&rig.h), 0);
            ASSERT_EQ(ExternalSTParseSUB(&rig.h), 0);
            const std::string first = withFont ? "Hello[br]World" : "A plain line";
            EXPECT_EQ(rig.h.ui32StartTime, withFont ? 45000u : 22500u);
            EXPECT_EQ(rig.text(), unicode ? Units(first, encoding) : first);
        }
    }
}

TEST(Subview2Parse, StampsOverTheirFieldsStopTheFile) {
    const std::string file = "[INFORMATION]\r\n00:00:01.00,00:00:02.00\r\na\r\n\r\n" + std::string(27, '0') +
                             ",00:00:04.00\r\nb\r\n\r\n00:00:05.00,00:00:06.00\r\nc\r\n\r\n";
    ReaderRig rig(file);
    ASSERT_EQ(ExternalSTParseSUB_Init(&rig.h), 0);
    const auto entries = ParseAll(rig, ExternalSTParseSUB);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "a");
}

TEST(Subview2Draw, BrLinesWithTheHeaderStyleForTheFirstEntry) {
    ReaderRig rig(kSubview2);
    ASSERT_EQ(ExternalSTParseSUB_Init(&rig.h), 0);
    ASSERT_EQ(ExternalSTParseSUB(&rig.h), 0);
    ASSERT_EQ(ExternalSTRenderSUB(&rig.h), 0);
    auto calls = rig.draws.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "World");
    EXPECT_EQ(calls[0].y, 980);
    EXPECT_EQ(calls[1].text, "Hello");
    EXPECT_EQ(calls[1].y, 930);
    EXPECT_EQ(calls[0].bold, 1u);
    EXPECT_EQ(calls[0].colour[1], 128);
    rig.draws.clear();
    ASSERT_EQ(ExternalSTParseSUB(&rig.h), 0);
    ASSERT_EQ(ExternalSTRenderSUB(&rig.h), 0);
    calls = rig.draws.calls();
    ASSERT_EQ(calls.size(), 1u);
    // The style words end with the first entry; the colour stays.
    EXPECT_EQ(calls[0].bold, 0u);
    EXPECT_EQ(calls[0].colour[1], 128);
    EXPECT_EQ(calls[0].multiLine, 0u);
}

TEST(Subview2Draw, Utf16BrLines) {
    ReaderRig rig(Utf16(kSubview2, EXTST_ENC_UTF16BE));
    ASSERT_EQ(ExternalSTParseSUB_Init(&rig.h), 0);
    ASSERT_EQ(ExternalSTParseSUB(&rig.h), 0);
    ASSERT_EQ(ExternalSTRenderSUB(&rig.h), 0);
    const auto& calls = rig.draws.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, Units("World", EXTST_ENC_UTF16BE));
    EXPECT_EQ(calls[1].text, Units("Hello", EXTST_ENC_UTF16BE));
    EXPECT_EQ(calls[1].y, 930);
}

// ---- SubViewer 1 ----------------------------------------------------------------

TEST(Subview1, EveryDueDrawHasNoText) {
    LogCapture log;
    ReaderRig rig("[TITLE]\r\nname\r\n[BEGIN]\r\n[00:00:01]\r\nHello\r\n");
    ASSERT_EQ(ExternalSTParseSUB_Init(&rig.h), 0);
    for (int step = 0; step < 3; ++step) {
        EXPECT_EQ(ExternalSTParseSUB(&rig.h), 0);
        EXPECT_EQ(rig.h.pui8Text, nullptr);
        EXPECT_EQ(ExternalSTRenderSUB(&rig.h), -1);
    }
    EXPECT_EQ(log.count("ExternalSTRenderSUB: Invalid bString!"), 3u);
    EXPECT_TRUE(rig.draws.calls().empty());
    EXPECT_EQ(ExternalSTSkipSUB(&rig.h, 5 * kSecond), 0);
}

// ---- skip -----------------------------------------------------------------------

TEST(SubSkip, EachKindMakesTheThirdEntryCurrent) {
    const std::string micro = "{25}{50}first\r\n{75}{100}second\r\n{125}{175}third\r\n{200}{225}fourth\r\n";
    struct SkipCase {
        const char* name;
        std::string file;
        u32 encoding;
        u32 time;
        Parsed third;
        std::string after;
    };
    const SkipCase cases[] = {
        {"MicroDVD", micro, EXTST_ENC_BYTES, 6 * kSecond, {5 * kSecond, 7 * kSecond, "third"}, "fourth"},
        {"MicroDVD UTF-16",
         Utf16(micro, EXTST_ENC_UTF16LE),
         EXTST_ENC_UTF16LE,
         6 * kSecond,
         {5 * kSecond, 7 * kSecond, Units("third", EXTST_ENC_UTF16LE)},
         Units("fourth", EXTST_ENC_UTF16LE)},
        {"SubViewer 2",
         kSubview2,
         EXTST_ENC_BYTES,
         6 * kSecond,
         {5 * kSecond, 7 * kSecond, "Third"},
         "Fourth"},
        {"SubViewer 2 UTF-16",
         Utf16(kSubview2, EXTST_ENC_UTF16BE),
         EXTST_ENC_UTF16BE,
         6 * kSecond,
         {5 * kSecond, 7 * kSecond, Units("Third", EXTST_ENC_UTF16BE)},
         Units("Fourth", EXTST_ENC_UTF16BE)},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderRig rig(c.file);
        ASSERT_EQ(ExternalSTParseSUB_Init(&rig.h), 0);
        ASSERT_EQ(ExternalSTSkipSUBInit(&rig.h), 0);
        ASSERT_EQ(ExternalSTSkipSUB(&rig.h, c.time), 0);
        EXPECT_EQ(rig.h.ui32ParseState, static_cast<u32>(EXTST_PARSE_WAITING));
        EXPECT_EQ((Parsed{rig.h.ui32StartTime, rig.h.ui32EndTime, rig.text()}), c.third);
        const auto rest = ParseAll(rig, ExternalSTParseSUB);
        ASSERT_EQ(rest.size(), 1u);
        EXPECT_EQ(rest[0].text, c.after);
        EXPECT_EQ(ExternalSTSkipSUB(&rig.h, 20 * kSecond), -1);
    }
}

TEST(SubSkip, SkipInitFindsTheFirstStamp) {
    ReaderRig rig("[INFORMATION]\r\n[SUBTITLE]\r\n00:00:01.00,00:00:02.00\r\na\r\n\r\n");
    ASSERT_EQ(ExternalSTParseSUB_Init(&rig.h), 0);
    rig.h.pui8Data = rig.at(0);
    ASSERT_EQ(ExternalSTSkipSUBInit(&rig.h), 0);
    EXPECT_EQ(rig.h.pui8Data, rig.at(std::strlen("[INFORMATION]\r\n[SUBTITLE]\r\n")));
    ReaderRig none("[INFORMATION]\r\nno stamps\r\n");
    ASSERT_EQ(ExternalSTParseSUB_Init(&none.h), 0);
    EXPECT_EQ(ExternalSTSkipSUBInit(&none.h), -1);
}

}  // namespace
