// The HDMI output as the host sees it: the configuration's record turned
// into the host's words.
#include <array>

#include "core/metanav/engine/metanav.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "util/log.h"

namespace {

// The configuration's colour code (its colorimetry word) gives the host both
// its colour-space code and its colorimetry word.
struct HostColour {
    u32 colorSpace;
    u32 colorimetry;
};
constexpr std::array<HostColour, 6> kColourOf{{{0, 2}, {1, 2}, {2, 1}, {3, 1}, {4, 0}, {5, 0}}};
constexpr HostColour kColourOther{6, 0};

// Depth and repetition codes past 2 are all "other" to the host.
constexpr u32 kOtherCode = 3;
u32 UpToTwo(u32 code) { return code <= 2 ? code : kOtherCode; }

}  // namespace

u32 cMetaNav::GetCurrentHDMIVideoSettings(ZEBU_HDMI_VIDEO_SETTINGS* out) {
    if (!out || !m_PE) {
        AppLog("%s -- Invalid Argument, null pointer\n", "GetCurrentHDMIVideoSettings");
        return 1;
    }
    _tagPE_ICONFIGURE_HDMI_VIDEO_SETTINGS pe{};
    if (PEiConfigureGetHDMIVideoSettings(m_PE, &pe) != PE_SUCCESS) return 1;
    ZEBU_HDMI_VIDEO_SETTINGS host{};
    host.active = pe.active;
    if (host.active != 0) {
        host.hdmi = pe.isDVI == 0 ? 1 : 0;
        host.format = convertVideoFormatPE2ZEBU(pe.format);
        const HostColour colour =
            pe.colorimetry < kColourOf.size() ? kColourOf[pe.colorimetry] : kColourOther;
        host.colorSpace = colour.colorSpace;
        host.colorimetry = colour.colorimetry;
        host.colorDepth = UpToTwo(pe.colorDepth);
        host.pixelRepetition = UpToTwo(pe.pixelRepetition);
        host.threeD = pe.threeD;
    }
    *out = host;
    return 0;
}
