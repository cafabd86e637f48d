// The video-format vocabulary of the output configuration: the static
// description of every PE format, the conversions to and from the platform
// display's enumerations, the frame-rate classes and their conversion losses,
// the HDMI TMDS clock of a format, and the printed names every log line of
// the configuration uses. Stateless and reentrant: nothing here takes a lock.
//
// PE2bdvd_VideoFormat itself is declared in pe_iconfig.h (stream control
// calls it); it is defined with the rest in pe_video_format.cpp.
#pragma once

#include "decoder/bdvd_display.h"
#include "decoder/bdvd_hdmi.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "util/types.h"

// One row of peiConfigFormats.
struct tagPE_ICONFIGURE_FORMAT_INFO {
    u32 lines;
    u32 rate;  // a whole number per family (30, 25, 50, 60, 24): the class tells the true rate
    u32 scan;  // 1 progressive, 2 interlaced
};
static_assert(sizeof(tagPE_ICONFIGURE_FORMAT_INFO) == 12);

// Number of real formats (0 to 20), the rows of peiConfigFormats.
inline constexpr u32 kPeFormatCount = 21;

// Frame-rate classes of peiconfigFormat2FrameRate.
enum : int {
    PE_FRAME_RATE_60P = 0,
    PE_FRAME_RATE_30P = 1,
    PE_FRAME_RATE_60I = 2,
    PE_FRAME_RATE_24P = 3,
    PE_FRAME_RATE_50P = 4,
    PE_FRAME_RATE_25P = 5,
    PE_FRAME_RATE_50I = 6,
    PE_FRAME_RATE_NONE = 7
};

typedef u32 _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUT_MODE;
enum : u32 { PE_ICONFIGURE_AUDIO_DIGITAL_OUT_MODE_NONE = 6 };

extern "C" {

// 21 rows {lines, rate, scan}, one per PE format 0 to 20 in value order.
extern const tagPE_ICONFIGURE_FORMAT_INFO peiConfigFormats[kPeFormatCount];

// Platform format to PE format; 23 with a log line for an unknown value.
_tagPE_ICONFIGURE_VIDEO_FORMAT peiConfig_bdvd2PE_VideoFormat(bdvd_video_format_e format);
// PE colorimetry to platform; 1 (hdmi_rgb) with a log line for an unknown value.
bdvd_video_colorimetry_e peiConfig_PE2bdvd_Colorimetry(_tagPE_ICONFIGURE_COLORIMETRY colorimetry);
// Platform colorimetry to PE; 6 with a log line (auto included).
_tagPE_ICONFIGURE_COLORIMETRY peiConfig_bdvd2PE_Colorimetry(bdvd_video_colorimetry_e colorimetry);

// Frame-rate class 0 to 6 of a format; 7 with a log line outside 0 to 20.
int peiconfigFormat2FrameRate(_tagPE_ICONFIGURE_VIDEO_FORMAT format);
// 0 lossless, 1 or 2 lossy; -1 with a log line for a class out of range.
int peiconfigFrameRateConversionLossLevel(int sourceClass, int outputClass);
// TMDS clock in whole MHz; 0 with a log line for formats it does not know.
u16 peiconfigGetTMDSRate(_tagPE_ICONFIGURE_VIDEO_FORMAT format, u32 pixelRepetition, u32 colorDepth);

}  // extern "C"

// peiConfig_bdvd2PE_VideoFormat of a raw platform value, for records whose
// format word may hold anything (a value outside the enumeration's range
// must not be loaded as the enumeration).
_tagPE_ICONFIGURE_VIDEO_FORMAT PeFormatOfPlatformValue(u32 value);

// Printed names; each has a fixed text for values outside its list.
const char* PeVideoFormatName(u32 format);       // _tagPE_ICONFIGURE_VIDEO_FORMAT
const char* PeBdvdVideoFormatName(u32 format);   // bdvd_video_format_e
const char* PeColorimetryName(u32 colorimetry);  // bdvd_video_colorimetry_e
const char* PeColorDepthName(u32 depth);         // bdvd_video_color_depth_e
const char* PePixelRepetitionName(u32 rep);      // bdvd_pixel_repetition_e
const char* PeTvTypeName(u32 tvType);            // _tagPE_ICONFIGURE_TV_TYPE
const char* PeColorSpaceName(u32 space);         // _tagPE_ICONFIGURE_COLOR_SPACE
const char* PePeColorDepthName(u32 depth);       // _tagPE_ICONFIGURE_COLOR_DEPTH
const char* PeAspectRatioName(u32 aspect);       // _tagPE_ICONFIGURE_ASPECT_RATIO
