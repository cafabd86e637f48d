// The pieces of a stream change every AV-presentation handler goes through:
// the reader contexts it rewrites, the trick-mode test, and the hold on the
// reader's command queues.
#include "core/bdrom/playctrl/avpres/pbc_avpres.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

// Returns 0 only when a current context exists; on failure neither output is written. The queued
// context may come back null even on success, so callers test it before use. A caller that needs
// just the current one passes null for next.
int pbcAvPresGetContexts(tagPBC_HANDLE* handle, const char* caller, tagPBC_STREAM_CONTEXT** current,
                         tagPBC_STREAM_CONTEXT** next) {
    uintptr_t now = 0;
    uintptr_t queued = 0;
    if (DRGetStatus(handle->drHandle, DR_STREAM_0, DR_STAT_CONTEXT, &now) != 0 || now == 0 ||
        DRGetStatus(handle->drHandle, DR_STREAM_0, DR_STAT_NEXT_CONTEXT, &queued) != 0) {
        AppLog("%s: DRGetStatus Failure!\n", caller);
        return -1;
    }
    *current = reinterpret_cast<tagPBC_STREAM_CONTEXT*>(now);
    if (next) *next = reinterpret_cast<tagPBC_STREAM_CONTEXT*>(queued);
    return 0;
}

// The lock is held for this single read. A failed read is not reported: the caller gets 0.
u32 pbcAvPresReadPsr(tagPBC_HANDLE* handle, u32 n) {
    PbcRegisterLock lock(*handle);
    u32 value = 0;
    (void)PbcRegGetPSR(n, &value);
    return value;
}

// A rate that cannot be read counts as no trick mode.
bool pbcAvPresInTrickMode(tagPBC_HANDLE* handle) {
    _tagPE_ISTREAMCTRL_PLAYRATE rate{};
    return PEiStreamCtrlGetRate(handle->peHandle, &rate) == 0 && rate.trickFlag != 0;
}

// The hold lasts as long as the object, so early returns in the caller's scope release the queues
// too.
PbcAvPresQueueHold::PbcAvPresQueueHold(tagPBC_HANDLE* handle, u32 stream) : handle_(handle), stream_(stream) {
    Control(DR_QUEUE_DISABLE);
}

PbcAvPresQueueHold::~PbcAvPresQueueHold() { Control(DR_QUEUE_ENABLE); }

void PbcAvPresQueueHold::Control(u32 command) const {
    const auto cmd = static_cast<tagDR_QUEUE_CMD>(command);
    (void)DRQueueControl(handle_->drHandle, DR_STREAM_0, cmd);
    // The main queue was handled just above, so it is not commanded twice; numbers from kPbcInputs
    // up are not passed on to the reader.
    if (stream_ != PBC_DR_STREAM_MAIN && stream_ < kPbcInputs)
        (void)DRQueueControl(handle_->drHandle, static_cast<_tagDR_STREAM>(stream_), cmd);
}
