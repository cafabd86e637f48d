// Full-screen presentation of the primary video: the mode the BD-J module
// sets, the test whether the video really fills the output, and the subtitle
// display that follows a change of the video window.
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc_pip_content.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc_subtitle_rule.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"

namespace {

constexpr u32 kPrimaryWindow = 1;
constexpr u32 kPsrSubtitle = 2;
constexpr u32 kSubtitleDisplayOn = 1u << 31;

}  // namespace

// The full-screen test reads the engine's current state, so a caller stores the mode or rescales
// the window first and calls this afterwards.
void PbcApplySubtitleDisplayRule(tagPBC_HANDLE* handle, const char* fn) {
    u32 fullScreen = 0;
    if (PlayCtrlVPCIsVideoFullScreen(kPrimaryWindow, &fullScreen) != 0) {
        AppLog("%s(): PlayCtrlVPCIsVideoFullScreen failed!\n", fn);
        fullScreen = 0;
    }
    if (fullScreen == 0) {
        (void)PEiConfigureDisableForcedSubPics(handle->peHandle);
        return;
    }
    // The result of the read is ignored. The starting 0 has bit 31 clear, so a word the read
    // leaves alone hides the subtitles.
    u32 subtitle = 0;
    (void)PbcRegGetPSR(kPsrSubtitle, &subtitle);
    // Only bit 31 decides: 0x80000001 shows the subtitles and 0x00000001 hides them.
    if (subtitle & kSubtitleDisplayOn)
        (void)PEiConfigureShowSubPic(handle->peHandle);
    else
        (void)PEiConfigureHideSubPic(handle->peHandle);
}

extern "C" {

int PlayCtrlVPCGetFullScreenMode(u32* out) {
    static constexpr const char* fn = "PlayCtrlVPCGetFullScreenMode";
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(fn);
    if (!handle) return -1;
    if (!out) {
        AppLog("%s: Null pointer!", fn);
        return -2;
    }
    *out = handle->fullScreenMode;
    return 0;
}

int PlayCtrlVPCSetFullScreenMode(u32 mode) {
    static constexpr const char* fn = "PlayCtrlVPCSetFullScreenMode";
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(fn);
    if (!handle) return -1;
    // Read once, so that the check for secondary video and the later reconfiguration act on the
    // same answer. While stopped, the mode is just stored and flagged.
    const bool playing = handle->engineState.load() != PBC_STATE_STOPPED;
    if (mode == 0 && playing) {
        const int pip = PbcVPCPlaylistHasSecondaryVideo(fn);
        // A playlist that cannot be read refuses the change as well, and the old mode stays in
        // force.
        if (pip < 0) return -1;
        if (pip == 1) {
            AppLog("%s: Cannot set full-screen OFF when there is PIP", fn);
            return -1;
        }
    }
    // Stored before the subtitle rule runs, because the rule's full-screen test reads this field.
    handle->fullScreenMode = mode;
    if (playing) {
        (void)PbcPLCtrlConfigVideoDisplay(handle);
        PbcApplySubtitleDisplayRule(handle, fn);
    }
    handle->activeWindowUpdate = 1;
    return 0;
}

int PlayCtrlVPCIsVideoFullScreen(u32 window, u32* out) {
    static constexpr const char* fn = "PlayCtrlVPCIsVideoFullScreen";
    if (!out) {
        AppLog("%s(): Invalid input pointer!\n", fn);
        return -2;
    }
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(fn);
    if (!handle) return -1;
    // Mode 1 without keepResolution answers for the primary window without asking the output
    // configuration. Any other combination is measured below.
    if (window == kPrimaryWindow && handle->fullScreenMode == 1 && handle->keepResolution == 0) {
        *out = 1;
        return 0;
    }
    *out = 0;
    // The caller's word is already 0 here, so a failed query returns -1 and leaves it 0. A 960 x
    // 540 area in a 1920 x 1080 output also gives 0, while equal width and height give 1.
    _tagPE_ICONFIGURE_VIDEO_OUTPUT_SETTINGS output{};
    if (PEiConfigureGetVideoOutputSettings(handle->peHandle, &output) != 0) {
        AppLog("%s(): Could not get the size of the output window!\n", fn);
        return -1;
    }
    _tagPE_ICONFIGURE_RECT area{};
    if (PEiConfigureGetVideoArea(handle->peHandle, window, &area) != 0) {
        AppLog("%s(): Could not get the size of the decode window!\n", fn);
        return -1;
    }
    *out = static_cast<u32>(area.width) == output.width && static_cast<u32>(area.height) == output.height;
    return 0;
}

}  // extern "C"
