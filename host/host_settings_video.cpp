// `set` and `get` rows of the video outputs: format, TV, picture
// post-processing, HDMI, CEC, scaling and zoom.
#include <array>
#include <cstdio>
#include <string>

#include "core/metanav/engine/metanav.h"
#include "host_setting_table.h"

namespace {

using E = cMetaNav;
using A = HostArgs;

// Prints the engine's own codes without looking up names for them, so format=0 is simply a code
// and does not by itself mean that there is no format.
HostAnswer HdmiVideo(E& e, const A&) {
    // Zeroed because the fields are printed after a failed call too.
    ZEBU_HDMI_VIDEO_SETTINGS s{};
    const u32 status = e.GetCurrentHDMIVideoSettings(&s);
    return HostFields(status,
                      "active=" + std::to_string(s.active) + HostField("hdmi", s.hdmi) +
                          HostField("format", s.format) + HostField("color-space", s.colorSpace) +
                          HostField("colorimetry", s.colorimetry) + HostField("color-depth", s.colorDepth) +
                          HostField("pixel-repetition", s.pixelRepetition) + HostField("3d", s.threeD));
}

HostAnswer CecAddresses(E& e, const A&) {
    // Both start at 0 for a call that writes nothing. A printed 0 is therefore no proof of an
    // address; in CEC, logical address 0 is the TV, so the status has to be read with it.
    u32 physical = 0;
    u8 logical = 0;
    const u32 status = e.GetCECAddresses(&physical, &logical);
    // The longest text has eight hex digits and a three-digit logical address: 31 characters and
    // the closing zero, well within the 48.
    char text[48];
    std::snprintf(text, sizeof text, "physical=0x%04x logical=%u", physical, unsigned{logical});
    return HostFields(status, text);
}

// DESTINATION alone is a polling message; then the opcode and its operands.
HostAnswer CecTransmit(E& e, const A& a) {
    _tagCEC_MESSAGE m{};
    m.destination = a.b(0);
    // The length counts the opcode and the operands but not the destination: one argument gives 0,
    // the poll, and all sixteen give 15. The row demands at least one argument, without which the
    // subtraction would wrap round.
    m.length = static_cast<u8>(a.size() - 1);
    // Also read when only the destination was given, so HostArgs has to answer for an argument
    // that is not there; the length of 0 marks the opcode as unused.
    m.opcode = a.b(1);
    // Operands start at the third argument, so argument 2 goes to operands[0] and the last
    // possible one, argument 15, to operands[13]. More letters in the row would need a larger
    // array.
    for (size_t i = 2; i < a.size(); ++i) m.operands[i - 2] = a.b(i);
    return HostStatus(e.TransmitCECMessage(&m));
}

HostAnswer Scale(E& e, const A& a) {
    // Argument 0 is the window, so the source takes 1 to 4 and the destination 5 to 8, each as x,
    // y, width and height. The braces fill them by position.
    _tagZEBU_SCALING_RECT source{a.u(1), a.u(2), a.u(3), a.u(4)};
    _tagZEBU_SCALING_RECT destination{a.u(5), a.u(6), a.u(7), a.u(8)};
    return HostStatus(e.ScaleSourceWindowToDestination(a.i(0), &source, &destination));
}

// The zoom runs on the engine's command task, as the host's zoom command,
// which carries level and direction in four bits each: "queued" says only
// that the task took it (its outcome is the zoom event).
HostAnswer Zoom(E& e, const A& a) {
    // The level sits in the low bits and the direction starts at bit 8; << binds tighter than |,
    // so no brackets are needed. Level 2 with direction 3 gives 2 | 0x300, that is 0x302. The word
    // "queued" is set whatever CommandHandler returns, so a refusal shows only in the status.
    return {e.CommandHandler(ZEBU_COMMAND_ZOOM, a.u(0) | a.u(1) << 8), "queued"};
}

// Two rows are written out as HostSetting because they have optional arguments: the 1 after the
// letters is the smallest number of arguments they accept. HostSet and HostGet take no such
// number.
constexpr std::array kRows = {
    HostSet("video-format", "w", "FORMAT", "video output format", &HostCallSet<&E::SetVideoFormat>),
    HostGet("video-format", "", "", "video output format", &HostCallOut<&E::GetCurrentVideoFormat>),
    HostSet("refresh-graphics", "", "", "tell the navigator the output format again",
            &HostCallStatus<&E::RefreshGraphics>),
    HostGet("tv-supports", "w", "FORMAT", "the TV takes a video format",
            &HostCallValueOf<&E::DoesTVSupportVideoFormat>),
    HostGet("tv-preferred-format", "", "", "the TV's preferred video format",
            &HostCallValue<&E::GetTVPreferredVideoFormat>),
    HostGet("hdmi-connected", "", "", "a TV is on HDMI", &HostCallValue<&E::IsHDMIConnected>),
    HostGet("hdmi-video", "", "", "the HDMI output's video settings", &HdmiVideo),
    HostGet("subpic-highlight", "", "", "a menu highlight is on screen",
            &HostCallValue<&E::IsSubpicHighlightOn>),
    HostSet("tv-type", "w", "TYPE", "TV system (0 NTSC, 1 NTSC Japan, 2 PAL, 3 PAL-M, 4 PAL-N, 5 PAL-Nc)",
            &HostCallSet<&E::SetTVType>),
    HostSet("aspect-ratio", "w", "RATIO", "TV aspect ratio (0 to 4, 3 16:9)",
            &HostCallSet<&E::SetAspectRatio>),
    HostSet("sharpness", "i", "VALUE", "picture sharpness (-32768 to 32767)",
            &HostCallSet<&E::SetPostProcSharpness>),
    HostGet("sharpness", "", "", "picture sharpness", &HostCallOut<&E::GetPostProcSharpness>),
    HostSet("post-proc-mode", "w", "MODE", "picture post-processing mode (0 to 3)",
            &HostCallSet<&E::SetPostProcMode>),
    HostGet("post-proc-mode", "", "", "picture post-processing mode", &HostCallOut<&E::GetPostProcMode>),
    HostSet("color-depth", "w", "DEPTH", "HDMI colour depth", &HostCallSet<&E::SetColorDepth>),
    HostSet("color-space", "w", "SPACE", "HDMI colour space", &HostCallSet<&E::SetColorSpace>),
    HostSet("film-mode", "w", "MODE", "film mode (0, 1)", &HostCallSet<&E::SetFilmMode>),
    HostSet("analog-video", "i", "ON", "analog video output on", &HostCallSet<&E::SetAnalogVideoOutput>),
    HostSet("video-mute", "i", "ON", "blank the video output", &HostCallSet<&E::SetVideoMute>),
    HostSet("diagnostic-monitor", "", "", "toggle the diagnostic monitor",
            &HostCallStatus<&E::ToggleDiagnosticMonitor>),
    HostGet("cec-idle", "", "", "the CEC bus is idle", &HostCallValue<&E::IsCECIdle>),
    HostGet("cec-addresses", "", "", "the player's CEC addresses", &CecAddresses),
    HostSetting{HostVerb::kSet, "cec-transmit", "bbbbbbbbbbbbbbbb", 1, "DESTINATION [OPCODE [OPERAND...]]",
                "send a CEC message (the destination alone: a poll)", &CecTransmit},
    HostSet("cec-support", "i", "ON", "wake by HDMI (CEC) on", &HostCallSet<&E::SetCECSupport>),
    HostSet("scale", "iwwwwwwww", "WINDOW SX SY SW SH DX DY DW DH", "scale a source window to a destination",
            &Scale),
    HostSetting{HostVerb::kSet, "zoom", "nn", 1, "LEVEL [DIRECTION]",
                "zoom level 1 to 4, panning 1 up, 2 down, 3 left, 4 right", &Zoom},
};

}  // namespace

// The span refers to kRows itself, so the rows must stay in static storage.
std::span<const HostSetting> HostVideoSettings() { return kRows; }
