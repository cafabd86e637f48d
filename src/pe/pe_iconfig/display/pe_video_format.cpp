// The PE video formats, the platform display's formats and colorimetries,
// and the conversions, frame-rate classes and TMDS clocks between them.
#include <array>

#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/display/pe_iconfig_formats.h"
#include "util/log.h"

namespace {

// Indexed directly by the PE format number, so the order has to follow that enumeration: 0 is
// "NTSC (480I)", 21 "VIDEO_STANDBY", 22 "HDMI_AUTO". Keep the declared size equal to the number of
// strings in this and the following name tables. A larger size still compiles, but fills the tail
// with null pointers that NameOf would hand to a %s.
constexpr std::array<const char*, 24> kFormatNames{
    "NTSC (480I)",  "NTSC_JAPAN",  "PAL (576I)",  "PAL_M",         "PAL_N",     "PAL_Nc",
    "SECAM",        "480P",        "576P_25",     "1080I",         "1080I_25",  "720P",
    "720P_50",      "720P_24",     "720P_23_976", "1080P",         "1080P_50",  "1080P_24",
    "1080P_23_976", "1080P_29_97", "1080P_25",    "VIDEO_STANDBY", "HDMI_AUTO", "VIDEO_FORMAT_INVALID"};

// Indexed by the platform's number, which agrees with the PE number only up to 10. From there the
// orders part: 11 is 1080p60 here but 720P in kFormatNames, and 14 is 720p here but "720P_23_976"
// there. A raw number therefore has to go to the name function of its own enumeration.
constexpr std::array<const char*, 22> kBdvdFormatNames{"480i",       "NTSC_Japan",
                                                       "576i",       "PAL_M",
                                                       "PAL_N",      "PAL_NC",
                                                       "SECAM",      "480p",
                                                       "576p",       "1080i",
                                                       "1080i50",    "1080p60",
                                                       "1080p24",    "1080p30",
                                                       "720p",       "720p50",
                                                       "1080p25",    "1080p50",
                                                       "1080p24_3d", "720p60_3d",
                                                       "720p50_3d",  "INVALID bdvd_video_format_e"};

constexpr std::array<const char*, 7> kColorimetryNames{"colorimtery_auto", "hdmi_rgb",   "dvi_full_range_rgb",
                                                       "itu_r_bt_709",     "smpte_170m", "xvycc_601",
                                                       "xvycc_709"};

constexpr std::array<const char*, 3> kColorDepthNames{"color_depth_24bit", "color_depth_30bit",
                                                      "color_depth_36bit"};
constexpr std::array<const char*, 3> kPixelRepNames{"pixel_rep_none", "pixel_rep_2x", "pixel_rep_4x"};

// The last entry names the enumeration's own invalid value, 6. From 7 on, PeTvTypeName answers
// with its "unknown" text instead, so a log tells the two cases apart.
constexpr std::array<const char*, 7> kTvTypeNames{
    "PE_ICONFIGURE_TV_TYPE_NTSC",   "PE_ICONFIGURE_TV_TYPE_NTSC_JAPAN", "PE_ICONFIGURE_TV_TYPE_PAL",
    "PE_ICONFIGURE_TV_TYPE_PAL_M",  "PE_ICONFIGURE_TV_TYPE_PAL_N",      "PE_ICONFIGURE_TV_TYPE_PAL_Nc",
    "invalid PE_ICONFIGURE_TV_TYPE"};

constexpr std::array<const char*, 4> kColorSpaceNames{
    "PE_ICONFIGURE_COLOR_SPACE_RGB", "PE_ICONFIGURE_COLOR_SPACE_YCC", "PE_ICONFIGURE_COLOR_SPACE_XVYCC",
    "PE_ICONFIGURE_COLOR_SPACE_INVALID"};

constexpr std::array<const char*, 4> kPeColorDepthNames{"COLOR_DEPTH_24BIT", "COLOR_DEPTH_30BIT",
                                                        "COLOR_DEPTH_36BIT", "COLOR_DEPTH_INVALID"};

constexpr std::array<const char*, 5> kAspectNames{"4X3_PANSCAN", "4X3_LETTERBOX", "4X3_LBOX_REMOVED",
                                                  "16X9 (wide)", "16X9_WINDOWBOX"};

// The value is unsigned, so a negative number converted on the way in becomes a huge one and fails
// the bound check like one past the end. The result points to a string literal: it stays valid for
// the whole run and the caller must not free it.
template <std::size_t N>
const char* NameOf(const std::array<const char*, N>& names, u32 value, const char* other) {
    return value < N ? names[value] : other;
}

// Platform format per PE format 0 to 21; the platform's no-format value where
// the platform cannot show the format (VIDEO_STANDBY maps to it on purpose).
constexpr std::array<bdvd_video_format_e, 22> kPlatformFormat{
    bdvd_video_format_480i,    bdvd_video_format_ntsc_japan, bdvd_video_format_576i,
    bdvd_video_format_pal_m,   bdvd_video_format_pal_n,      bdvd_video_format_pal_nc,
    bdvd_video_format_secam,   bdvd_video_format_480p,       bdvd_video_format_576p,
    bdvd_video_format_1080i,   bdvd_video_format_1080i50,    bdvd_video_format_720p,
    bdvd_video_format_720p50,  bdvd_video_format_invalid,    bdvd_video_format_invalid,
    bdvd_video_format_1080p60, bdvd_video_format_1080p50,    bdvd_video_format_1080p24,
    bdvd_video_format_1080p24, bdvd_video_format_1080p30,    bdvd_video_format_1080p25,
    bdvd_video_format_invalid};

// PE format per platform format 0 to 21: the stereoscopic formats come back as
// their 2D base, 1080p24 as 1080P_24.
constexpr std::array<_tagPE_ICONFIGURE_VIDEO_FORMAT, 22> kPeFormat{
    PE_ICONFIGURE_VIDEO_FORMAT_NTSC,     PE_ICONFIGURE_VIDEO_FORMAT_NTSC_JAPAN,
    PE_ICONFIGURE_VIDEO_FORMAT_PAL,      PE_ICONFIGURE_VIDEO_FORMAT_PAL_M,
    PE_ICONFIGURE_VIDEO_FORMAT_PAL_N,    PE_ICONFIGURE_VIDEO_FORMAT_PAL_Nc,
    PE_ICONFIGURE_VIDEO_FORMAT_SECAM,    PE_ICONFIGURE_VIDEO_FORMAT_480P,
    PE_ICONFIGURE_VIDEO_FORMAT_576P_25,  PE_ICONFIGURE_VIDEO_FORMAT_1080I,
    PE_ICONFIGURE_VIDEO_FORMAT_1080I_25, PE_ICONFIGURE_VIDEO_FORMAT_1080P,
    PE_ICONFIGURE_VIDEO_FORMAT_1080P_24, PE_ICONFIGURE_VIDEO_FORMAT_1080P_29_97,
    PE_ICONFIGURE_VIDEO_FORMAT_720P,     PE_ICONFIGURE_VIDEO_FORMAT_720P_50,
    PE_ICONFIGURE_VIDEO_FORMAT_1080P_25, PE_ICONFIGURE_VIDEO_FORMAT_1080P_50,
    PE_ICONFIGURE_VIDEO_FORMAT_1080P_24, PE_ICONFIGURE_VIDEO_FORMAT_720P,
    PE_ICONFIGURE_VIDEO_FORMAT_720P_50,  PE_ICONFIGURE_VIDEO_STANDBY};

// One class per PE format 0 to 20, by field or frame rate and scan. PAL_M sits with the 60I
// formats, while PAL_N and PAL_Nc are 50I. The 23.976 and 24 Hz formats share the 24P class, so a
// loss level cannot tell them apart. Standby and HDMI Auto have no entry and are turned away by
// the size check in peiconfigFormat2FrameRate.
constexpr std::array<int, kPeFormatCount> kFrameRateClass{
    PE_FRAME_RATE_60I, PE_FRAME_RATE_60I, PE_FRAME_RATE_50I, PE_FRAME_RATE_60I, PE_FRAME_RATE_50I,
    PE_FRAME_RATE_50I, PE_FRAME_RATE_50I, PE_FRAME_RATE_60P, PE_FRAME_RATE_50P, PE_FRAME_RATE_60I,
    PE_FRAME_RATE_50I, PE_FRAME_RATE_60P, PE_FRAME_RATE_50P, PE_FRAME_RATE_24P, PE_FRAME_RATE_24P,
    PE_FRAME_RATE_60P, PE_FRAME_RATE_50P, PE_FRAME_RATE_24P, PE_FRAME_RATE_24P, PE_FRAME_RATE_30P,
    PE_FRAME_RATE_25P};

// Rows: source class, columns: output class.
constexpr int kLossLevel[7][7] = {{0, 1, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 1, 1}, {0, 2, 0, 2, 2, 2, 2},
                                  {0, 1, 0, 0, 1, 1, 1}, {1, 1, 1, 1, 0, 1, 0}, {1, 1, 1, 1, 0, 0, 0},
                                  {2, 2, 2, 2, 0, 2, 0}};

}  // namespace

const char* PeVideoFormatName(u32 format) {
    return NameOf(kFormatNames, format, "unknown PE_ICONFIGURE_VIDEO_FORMAT");
}
const char* PeBdvdVideoFormatName(u32 format) {
    return NameOf(kBdvdFormatNames, format, "UNKNOWN bdvd_video_format_e");
}
const char* PeColorimetryName(u32 colorimetry) {
    return NameOf(kColorimetryNames, colorimetry, "unknown bdvd_video_colorimetry_e");
}
const char* PeColorDepthName(u32 depth) {
    return NameOf(kColorDepthNames, depth, "unknown bdvd_video_color_depth_e");
}
const char* PePixelRepetitionName(u32 rep) {
    return NameOf(kPixelRepNames, rep, "unknown bdvd_pixel_repetition_e");
}
const char* PeTvTypeName(u32 tvType) { return NameOf(kTvTypeNames, tvType, "unknown PE_ICONFIGURE_TV_TYPE"); }
const char* PeColorSpaceName(u32 space) {
    return NameOf(kColorSpaceNames, space, "unknown PE_ICONFIGURE_COLOR_SPACE");
}
// For the PE depth numbers; PeColorDepthName takes the platform's. The two differ at 3, which is
// "COLOR_DEPTH_INVALID" here and unknown there.
const char* PePeColorDepthName(u32 depth) {
    return NameOf(kPeColorDepthNames, depth, "unknown PE_ICONFIGURE_COLOR_DEPTH");
}
const char* PeAspectRatioName(u32 aspect) { return NameOf(kAspectNames, aspect, "UNKNOWN_ASPECT_RATIO"); }

extern "C" {

// Rows follow the PE format number, like kFrameRateClass. The last number is 2 for the interlaced
// formats and 1 for the progressive ones. Rates are whole numbers, so 1080P_23_976 has the same
// row as 1080P_24, and 1080P_29_97 is entered with 30.
const tagPE_ICONFIGURE_FORMAT_INFO peiConfigFormats[kPeFormatCount] = {
    {480, 30, 2}, {480, 30, 2},  {576, 25, 2},  {480, 30, 2},  {576, 25, 2},  {576, 25, 2},  {576, 25, 2},
    {480, 30, 1}, {576, 25, 1},  {1080, 30, 2}, {1080, 25, 2}, {720, 60, 1},  {720, 50, 1},  {720, 24, 1},
    {720, 24, 1}, {1080, 60, 1}, {1080, 50, 1}, {1080, 24, 1}, {1080, 24, 1}, {1080, 30, 1}, {1080, 25, 1}};
// 21 rows of 12 bytes. A new format or an extra field stops the build here, a reminder that the
// other tables indexed by PE format have to grow too.
static_assert(sizeof(peiConfigFormats) == 252);

// Several PE formats can share one platform format, so the way back is not exact: 1080P_23_976
// becomes 1080p24 and returns as 1080P_24.
bdvd_video_format_e PE2bdvd_VideoFormat(_tagPE_ICONFIGURE_VIDEO_FORMAT format) {
    // Standby is a legitimate request for no format. Its table entry is the same no-format value
    // that marks unsupported formats, so without this early return each switch to standby would be
    // logged as an error.
    if (format == PE_ICONFIGURE_VIDEO_STANDBY) return bdvd_video_format_invalid;
    // Both tests are needed: 720P_24 lies inside the table but has no platform format, while
    // HDMI_AUTO, 22, lies past its end. Either way the caller gets the no-format value and a log
    // line, so HDMI Auto has to be resolved to a real format before the call.
    if (format < kPlatformFormat.size() && kPlatformFormat[format] != bdvd_video_format_invalid)
        return kPlatformFormat[format];
    AppLog("%s: unsupported format `%s'\n", "PE2bdvd_VideoFormat", PeVideoFormatName(format));
    return bdvd_video_format_invalid;
}

_tagPE_ICONFIGURE_VIDEO_FORMAT peiConfig_bdvd2PE_VideoFormat(bdvd_video_format_e format) {
    return PeFormatOfPlatformValue(static_cast<u32>(format));
}

}  // extern "C"

// Takes the raw number, so a caller holding a plain u32 needs no cast to the enumeration. Platform
// value 21, no format, is a regular entry and gives VIDEO_STANDBY silently; from 22 on the result
// is VIDEO_FORMAT_INVALID with a log line.
_tagPE_ICONFIGURE_VIDEO_FORMAT PeFormatOfPlatformValue(u32 value) {
    if (value < kPeFormat.size()) return kPeFormat[value];
    // The logged name is that of the C entry point above, which forwards here, so a direct call
    // shows up under that name as well.
    AppLog("%s: unsupported format '%d'\n", "peiConfig_bdvd2PE_VideoFormat", static_cast<int>(value));
    return PE_ICONFIGURE_VIDEO_FORMAT_INVALID;
}

extern "C" {

bdvd_video_colorimetry_e peiConfig_PE2bdvd_Colorimetry(_tagPE_ICONFIGURE_COLORIMETRY colorimetry) {
    switch (colorimetry) {
        case PE_ICONFIGURE_COLORIMETRY_RGB:
            return bdvd_video_colorimetry_hdmi_rgb;
        case PE_ICONFIGURE_COLORIMETRY_FULL_RANGE_RGB:
            return bdvd_video_colorimetry_dvi_full_range_rgb;
        case PE_ICONFIGURE_COLORIMETRY_BT709:
            return bdvd_video_colorimetry_itu_r_bt_709;
        case PE_ICONFIGURE_COLORIMETRY_SMPTE_170M:
            return bdvd_video_colorimetry_smpte_170m;
        case PE_ICONFIGURE_COLORIMETRY_XVYCC_709:
            return bdvd_video_colorimetry_xvycc_709;
        case PE_ICONFIGURE_COLORIMETRY_XVYCC_601:
            return bdvd_video_colorimetry_xvycc_601;
        default:
            break;
    }
    AppLog("%s: unsupported PE colorimetry '%d'\n", "peiConfig_PE2bdvd_Colorimetry",
           static_cast<int>(colorimetry));
    // The fallback is a usable colorimetry, not an error value: apart from the log line, the
    // caller cannot tell it from a requested RGB.
    return bdvd_video_colorimetry_hdmi_rgb;
}

_tagPE_ICONFIGURE_COLORIMETRY peiConfig_bdvd2PE_Colorimetry(bdvd_video_colorimetry_e colorimetry) {
    switch (static_cast<u32>(colorimetry)) {
        case bdvd_video_colorimetry_hdmi_rgb:
            return PE_ICONFIGURE_COLORIMETRY_RGB;
        case bdvd_video_colorimetry_dvi_full_range_rgb:
            return PE_ICONFIGURE_COLORIMETRY_FULL_RANGE_RGB;
        case bdvd_video_colorimetry_itu_r_bt_709:
            return PE_ICONFIGURE_COLORIMETRY_BT709;
        case bdvd_video_colorimetry_smpte_170m:
            return PE_ICONFIGURE_COLORIMETRY_SMPTE_170M;
        case bdvd_video_colorimetry_xvycc_601:
            return PE_ICONFIGURE_COLORIMETRY_XVYCC_601;
        case bdvd_video_colorimetry_xvycc_709:
            return PE_ICONFIGURE_COLORIMETRY_XVYCC_709;
        default:
            break;
    }
    AppLog("%s: unsupported bdvd colorimetry '%d'\n", "peiConfig_bdvd2PE_Colorimetry",
           static_cast<int>(colorimetry));
    // Unlike the opposite conversion, this one reports failure in its result. Converting that
    // result back does not restore the platform value but ends in the RGB fallback.
    return PE_ICONFIGURE_COLORIMETRY_UNRECOGNISED;
}

int peiconfigFormat2FrameRate(_tagPE_ICONFIGURE_VIDEO_FORMAT format) {
    if (format < kFrameRateClass.size()) return kFrameRateClass[format];
    AppLog("%s: Unknown format(%d), could not determine frame rate\n", "peiconfigFormat2FrameRate",
           static_cast<int>(format));
    // This value is also the upper bound that peiconfigFrameRateConversionLossLevel checks
    // against. Feeding it on unchecked is harmless to the table lookup: standby, 21, gives this
    // class and then a loss level of -1.
    return PE_FRAME_RATE_NONE;
}

// Levels run from 0, no loss, to 2. Argument order matters, because the table is not symmetric:
// source 2 to output 1 costs 2, source 1 to output 2 costs 0. Equal classes cost 0. An unknown
// class yields -1, which sorts below "no loss", so a caller looking for the smallest level has to
// rule out negative results first.
int peiconfigFrameRateConversionLossLevel(int sourceClass, int outputClass) {
    // A negative class is as unknown as one past the end.
    if (sourceClass < 0 || sourceClass >= PE_FRAME_RATE_NONE) {
        AppLog("%s: Unknown source frame rate, %d\n", "peiconfigFrameRateConversionLossLevel", sourceClass);
        return -1;
    }
    if (outputClass < 0 || outputClass >= PE_FRAME_RATE_NONE) {
        AppLog("%s: Unknown output frame rate, %d\n", "peiconfigFrameRateConversionLossLevel", outputClass);
        return -1;
    }
    // The checks above admit 0 to PE_FRAME_RATE_NONE - 1, so that constant must not exceed the
    // table's 7 rows and columns. A new class needs both a row and a column.
    return kLossLevel[sourceClass][outputClass];
}

// Returns the TMDS clock in whole MHz: the pixel clock of the format, scaled by colour depth. Both
// other parameters take the platform's numbers, not the PE ones. Pixel repetition counts for the
// SD formats only and is ignored for the rest.
u16 peiconfigGetTMDSRate(_tagPE_ICONFIGURE_VIDEO_FORMAT format, u32 pixelRepetition, u32 colorDepth) {
    float pixelClock = 0.0f;
    switch (format) {
        case PE_ICONFIGURE_VIDEO_FORMAT_NTSC:
        case PE_ICONFIGURE_VIDEO_FORMAT_NTSC_JAPAN:
        case PE_ICONFIGURE_VIDEO_FORMAT_PAL:
        case PE_ICONFIGURE_VIDEO_FORMAT_PAL_M:
        case PE_ICONFIGURE_VIDEO_FORMAT_PAL_N:
        case PE_ICONFIGURE_VIDEO_FORMAT_PAL_Nc:
        case PE_ICONFIGURE_VIDEO_FORMAT_SECAM:
            // The interlaced SD timings already carry every pixel twice.
            pixelClock = pixelRepetition == bdvd_pixel_repetition_4x ? 54.0f : 27.0f;
            break;
        case PE_ICONFIGURE_VIDEO_FORMAT_480P:
        case PE_ICONFIGURE_VIDEO_FORMAT_576P_25:
            // 27 MHz is the clock without repetition, so 2x and 4x multiply it in full, unlike the
            // interlaced case above, where 2x is already included and only 4x doubles the clock.
            pixelClock = pixelRepetition == bdvd_pixel_repetition_4x   ? 108.0f
                         : pixelRepetition == bdvd_pixel_repetition_2x ? 54.0f
                                                                       : 27.0f;
            break;
        case PE_ICONFIGURE_VIDEO_FORMAT_1080I:
        case PE_ICONFIGURE_VIDEO_FORMAT_720P:
        case PE_ICONFIGURE_VIDEO_FORMAT_1080P_24:
        case PE_ICONFIGURE_VIDEO_FORMAT_1080P_23_976:
        case PE_ICONFIGURE_VIDEO_FORMAT_1080P_29_97:
            // The 1000/1001 rates lower the clock to about 74.18 MHz. After the truncation at the
            // end this gives the same results as 74.25: 74, 92 and 111 for 24, 30 and 36 bit.
            pixelClock = 74.25f / 1.001f;
            break;
        case PE_ICONFIGURE_VIDEO_FORMAT_1080I_25:
        case PE_ICONFIGURE_VIDEO_FORMAT_720P_50:
        case PE_ICONFIGURE_VIDEO_FORMAT_1080P_25:
            pixelClock = 74.25f;
            break;
        case PE_ICONFIGURE_VIDEO_FORMAT_1080P:
        case PE_ICONFIGURE_VIDEO_FORMAT_1080P_50:
            pixelClock = 148.5f;
            break;
        default:
            AppLog("%s: video format '%s' not handled!\n", "peiconfigGetTMDSRate", PeVideoFormatName(format));
            // 720P_24, 720P_23_976, standby and HDMI Auto end here. 0 means no answer; compared
            // with an upper limit it would pass as a very low clock, so test for it separately.
            return 0;
    }
    // Deep colour raises the clock in proportion to the bits per pixel: 30/24 is 1.25 and 36/24 is
    // 1.5. An unknown depth counts as 24 bit.
    const float depthFactor = colorDepth == bdvd_video_color_depth_30bit   ? 1.25f
                              : colorDepth == bdvd_video_color_depth_36bit ? 1.5f
                                                                           : 1.0f;
    // The fraction is cut off, not rounded: 1080P at 36 bit is 148.5 * 1.5 = 222.75 and returns
    // 222. That is also the largest possible result, well within 16 bits.
    return static_cast<u16>(static_cast<u32>(pixelClock * depthFactor));
}

}  // extern "C"
