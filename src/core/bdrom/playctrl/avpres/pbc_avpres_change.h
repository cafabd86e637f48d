// The part of a stream change that every kind shares once the stream to
// present has been chosen: the hold on the reader's queues, the switch of
// the secondary input, the decoders, the reader contexts, the register field
// and the event; and the recording of a choice while nothing plays.
#pragma once

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/engine/pbc_handle.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"

inline constexpr PLAYCTRL_EVENT kPbcAvPresNoEvent = static_cast<PLAYCTRL_EVENT>(0xFFFFFFFF);

// What one kind of stream change is made of.
struct PbcAvPresChange {
    const char* name;  // the handler's, for its log lines
    u32 kind;          // PBC_KIND_*
    u32 psr;           // the register and the shift of its 8-bit field
    u32 shift;
    u32 tagPBC_STREAM_CONTEXT::*field;  // the context's number of the kind
    // The number to present in a reader context whose play item is another
    // one than the changed item's: chosen anew over that item's table with
    // the requested number as the current one. 0 or -1.
    int (*reselect)(const tagSTN_TABLE_db* table, u32 requested, const tagPBC_STREAM_CONTEXT& context,
                    u32* out);
    // What the kind needs started before its decoders are configured (null:
    // nothing). 0 or -1 (logged).
    int (*start)(tagPBC_HANDLE* handle, u16 playItem, u32 readerStream, u32 stream);
    int (*configure)(tagPBC_HANDLE* handle, u32 playlist, u16 playItem, u32 stream);
    const char* configureFailure;  // the line logged when configure fails
    PLAYCTRL_EVENT event;          // kPbcAvPresNoEvent: none
};

// Presents `stream`, already chosen for play item `playItem` (PSR 7) while
// playing or paused. Nothing happens when the register holds it already; in
// a trick mode only the registers and contexts change. 0 or -1.
int pbcAvPresChangeStream(tagPBC_HANDLE* handle, const PbcAvPresChange& change, u16 playItem, u32 stream);

// Replaces the bits of `mask` in PSR n by those of `value` under
// registerLock; the register as it was.
u32 pbcAvPresWritePsrField(tagPBC_HANDLE* handle, u32 n, u32 mask, u32 value);

// A change while stopped or held: the low 8 bits of `number`, as they are,
// into the 8-bit field at `shift` of PSR n; `event` with them when the field
// changed.
void pbcAvPresRecordWhileStopped(tagPBC_HANDLE* handle, u32 n, u32 shift, u32 number, PLAYCTRL_EVENT event);

// The play item in PSR 7 and its number; null (logged as "<name>: Failed
// to get playitem!") when it cannot be read.
tagPLAYITEM_db* pbcAvPresPresentedItem(const char* name, u16* playItem);

// Whether the engine presents a playlist now (playing or paused).
bool pbcAvPresPresenting(const tagPBC_HANDLE* handle);
