// The stereoscopic (3D) output mode: the host's force-2D switch and the
// queries of it and of the disc's 3D content.
#include "core/bdrom/bdromapp/bdromapp.h"
#include "core/bdrom/bdromapp/bdromapp_query.h"
#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"

namespace {

constexpr u32 kPsrDisplayCapability = 23;
constexpr u32 kStereoscopicDisplay = 1;
constexpr u32 kPreferStereoOutput = 1;

}  // namespace

extern "C" {

void BDROMAppSet3DMode(u32 mode) {
    static const char* const kFn = "BDROMAppSet3DMode";
    const bool force2D = mode == 1;
    if (PlayCtrlSetForce2D(force2D ? 1 : 0) != 0) AppLog("%s: failed to set force 2D mode\n", kFn);
    if (!bdromapp::Initialized()) return;
    tagAPPINFOBDMV_db* appInfo = nullptr;
    if (IndexGetAppInfoBDMV(&appInfo) != 0 || !appInfo) {
        AppLog("%s: Failed to get index db\n", kFn);
        return;
    }
    // PSR 23 already reflects the force just set: a display still announced
    // as stereoscopic gets the disc's preferred 3D output.
    u32 display = 0;
    (void)PlayCtrlGetPSR(kPsrDisplayCapability, &display);
    if ((display & kStereoscopicDisplay) && appInfo->initial_output_mode_preference == kPreferStereoOutput)
        (void)PlayCtrlSetOutputMode(1, 1);
    else if (force2D)
        (void)PlayCtrlSetOutputMode(0, 1);
}

u32 BDROMAppGet3DMode(void) {
    return bdromapp::Query<u32>("BDROMAppGet3DMode", 2, [] { return PlayCtrlGetForce2D() != 0 ? 1 : 0; });
}

u32 BDROMAppIs3DCapable(void) {
    return bdromapp::Query<u32>("BDROMAppIs3DCapable", 0, [] {
        tagAPPINFOBDMV_db* appInfo = nullptr;
        if (IndexGetAppInfoBDMV(&appInfo) != 0 || !appInfo) {
            AppLog("%s: Failed to get index db\n", "BDROMAppIs3DCapable");
            return 0;
        }
        return appInfo->SS_content_exist_flag != 0 ? 1 : 0;
    });
}
}
