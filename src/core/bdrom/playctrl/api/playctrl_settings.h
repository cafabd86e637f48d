// Playback-control settings and queries that run on the caller's thread,
// without the engine queue: languages, the stereoscopic output and force-2D
// modes, state and play-item queries, the combined user-operation mask and a
// disc file read. Without an engine each logs and answers the value its
// comment gives as "none".
#pragma once

#include "os/os_types.h"

struct _IDirectFBDisplayLayer;

extern "C" {

// ---- settings (none: -1) ----
int PlayCtrlSetAudioLanguage(u32 code);     // PSR 16
int PlayCtrlSetSubtitleLanguage(u32 code);  // PSR 17
int PlayCtrlSetMenuLanguage(u32 code);      // PSR 18
// 1 for an HDMV interactive title: the chapter register then stays 65535.
int PlayCtrlSetTitleType(u32 flag);
// Only while stopped. Nonzero: no stereoscopic display (PSR 23 = 0); 0: PSR 23
// from the display's capability.
int PlayCtrlSetForce2D(u32 mode);
// mode 1 stereoscopic, 0 flat; not while playing or paused. With deferApply
// only PSR 22 changes.
int PlayCtrlSetOutputMode(u32 mode, u32 deferApply);
int PlayCtrlSetConfiguration(struct _IDirectFBDisplayLayer* layer, const void* configuration);
int PlayCtrlConfigVideo();
// Bytes firstByte to lastByte of a file of the disc ("/mnt/cdrom/...") or of
// the virtual package ("/mnt/bdd/..."); any other path is refused (-1).
// -2 for a null path or buffer.
int PlayCtrlReadFile(const char* path, void* buffer, u32 bufferSize, u32 firstByte, u32 lastByte);

// ---- state queries ----
u32 PlayCtrlGetState();                  // none: 0
i32 PlayCtrlGetPlayRate();               // none: 0; negative backward, 1 paused
u32 PlayCtrlIsStillOn();                 // none: 0
u32 PlayCtrlGetRepeatMode();             // none: 0
u32 PlayCtrlIsMPLSDBLoaded();            // only while the engine exists
int PlayCtrlGetPrefillIGFlag(u32* out);  // none: -1
u32 PlayCtrlIsPopupOn();                 // none: 0
u32 PlayCtrlGetForce2D();                // none: 0
int PlayCtrlGet3DEnabled();              // none: -1
u32 PlayCtrlGetOutputMode();             // none: 1
u32 PlayCtrlGet3DCapability();           // needs no engine
u32 PlayCtrlGetAlignedSubtitle();        // none: 4
u32 PlayCtrlGetPlaylistSS();             // none: 1

// ---- play-item queries (none: 0, the mask -1) ----
u32 PlayCtrlGetRawPTS();
u32 PlayCtrlGetPlayTime();
u32 PlayCtrlGetPlayItemDuration(u32 item);
u32 PlayCtrlIsPlayitemAcessRestricted(u32 item);
u32 PlayCtrlIsPlaylistAcessRestricted();
u32 PlayCtrlGetNumberOfAngles();
u32 PlayCtrlGetNumberOfPGTextST();
u32 PlayCtrlGetNumberOfPipPGTextST();
u32 PlayCtrlGetNumberOfSecondaryAudio();
u32 PlayCtrlGetNumberOfSecondaryVideo();
u32 PlayCtrlIsPipPGTextSTSelectable(u32 n);
// The mask in force: user operation k is prohibited when bit 63 - k is set.
// 0; -1 without a readable playlist and play item; -2 null out.
int PlayCtrlGetUOPMaskTable(u64* out);

}  // extern "C"
