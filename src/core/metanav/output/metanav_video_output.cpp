// The output video format: choosing it (only applied at full power; the
// power-up applies the stored one), reading it back and what the TV takes,
// the sub-picture questions, the scaling the zoom uses, and the conversions
// between the host's and the presentation engine's video formats.
#include <array>

#include "core/metanav/engine/metanav.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_edid.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_hotplug.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"
#include "util/log.h"

namespace {

constexpr ZEBU_VIDEO_FORMAT kZebuFormatUnknown = 22;
constexpr u32 kFullPower = 1;

// Host format by index, in presentation-engine terms.
constexpr std::array<u32, 22> kZebuToPE{
    0,  1,  2,  7,  13, 14, 8,  9, 10, 11, 12,
    13, 14, 15, 16, 17, 18, 22, 3, 4,  5,  PE_ICONFIGURE_VIDEO_FORMAT_INVALID};

// Presentation-engine format by index, in host terms; the 720p 24 Hz host
// values 4 and 5 have no way back.
constexpr std::array<ZEBU_VIDEO_FORMAT, 24> kPEToZebu{0,  1,  2,  18, 19, 20, 22, 3,  6,  7,  8,  9,
                                                      10, 11, 12, 13, 14, 15, 16, 22, 22, 21, 17, 22};

}  // namespace

ZEBU_VIDEO_FORMAT cMetaNav::convertVideoFormatPE2ZEBU(u32 peFormat) {
    if (peFormat >= kPEToZebu.size() || kPEToZebu[peFormat] == kZebuFormatUnknown) {
        AppLog("cMetaNav::convertVideoFormatPE2ZEBU -- Unknown format %d\n", static_cast<int>(peFormat));
        return kZebuFormatUnknown;
    }
    return kPEToZebu[peFormat];
}

u32 cMetaNav::convertVideoFormatZEBU2PE(ZEBU_VIDEO_FORMAT format) {
    if (format >= kZebuToPE.size()) {
        AppLog("cMetaNav::convertVideoFormatZEBU2PE() -- Unknown format");
        return PE_ICONFIGURE_VIDEO_FORMAT_INVALID;
    }
    return kZebuToPE[format];
}

u32 cMetaNav::SetVideoFormat(ZEBU_VIDEO_FORMAT format) {
    ChangeVideoOutput(format);
    return 0;
}

void cMetaNav::ChangeVideoOutput(ZEBU_VIDEO_FORMAT format) {
    m_VideoOutput = convertVideoFormatZEBU2PE(format);
    if (m_PowerState.load() != kFullPower) return;
    // A sub-picture on screen would be drawn for the old display size: take
    // it down across the change and bring it back in the new one.
    u32 state = 0;
    const bool shown =
        PEiConfigureGetSubPicState(m_PE, &state) == PE_SUCCESS && (state & PE_SUBPIC_STATE_SHOWN) != 0;
    if (shown) (void)PEiConfigureHideSubPic(m_PE);
    (void)PEiConfigureSetVideoOutput(m_PE, m_VideoOutput.load());
    if (shown) (void)PEiConfigureShowSubPic(m_PE);
}

u32 cMetaNav::GetCurrentVideoFormat(ZEBU_VIDEO_FORMAT* out) {
    if (!out || !m_PE) {
        AppLog("%s -- Invalid Argument \n", "GetCurrentVideoFormat");
        return 1;
    }
    _tagPE_ICONFIGURE_VIDEO_FORMAT current = 0;
    if (PEiConfigureGetVideoOutput(m_PE, &current) != PE_SUCCESS) return 1;
    *out = convertVideoFormatPE2ZEBU(current);
    return 0;
}

u32 cMetaNav::DoesTVSupportVideoFormat(ZEBU_VIDEO_FORMAT format) {
    const u32 pe = convertVideoFormatZEBU2PE(format);
    if (pe >= PE_ICONFIGURE_VIDEO_FORMAT_INVALID) return 0;
    return PEiConfigureDoesTVSupportVideoFormat(m_PE, pe);
}

ZEBU_VIDEO_FORMAT cMetaNav::GetTVPreferredVideoFormat() {
    return convertVideoFormatPE2ZEBU(PEiConfigureGetTVPreferredVidFmt(m_PE));
}

u32 cMetaNav::IsHDMIConnected() { return PEiConfigureIsHDMIConnected(m_PE); }

// Runs on a presentation-engine task when the TV changes the display, while
// the command task may be deleting the adapter.
u32 cMetaNav::RefreshGraphics() {
    _tagPE_ICONFIGURE_VIDEO_FORMAT current = 0;
    if (PEiConfigureGetVideoOutput(m_PE, &current) != PE_SUCCESS) return 1;
    const ZEBU_VIDEO_FORMAT format = convertVideoFormatPE2ZEBU(current);
    AdapterUse nav(*this);
    if (!nav) return 0;
    return nav->NavSet(NAVSET_VIDEO_FORMAT, format, nullptr) != 0 ? 1 : 0;
}

u32 cMetaNav::IsSubpicHighlightOn() {
    u32 state = 0;
    if (PEiConfigureGetSubPicState(m_PE, &state) != PE_SUCCESS) {
        AppLog("%s: Could not determine SPU state from the PE!\n", "IsSubpicHighlightOn");
        return 0;
    }
    return (state & PE_SUBPIC_STATE_SHOWN) && (state & PE_SUBPIC_STATE_HIGHLIGHT) ? 1 : 0;
}

u32 cMetaNav::ScaleSourceWindowToDestination(int window, _tagZEBU_SCALING_RECT* source,
                                             _tagZEBU_SCALING_RECT* destination) {
    if (!source || !destination) {
        AppLog("cMetaNav::ScaleSourceWindowToDestination a NULL rectangle was passed in.");
        return 1;
    }
    const auto copy = [](const _tagZEBU_SCALING_RECT& r) {
        return _tagPE_ICONFIGURE_RECT{static_cast<i32>(r.x), static_cast<i32>(r.y), static_cast<i32>(r.width),
                                      static_cast<i32>(r.height)};
    };
    const _tagPE_ICONFIGURE_RECT src = copy(*source);
    const _tagPE_ICONFIGURE_RECT dst = copy(*destination);
    if (PEiConfigureScaleSourceWindowToDestination(m_PE, static_cast<u32>(window), &src, &dst) !=
        PE_SUCCESS) {
        AppLog("cMetaNav::ScaleSourceWindowToDestination failed on PE call.");
        return 1;
    }
    return 0;
}
