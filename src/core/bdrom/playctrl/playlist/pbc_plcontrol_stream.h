// What the begin-of-stream handler shares with its helpers: the set-up of
// one elementary stream kind of a play item as its presentation begins,
// the begin of a sub-path context, and the host status events that frame a
// preload of clip data.
#pragma once

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/engine/pbc_handle.h"
#include "usrapi/usrapi.h"

// The playlist ends on an error (PLAYCTRL_EVENT 4).
inline void pbcplctrlFailPlaylist(tagPBC_HANDLE* handle) { (void)PbcPLCtrlPlaylistComplete(handle, 4, 0, 0); }

// Still mode 1 (timed) or 2 (infinite): the item holds at its end.
inline bool pbcplctrlIsStillItem(const tagPLAYITEM_db* item) {
    return item->still_mode == 1 || item->still_mode == 2;
}

// The item's dependent-view entry of the stereoscopic STN table; null, with
// "<caller>: Could not obtain STN table SS, and playback is set to 3D!"
// logged, when the table or the entry is not there.
const tagSS_VIDEO_ENTRY_db* pbcplctrlDependentView(u16 playItem, const char* caller);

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
