#include "pe/pe_iconfig/pe_iconfig_subpic.h"

#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "spu/spu.h"
#include "util/log.h"

namespace {

// The sub-picture decoder's status flags and the state bits they become.
constexpr unsigned int kSpuShown = 0x10;
constexpr unsigned int kSpuForcedOff = 0x20;
constexpr unsigned int kSpuHighlight = SPU_STATUS_HIGHLIGHT_SHOWN;

}  // namespace

extern "C" u32 PEiConfigureGetSubPicState(void* handle, u32* state) {
    auto* pe = static_cast<tagPEHANDLE*>(handle);
    if (!pe) {
        AppLog("PEiConfigureGetSubPicState: Invalid PE handle!");
        return PE_INVALID_HANDLE;
    }
    if (!state) {
        AppLog("PEiConfigureGetSubPicState: NULL pointer!");
        return PE_NULL_POINTER;
    }
    const tagISTREAMCTRLHANDLE* streamCtrl = pe->hIStreamCtrl;
    if (!streamCtrl) {
        *state = 0;
        return PE_SUCCESS;
    }
    // Asked whatever the stream type: only the sub-picture decoder knows of highlights.
    unsigned int status = 0;
    if (SPUGetStatus(streamCtrl->hSPUDecoder, &status) != 0) {
        AppLog("PEiConfigureGetSubPicState: Unable to get status from the SPU!");
        return PE_FAILURE;
    }
    u32 word = PE_SUBPIC_STATE_VALID;
    if (status & kSpuShown) word |= PE_SUBPIC_STATE_SHOWN;
    if (status & kSpuHighlight) word |= PE_SUBPIC_STATE_HIGHLIGHT;
    if (status & kSpuForcedOff) word |= PE_SUBPIC_STATE_FORCED_OFF;
    *state = word;
    return PE_SUCCESS;
}
