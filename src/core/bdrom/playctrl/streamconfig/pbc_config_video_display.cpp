// Where the primary video goes on the output: the whole output in
// full-screen mode (or the kept disc resolution inside it), and the aspect
// mode for the host's display aspect ratio.
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"
#include "util/log.h"

namespace {

constexpr const char* kFn = "PbcPLCtrlConfigVideoDisplay";
constexpr u32 kPrimaryWindow = 1;

// The host's display aspect code is a signed word.
_tagPE_ICONFIGURE_ASPECT_RATIO AspectMode(const tagPBC_HANDLE& handle) {
    const i32 display = static_cast<i32>(handle.displayAspectRatio);
    if (handle.fullScreenMode == 1 && handle.keepResolution == 0) {
        if (display == 0 || display == 1) return 1;
        if (display == 2 || display == 3) return static_cast<u32>(display);
        return 4;
    }
    return display < 3 ? 2 : 3;
}

// The kept disc resolution's rectangle, or the whole output (all zero).
bool Destination(const tagPBC_HANDLE& handle, _tagPE_ICONFIGURE_RECT* destination) {
    *destination = {};
    if (handle.keepResolution == 0) return true;
    u32 sx, sy, sw, sh, dx, dy, dw, dh;
    if (PlayCtrlVPCGetDefaultScaling(&sx, &sy, &sw, &sh, &dx, &dy, &dw, &dh) != 0) return false;
    *destination = {static_cast<i32>(dx), static_cast<i32>(dy), static_cast<i32>(dw), static_cast<i32>(dh)};
    return true;
}

}  // namespace

int PbcPLCtrlConfigVideoDisplay(tagPBC_HANDLE* handle) {
    const _tagPE_ICONFIGURE_ASPECT_RATIO mode = AspectMode(*handle);
    int result = 0;
    if (handle->fullScreenMode == 1) {
        const _tagPE_ICONFIGURE_RECT source{};
        _tagPE_ICONFIGURE_RECT destination{};
        if (!Destination(*handle, &destination) ||
            PEiConfigureScaleSourceWindowToDestination(handle->peHandle, kPrimaryWindow, &source,
                                                       &destination) != 0) {
            AppLog("%s, %u: Failed to scale video\n", kFn, static_cast<unsigned>(__LINE__));
            result = -1;
        }
    }
    (void)PEiConfigureSetAspectRatio(handle->peHandle, mode, 1);
    return result;
}
