// The force-2D mode and the stereoscopic output mode: what the display may
// show (PSR 23) and what the player outputs (bit 0 of PSR 22). Both change
// only while nothing plays, since stream control's configuration of a
// running play item depends on them.
#include "core/bdrom/playctrl/playlist/pbc_plcontrol_config.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace {

constexpr u32 kPsrStereoStatus = 22;
constexpr u32 kPsrDisplayCapability = 23;
// Stereoscopic discs are 1080p at 23.976 frames a second.
constexpr _tagPE_ICONFIGURE_VIDEO_FORMAT kStereoSourceFormat = PE_ICONFIGURE_VIDEO_FORMAT_1080P_23_976;

// The display's capability bits as PSR 23 carries them, from the bits the
// output configuration reports (bit 0 capable, bits 1-3 its 3D formats).
u32 DisplayCapabilityBits(u32 c) {
    if (!(c & 0x1)) return 0x8;
    u32 bits = 0;
    if (c & 0x2) bits |= 0x1;
    if (c & 0x4) bits |= 0x2;
    if (!(c & 0x8)) bits |= 0x4;
    return bits;
}

}  // namespace

int PlayCtrlSetForce2D(u32 mode) {
    static constexpr const char* fn = "PlayCtrlSetForce2D";
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(fn);
    if (!handle) return -1;
    if (handle->engineState.load() != PBC_STATE_STOPPED) {
        AppLog("%s: playback must be stopped to change force-2D mode!\n", fn);
        return -1;
    }
    handle->force2D = static_cast<u8>(mode);
    if (handle->force2D != 0) return PlayCtrlSetPSR(kPsrDisplayCapability, 0);
    u32 capability = 0;
    if (PEiConfigureGetDisplay3DCapability(handle->peHandle, &capability) != 0) {
        AppLog("%s: failed to get display 3d capabilites!\n", fn);
        return -1;
    }
    u32 size = 0;
    if (PEiConfigureGetDisplayMaxHorizontalSize(handle->peHandle, &size) != 0) {
        AppLog("%s: failed to get max 3d horizontal size!\n", fn);
        return -1;
    }
    return PlayCtrlSetPSR(kPsrDisplayCapability, size << 8 | DisplayCapabilityBits(capability));
}

int PlayCtrlSetOutputMode(u32 mode, u32 deferApply) {
    static constexpr const char* fn = "PlayCtrlSetOutputMode";
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(fn);
    if (!handle) return -1;
    const u32 state = handle->engineState.load();
    if (state == PBC_STATE_PAUSED || state == PBC_STATE_PLAYING) {
        AppLog("%s: playback must be stopped to change output mode!\n", fn);
        return -1;
    }
    u8 stereo = static_cast<u8>(mode);
    if (stereo == 1 && handle->force2D) {
        AppLog("%s: Force to 2D display\n", fn);
        stereo = 0;
    }
    int result = 0;
    {
        PbcRegisterLock lock{*handle};
        u32 status = 0;
        (void)PbcRegGetPSR(kPsrStereoStatus, &status);
        status = stereo == 1 ? status | 0x1 : status & ~0x1u;
        if (PbcRegSetPSR(kPsrStereoStatus, status) != 0) {
            AppLog("%s: failed to set PSR!\n", fn);
            result = -1;
        }
    }
    if (static_cast<u8>(deferApply) != 0) return result;
    if (PbcPLCtrlConfigSSOutputMode(handle, stereo, 0) != 0) {
        AppLog("%s: failed to configure the stereoscopic output mode!\n", fn);
        return -1;
    }
    if (stereo == 1 && PEiStreamCtrlSetVideoSrcFormat(handle->peHandle, kStereoSourceFormat) != 0) {
        AppLog("%s: PEiStreamCtrlSetVideoSrcFormat() FAILED!\n", fn);
        return -1;
    }
    return result;
}
