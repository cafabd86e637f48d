// Entry points of playback control whose modules are being built: each says
// so in the log and answers the failure its callers test.
#include "core/bdrom/playctrl/pbc_engine.h"
#include "core/bdrom/playctrl/playctrl_audio_mixing.h"
#include "core/bdrom/playctrl/playctrl_events.h"
#include "util/not_built.h"

// ---- engine ----
int PbcEngineCreate(tagPBC_HANDLE*) { return NotBuiltYet("PbcEngineCreate", -1); }
int PbcEngineDelete(tagPBC_HANDLE*) { return NotBuiltYet("PbcEngineDelete", -1); }
int PbcEngineProcessCmd(tagPBC_HANDLE*, u32, PbcParam, PbcParam, PbcParam, bool) {
    return NotBuiltYet("PbcEngineProcessCmd", -1);
}
int pbcEngineSendMessage(PBCENGINE_MSGTYPE, tagPBC_HANDLE*, uintptr_t, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("pbcEngineSendMessage", -1);
}
int PbcEngineClearCmdQueue(tagPBC_HANDLE*) { return NotBuiltYet("PbcEngineClearCmdQueue", -1); }
u32 PbcEngineDRCallback(void*, _tagDR_EVENT_CODE, void*) {
    return NotBuiltYet("PbcEngineDRCallback", static_cast<u32>(-1));
}
void PbcEngineNavTimerCallback(void*) { (void)NotBuiltYet("PbcEngineNavTimerCallback", 0); }

// ---- events ----
bool PbcRaiseEvent(tagPBC_HANDLE*, PLAYCTRL_EVENT, void*) { return NotBuiltYet("PbcRaiseEvent", false); }

// ---- interactive audio ----
int PlayCtrlAMOpenSound(u32, u32, const void*, u32, i32*) { return NotBuiltYet("PlayCtrlAMOpenSound", -1); }
int PlayCtrlAMCloseSound(i32) { return NotBuiltYet("PlayCtrlAMCloseSound", -1); }
int PlayCtrlAMPlaySound(i32) { return NotBuiltYet("PlayCtrlAMPlaySound", -1); }
int PlayCtrlAMStopSound(i32) { return NotBuiltYet("PlayCtrlAMStopSound", -1); }
int PlayCtrlAMGetSoundState(i32, u32*) { return NotBuiltYet("PlayCtrlAMGetSoundState", -1); }
