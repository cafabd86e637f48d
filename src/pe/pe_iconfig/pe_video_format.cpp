// The PE video formats towards the platform display's format codes.
#include <array>

#include "pe/pe_iconfig/pe_iconfig.h"
#include "util/log.h"

namespace {

constexpr std::array<const char*, 24> kFormatNames{
    "NTSC (480I)",  "NTSC_JAPAN",  "PAL (576I)",  "PAL_M",         "PAL_N",     "PAL_Nc",
    "SECAM",        "480P",        "576P_25",     "1080I",         "1080I_25",  "720P",
    "720P_50",      "720P_24",     "720P_23_976", "1080P",         "1080P_50",  "1080P_24",
    "1080P_23_976", "1080P_29_97", "1080P_25",    "VIDEO_STANDBY", "HDMI_AUTO", "VIDEO_FORMAT_INVALID"};

const char* FormatName(_tagPE_ICONFIGURE_VIDEO_FORMAT format) {
    return format < kFormatNames.size() ? kFormatNames[format] : "unknown PE_ICONFIGURE_VIDEO_FORMAT";
}

// Indexed by the PE format; bdvd_video_format_invalid where the platform has
// no such format.
constexpr std::array<bdvd_video_format_e, 22> kPlatformFormat{
    bdvd_video_format_480i,    bdvd_video_format_ntsc_japan, bdvd_video_format_576i,
    bdvd_video_format_pal_m,   bdvd_video_format_pal_n,      bdvd_video_format_pal_nc,
    bdvd_video_format_secam,   bdvd_video_format_480p,       bdvd_video_format_576p,
    bdvd_video_format_1080i,   bdvd_video_format_1080i50,    bdvd_video_format_720p,
    bdvd_video_format_720p50,  bdvd_video_format_invalid,    bdvd_video_format_invalid,
    bdvd_video_format_1080p60, bdvd_video_format_1080p50,    bdvd_video_format_1080p24,
    bdvd_video_format_1080p24, bdvd_video_format_1080p30,    bdvd_video_format_1080p25,
    bdvd_video_format_invalid};

}  // namespace

extern "C" bdvd_video_format_e PE2bdvd_VideoFormat(_tagPE_ICONFIGURE_VIDEO_FORMAT format) {
    // VIDEO_STANDBY maps to the platform's no-format value on purpose; the
    // other holes are formats the platform cannot show.
    if (format == PE_ICONFIGURE_VIDEO_STANDBY) return bdvd_video_format_invalid;
    if (format < kPlatformFormat.size() && kPlatformFormat[format] != bdvd_video_format_invalid)
        return kPlatformFormat[format];
    AppLog("%s: unsupported format `%s'\n", "PE2bdvd_VideoFormat", FormatName(format));
    return bdvd_video_format_invalid;
}
