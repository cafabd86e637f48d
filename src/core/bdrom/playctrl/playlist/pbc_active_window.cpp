// The primary video's place while a subtitle window is in use: the
// playlist's active video window crops the picture's black bars and moves
// it up or down to leave room for the subtitles; without the window the
// whole picture fills the screen.
//
// Decisions recorded here:
// - The function itself uses up the request (`activeWindowUpdate`), and acts
//   only in full-screen mode.
// - An input or output height of 0, or margins that leave no lines of the
//   input, leave the window as it is, with a log line; so does a playlist
//   without an active video window.
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"
#include "util/log.h"

namespace {

constexpr u32 kPrimaryPlane = 1;

void Scale(tagPBC_HANDLE* h, const _tagPE_ICONFIGURE_RECT& source,
           const _tagPE_ICONFIGURE_RECT& destination) {
    if (PEiConfigureScaleSourceWindowToDestination(h->peHandle, kPrimaryPlane, &source, &destination) != 0)
        AppLog("pbcplctrlConfigActiveVideoWindow: Failed to crop/position video");
}

// The window's bytes count pairs of lines.
void PlaceInSubtitleWindow(tagPBC_HANDLE* h) {
    tagACTIVE_VIDEO_WINDOW_db* window = nullptr;
    if (MPLSGetActiveVideoWindow(&window) != 0 || !window) {
        AppLog("pbcplctrlConfigActiveVideoWindow: Failed to get active video window");
        return;
    }
    u32 inWidth = 0, inHeight = 0;
    if (PEiConfigureGetInputVideoSize(h->peHandle, kPrimaryPlane, &inWidth, &inHeight) != 0) {
        AppLog("pbcplctrlConfigActiveVideoWindow: Failed to get video input size");
        return;
    }
    _tagPE_ICONFIGURE_VIDEO_OUTPUT_SETTINGS output{};
    if (PEiConfigureGetVideoOutputSettings(h->peHandle, &output) != 0) {
        AppLog("pbcplctrlConfigActiveVideoWindow: Failed to get video output settings");
        return;
    }
    u32 sx = 0, sy = 0, sw = 0, sh = 0, dx = 0, dy = 0, dw = 0, dh = 0;
    if (PlayCtrlVPCGetDefaultScaling(&sx, &sy, &sw, &sh, &dx, &dy, &dw, &dh) != 0) {
        AppLog("pbcplctrlConfigActiveVideoWindow: Failed to get default scaling");
        return;
    }
    const u64 top = 2u * window->bytes[0], bottom = 2u * window->bytes[1];
    if (inHeight == 0 || output.height == 0 || top + bottom >= inHeight) {
        AppLog("pbcplctrlConfigActiveVideoWindow: margins %llu and %llu do not fit %u lines (output %u)",
               static_cast<unsigned long long>(top), static_cast<unsigned long long>(bottom), inHeight,
               output.height);
        return;
    }
    const u64 shift = 2u * (h->subtitleWindowTop ? window->bytes[2] : window->bytes[3]);
    const u64 sourceHeight = inHeight - top - bottom;
    const _tagPE_ICONFIGURE_RECT source{static_cast<i32>(sx), static_cast<i32>(top), static_cast<i32>(sw),
                                        static_cast<i32>(sourceHeight)};
    const _tagPE_ICONFIGURE_RECT destination{
        static_cast<i32>(dx), static_cast<i32>(shift * output.height / inHeight), static_cast<i32>(dw),
        static_cast<i32>(sourceHeight * output.height / inHeight)};
    Scale(h, source, destination);
}

}  // namespace

void pbcplctrlConfigActiveVideoWindow(tagPBC_HANDLE* handle) {
    if (!handle) {
        AppLog("pbcplctrlConfigActiveVideoWindow: NULL pointer!");
        return;
    }
    if (!handle->activeWindowUpdate) return;
    handle->activeWindowUpdate = 0;
    if (handle->fullScreenMode != 1) return;
    if (handle->subtitleWindowMode)
        PlaceInSubtitleWindow(handle);
    else
        Scale(handle, _tagPE_ICONFIGURE_RECT{}, _tagPE_ICONFIGURE_RECT{});
}
