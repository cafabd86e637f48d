// Engine command 33: the interactive-graphics stream to present. While
// nothing plays the choice is kept for the next play-item start, which
// loads an asynchronous menu again when the choice changed it.
#include "core/bdrom/playctrl/avpres/pbc_avpres_change.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/streamselect/pbc_stn_select.h"
#include "util/log.h"

namespace {

constexpr const char* kFn = "PbcAvPresIGChange";

// An asynchronous menu is read whole from its own sub path before it shows.
// The reader's queue for it is held during the change, so the input is not
// waited for here.
int StartAsynchronousMenu(tagPBC_HANDLE* handle, u16 playItem, u32 readerStream, u32 stream) {
    if (readerStream != PBC_DR_STREAM_IG) return 0;
    if (PbcPLCtrlPlaySubPlayitem(handle, playItem, 0, 1, PBC_KIND_IG, stream, 0) != 0) {
        AppLog("%s: Failed to play subplayitem!", kFn);
        return -1;
    }
    return 0;
}

const PbcAvPresChange kIG{
    .name = kFn,
    .kind = PBC_KIND_IG,
    .psr = 0,
    .shift = 0,
    .field = &tagPBC_STREAM_CONTEXT::igStream,
    .reselect = [](const tagSTN_TABLE_db* table, u32 requested, const tagPBC_STREAM_CONTEXT&,
                   u32* out) { return PbcStnSelectIG(requested, table, out); },
    .start = StartAsynchronousMenu,
    .configure = PbcPLCtrlConfigIG,
    .configureFailure = "PbcAvPresIGChange: Failed to config IG",
    .event = kPbcAvPresNoEvent,
};

}  // namespace

int PbcAvPresIGChange(tagPBC_HANDLE* handle, PbcParam stream, PbcParam, PbcParam) {
    if (!handle) {
        AppLog("%s: NULL handle!", kFn);
        return -2;
    }
    const u32 number = static_cast<u32>(stream);
    if (number == 0) {
        AppLog("%s: Invalid Param!", kFn);
        return -1;
    }
    if (!pbcAvPresPresenting(handle)) {
        const u32 old = pbcAvPresWritePsrField(handle, 0, 0xFF, number);
        if ((old & 0xFF) != (number & 0xFF)) handle->igReloadPending = 1;
        return 0;
    }
    u16 playItem = 0;
    const tagPLAYITEM_db* item = pbcAvPresPresentedItem(kFn, &playItem);
    if (!item) return -1;
    if (number > item->STN_table.number_of_IG_stream_entries) return 0;
    u32 chosen = 0;
    if (PbcStnSelectIG(number, &item->STN_table, &chosen) != 0) {
        AppLog("%s: Failed to select stream number", kFn);
        return -1;
    }
    if (chosen != number) return 0;
    return pbcAvPresChangeStream(handle, kIG, playItem, chosen);
}
