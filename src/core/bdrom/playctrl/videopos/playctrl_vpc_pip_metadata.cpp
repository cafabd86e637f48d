// Whether the playlist's picture-in-picture metadata places the secondary
// video: PSR 14 bits 24-27, all clear for on and all set for off.
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc.h"

namespace {

constexpr u32 kPsrSecondaryStreams = 14;
constexpr u32 kMetadataOff = 0xFu << 24;
constexpr u32 kOn = 1;

int WriteMetadataBits(const tagPBC_HANDLE& handle, u32 on) {
    static constexpr const char* fn = "PlayCtrlVPCSetPIPMetaDataProcessingOn";
    PbcRegisterLock hold(handle);
    u32 psr = 0;
    if (PbcRegGetPSR(kPsrSecondaryStreams, &psr) != 0) {
        AppLog("%s: failed to get PSR!", fn);
        return -1;
    }
    psr = on == kOn ? psr & ~kMetadataOff : psr | kMetadataOff;
    if (PbcRegSetPSR(kPsrSecondaryStreams, psr) != 0) {
        AppLog("%s: failed to set PSR!", fn);
        return -1;
    }
    return 0;
}

}  // namespace

extern "C" {

int PlayCtrlVPCIsPIPMetaDataProcessingOn(u32* out) {
    static constexpr const char* fn = "PlayCtrlVPCIsPIPMetaDataProcessingOn";
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(fn);
    if (!handle) return -1;
    if (!out) {
        AppLog("%s: null pointer!", fn);
        return -2;
    }
    u32 psr = 0;
    {
        PbcRegisterLock hold(*handle);
        if (PbcRegGetPSR(kPsrSecondaryStreams, &psr) != 0) {
            AppLog("%s: failed to get PSR!", fn);
            return -1;
        }
    }
    *out = (psr & kMetadataOff) == 0 ? 1 : 0;
    return 0;
}

int PlayCtrlVPCSetPIPMetaDataProcessingOn(u32 on) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(__func__);
    if (!handle) return -1;
    const int result = WriteMetadataBits(*handle, on);
    // The secondary video is placed again even when the register could not
    // be changed, so that it shows where the register says.
    (void)PbcPLCtrlUpdatePIP(handle, 0);
    return result;
}

}  // extern "C"
