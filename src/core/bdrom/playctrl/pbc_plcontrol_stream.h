// What the begin-of-stream handler shares with its helpers: the set-up of
// one elementary stream kind of a play item as its presentation begins,
// the begin of a sub-path context, and the host status events that frame a
// preload of sub-play-item data.
#pragma once

#include "core/bdrom/playctrl/pbc_handle.h"
#include "usrapi/usrapi.h"

// Host status events 15 and 16: loading of clip data starts and ends.
inline constexpr u32 kPbcStatusLoadingStart = 15;
inline constexpr u32 kPbcStatusLoadingEnd = 16;

inline void PbcSendStatusEvent(u32 type, uintptr_t p1 = 0) {
    ZEBU_STATUS_EVENT event{type, p1, 0, 0};
    (void)UsrEventHandler(&event);
}

// kind 1-6 (PBC_KIND_*); number 0 removes the stream. *needsSubPath is set
// to 1 when the stream is carried by a sub-play-item on reader stream 1 that
// the caller must start. slideshowAudio 1: the primary audio comes from a
// slideshow sub path, already playing. 0; -1 when the stereoscopic tables
// cannot be read.
int pbcplctrlConfigStream(tagPBC_HANDLE* handle, u32 playlist, tagPBC_STREAM_CONTEXT* context, u32 kind,
                          u32 number, u16 previous, u8* needsSubPath, u8 slideshowAudio);

// Begin of stream on a secondary input (input nonzero). Entered holding
// abortSafe, which it gives at once. 0 or -1.
int pbcplctrlBegSubPathStream(tagPBC_HANDLE* handle, tagPBC_STREAM_CONTEXT* context, u32 input);

// Leaves idle on an input, completing the playlist with an error when the
// presentation engine refuses.
void pbcplctrlResumeInput(tagPBC_HANDLE* handle, u32 input);
