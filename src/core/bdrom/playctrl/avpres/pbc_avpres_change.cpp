// The shared steps of a stream change (pbc_avpres_change.h): once a stream
// is chosen, the decoders, the reader contexts and the registers follow it
// with the reader kept from starting a queued item meanwhile.
#include "core/bdrom/playctrl/avpres/pbc_avpres_change.h"

#include "core/bdrom/playctrl/avpres/pbc_avpres.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "util/log.h"

namespace {

// The context takes the number when it plays the changed item, else what
// its own item's table gives for it. false when that item cannot be read.
bool SetInContext(const PbcAvPresChange& change, tagPBC_STREAM_CONTEXT* context, u16 playItem, u32 stream) {
    if (context->playItem == playItem) {
        context->*change.field = stream;
        return true;
    }
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(context->playItem, &item) != 0 || !item) {
        AppLog("%s: Failed to get playitem!", change.name);
        return false;
    }
    u32 chosen = 0;
    if (change.reselect(&item->STN_table, stream, *context, &chosen) != 0) {
        AppLog("%s: Failed to select stream number for play item %u", change.name, context->playItem);
        return false;
    }
    context->*change.field = chosen;
    return true;
}

}  // namespace

tagPLAYITEM_db* pbcAvPresPresentedItem(const char* name, u16* playItem) {
    u32 psr7 = 0;
    (void)PbcRegGetPSR(7, &psr7);
    *playItem = static_cast<u16>(psr7 & 0xFFFF);
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(*playItem, &item) != 0 || !item) {
        AppLog("%s: Failed to get playitem!", name);
        return nullptr;
    }
    return item;
}

bool pbcAvPresPresenting(const tagPBC_HANDLE* handle) {
    const u32 state = handle->engineState;
    return state == PBC_STATE_PLAYING || state == PBC_STATE_PAUSED;
}

u32 pbcAvPresWritePsrField(tagPBC_HANDLE* handle, u32 n, u32 mask, u32 value) {
    PbcRegisterLock lock{*handle};
    u32 psr = 0;
    (void)PbcRegGetPSR(n, &psr);
    (void)PbcRegSetPSR(n, (psr & ~mask) | (value & mask));
    return psr;
}

void pbcAvPresRecordWhileStopped(tagPBC_HANDLE* handle, u32 n, u32 shift, u32 number, PLAYCTRL_EVENT event) {
    u32 value = number & 0xFF;
    const u32 old = pbcAvPresWritePsrField(handle, n, 0xFFu << shift, value << shift);
    if (((old >> shift) & 0xFF) != value) (void)PbcRaiseEvent(handle, event, &value);
}

int pbcAvPresChangeStream(tagPBC_HANDLE* handle, const PbcAvPresChange& change, u16 playItem, u32 stream) {
    const u32 readerStream = PbcPLCtrlGetDRStreamType(handle, change.kind, playItem, stream);
    bool nextSet = true;
    {
        PbcAvPresQueueHold hold(handle, readerStream);
        u32 psr = 0;
        {
            PbcRegisterLock lock{*handle};
            (void)PbcRegGetPSR(change.psr, &psr);
        }
        if (((psr >> change.shift) & 0xFF) == stream) return 0;
        tagPBC_STREAM_CONTEXT* current = nullptr;
        tagPBC_STREAM_CONTEXT* next = nullptr;
        if (pbcAvPresGetContexts(handle, change.name, &current, &next) != 0) return -1;
        // In a trick mode the decoders stay as they are: the restart at the
        // end of it configures them from the registers and contexts.
        if (!pbcAvPresInTrickMode(handle)) {
            if (pbcAvPresStartStopSecondary(handle, change.kind, stream) != 0) {
                AppLog("%s: Failed to start/stop secondary subpath!", change.name);
                return -1;
            }
            if (change.start && change.start(handle, playItem, readerStream, stream) != 0) return -1;
            if (!SetInContext(change, current, playItem, stream)) return -1;
            u32 playlist = 0;
            (void)PbcRegGetPSR(6, &playlist);
            if (change.configure(handle, playlist, playItem, stream) != 0) {
                AppLog("%s", change.configureFailure);
                return -1;
            }
        } else if (!SetInContext(change, current, playItem, stream)) {
            return -1;
        }
        (void)pbcAvPresWritePsrField(handle, change.psr, 0xFFu << change.shift, stream << change.shift);
        if (next) nextSet = SetInContext(change, next, playItem, stream);
    }
    // The register and the decoders have changed, so the change is told
    // even when the queued item could not follow it.
    u32 value = stream;
    if (change.event != kPbcAvPresNoEvent) (void)PbcRaiseEvent(handle, change.event, &value);
    return nextSet ? 0 : -1;
}
