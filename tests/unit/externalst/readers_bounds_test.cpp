// What every reader shares: the byte-order mark and its skip, files cut at
// every byte (each prefix an exact heap copy, so that AddressSanitizer sees a
// read past its end), UTF-16 without a mark, and the standard font set that
// a byte file's parse-init makes and its uninit releases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/standin_graphics.h"
#include "doubles/externalst_draws.h"
#include "externalst/Source/ExternalST_formats.h"
#include "externalst/Source/ExternalST_read.h"
#include "reader_rig.h"
#include "recorders/log_capture.h"
#include "rigs/graphics_layer_rig.h"
#include "runtime/box_fonts.h"
#include "runtime/temp_root.h"

namespace {

using externalst_test::ReaderRig;
using externalst_test::Utf16;

struct Format {
    const char* name;
    EXTST_OP init, uninit, parse, draw, skipInit;
    EXTST_SKIP_OP skip;
    std::string file;
    // A SAMI block needs what follows the next SYNC tag: a cut inside a
    // blank block after it can take back a block a shorter cut showed.
    bool growsWithTheFile = true;
};

const std::vector<Format>& Formats() {
    static const std::vector<Format> formats = {
        {"SRT", ExternalSTParseSRT_Init, ExternalSTParseSRT_UnInit, ExternalSTParseSRT, ExternalSTRenderSRT,
         ExternalSTSkipSRTInit, ExternalSTSkipSRT,
         "1\r\n00:00:01,000 --> 00:00:02,000\r\n<i>a</i>\r\nb\r\n\r\n2\r\n00:00:03,000 --> "
         "00:00:04,000\r\nc\r\n\r\n"},
        {"MicroDVD", ExternalSTParseSUB_Init, ExternalSTParseSUB_UnInit, ExternalSTParseSUB,
         ExternalSTRenderSUB, ExternalSTSkipSUBInit, ExternalSTSkipSUB, "{25}{50}{y:i}a|b\r\n{75}{100}c\r\n"},
        {"SubViewer 2", ExternalSTParseSUB_Init, ExternalSTParseSUB_UnInit, ExternalSTParseSUB,
         ExternalSTRenderSUB, ExternalSTSkipSUBInit, ExternalSTSkipSUB,
         "[INFORMATION]\r\n[SUBTITLE]\r\n[COLF]&HFF0000,[STYLE]bd,[SIZE]18,[FONT]Arial\r\n"
         "00:00:01.00,00:00:02.00\r\na[br]b\r\n\r\n00:00:03.00,00:00:04.00\r\nc\r\n\r\n"},
        {"SSA", ExternalSTParseSSA_Init, ExternalSTParseSSA_UnInit, ExternalSTParseSSA, ExternalSTRenderSSA,
         ExternalSTSkipSSAInit, ExternalSTSkipSSA,
         "[Script Info]\r\nTimer: 100.0000\r\n\r\n[V4+ Styles]\r\nFormat: Name\r\nStyle: "
         "D,A,20,1,2,3,4,-1,0,0\r\n\r\n"
         "[Events]\r\nDialogue: 0,0:00:01.00,0:00:02.00,D,,0,0,0,,{\\c&HFF&}a\\Nb {\\i1}c{\\i0}\r\n"
         "Dialogue: 0,0:00:03.00,0:00:04.00,D,,0,0,0,,{\\pos(9,500)}d\r\n"},
        {"SAMI", ExternalSTParseSMI_Init, ExternalSTParseSMI_UnInit, ExternalSTParseSMI, ExternalSTRenderSMI,
         ExternalSTSkipSMIInit, ExternalSTSkipSMI,
         "<SAMI>\r\n<HEAD></HEAD>\r\n<BODY>\r\n<SYNC Start=1000>\r\n<P Class=A><font color=FF0000>a<br>b\r\n"
         "<SYNC Start=2000>\r\n<P Class=A>&nbsp;\r\n<SYNC Start=3000>\r\n<P Class=A>c\r\n<SYNC "
         "Start=4000>\r\n"
         "<P Class=A>&nbsp;\r\n",
         false},
        {"braces", ExternalSTParseTXT_Init, ExternalSTParseTXT_UnInit, ExternalSTParseTXT,
         ExternalSTRenderTXT, ExternalSTSkipTXTInit, ExternalSTSkipTXT,
         "{25}{50}\\{C:$FF0000}a|b\r\n{75}{100}c\r\n"},
        {"square", ExternalSTParseTXT_Init, ExternalSTParseTXT_UnInit, ExternalSTParseTXT,
         ExternalSTRenderTXT, ExternalSTSkipTXTInit, ExternalSTSkipTXT, "[25][50]a|b\r\n[75][100]c\r\n"},
    };
    return formats;
}

// Parse-init, every parse with its draw, then skip-init and a skip from a
// fresh parse-init: what the engine can do to one image.
int Play(const Format& f, const std::string& image) {
    ReaderRig rig(image);
    int entries = 0;
    if (f.init(&rig.h) == 0) {
        for (int i = 0; i < 10 && f.parse(&rig.h) == 0; ++i) {
            ++entries;
            f.draw(&rig.h);
        }
        f.uninit(&rig.h);
    }
    ReaderRig again(image);
    if (f.init(&again.h) == 0) {
        if (f.skipInit(&again.h) == 0 && f.skip(&again.h, 3 * 45000) == 0) f.draw(&again.h);
        f.uninit(&again.h);
    }
    return entries;
}

TEST(ReadersBounds, EveryPrefixOfEveryFormatAndEncoding) {
    LogCapture quiet;
    for (const Format& f : Formats()) {
        const std::string forms[] = {f.file, "\xEF\xBB\xBF" + f.file, Utf16(f.file, EXTST_ENC_UTF16LE),
                                     Utf16(f.file, EXTST_ENC_UTF16BE)};
        for (const std::string& whole : forms) {
            SCOPED_TRACE(testing::Message() << f.name << ", " << whole.size() << " bytes");
            // The whole file shows its two entries (the square kind's CR LF
            // skip aside, each form reads both).
            EXPECT_EQ(Play(f, whole), 2);
            // A cut file shows the entries that lie wholly before the cut:
            // the longer the file, the more of them.
            int previous = 0;
            for (std::size_t n = 0; n < whole.size(); ++n) {
                const int shown = Play(f, whole.substr(0, n));
                EXPECT_LE(shown, 2) << "cut at " << n;
                if (f.growsWithTheFile) {
                    EXPECT_GE(shown, previous) << "cut at " << n;
                }
                previous = shown;
            }
        }
    }
}

TEST(ReadersBounds, ByteOrderMarks) {
    struct MarkCase {
        const char* name;
        std::string image;
        u32 encoding;
        std::size_t skipped;
    };
    const MarkCase cases[] = {
        {"UTF-16 LE",
         "\xFF\xFE"
         "1",
         EXTST_ENC_UTF16LE, 2},
        {"UTF-16 BE",
         "\xFE\xFF"
         "1",
         EXTST_ENC_UTF16BE, 2},
        {"UTF-8",
         "\xEF\xBB\xBF"
         "1",
         EXTST_ENC_UTF8, 3},
        {"a UTF-8 mark cut short", "\xEF\xBB", EXTST_ENC_BYTES, 0},
        {"one byte", "\xFF", EXTST_ENC_BYTES, 0},
        {"empty", "", EXTST_ENC_BYTES, 0},
        {"no mark", "1\r\n", EXTST_ENC_BYTES, 0},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderRig rig(c.image);
        extst::DetectEncoding(&rig.h);
        EXPECT_EQ(rig.h.ui32Encoding, c.encoding);
        EXPECT_EQ(rig.h.pui8Data, rig.at(c.skipped));
    }
}

TEST(ReadersBounds, AParseInitAfterAStopKeepsTheMarksEncoding) {
    // A second start of the same handle runs the parse-init again with the
    // read position past the first entry.
    for (const u32 encoding : {EXTST_ENC_UTF16LE, EXTST_ENC_UTF16BE}) {
        for (const Format& f : Formats()) {
            // Formats told by their header or first line start only from the top.
            const std::string name = f.name;
            if (name == "SSA" || name == "SAMI" || name == "SubViewer 2") continue;
            SCOPED_TRACE(testing::Message() << f.name << ", encoding " << encoding);
            ReaderRig rig(Utf16(f.file, encoding));
            ASSERT_EQ(f.init(&rig.h), 0);
            ASSERT_EQ(f.parse(&rig.h), 0);
            const u32 firstEnd = rig.h.ui32EndTime;
            ASSERT_EQ(f.uninit(&rig.h), 0);
            ASSERT_EQ(f.init(&rig.h), 0);
            EXPECT_EQ(rig.h.ui32Encoding, encoding);
            ASSERT_EQ(f.parse(&rig.h), 0);
            EXPECT_GT(rig.h.ui32EndTime, firstEnd);
            f.uninit(&rig.h);
        }
    }
}

TEST(ReadersBounds, Utf16WithoutAMarkShowsWhatItCanAndEnds) {
    // Read as bytes, UTF-16 text has a zero byte beside every character:
    // CR LF never matches, and a bracketed file's LF ends garbled entries.
    LogCapture quiet;
    for (const Format& f : Formats()) {
        for (u32 encoding : {EXTST_ENC_UTF16LE, EXTST_ENC_UTF16BE}) {
            SCOPED_TRACE(testing::Message() << f.name << ", encoding " << encoding);
            ReaderRig rig(Utf16(f.file, encoding, false));
            if (f.init(&rig.h) != 0) continue;
            EXPECT_EQ(rig.h.ui32Encoding, static_cast<u32>(EXTST_ENC_BYTES));
            int read = 0;
            while (read < 10 && f.parse(&rig.h) == 0) {
                f.draw(&rig.h);
                ++read;
            }
            EXPECT_LE(read, 2);
            EXPECT_NE(f.parse(&rig.h), 0);
            f.uninit(&rig.h);
        }
    }
}

TEST(ReadersFonts, ByteFilesMakeTheStandardSetTheUninitReleasesThree) {
    TempRoot root("extst_fonts");
    LinkBoxFonts();
    {
        GraphicsLayerRig layer(bdvd_dfb_ext_layer_subpicture, standin::graphics::kSubpictureLayerId);
        gpstExtSubFB = layer.dfb;
        const u32 before = standin::graphics::LiveObjects().fonts;
        for (const Format& f : Formats()) {
            SCOPED_TRACE(f.name);
            ReaderRig rig(f.file);
            ASSERT_EQ(f.init(&rig.h), 0);
            EXPECT_EQ(standin::graphics::LiveObjects().fonts, before + 4);
            for (IDirectFBFont* font : {gpstItalicFonts, gpstRegFonts, gpstItalicFontsBd, gpstRegFontsBd})
                EXPECT_NE(font, nullptr);
            EXPECT_EQ(f.uninit(&rig.h), 0);
            // The fourth, gpstRegFontsBd, is the renderer's teardown's.
            EXPECT_EQ(standin::graphics::LiveObjects().fonts, before + 1);
            EXPECT_EQ(gpstRegFonts, nullptr);
            EXPECT_NE(gpstRegFontsBd, nullptr);
        }
        gpstRegFontsBd->Release(gpstRegFontsBd);
        gpstRegFontsBd = nullptr;
        // UTF-16 files make no byte fonts.
        ReaderRig wide(Utf16(Formats()[0].file, EXTST_ENC_UTF16LE));
        ASSERT_EQ(ExternalSTParseSRT_Init(&wide.h), 0);
        EXPECT_EQ(standin::graphics::LiveObjects().fonts, before);
        gpstExtSubFB = nullptr;
    }
}

TEST(ReadersFonts, AMissingFontFileLeavesItsFontOut) {
    TempRoot root("extst_nofonts");  // no fonts linked below this root
    LogCapture log;
    GraphicsLayerRig layer(bdvd_dfb_ext_layer_subpicture, standin::graphics::kSubpictureLayerId);
    gpstExtSubFB = layer.dfb;
    ReaderRig rig(Formats()[0].file);
    EXPECT_EQ(ExternalSTParseSRT_Init(&rig.h), 0);
    EXPECT_EQ(gpstRegFonts, nullptr);
    EXPECT_TRUE(log.contains("CreateFont"));
    EXPECT_EQ(ExternalSTParseSRT_UnInit(&rig.h), 0);
    gpstExtSubFB = nullptr;
}

}  // namespace
