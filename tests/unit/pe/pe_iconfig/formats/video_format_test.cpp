// The video-format vocabulary: conversions in both directions with their
// fallbacks and log lines, frame-rate classes, conversion losses, TMDS
// clocks and the printed names at the edges of their lists.
#include <gtest/gtest.h>

#include <string>

#include "recorders/log_capture.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/display/pe_iconfig_formats.h"

namespace {

// One expected conversion, shared by both directions. The column order stays the same, so pe is
// the input in the first table and platform is the input in the second. logged says whether the
// conversion must also write its "unsupported format" line.
struct FormatRow {
    u32 pe;
    u32 platform;
    bool logged;
};

// PE formats 13 and 14 (720P_24 and 720P_23_976) have no platform counterpart, so they fall back
// to 21, the platform's invalid format, and are logged. PE value 21 gives the same result but
// counts as a regular mapping and must stay silent. 17 and 18 both land on 12, which is why the
// way back cannot tell them apart.
TEST(VideoFormatConversion, PeToPlatformCoversEveryValueAndFallsBackWithTheName) {
    const FormatRow rows[] = {
        {0, 0, false},   {6, 6, false},   {10, 10, false},        {11, 14, false}, {12, 15, false},
        {13, 21, true},  {14, 21, true},  {15, 11, false},        {16, 17, false}, {17, 12, false},
        {18, 12, false}, {19, 13, false}, {20, 16, false},        {21, 21, false}, {22, 21, true},
        {23, 21, true},  {24, 21, true},  {0xFFFFFFFF, 21, true},
    };
    for (const FormatRow& r : rows) {
        // A new capture for each row matters because 24 and 0xFFFFFFFF print the same "unknown"
        // name. With one shared capture, the line written for 24 would also satisfy the check for
        // 0xFFFFFFFF.
        LogCapture cap;
        EXPECT_EQ(PE2bdvd_VideoFormat(r.pe), static_cast<bdvd_video_format_e>(r.platform)) << r.pe;
        const std::string line =
            std::string("PE2bdvd_VideoFormat: unsupported format `") + PeVideoFormatName(r.pe) + "'";
        // Comparing with the flag checks both ways: a fallback has to log, and a regular mapping
        // must not log this line.
        EXPECT_EQ(cap.contains(line), r.logged) << r.pe << "\n" << cap.text();
    }
    // HDMI_AUTO has to be resolved before conversion: the line names it.
    LogCapture cap;
    (void)PE2bdvd_VideoFormat(PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO);
    EXPECT_TRUE(cap.contains("unsupported format `HDMI_AUTO'"));
}

TEST(VideoFormatConversion, PlatformToPeMapsStereoToTheirBaseAndUnknownToInvalid) {
    // Here several inputs share a result, so pe values repeat: 14 and 19 both give 11, 15 and 20
    // give 12, and 12 and 18 give 17. Platform 21 maps quietly to PE 21, while values past it give
    // 23 together with a log line.
    const FormatRow rows[] = {
        {0, 0, false},   {7, 7, false},   {10, 10, false}, {15, 11, false}, {17, 12, false}, {19, 13, false},
        {11, 14, false}, {12, 15, false}, {20, 16, false}, {16, 17, false}, {17, 18, false}, {11, 19, false},
        {12, 20, false}, {21, 21, false}, {23, 22, true},  {23, 31, true},
    };
    for (const FormatRow& r : rows) {
        LogCapture cap;
        EXPECT_EQ(peiConfig_bdvd2PE_VideoFormat(static_cast<bdvd_video_format_e>(r.platform)), r.pe)
            << r.platform;
        // This direction quotes the raw number, whereas the other one quotes the format's name.
        EXPECT_EQ(cap.contains("peiConfig_bdvd2PE_VideoFormat: unsupported format '" +
                               std::to_string(r.platform) + "'"),
                  r.logged)
            << r.platform;
    }
}

TEST(VideoFormatConversion, FilmRateFormatsComeBackAsTwentyFour) {
    // 1080P_23_976 and 1080P_24 share the platform's 1080p24, which comes back
    // as 1080P_24; 3D formats come back as their 2D base.
    EXPECT_EQ(peiConfig_bdvd2PE_VideoFormat(PE2bdvd_VideoFormat(PE_ICONFIGURE_VIDEO_FORMAT_1080P_23_976)),
              PE_ICONFIGURE_VIDEO_FORMAT_1080P_24);
    EXPECT_EQ(peiConfig_bdvd2PE_VideoFormat(bdvd_video_format_1080p24_3d),
              PE_ICONFIGURE_VIDEO_FORMAT_1080P_24);
    EXPECT_EQ(peiConfig_bdvd2PE_VideoFormat(bdvd_video_format_720p60_3d), PE_ICONFIGURE_VIDEO_FORMAT_720P);
    // Every format the platform can show survives the round trip otherwise.
    for (u32 f = 0; f < kPeFormatCount; ++f) {
        // These three cannot return to themselves: 13 and 14 become 21 on the way out and come
        // back as 21, and 18 goes to 12 and comes back as 17. A format such as 19 goes to 13 and
        // back to 19.
        if (f == 13 || f == 14 || f == 18) continue;
        EXPECT_EQ(peiConfig_bdvd2PE_VideoFormat(PE2bdvd_VideoFormat(f)), f) << PeVideoFormatName(f);
    }
}

// The first four values are offset by one, but the last two are not: 4 pairs with 6 and 5 with 5.
// Adding one to the PE value would therefore be wrong for both.
TEST(VideoFormatConversion, ColorimetryBothWaysWithFallbacks) {
    struct Row {
        u32 pe;
        u32 platform;
    };
    for (const Row r : {Row{0, 1}, Row{1, 2}, Row{2, 3}, Row{3, 4}, Row{4, 6}, Row{5, 5}}) {
        EXPECT_EQ(peiConfig_PE2bdvd_Colorimetry(r.pe), static_cast<bdvd_video_colorimetry_e>(r.platform))
            << r.pe;
        EXPECT_EQ(peiConfig_bdvd2PE_Colorimetry(static_cast<bdvd_video_colorimetry_e>(r.platform)), r.pe)
            << r.platform;
    }
    {
        // 6 is the first PE value after the mapped ones. Towards the platform the fallback is a
        // real colorimetry, HDMI RGB, while the opposite direction answers with a separate
        // "unrecognised" value.
        LogCapture cap;
        EXPECT_EQ(peiConfig_PE2bdvd_Colorimetry(6), bdvd_video_colorimetry_hdmi_rgb);
        EXPECT_TRUE(cap.contains("peiConfig_PE2bdvd_Colorimetry: unsupported PE colorimetry '6'"));
    }
    for (u32 platform : {0u, 7u}) {  // the platform's automatic colorimetry has no PE value
        LogCapture cap;
        EXPECT_EQ(peiConfig_bdvd2PE_Colorimetry(static_cast<bdvd_video_colorimetry_e>(platform)),
                  PE_ICONFIGURE_COLORIMETRY_UNRECOGNISED);
        EXPECT_TRUE(cap.contains("unsupported bdvd colorimetry '" + std::to_string(platform) + "'"));
    }
}

TEST(FrameRate, ClassesAgreeWithTheFormatTable) {
    // Each row's class follows from its lines, rate and scan: a wrong row in
    // either table shows up here.
    for (u32 f = 0; f < kPeFormatCount; ++f) {
        const auto& row = peiConfigFormats[f];
        const int cls = peiconfigFormat2FrameRate(f);
        SCOPED_TRACE(PeVideoFormatName(f));
        // Interlaced rows have to be sorted out first. 1080I has 1080 lines and rate 30, so the
        // later 1080-line branch would expect 30P for it instead of 60I.
        if (row.scan == 2) {
            EXPECT_EQ(cls, row.rate == 30 ? PE_FRAME_RATE_60I : PE_FRAME_RATE_50I);
        } else if (row.rate == 24) {
            EXPECT_EQ(cls, PE_FRAME_RATE_24P);
        } else if (row.lines == 1080 && (row.rate == 30 || row.rate == 25)) {
            EXPECT_EQ(cls, row.rate == 30 ? PE_FRAME_RATE_30P : PE_FRAME_RATE_25P);
        } else {
            // 480P and 576P_25 carry their family's rate but are 60p and 50p.
            EXPECT_EQ(cls, row.rate % 30 == 0 ? PE_FRAME_RATE_60P : PE_FRAME_RATE_50P);
        }
    }
    // 252 bytes are 21 rows of 12 bytes, which fits three 4-byte fields per row. Adding a row or
    // widening a field fails here.
    EXPECT_EQ(sizeof peiConfigFormats, 252u);
    EXPECT_EQ(peiConfigFormats[PE_ICONFIGURE_VIDEO_FORMAT_480P].rate, 30u);
    EXPECT_EQ(peiConfigFormats[PE_ICONFIGURE_VIDEO_FORMAT_720P].rate, 60u);
}

// The format table and the classes, every row spelled out.
TEST(FrameRate, EveryRowOfTheFormatTableAndItsClass) {
    struct Row {
        u32 lines, rate, scan;
        int cls;
    };
    // The last column holds plain class numbers instead of the constants, so renumbering the
    // PE_FRAME_RATE values fails here even where the previous test still passes. By these rows 0
    // is 60P, 1 is 30P, 2 is 60I, 3 is 24P, 4 is 50P, 5 is 25P and 6 is 50I.
    constexpr Row kExpected[21] = {
        {480, 30, 2, 2},   // 0 NTSC
        {480, 30, 2, 2},   // 1 NTSC_JAPAN
        {576, 25, 2, 6},   // 2 PAL
        {480, 30, 2, 2},   // 3 PAL_M
        {576, 25, 2, 6},   // 4 PAL_N
        {576, 25, 2, 6},   // 5 PAL_Nc
        {576, 25, 2, 6},   // 6 SECAM
        {480, 30, 1, 0},   // 7 480P
        {576, 25, 1, 4},   // 8 576P_25
        {1080, 30, 2, 2},  // 9 1080I
        {1080, 25, 2, 6},  // 10 1080I_25
        {720, 60, 1, 0},   // 11 720P
        {720, 50, 1, 4},   // 12 720P_50
        {720, 24, 1, 3},   // 13 720P_24
        {720, 24, 1, 3},   // 14 720P_23_976
        {1080, 60, 1, 0},  // 15 1080P
        {1080, 50, 1, 4},  // 16 1080P_50
        {1080, 24, 1, 3},  // 17 1080P_24
        {1080, 24, 1, 3},  // 18 1080P_23_976
        {1080, 30, 1, 1},  // 19 1080P_29_97
        {1080, 25, 1, 5},  // 20 1080P_25
    };
    // f also indexes kExpected, so its 21 rows must grow along with kPeFormatCount or the loop
    // reads past the end.
    for (u32 f = 0; f < kPeFormatCount; ++f) {
        SCOPED_TRACE(PeVideoFormatName(f));
        EXPECT_EQ(peiConfigFormats[f].lines, kExpected[f].lines);
        EXPECT_EQ(peiConfigFormats[f].rate, kExpected[f].rate);
        EXPECT_EQ(peiConfigFormats[f].scan, kExpected[f].scan);
        EXPECT_EQ(peiconfigFormat2FrameRate(f), kExpected[f].cls);
    }
}

TEST(FrameRate, FormatsWithoutRowHaveNoClass) {
    for (u32 f : {21u, 22u, 23u, 0xFFFFFFFFu}) {
        LogCapture cap;
        EXPECT_EQ(peiconfigFormat2FrameRate(f), PE_FRAME_RATE_NONE);
        // The number is logged as signed: 0xFFFFFFFF is expected as "Unknown format(-1)".
        EXPECT_TRUE(cap.contains("peiconfigFormat2FrameRate: Unknown format(" +
                                 std::to_string(static_cast<int>(f)) + "), could not determine frame rate"));
    }
}

TEST(FrameRate, ConversionLoss) {
    struct Row {
        int source, output, level;
    };
    // The level depends on direction: 30P to 60P costs 0, but 60P to 30P costs 1. Film to a 60 Hz
    // class costs 0 and to a 50 Hz class 1, while going between 50I and 60I costs 2 either way.
    const Row rows[] = {
        {PE_FRAME_RATE_24P, PE_FRAME_RATE_60P, 0}, {PE_FRAME_RATE_24P, PE_FRAME_RATE_60I, 0},
        {PE_FRAME_RATE_24P, PE_FRAME_RATE_24P, 0}, {PE_FRAME_RATE_24P, PE_FRAME_RATE_50P, 1},
        {PE_FRAME_RATE_24P, PE_FRAME_RATE_50I, 1}, {PE_FRAME_RATE_24P, PE_FRAME_RATE_30P, 1},
        {PE_FRAME_RATE_50I, PE_FRAME_RATE_60P, 2}, {PE_FRAME_RATE_50I, PE_FRAME_RATE_60I, 2},
        {PE_FRAME_RATE_50I, PE_FRAME_RATE_30P, 2}, {PE_FRAME_RATE_50I, PE_FRAME_RATE_50P, 0},
        {PE_FRAME_RATE_60I, PE_FRAME_RATE_50I, 2}, {PE_FRAME_RATE_60I, PE_FRAME_RATE_60P, 0},
        {PE_FRAME_RATE_30P, PE_FRAME_RATE_60P, 0}, {PE_FRAME_RATE_60P, PE_FRAME_RATE_30P, 1},
        {PE_FRAME_RATE_25P, PE_FRAME_RATE_50I, 0}, {PE_FRAME_RATE_50P, PE_FRAME_RATE_25P, 1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(peiconfigFrameRateConversionLossLevel(r.source, r.output), r.level)
            << r.source << "->" << r.output;

    struct Bad {
        int source, output;
        const char* line;
    };
    // Classes end at 6, so 7 is the first value past them. Each row pairs one bad argument with
    // the valid class 0, so the logged line shows which side was rejected. The result -1 cannot be
    // confused with the levels 0 to 2.
    for (const Bad& b :
         {Bad{7, 0, "Unknown source frame rate, 7"}, Bad{-1, 0, "Unknown source frame rate, -1"},
          Bad{0, 7, "Unknown output frame rate, 7"}, Bad{0, -3, "Unknown output frame rate, -3"}}) {
        LogCapture cap;
        EXPECT_EQ(peiconfigFrameRateConversionLossLevel(b.source, b.output), -1);
        EXPECT_TRUE(cap.contains(std::string("peiconfigFrameRateConversionLossLevel: ") + b.line))
            << cap.text();
    }
}

TEST(Tmds, ClockPerFormatRepetitionAndDepth) {
    struct Row {
        u32 format, rep;
        u16 bits24, bits30, bits36;
    };
    // Deeper colour scales the 24-bit clock by 1.25 and 1.5 and drops the fraction: 27 gives 33.75
    // and 40.5, expected as 33 and 40. Repetition matters only for the standard-definition rows:
    // 480P goes from 27 at repetition 0 to 108 at 2, and interlaced PAL reaches 54 at 2, whereas
    // 1080I stays at 74 and 1080P_50 at 148.
    const Row rows[] = {
        {PE_ICONFIGURE_VIDEO_FORMAT_NTSC, 0, 27, 33, 40},
        {PE_ICONFIGURE_VIDEO_FORMAT_SECAM, 1, 27, 33, 40},
        {PE_ICONFIGURE_VIDEO_FORMAT_PAL, 2, 54, 67, 81},
        {PE_ICONFIGURE_VIDEO_FORMAT_480P, 0, 27, 33, 40},
        {PE_ICONFIGURE_VIDEO_FORMAT_576P_25, 1, 54, 67, 81},
        {PE_ICONFIGURE_VIDEO_FORMAT_480P, 2, 108, 135, 162},
        {PE_ICONFIGURE_VIDEO_FORMAT_1080I, 2, 74, 92, 111},
        {PE_ICONFIGURE_VIDEO_FORMAT_1080P_29_97, 0, 74, 92, 111},
        {PE_ICONFIGURE_VIDEO_FORMAT_720P_50, 1, 74, 92, 111},
        {PE_ICONFIGURE_VIDEO_FORMAT_1080P_25, 0, 74, 92, 111},
        {PE_ICONFIGURE_VIDEO_FORMAT_1080P, 0, 148, 185, 222},
        {PE_ICONFIGURE_VIDEO_FORMAT_1080P_50, 2, 148, 185, 222},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(PeVideoFormatName(r.format)) + " rep " + std::to_string(r.rep));
        EXPECT_EQ(peiconfigGetTMDSRate(r.format, r.rep, 0), r.bits24);
        EXPECT_EQ(peiconfigGetTMDSRate(r.format, r.rep, 1), r.bits30);
        EXPECT_EQ(peiconfigGetTMDSRate(r.format, r.rep, 2), r.bits36);
        EXPECT_EQ(peiconfigGetTMDSRate(r.format, r.rep, 3), r.bits24) << "an unknown depth counts as 24 bit";
    }
    // 13 and 14 have a row in the format table and a frame-rate class, yet no clock. A result of 0
    // therefore means "not handled", and a caller has to test for it before using the rate.
    for (u32 f : {13u, 14u, 21u, 22u, 23u, 99u}) {
        LogCapture cap;
        EXPECT_EQ(peiconfigGetTMDSRate(f, 0, 0), 0);
        EXPECT_TRUE(cap.contains(std::string("peiconfigGetTMDSRate: video format '") + PeVideoFormatName(f) +
                                 "' not handled!"));
    }
}

TEST(PrintedNames, LastValueOfEachListAndTheTextBeyondIt) {
    struct Row {
        // The name functions take a plain u32, which lets the test pass values outside the lists
        // without a cast.
        const char* (*name)(u32);
        u32 last;
        const char* lastText;
        const char* beyond;
    };
    // last has to be raised whenever a list gains an entry. Several lists end in an "invalid"
    // entry of their own, whose text differs from the one for values beyond the list.
    const Row rows[] = {
        {PeVideoFormatName, 23, "VIDEO_FORMAT_INVALID", "unknown PE_ICONFIGURE_VIDEO_FORMAT"},
        {PeBdvdVideoFormatName, 21, "INVALID bdvd_video_format_e", "UNKNOWN bdvd_video_format_e"},
        {PeColorimetryName, 6, "xvycc_709", "unknown bdvd_video_colorimetry_e"},
        {PeColorDepthName, 2, "color_depth_36bit", "unknown bdvd_video_color_depth_e"},
        {PePixelRepetitionName, 2, "pixel_rep_4x", "unknown bdvd_pixel_repetition_e"},
        {PeTvTypeName, 6, "invalid PE_ICONFIGURE_TV_TYPE", "unknown PE_ICONFIGURE_TV_TYPE"},
        {PeColorSpaceName, 3, "PE_ICONFIGURE_COLOR_SPACE_INVALID", "unknown PE_ICONFIGURE_COLOR_SPACE"},
        {PePeColorDepthName, 3, "COLOR_DEPTH_INVALID", "unknown PE_ICONFIGURE_COLOR_DEPTH"},
        {PeAspectRatioName, 4, "16X9_WINDOWBOX", "UNKNOWN_ASPECT_RATIO"},
    };
    for (const Row& r : rows) {
        EXPECT_STREQ(r.name(r.last), r.lastText);
        // One past the end catches a bound that is off by one; 0xFFFFFFFF catches a bound compared
        // as signed, where it would look like -1.
        EXPECT_STREQ(r.name(r.last + 1), r.beyond);
        EXPECT_STREQ(r.name(0xFFFFFFFF), r.beyond);
    }
    // The conversion tests build expected log lines by calling PeVideoFormatName and would accept
    // whatever wording it returns, so literal texts are needed to pin the wording itself.
    EXPECT_STREQ(PeVideoFormatName(0), "NTSC (480I)");
    EXPECT_STREQ(PeBdvdVideoFormatName(19), "720p60_3d");
    EXPECT_STREQ(PeColorimetryName(0), "colorimtery_auto");
    EXPECT_STREQ(PeAspectRatioName(3), "16X9 (wide)");
}

}  // namespace
