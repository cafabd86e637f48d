// The DVD-VR user operations: each checks a host request against the disc's
// management information and the play state, then posts it to "VRMThread"
// and returns at once; the task carries it out in posting order.
//
// Results: 0 posted, 1 the start, an allocation or the post failed, 3 a bad
// parameter (nothing posted), 4 not in this play state, 5 denied at this
// position, 7 an unknown repeat kind.
#pragma once

#include <cstdint>

#include "util/types.h"

enum : u32 {
    VRM_UOP_OK = 0,
    VRM_UOP_FAILED = 1,
    VRM_UOP_BAD_PARAM = 3,
    VRM_UOP_WRONG_STATE = 4,
    VRM_UOP_DENIED = 5,
    VRM_UOP_INVALID = 7,
};

// params: {start mode (1 plays all programs), original-audio setting
// (system parameter 15), erased-cells setting (34)}. Stops at the first
// failing step; the caller then calls VRM_UOP_Deinit.
u32 VRM_UOP_Init(const u32 params[3], void* dr, void* pe);
// Every step runs; 1 when any failed.
u32 VRM_UOP_Deinit(void);

u32 VRM_UOP_Play(void);
u32 VRM_UOP_PgSetPlay(void);
u32 VRM_UOP_PgPlay(u8 program);
u32 VRM_UOP_PlPlay(u8 playlist);
// time: {hours, minutes, seconds, frames}; at most the duration.
u32 VRM_UOP_PgTimePlay(u8 program, const u8 time[4]);
u32 VRM_UOP_PlTimePlay(u8 playlist, const u8 time[4]);
u32 VRM_UOP_ForwardScan(u32 speed);
u32 VRM_UOP_BackwardScan(u32 speed);
u32 VRM_UOP_PgEpPlay(u8 program, u16 ep);
u32 VRM_UOP_PlEpPlay(u8 playlist, u16 ep);
u32 VRM_UOP_ForwardSkip(void);
u32 VRM_UOP_BackwardSkip(void);
u32 VRM_UOP_RestartEP(void);
u32 VRM_UOP_PgBmPlay(u8 program, u16 bookmark);
u32 VRM_UOP_PlBmPlay(u8 playlist, u16 bookmark);
u32 VRM_UOP_PauseOn(void);
u32 VRM_UOP_PauseOff(void);
u32 VRM_UOP_StillOff(void);
u32 VRM_UOP_Stop(void);
// Outside STOP: 5.
u32 VRM_UOP_Resume(void);
// stream 0 or 1; mode 0-3 a dual-mono channel choice, 4 the whole stream.
u32 VRM_UOP_AudioSelect(u32 stream, u32 mode);
u32 VRM_UOP_SubPictureOn(void);
u32 VRM_UOP_SubPictureOff(void);
// kind 0 all programs, 1 the program, 2 the playlist, 3 the entry point.
u32 VRM_UOP_Repeat(u32 kind);
u32 VRM_UOP_RepeatAToB(void);
u32 VRM_UOP_ClearRepeat(void);
u32 VRM_UOP_SelectOrginalAudioStream(u32 value);
u32 VRM_UOP_PlayTemporarilyErasedCells(u32 value);
// Closes a thumbnail's frame capture at once.
u32 VRM_UOP_CancelThumbnail(void);
