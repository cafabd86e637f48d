// The DVD sub-picture decoder: DVD and DVD-VR sub-pictures, forced captions
// and menu button highlights on the sub-picture graphics layer. One decoder
// exists at a time; its handle is the decoder record's address.
//
// Results: 0 success; -1 misuse or failure; -2 null handle or argument;
// -4 no memory (SPUCreate); -8 wrong state.
#pragma once

#include "util/types.h"

class cStream;

extern "C" {

// Accepted by SPUCreate and not used.
typedef u32 tag_SPU_MODE;
enum : u32 { SPU_MODE_0 = 0, SPU_MODE_1 = 1 };

// Decoder states: bits 0-3 of the status word.
enum : u32 {
    SPU_STATE_NOT_SET_UP = 0,
    SPU_STATE_CREATED = 1,  // input stream or sync callback missing
    SPU_STATE_BOUND = 2,    // both bound
    SPU_STATE_STOPPED = 3,  // the task drained its input after a stop
    SPU_STATE_STOPPING = 4,
    SPU_STATE_FLUSHING = 5,  // also while the input is being detached
    SPU_STATE_RUNNING = 6,
};

// Status word of SPUGetStatus: the state, then four flags.
enum : u32 {
    SPU_STATUS_STATE_MASK = 0x0F,
    SPU_STATUS_SHOWN = 0x10,             // normal sub-pictures are shown
    SPU_STATUS_FORCED_OFF = 0x20,        // forced sub-pictures are not shown
    SPU_STATUS_HIGHLIGHT_SHOWN = 0x40,   // the button highlight is on
    SPU_STATUS_DISPLAY_NOT_IDLE = 0x80,  // a unit is drawn or decoded and waiting
};

// The consumer's clock: blocks until the presentation time (90 kHz) reaches
// `target`, the decoder leaves its running state or the clock jumps; stores
// the presentation time in *now. The decoder does not use the result.
typedef unsigned int (*SPU_SYNC_CALLBACK)(void* context, long long target, long long* now);

int SPUCreate(void** out, tag_SPU_MODE mode);
// -8 while an input stream is bound: detach it first.
int SPUDelete(void* decoder);
int SPUGetStatus(void* decoder, unsigned int* status);
int SPUAttachInputStream(void* decoder, cStream* input);
// Ends the task; messages still queued stay in the stream.
int SPUDetachInputStream(void* decoder);
int SPUAttachSyncCallback(void* decoder, SPU_SYNC_CALLBACK callback, void* context);
// Changes nothing: the callback stays bound across detach and re-attach.
int SPUDetachSyncCallback(void* decoder);
int SPUStart(void* decoder);
int SPUStop(void* decoder);
int SPUFlush(void* decoder);
// Waits up to `ticks` for the task to finish draining a stop or a flush, and
// returns at once when one finished since the last such wait: a caller that
// polls the status until the drain is over looks at it as soon as the drain
// is, its period only bounding each look. A plain sleep while no task runs.
// 0, or -2 for a null handle. Ours: not one of the decoder's own calls.
int SPUWaitDrained(void* decoder, u32 ticks);
// Normal sub-pictures shown or hidden; a forced one on screen may stay.
int SPUShow(void* decoder);
int SPUHide(void* decoder);
int SPUEnableForced(void* decoder);
int SPUDisableForced(void* decoder);
// restore 0: the word (palette indices in the upper half, contrasts in the
// lower) becomes the highlight colours and is saved; else the saved ones return.
int SPUHighlightColorContrastInfo(void* decoder, u32 colourContrast, u8 restore);
// 0xFFFF in any coordinate: the area of the last complete call. All four 0: -1.
int SPUHighlightAreaInfo(void* decoder, u16 xStart, u16 xEnd, u16 yStart, u16 yEnd);
int SPUHighlightEnable(void* decoder);
int SPUHighlightDisable(void* decoder);
// The 16-entry DVD palette, 3 bytes an entry (Y, Cr, Cb); at most 256 entries are taken.
int SPUSetPalette(void* decoder, const u8* entries, u32 byteCount);
// Stored; nothing reads it.
int SPUSetDCSQTimeout(void* decoder, u32 timeout);

}  // extern "C"
