// The DVD-VR repeat manager: the repeat mode, the A and B points of an A-B
// repeat, what to replay when the navigator reports an end, and the one-shot
// timer that ends an A-B section in movie VOBs.
//
// Everything but the timer's callback runs on "VRMThread"; the callback only
// posts {3, 100}, so the record is touched by that task alone.
#pragma once

#include <atomic>

#include "core/vrm/smm/vrm_smm.h"
#include "util/types.h"

enum : u32 {
    VRM_DAM_REPEAT_ALL = 0,
    VRM_DAM_REPEAT_PG = 1,
    VRM_DAM_REPEAT_PL = 2,
    VRM_DAM_REPEAT_EP = 3,
    VRM_DAM_REPEAT_A_SET = 4,
    VRM_DAM_REPEAT_AB = 5,
    VRM_DAM_REPEAT_NONE = 6,
};

// The repeat record. A point on a still keeps its cell and still apart from
// the movie time rather than overlaid on it. The host's queries read the
// mode, so it alone is atomic.
struct VRM_DAM_RECORD {
    u32 ulTimer;
    std::atomic<u32> ulMode;
    u8 ucPlaylist;  // 0 while programs play
    u8 ucProgram;
    u16 usEp;
    u32 ulStillAtA;  // non-zero: the A point lies on a still VOB
    u64 ullA;        // movie: the A time (90 kHz)
    u16 usACell;     // still: the A cell and still
    u8 ucAStill;
    u64 ullAStillTime;  // still: the presentation time at A
    u64 ullB;           // movie: the B time
    u16 usBCell;        // still: the B cell and still
    u8 ucBStill;
};

extern VRM_DAM_RECORD gsDamRecord;

u32 VRM_DAM_Init(void);
u32 VRM_DAM_Deinit(void);
u32 VRM_DAM_GetRepeatMode(void);
u32 VRM_DAM_SetRepeat(u32 mode);
u32 VRM_DAM_ClearRepeat(void);
u32 VRM_DAM_RepeatAToB(void);
u32 VRM_DAM_Pause(u32 on);
// Only in mode 5 with the section in movie VOBs: re-arms the timer for the
// remaining time stretched by the slow rate (62, 125, 250, 500; any other
// rate answers 1 and touches nothing).
u32 VRM_DAM_SlowFwd(u32 rate);
u32 VRM_DAM_HandleRepeat(const tagVRM_MSG* msg);
u32 damPlayFromRepeatPoint(void);
u32 damRepeatTimerCallback(void);
