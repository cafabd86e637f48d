// The BD presentation-graphics decoder (bitmap subtitles) as the presentation
// engine, stream control and the stream consumers use it. Results are status
// words: 0x70000 success.
#pragma once

#include "util/types.h"

struct _IDirectFB;
struct _IDirectFBDisplayLayer;
struct bdvd_dfb_ext_layer;
struct tag_PGInfo;

extern "C" {

enum : u32 {
    PG_STATUS_OK = 0x70000,
    PG_STATUS_FAILURE = 0x70001,
    PG_STATUS_RUN_REFUSED = 0x70002,  // PGRun while neither created nor stopped
    PG_STATUS_NOT_RUNNING = 0x70006,
    PG_STATUS_DELETE_RUNNING = 0x70007,
    PG_STATUS_INVALID_HANDLE = 0x70008,
};

// Decoder states of PGGetState (0 also for a null handle).
enum : u32 { PG_STATE_CREATING = 0, PG_STATE_CREATED = 1, PG_STATE_RUNNING = 2, PG_STATE_STOPPED = 3 };

// Show modes of PGShowHide.
enum : u32 { PG_SHOW = 0, PG_HIDE = 1, PG_HIDE_FORCED = 2 };

// directFlip: 0 defers every flip to the flip timer (what stream control
// passes); nonzero renders under the external layer's lock and flips at once.
// extLayer: the PE's PG layer handle. twoPlane: also make the dependent view.
u32 PGCreate(tag_PGInfo** out, u32 width, u32 height, struct _IDirectFB* dfb,
             struct _IDirectFBDisplayLayer* layer, u32 directFlip, struct bdvd_dfb_ext_layer* extLayer,
             u8 twoPlane);
u32 PGDelete(tag_PGInfo* decoder);
// dependent: 0 base view, 1 dependent view.
u32 PGAddData(tag_PGInfo* decoder, const u8* data, u32 length, u32 dependent);
u32 PGRun(tag_PGInfo* decoder, u8 twoPlane);
u32 PGStop(tag_PGInfo* decoder);
u32 PGNotifyConnection(tag_PGInfo* decoder, u32 connectionCondition, u32 inTime, u32 outTime);
// pts: 45 kHz; the third argument is not used.
u32 PGUpdateTimeStamp(tag_PGInfo* decoder, u32 pts, u32 reserved);
u32 PGSetColorSpace(tag_PGInfo* decoder, u32 space);
u32 PGGetState(tag_PGInfo* decoder);
u32 PGShowHide(tag_PGInfo* decoder, u32 mode);

}  // extern "C"
