// The SAMI reader: blocks from SYNC tag to SYNC tag with their blank blocks,
// the numbers, the head and body, the separators and markup of the drawing
// (the colour reset after each block), and the skip in both byte modes.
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

constexpr u32 kMs = 45;

std::string Sami(const std::string& body) {
    return "<SAMI>\r\n<HEAD>\r\n<TITLE>side</TITLE>\r\n<STYLE><!-- P {color: white} "
           "--></STYLE>\r\n</HEAD>\r\n"
           "<BODY>\r\n" +
           body + "</BODY>\r\n</SAMI>\r\n";
}

const std::string kBlocks = Sami(
    "<SYNC Start=1000>\r\n<P Class=ENCC>Hello\r\n"
    "<SYNC Start=3000>\r\n<P Class=ENCC>&nbsp;\r\n"
    "<SYNC Start=4000>\r\n<P Class=ENCC>Bye\r\n"
    "<SYNC Start=5000>\r\n<P Class=ENCC>&nbsp;\r\n");

TEST(SmiParse, BlocksAndTheirBlankBlocks) {
    const std::vector<Parsed> bytes = {{1000 * kMs, 3000 * kMs, "Hello"}, {4000 * kMs, 5000 * kMs, "Bye"}};
    for (u32 encoding : {EXTST_ENC_BYTES, EXTST_ENC_UTF8, EXTST_ENC_UTF16LE, EXTST_ENC_UTF16BE}) {
        SCOPED_TRACE(encoding);
        const bool unicode = encoding == EXTST_ENC_UTF16LE || encoding == EXTST_ENC_UTF16BE;
        ReaderRig rig(unicode                      ? Utf16(kBlocks, encoding)
                      : encoding == EXTST_ENC_UTF8 ? "\xEF\xBB\xBF" + kBlocks
                                                   : kBlocks);
        ASSERT_EQ(ExternalSTParseSMI_Init(&rig.h), 0);
        EXPECT_EQ(rig.h.ui32Encoding, encoding);
        std::vector<Parsed> expected = bytes;
        if (unicode)
            for (Parsed& p : expected) p.text = Units(p.text, encoding);
        i32 last = 0;
        EXPECT_EQ(ParseAll(rig, ExternalSTParseSMI, &last), expected);
        EXPECT_EQ(last, -1);
    }
}

TEST(SmiParse, NumbersTagsAndCutFiles) {
    struct BlockCase {
        const char* name;
        std::string body;
        std::vector<Parsed> entries;
    };
    const BlockCase cases[] = {
        {"a quoted number reads as 0",
         "<SYNC Start=\"1000\"><P Class=A>Q\r\n<SYNC Start=2000><P>x\r\n",
         {{0, 2000 * kMs, "Q"}}},
        {"a negative start counts as 0",
         "<SYNC Start=-5><P Class=A>N\r\n<SYNC Start=2000><P>x\r\n",
         {{0, 2000 * kMs, "N"}}},
        {"the SYNC tag in any case",
         "<sync start=100><P Class=A>a\r\n<Sync Start=200><P>x\r\n",
         {{100 * kMs, 200 * kMs, "a"}}},
        {"small paragraph tags and no \"<P\" after them",
         "<SYNC Start=100><p class=a>a\r\n<SYNC Start=200><p>x\r\n",
         {}},
        {"the last SYNC tag opens no block", "<SYNC Start=100><P Class=A>only\r\n", {}},
        {"an end before the start",
         "<SYNC Start=900><P Class=A>back\r\n<SYNC Start=100><P>x\r\n",
         {{900 * kMs, 100 * kMs, "back"}}},
        {"a number of 27 characters",
         "<SYNC Start=" + std::string(27, '1') + "><P>a\r\n<SYNC Start=2><P>x\r\n",
         {}},
        {"the file ends inside a tag", "<SYNC Start=100><P Class=A>a\r\n<SYNC Sta", {}},
        {"two paragraphs are one text",
         "<SYNC Start=100><P Class=A>one\r\n<P Class=B>two\r\n<SYNC Start=200><P>x\r\n",
         {{100 * kMs, 200 * kMs, "one\r\n<P Class=B>two"}}},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Bodies without the usual layout: the file is the SAMI tag and the body.
        ReaderRig rig("<SAMI>\r\n" + c.body);
        ASSERT_EQ(ExternalSTParseSMI_Init(&rig.h), 0);
        EXPECT_EQ(ParseAll(rig, ExternalSTParseSMI), c.entries);
        EXPECT_EQ(ExternalSTParseSMI(&rig.h), -1);
    }
}

TEST(SmiInit, NeedsTheSamiTagAndPassesTheHead) {
    ReaderRig rig(kBlocks);
    ASSERT_EQ(ExternalSTParseSMI_Init(&rig.h), 0);
    EXPECT_EQ(rig.h.bParseInit, 1u);
    // Past "</HEAD>", a CR LF and "<BODY>".
    EXPECT_TRUE(rig.startsAt("\r\n<SYNC Start=1000>"));
    for (const std::string& file :
         {std::string("<BODY><SYNC Start=1><P>a\r\n"), Utf16("<BODY>\r\n", EXTST_ENC_UTF16LE)}) {
        ReaderRig none(file);
        EXPECT_EQ(ExternalSTParseSMI_Init(&none.h), -1);
    }
    ReaderRig wide(Utf16(kBlocks, EXTST_ENC_UTF16BE));
    ASSERT_EQ(ExternalSTParseSMI_Init(&wide.h), 0);
    EXPECT_TRUE(wide.startsAt("<SYNC Start=1000>"));
    EXPECT_EQ(ExternalSTParseSMI_Init(nullptr), -5);
}

// ---- drawing --------------------------------------------------------------------

struct Line {
    std::string text;
    i32 y;
    u32 italic;
};

TEST(SmiDraw, SeparatorsAndMarkup) {
    struct DrawCase {
        const char* name;
        std::string text;
        std::vector<Line> lines;  // bottom up
        u8 colour[3];
    };
    const DrawCase cases[] = {
        {"<br> lines", "A<br>B<br>C", {{"C", 980, 0}, {"B", 930, 0}, {"A", 880, 0}}, {255, 255, 255}},
        {"<BR> in capitals", "A<BR>B", {{"B", 980, 0}, {"A", 930, 0}}, {255, 255, 255}},
        {"<br> before CR LF is one separator", "A<br>\r\nB", {{"B", 980, 0}, {"A", 930, 0}}, {255, 255, 255}},
        {"paragraphs on their own lines",
         "one\r\n<P Class=B>two",
         {{"two", 980, 0}, {"one", 930, 0}},
         {255, 255, 255}},
        {"italic on the second line holds above it",
         "a\r\n<i>b</i>",
         {{"b", 980, 1}, {"a", 930, 1}},
         {255, 255, 255}},
        {"six digits colour the block", "<font color=FF0000>red</font>", {{"red", 980, 0}}, {255, 0, 0}},
        {"a quoted '#' value is cut without colour",
         "<font color=\"#FF0000\">q</font>",
         {{"q", 980, 0}},
         {255, 255, 255}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderRig rig("<SAMI>\r\n<SYNC Start=100><P Class=A>" + c.text +
                      "\r\n<SYNC Start=200><P Class=A>next\r\n"
                      "<SYNC Start=300><P>x\r\n");
        ASSERT_EQ(ExternalSTParseSMI_Init(&rig.h), 0);
        ASSERT_EQ(ExternalSTParseSMI(&rig.h), 0);
        ASSERT_EQ(ExternalSTRenderSMI(&rig.h), 0);
        const auto& calls = rig.draws.calls();
        ASSERT_EQ(calls.size(), c.lines.size());
        for (std::size_t i = 0; i < calls.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(calls[i].text, c.lines[i].text);
            EXPECT_EQ(calls[i].y, c.lines[i].y);
            EXPECT_EQ(calls[i].italic, c.lines[i].italic);
        }
        EXPECT_EQ(calls[0].colour[0], c.colour[0]);
        EXPECT_EQ(calls[0].colour[1], c.colour[1]);
        // SAMI alone resets the colour after each block.
        rig.draws.clear();
        ASSERT_EQ(ExternalSTParseSMI(&rig.h), 0);
        ASSERT_EQ(ExternalSTRenderSMI(&rig.h), 0);
        ASSERT_EQ(rig.draws.calls().size(), 1u);
        EXPECT_EQ(rig.draws.calls()[0].colour[1], 255);
        EXPECT_EQ(rig.draws.calls()[0].italic, 0u);
    }
}

TEST(SmiDraw, Utf16WithoutMarkupAndCaseInSplitting) {
    struct WideCase {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    const WideCase cases[] = {
        {"<i> is text", "<i>x", {"<i>x"}},
        {"<BR> draws one line", "A<BR>B", {"A<BR>B"}},
        {"<br> splits", "A<br>B", {"B", "A"}},
        {"CR LF splits", "A\r\nB", {"B", "A"}},
    };
    for (u32 encoding : {EXTST_ENC_UTF16LE, EXTST_ENC_UTF16BE}) {
        for (const WideCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", encoding " << encoding);
            ReaderRig rig(Utf16(
                "<SAMI>\r\n<BODY>\r\n<SYNC Start=100><P Class=A>" + c.text + "\r\n<SYNC Start=200><P>x\r\n",
                encoding));
            ASSERT_EQ(ExternalSTParseSMI_Init(&rig.h), 0);
            ASSERT_EQ(ExternalSTParseSMI(&rig.h), 0);
            ASSERT_EQ(ExternalSTRenderSMI(&rig.h), 0);
            std::vector<std::string> expected;
            for (const std::string& l : c.lines) expected.push_back(Units(l, encoding));
            EXPECT_EQ(rig.draws.texts(), expected);
        }
    }
}

// ---- skip -----------------------------------------------------------------------

TEST(SmiSkip, IntoTheMiddleOfABlock) {
    const std::string file = Sami(
        "<SYNC Start=1000><P Class=A>first\r\n<SYNC Start=2000><P Class=A>&nbsp;\r\n"
        "<SYNC Start=3000><P Class=A>second\r\n<SYNC Start=4000><P Class=A>third line<br>two\r\n"
        "<SYNC Start=6000><P Class=A>fourth\r\n<SYNC Start=7000><P Class=A>&nbsp;\r\n");
    for (u32 encoding : {EXTST_ENC_BYTES, EXTST_ENC_UTF16LE, EXTST_ENC_UTF16BE}) {
        SCOPED_TRACE(encoding);
        const bool unicode = encoding != EXTST_ENC_BYTES;
        ReaderRig rig(unicode ? Utf16(file, encoding) : file);
        ASSERT_EQ(ExternalSTParseSMI_Init(&rig.h), 0);
        ASSERT_EQ(ExternalSTSkipSMIInit(&rig.h), 0);
        EXPECT_TRUE(rig.startsAt("<SYNC Start=1000>"));
        ASSERT_EQ(ExternalSTSkipSMI(&rig.h, 5000 * kMs), 0);
        EXPECT_EQ(rig.h.ui32ParseState, static_cast<u32>(EXTST_PARSE_WAITING));
        EXPECT_EQ(rig.h.ui32StartTime, 4000 * kMs);
        EXPECT_EQ(rig.h.ui32EndTime, 6000 * kMs);
        EXPECT_EQ(rig.text(), unicode ? Units("third line<br>two", encoding) : "third line<br>two");
        // The whole block is drawn: the skip set its length.
        ASSERT_EQ(ExternalSTRenderSMI(&rig.h), 0);
        EXPECT_EQ(rig.draws.calls().size(), 2u);
        const auto rest = ParseAll(rig, ExternalSTParseSMI);
        ASSERT_EQ(rest.size(), 1u);
        EXPECT_EQ(rest[0].start, 6000 * kMs);
        EXPECT_EQ(ExternalSTSkipSMI(&rig.h, 60000 * kMs), -1);
    }
}

}  // namespace
