// The stereoscopic side of stream configuration: switching the engine's
// output mode, and whether the dependent view of a video is to be played.
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr u32 kPsrStereoStatus = 22;       // bit 0: stereoscopic output
constexpr u32 kPsrDisplayCapability = 23;  // bit 0 stereoscopic display, bit 1 720p at 23.976 Hz
constexpr u32 kPsrStereoCapability = 24;   // bit 0 stereoscopic 720p at 23.976 Hz
constexpr u8 kFormat720p23976 = 12;
constexpr tag_PE_PRESENTATION_PLANE kIgPlane = 2;
constexpr u8 kNoOffset = 255;

// The value starts at 0, so a failed read that leaves it untouched counts as a register with all
// bits clear, which means no stereoscopic ability.
u32 Psr(u32 n) {
    u32 value = 0;
    (void)PbcRegGetPSR(n, &value);
    return value;
}

}  // namespace

// Compares with the engine's present mode, stops the stream, switches, and then tells the host.
// The events go out after the switch has succeeded, so a failed switch raises none.
int PbcPLCtrlConfigSSOutputMode(tagPBC_HANDLE* handle, u8 mode, u8 baseView) {
    static constexpr const char* fn = "PbcPLCtrlConfigSSOutputMode";
    u8 current = 0;
    if (PEiConfigureGetSSMode(handle->peHandle, &current) != 0) {
        AppLog("%s: Failed to get SS output mode\n", fn);
        return -1;
    }
    // Asking for the mode already in force succeeds without stopping playback or raising events.
    if (current == mode) return 0;
    (void)PEiStreamCtrlStop(handle->peHandle, 1);
    if (PEiConfigureSetSSMode(handle->peHandle, mode, baseView) != 0) {
        AppLog("%s: Failed to set SS output mode\n", fn);
        return -1;
    }
    if (!handle->eventCallback) return 0;
    u32 modeEvent = mode;
    (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_OUTPUT_MODE_CHANGE, &modeEvent);
    // Leaving stereoscopic output, mode 0, also clears the graphics offset: the host is told 255,
    // and the engine gets the same value for the plane.
    if (mode != 0) return 0;
    u32 offsetEvent = kNoOffset;
    (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_OFFSET_ID_CHANGE, &offsetEvent);
    if (PEiConfigureSetMetadataOffsetId(handle->peHandle, kIgPlane, kNoOffset) != 0) {
        AppLog("%s: ERROR! failed to set offset id in PE\n", fn);
        return -1;
    }
    return 0;
}

// Returns 1 when the dependent view is to be played. Both the output status and the display must
// be stereoscopic before the video format matters.
u32 PbcPLCtrlDoPlaySSVideo(u8 sourceVideoFormat) {
    const u32 display = Psr(kPsrDisplayCapability);
    if (!(Psr(kPsrStereoStatus) & 1) || !(display & 1)) return 0;
    // Format 12 needs two more bits. With PSR 23 at 3 and bit 0 of PSR 24 set the answer is 1;
    // with PSR 23 at 1 it is 0, whatever PSR 24 holds. Other formats need neither bit.
    if (sourceVideoFormat != kFormat720p23976) return 1;
    return (display & 2) ? (Psr(kPsrStereoCapability) & 1) : 0;
}
