// The repeat manager is not built yet. The navigator asks for the mode on
// every end of play and hands it every notification, so those two answer
// silently as "no repeat" would; the host's repeat requests fail aloud.
#include "core/vrm/dam/vrm_dam.h"
#include "util/not_built.h"

u32 VRM_DAM_GetRepeatMode(void) { return VRM_DAM_REPEAT_NONE; }
u32 VRM_DAM_HandleRepeat(const tagVRM_MSG*) { return 0; }
u32 VRM_DAM_SetRepeat(u32) { return NotBuiltYet("VRM_DAM_SetRepeat", 1u); }
u32 VRM_DAM_ClearRepeat(void) { return NotBuiltYet("VRM_DAM_ClearRepeat", 1u); }
u32 VRM_DAM_RepeatAToB(void) { return NotBuiltYet("VRM_DAM_RepeatAToB", 1u); }
u32 VRM_DAM_Pause(u32) { return NotBuiltYet("VRM_DAM_Pause", 1u); }
u32 VRM_DAM_SlowFwd(u32) { return NotBuiltYet("VRM_DAM_SlowFwd", 1u); }
