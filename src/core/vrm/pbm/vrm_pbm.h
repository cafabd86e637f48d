// The DVD-VR playback manager, message dispatch, the reader's and the
// engine's event handlers, and the navigator's status events to the host.
#pragma once

#include <cstdint>

#include "core/vrm/smm/vrm_smm.h"
#include "dr/dr_base/dr.h"
#include "usrapi/usrapi.h"
#include "util/types.h"

// ---- status events ---------------------------------------------------------

// The navigator's status codes (the record's `type` before translation).
enum : u32 {
    VRM_STATUS_PRES_TIME = 0,  // 0-6: presentation started after a play
    VRM_STATUS_PRES_PG_EP = 1,
    VRM_STATUS_PRES_PL_EP = 2,
    VRM_STATUS_PRES_SKIP_FWD = 3,
    VRM_STATUS_PRES_SKIP_BWD = 4,
    VRM_STATUS_PRES_FWD_SCAN = 5,  // p1 the rate magnitude
    VRM_STATUS_PRES_BWD_SCAN = 6,
    VRM_STATUS_STILL_OFF = 7,
    VRM_STATUS_STOPPED = 8,
    VRM_STATUS_STOPPED_INIT = 9,
    VRM_STATUS_RESUME = 10,
    VRM_STATUS_PAUSE_ON = 11,
    VRM_STATUS_PAUSE_OFF = 12,
    VRM_STATUS_AUDIO_SELECT = 13,
    VRM_STATUS_SUBPIC_ON = 14,
    VRM_STATUS_SUBPIC_OFF = 15,
    VRM_STATUS_REPEAT_ALL = 16,
    VRM_STATUS_REPEAT_PG = 17,
    VRM_STATUS_REPEAT_PL = 18,
    VRM_STATUS_REPEAT_EP = 19,
    VRM_STATUS_PLAY_FAILED = 23,  // p1 0
    VRM_STATUS_ONE_PG_END = 26,
    VRM_STATUS_LAST_PG_END = 27,
    VRM_STATUS_PL_END = 28,
    VRM_STATUS_STOP_NOTICE = 31,      // p1 1, before 8 or 9
    VRM_STATUS_THUMBNAIL_READY = 32,  // p1 kind, p2 number, p3 tag
    VRM_STATUS_THUMBNAIL_FAILED = 33,
    VRM_STATUS_NOTHING_PENDING = 34,  // SPM 38's "no status at the next presentation start"
};

// The record is a host status event: `type` holds the navigator's code until
// the call rewrites it in place into the host's. 0 delivered; 3 for a null
// record or a code it does not know (24, 25, above 33).
u32 VrmUsrSendVRMEvent(ZEBU_STATUS_EVENT* record);

inline u32 VrmSendStatus(u32 code, uintptr_t p1 = 0, uintptr_t p2 = 0, uintptr_t p3 = 0) {
    ZEBU_STATUS_EVENT record{code, p1, p2, p3};
    return VrmUsrSendVRMEvent(&record);
}

// ---- thumbnails ------------------------------------------------------------

// Allocated (OS_MemAlloc) by the poster of 31 / 32, owned by the message and
// freed by whoever takes it off the queue (run or dropped).
// The buffer and the caller's context are pointer-sized: the context comes
// back in p3 of the answer (32 ready, 33 failed).
struct tagVRM_THUMBNAIL_REQUEST {
    u8 ucNumber;
    void* pBuffer;     // the caller's ARGB picture
    u32 ulBufferSize;  // its bytes
    u16 ausSize[2];    // width, height
    void* pContext;
};

// 0 when the capture is under way; 1 when it could not start, the request
// then answered with 33. Every request is answered exactly once.
u32 VRM_PBM_PlayPgThumbnail(const tagVRM_THUMBNAIL_REQUEST* request);
u32 VRM_PBM_PlayPlThumbnail(const tagVRM_THUMBNAIL_REQUEST* request);
// 1 when sending the answer failed, else 0 (also for an event that answers
// nothing: another play's, or one for a request already answered).
u32 pbmHandleThumbnailEvent(u32 event, u32 parameter, void* context);
// A capture started while a play ran takes the reader and the play's data:
// where that play stood, taken once (false when no play was cut off), so
// that closing the capture can play on from there.
bool VRM_PBM_TakeInterruptedPlay(tagVRM_RESUME_INFO* out);

// ---- playback manager ------------------------------------------------------

u32 VRM_PBM_Init(u32 playAll, void* pe, void* dr);
u32 VRM_PBM_Deinit(void);
u32 VRM_PBM_PgSetPlay(void);
u32 VRM_PBM_PgPlay(u8 program);
u32 VRM_PBM_PlPlay(u8 playlist);
u32 VRM_PBM_PgEpPlay(u8 program, u16 entryPoint);
u32 VRM_PBM_PlEpPlay(u8 playlist, u16 entryPoint);
u32 VRM_PBM_PgBmPlay(u8 program, u16 bookmark);
u32 VRM_PBM_PlBmPlay(u8 playlist, u16 bookmark);
u32 VRM_PBM_PgTimePlay(u8 program, const u8 time[4]);
u32 VRM_PBM_PlTimePlay(u8 playlist, const u8 time[4]);
u32 VRM_PBM_Resume(void);
u32 VRM_PBM_Pause(u32 on);
u32 VRM_PBM_Trick(i32 rate);
u32 VRM_PBM_Stop(void);
u32 VRM_PBM_StillOff(void);
u32 VRM_PBM_AudioSelect(u32 stream, u32 channelMode);
u32 VRM_PBM_SubPicture(u32 on);
u32 VRM_PBM_SetVobPbPref(u32 pref);
// Program-stream ids of a DVD-VR audio stream by its coding mode; only bit 0
// of the stream counts. Always 0.
u32 VRM_PBM_GetAudioStreamId(u32 stream, u32 codingMode, u32* streamId, u32* subStreamId);

// ---- dispatch and events ---------------------------------------------------

// 0 for a user operation of id 34 or more; VRM_NOT_TAKEN for source 1.
u32 VRM_MSM_HandleMessage(const tagVRM_MSG* msg);

u32 pbmHandleDrEvent(void* context, _tagDR_EVENT_CODE code, void* data);
u32 pbmHandlePeEvent(void* context, u64 event, void* data);
