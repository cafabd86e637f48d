// Reader stream 1 and stream-control input 1 emptied before the secondary
// input is switched to another sub path or started over.
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

void pbcplctrlDropSecondaryInput(tagPBC_HANDLE* handle, const char* caller) {
    if (DRStopStream(handle->drHandle, DR_STREAM_1) != 0) AppLog("%s: DRStopStream() FAILED!", caller);
    // An item the input holds at its begin of stream is one of the stream
    // just stopped. A flush keeps a held item (the begin of stream of an
    // item flushes its own input), so the hold is lifted first; otherwise
    // the stale item stays queued in front of whatever is read next, and
    // nothing ever begins on this input again. The item that waited for a
    // decode done to be begun goes with it.
    handle->deferredSubPathContext = nullptr;
    (void)PEiStreamCtrlResumeFromIdle(handle->peHandle, PBC_DR_STREAM_SUBPATH);
    (void)PEiStreamCtrlFlush(handle->peHandle, PBC_DR_STREAM_SUBPATH);
}
