// The PE video formats towards the platform display's formats.
#include <gtest/gtest.h>

#include <string>

#include "recorders/log_capture.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"

namespace {

// Checks the conversion of PE video formats to the platform's formats over a table of numbers, one
// test per row. A row gives the input, the expected result and, where the conversion has to
// complain, the name it must log. The log is captured around the single call, so a missing line
// and an unwanted one both fail the row.
struct FormatCase {
    _tagPE_ICONFIGURE_VIDEO_FORMAT pe;
    bdvd_video_format_e platform;
    const char* unsupportedName;  // null: converts without a log line
};

class PeVideoFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PeVideoFormatTest, ConvertsToThePlatformFormat) {
    const FormatCase& c = GetParam();
    LogCapture log;
    EXPECT_EQ(PE2bdvd_VideoFormat(c.pe), c.platform);
    // An invalid result alone does not tell whether a line is due: 21 converts to invalid in
    // silence, while 22 has to name the format.
    if (c.unsupportedName) {
        EXPECT_TRUE(
            log.contains(std::string("PE2bdvd_VideoFormat: unsupported format `") + c.unsupportedName + "'"))
            << log.text();
    } else {
        // Compared with the whole log, so a line of any wording fails a row that should be silent.
        EXPECT_EQ(log.text(), "");
    }
}

// The mapping is not one to one, since 17 and 18 both become 1080p24. The row 24 follows directly
// after the last number with a name of its own, and 0xFFFFFFFF is the largest 32-bit value; both
// must end in the fallback name.
INSTANTIATE_TEST_SUITE_P(
    AllValues, PeVideoFormatTest,
    ::testing::Values(
        FormatCase{0, bdvd_video_format_480i, nullptr}, FormatCase{1, bdvd_video_format_ntsc_japan, nullptr},
        FormatCase{2, bdvd_video_format_576i, nullptr}, FormatCase{3, bdvd_video_format_pal_m, nullptr},
        FormatCase{4, bdvd_video_format_pal_n, nullptr}, FormatCase{5, bdvd_video_format_pal_nc, nullptr},
        FormatCase{6, bdvd_video_format_secam, nullptr}, FormatCase{7, bdvd_video_format_480p, nullptr},
        FormatCase{8, bdvd_video_format_576p, nullptr}, FormatCase{9, bdvd_video_format_1080i, nullptr},
        FormatCase{10, bdvd_video_format_1080i50, nullptr}, FormatCase{11, bdvd_video_format_720p, nullptr},
        FormatCase{12, bdvd_video_format_720p50, nullptr},
        FormatCase{13, bdvd_video_format_invalid, "720P_24"},
        FormatCase{14, bdvd_video_format_invalid, "720P_23_976"},
        FormatCase{15, bdvd_video_format_1080p60, nullptr},
        FormatCase{16, bdvd_video_format_1080p50, nullptr},
        FormatCase{17, bdvd_video_format_1080p24, nullptr},
        FormatCase{18, bdvd_video_format_1080p24, nullptr},
        FormatCase{19, bdvd_video_format_1080p30, nullptr},
        FormatCase{20, bdvd_video_format_1080p25, nullptr},
        FormatCase{21, bdvd_video_format_invalid, nullptr},  // standby: no format, on purpose
        FormatCase{22, bdvd_video_format_invalid, "HDMI_AUTO"},
        FormatCase{23, bdvd_video_format_invalid, "VIDEO_FORMAT_INVALID"},
        FormatCase{24, bdvd_video_format_invalid, "unknown PE_ICONFIGURE_VIDEO_FORMAT"},
        FormatCase{0xFFFFFFFF, bdvd_video_format_invalid, "unknown PE_ICONFIGURE_VIDEO_FORMAT"}),
    [](const auto& info) { return "Format" + std::to_string(info.param.pe); });

}  // namespace
