// Prefill complete: an input has buffered what it needs before decoding
// runs. The engine is started once the last prefilled input is ready,
// unless a still is holding the presentation.
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol_stream.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

int PbcPLCtrlPrefillComplete(tagPBC_HANDLE* handle, u32 input) {
    if (!handle) {
        AppLog("PbcPLCtrlPrefillComplete: NULL pointer!");
        return -2;
    }
    if (input >= kPbcInputs) {
        AppLog("PbcPLCtrlPrefillComplete: invalid input %u!", static_cast<unsigned>(input));
        return -1;
    }
    handle->prefillPending[input] = 0;
    if (handle->stillCountdown != 0) return 0;
    for (const auto& pending : handle->prefillPending)
        if (pending == 1) return 0;
    UsrSendStatusEvent(USR_EVENT_CLIP_LOADING_ENDED, 1);
    if (PEiStreamCtrlRun(handle->peHandle) != 0) {
        AppLog("PbcPLCtrlPrefillComplete: PEiStreamCtrlRun() FAILED!");
        return -1;
    }
    return 0;
}
