// What a title leaves behind for the next one: the HDMV title's interactive
// sounds and audio levels, the BD-J title's video layout and audio levels.
// Every step is tried whatever the ones before it did.
#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "core/bdrom/playctrl/audiomix/playctrl_audio_mixing.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc.h"
#include "util/log.h"

namespace {

// The interactive-audio effect slots a title's sounds play in.
constexpr i32 kFirstEffectSound = 2;
constexpr i32 kLastEffectSound = 9;
constexpr u32 kNoMetadataOffset = 255;

// One step: false, and its line logged, when it failed.
bool Step(const char* caller, const char* what, int result) {
    if (result == 0) return true;
    AppLog("%s: %s failed!", caller, what);
    return false;
}

// The audio steps both clean-ups end with.
bool ResetAudioAndOffset(const char* caller) {
    bool ok = Step(caller, "PlayCtrlAMSetMetaDataProcessingOn", PlayCtrlAMSetMetaDataProcessingOn(1));
    ok &= Step(caller, "PEiConfigureAMResetStreamLevels", PlayCtrlAMResetStreamLevels());
    ok &= Step(caller, "PlayCtrlSetMetadataOffsetID", PlayCtrlSetMetadataOffsetID(kNoMetadataOffset));
    return ok;
}

}  // namespace

extern "C" {

i32 ModMgrHDMVCleanup(void) {
    bool ok = true;
    for (i32 n = kFirstEffectSound; n <= kLastEffectSound; ++n) {
        if (PlayCtrlAMCloseSound(n) == 0) continue;
        AppLog("ModMgrHDMVCleanup: PlayCtrlAMCloseSound(%li) failed!\n", static_cast<long>(n));
        ok = false;
    }
    ok &= ResetAudioAndOffset("ModMgrHDMVCleanup");
    return ok ? 0 : -1;
}

i32 ModMgrBDJCleanup(void) {
    static const char* const kName = "ModMgrBDJCleanup";
    bool ok = Step(kName, "PlayCtrlVPCSetFullScreenMode", PlayCtrlVPCSetFullScreenMode(1));
    ok &= Step(kName, "PlayCtrlVPCSetKeepResolution", PlayCtrlVPCSetKeepResolution(0, nullptr));
    ok &= ResetAudioAndOffset(kName);
    return ok ? 0 : -1;
}

}  // extern "C"
