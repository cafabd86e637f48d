// The HDMI hot-plug command: a new display may take stereoscopic video or
// no longer take it, so PSR 23 is read again and a running stereoscopic or
// 2D playback is switched to the mode the display takes, held while the
// video is configured again.
#include "core/bdrom/bdromapp/bdromapp.h"
#include "core/bdrom/bdromapp/bdromapp_internal.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

constexpr u32 kPsrDisplayCapability = 23;
constexpr u32 kDisplayTakesStereo = 0x1;
constexpr u32 kPlayStatePaused = 3;
constexpr u32 kSwitchSpeed = 1000;  // normal forward play
constexpr u32 kSplashScreenBlack = 4;

bool Did(bool ok, const char* failure) {
    if (!ok) AppLog("bdromappHDMIHotplugAction: failed to %s!", failure);
    return ok;
}

// Steps 4 to 7 of the switch; false after the failing step's line.
bool Switch(void* pe) {
    u32 display = 0;
    (void)PlayCtrlGetPSR(kPsrDisplayCapability, &display);
    const bool displayStereo = (display & kDisplayTakesStereo) != 0;
    if (BDROMAppGetPlayState() == kPlayStatePaused && !Did(PlayCtrlPauseOff() == 0, "unpause")) return false;
    const u32 mode = PlayCtrlGetOutputMode();
    bool changed = false;
    if (mode == 1 && !displayStereo) {
        if (!Did(PlayCtrlHold() == 0, "hold") || !Did(PlayCtrlSetOutputMode(0, 0) == 0, "set output mode"))
            return false;
        changed = true;
    } else if (mode == 0 && displayStereo) {
        if (!Did(PlayCtrlForwardPlay(kSwitchSpeed) == 0, "forward play") ||
            !Did(PlayCtrlHold() == 0, "hold") || !Did(PlayCtrlSetOutputMode(1, 0) == 0, "set output mode"))
            return false;
        changed = true;
    }
    if (changed &&
        (!Did(PlayCtrlConfigVideo() == 0, "configure video") || !Did(PlayCtrlContinue() == 0, "continue") ||
         !Did(PEiStreamCtrlRun(pe) == 0, "restart the PE")))
        return false;
    if (BDROMAppGetPlayState() == kPlayStatePaused) {
        if (!Did(PlayCtrlPauseOn() == 0, "pause")) return false;
        // The held picture was decoded for the mode left behind: the planes
        // stay hidden, the host showing its splash, until play goes on.
        (void)PEiConfigureSetVideoPlaneVisible(pe, 1, 0);
        (void)PEiConfigureSetVideoPlaneVisible(pe, 0, 0);
        (void)UsrSendSplashScreenEvent(kSplashScreenBlack);
    }
    return true;
}

}  // namespace

extern "C" {

i32 bdromappHDMIHotplugAction(void) {
    void* pe = __atomic_load_n(&bdromAppPEHandle, __ATOMIC_RELAXED);
    if (bdromappLoadDisplayCapabilities(pe) != 0) {
        AppLog("BDROMAppCommandHandler: Failed to load display capabilities");
        return -1;
    }
    // No stereoscopic playback possible now: nothing to switch.
    if (PlayCtrlGet3DEnabled() == 0) return 0;
    if (!Switch(pe)) {
        AppLog("BDROMAppCommandHandler: Failed to switch between 3d and 2d");
        return -1;
    }
    return 0;
}

}  // extern "C"
