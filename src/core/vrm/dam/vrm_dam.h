// The DVD-VR repeat manager. Until it is built, the navigator sees "no
// repeat" and its notifications are taken and dropped; see
// docs/not-built-yet.md.
#pragma once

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

u32 VRM_DAM_GetRepeatMode(void);
u32 VRM_DAM_SetRepeat(u32 mode);
u32 VRM_DAM_ClearRepeat(void);
u32 VRM_DAM_RepeatAToB(void);
u32 VRM_DAM_Pause(u32 on);
u32 VRM_DAM_SlowFwd(u32 rate);
u32 VRM_DAM_HandleRepeat(const tagVRM_MSG* msg);
