// The read side of the playback-control interface on the caller's thread:
// playlist durations and counts, marks, stream attributes, the current
// playlist time, the asynchronous picture-in-picture elapsed time, the
// clip's application type, the button selection, and the two setters that
// pass a value to the output side (metadata offset id, display-layer aspect
// ratio). None posts to the engine task.
#pragma once

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "os/os_types.h"

struct bdvd_dfb_ext_layer;

// The 16-byte mark record handed to the BD-J module is the database's own.
static_assert(sizeof(tagPLAYLISTMARK_ENTRY_db) == 16);

extern "C" {

u32 PlayCtrlGetPlayListDuration();  // 45 kHz; 0 on failure
u16 PlayCtrlGetNumberOfPlayItems();
u16 PlayCtrlGetNumberOfPlayItemsInPL(u32 playlist);
u32 PlayCtrlGetNumberOfAudio();
// index 0-based; out unchanged when out of range (still 0). No engine: -1.
int PlayCtrlGetIGAttributes(u32 index, tagSTREAM_ATTRIBUTES_db* out);
int PlayCtrlGetPGTextSTAttributes(u32 index, tagSTREAM_ATTRIBUTES_db* out);
int PlayCtrlGetPrimaryAudioAttributes(u32 index, tagSTREAM_ATTRIBUTES_db* out);
int PlayCtrlGetSecondaryAudioAttributes(u32 index, tagSTREAM_ATTRIBUTES_db* out);
// Byte 3 is the clip's aspect ratio. 0; -1; -2 null out.
int PlayCtrlGetPrimaryVideoAttributes(u32 index, tagSTREAM_ATTRIBUTES_db* out);
int PlayCtrlGetSecondaryVideoAttributes(u32 index, tagSTREAM_ATTRIBUTES_db* out);
int PlayCtrlGetMarkInfo(u16 index, u8 typeMask, tagPLAYLISTMARK_ENTRY_db* out);
u16 PlayCtrlGetNumberOfMarks(u8 typeMask);
u16 PlayCtrlGetCurrentMark(u8 typeMask);
u32 PlayCtrlGetCurrentPlayListTime();
u32 PlayCtrlGetAsyncPIPElapsedTime();
u8 PlayCtrlGetCurrentApplicationType();
u32 PlayCtrlIsButtonSelected();
int PlayCtrlGetMetadataOffsetID(u8* out);
int PlayCtrlSetMetadataOffsetID(u32 id);
int PlayCtrlSetGraphicsAspectRatio(bdvd_dfb_ext_layer** layer, u32 ratio);

}  // extern "C"
