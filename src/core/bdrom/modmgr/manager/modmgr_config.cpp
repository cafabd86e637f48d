// The module manager's configuration entry points: the player's capabilities,
// versions, languages, country and parental level written into the player
// status registers, the output video format and aspect ratio, and the notices
// a running BD-J title gets of the settings it can see change.
#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "util/log.h"

namespace {

i32 Stored(const char* caller, int result) {
    if (result == 0) return 0;
    AppLog("%s: Failed to set PSR!", caller);
    return -1;
}

i32 SetPSR(const char* caller, u32 psr, u32 value) {
    if (!modmgr::Created(caller)) return -1;
    return Stored(caller, PlayCtrlSetPSR(psr, value));
}

// A language register written through playback control's own setter.
i32 SetLanguage(const char* caller, int (*setter)(u32), u32 code) {
    if (!modmgr::Created(caller)) return -1;
    return Stored(caller, setter(code));
}

// Told only to a BD-J title, and not to a disc-unbound application that
// outlived its disc's titles.
void NotifyBDJ(BDJ_SystemEventType type, u32 parameter) {
    const tagMODMGR_HANDLE* h = modmgr::Read(hModMgr);
    if (!h || !modmgr::IsBDJTitle(modmgr::Read(h->titleType))) return;
    if (modmgr::Read(disc_unbound_app) != 0 && modmgr::Read(h->state) == MODMGR_STATE_NO_TITLE) return;
    if (!h->bdjEnabled) return;
    (void)BDJ_SystemEvent(modmgr::Read(bdj_handle), type, parameter, 0);
}

// The presentation engine's 3D capability bits and the PSR 24 bits each
// stands for.
struct Capability3D {
    u32 engineBit;
    u32 psrBits;
};
constexpr Capability3D kPlayer3D[] = {
    {0x01, 0x1C}, {0x02, 0x40}, {0x04, 0x20}, {0x08, 0x01}, {0x10, 0x02},
};

}  // namespace

extern "C" {

u32 ModMgrPlayer3DCapabilityBits(u32 capability) {
    u32 psr = 0;
    for (const Capability3D& c : kPlayer3D)
        if (capability & c.engineBit) psr |= c.psrBits;
    return psr;
}

i32 ModMgrConfigPSRValue(u32 psr, u32 value) { return SetPSR("ModMgrConfigPSRValue", psr, value); }
i32 ModMgrConfigAudioCapability(u32 value) { return SetPSR("ModMgrConfigAudioCapability", 15, value); }
i32 ModMgrConfigDisplay3DCapability(u32 value) {
    return SetPSR("ModMgrConfigDisplay3DCapability", 23, value);
}
i32 ModMgrConfigPlayer3DCapability(u32 value) { return SetPSR("ModMgrConfigPlayer3DCapability", 24, value); }
i32 ModMgrConfigVideoCapability(u32 value) { return SetPSR("ModMgrConfigVideoCapability", 29, value); }
i32 ModMgrConfigTextSTCapability(u32 value) { return SetPSR("ModMgrConfigTextSTCapability", 30, value); }
i32 ModMgrConfigPlayerVersion(u32 value) { return SetPSR("ModMgrConfigPlayerVersion", 31, value); }

i32 ModMgrConfigPlayer3DCapabilityForBDJ(void) {
    static const char* const kName = "ModMgrConfigPlayer3DCapabilityForBDJ";
    const tagMODMGR_HANDLE* h = modmgr::Created(kName);
    if (!h) return -1;
    u32 capability = 0;
    if (PEiConfigureGetPlayer3DCapability(h->peHandle, &capability) != 0) {
        AppLog("%s: failed to get player 3d capabilites!", kName);
        return -1;
    }
    return SetPSR(kName, 24, ModMgrPlayer3DCapabilityBits(capability));
}

i32 ModMgrConfigParentalLevel(u32 value) {
    if (SetPSR("ModMgrConfigParentalLevel", 13, value) != 0) return -1;
    NotifyBDJ(BDJ_SE_PARENTAL_LEVEL, value);
    return 0;
}

i32 ModMgrConfigCountryCode(u32 value) {
    if (SetPSR("ModMgrConfigCountryCode", 19, value) != 0) return -1;
    NotifyBDJ(BDJ_SE_COUNTRY_CODE, value);
    return 0;
}

i32 ModMgrConfigAudioLanguage(u32 code) {
    return SetLanguage("ModMgrConfigAudioLanguage", PlayCtrlSetAudioLanguage, code);
}
i32 ModMgrConfigPGandSTLanguage(u32 code) {
    return SetLanguage("ModMgrConfigPGandSTLanguage", PlayCtrlSetSubtitleLanguage, code);
}
i32 ModMgrConfigMenuLanguage(u32 code) {
    return SetLanguage("ModMgrConfigMenuLanguage", PlayCtrlSetMenuLanguage, code);
}

// Playback control keeps the host's codes for the BD-J module's queries; a
// refusal there changes nothing a caller could act on.
i32 ModMgrSetVideoFormat(u32 format) {
    if (!modmgr::Created("ModMgrSetVideoFormat")) return -1;
    (void)PlayCtrlVPCSetVideoFormat(format);
    NotifyBDJ(BDJ_SE_VIDEO_FORMAT, 0);
    return 0;
}

i32 ModMgrSetAspectRatio(u32 aspectRatio) {
    if (!modmgr::Created("ModMgrSetAspectRatio")) return -1;
    (void)PlayCtrlVPCSetAspectRatio(aspectRatio);
    NotifyBDJ(BDJ_SE_VIDEO_FORMAT, 0);
    return 0;
}

}  // extern "C"
