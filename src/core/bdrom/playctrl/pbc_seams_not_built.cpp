// Entry points of playback control whose modules are being built: each says
// so in the log and answers the failure its callers test.
#include "core/bdrom/playctrl/pbc_engine.h"
#include "core/bdrom/playctrl/pbc_plcontrol_enabled.h"
#include "core/bdrom/playctrl/pbc_registers.h"
#include "core/bdrom/playctrl/playctrl_events.h"
#include "util/not_built.h"

// ---- register file ----
void PbcRegInitialize() { (void)NotBuiltYet("PbcRegInitialize", 0); }
int PbcRegGetPSR(u32, u32*) { return NotBuiltYet("PbcRegGetPSR", -1); }
int PbcRegSetPSR(u32, u32) { return NotBuiltYet("PbcRegSetPSR", -1); }
int PbcRegGetGPR(u32, u32*) { return NotBuiltYet("PbcRegGetGPR", -1); }
int PbcRegSetGPR(u32, u32) { return NotBuiltYet("PbcRegSetGPR", -1); }
int PbcRegLoadPSR(const void*, size_t) { return NotBuiltYet("PbcRegLoadPSR", -1); }
int PbcRegCopyPSR(void*, size_t) { return NotBuiltYet("PbcRegCopyPSR", -1); }
int PbcRegLoadGPR(const void*, size_t) { return NotBuiltYet("PbcRegLoadGPR", -1); }
int PbcRegCopyGPR(void*, size_t) { return NotBuiltYet("PbcRegCopyGPR", -1); }
void PbcRegStoreBackup() { (void)NotBuiltYet("PbcRegStoreBackup", 0); }
void PbcRegLoadBackup() { (void)NotBuiltYet("PbcRegLoadBackup", 0); }
void PbcRegResetBackup() { (void)NotBuiltYet("PbcRegResetBackup", 0); }
void PbcRegClearGPR() { (void)NotBuiltYet("PbcRegClearGPR", 0); }
int PlayCtrlGetPSR(u32, u32*) { return NotBuiltYet("PlayCtrlGetPSR", -1); }
int PlayCtrlSetPSR(u32, u32) { return NotBuiltYet("PlayCtrlSetPSR", -1); }
int PlayCtrlGetGPR(u32, u32*) { return NotBuiltYet("PlayCtrlGetGPR", -1); }
int PlayCtrlSetGPR(u32, u32) { return NotBuiltYet("PlayCtrlSetGPR", -1); }
int PlayCtrlLoadAllPSR(const void*, size_t) { return NotBuiltYet("PlayCtrlLoadAllPSR", -1); }
int PlayCtrlCopyAllPSR(void*, size_t) { return NotBuiltYet("PlayCtrlCopyAllPSR", -1); }
int PlayCtrlLoadAllGPR(const void*, size_t) { return NotBuiltYet("PlayCtrlLoadAllGPR", -1); }
int PlayCtrlCopyAllGPR(void*, size_t) { return NotBuiltYet("PlayCtrlCopyAllGPR", -1); }
int PlayCtrlClearAllGPR() { return NotBuiltYet("PlayCtrlClearAllGPR", -1); }
int PlayCtrlStoreBackupPSR() { return NotBuiltYet("PlayCtrlStoreBackupPSR", -1); }
int PlayCtrlLoadBackupPSR() { return NotBuiltYet("PlayCtrlLoadBackupPSR", -1); }
int PlayCtrlClearBackupPSR() { return NotBuiltYet("PlayCtrlClearBackupPSR", -1); }
int PlayCtrlIsPSRBackupValid() { return NotBuiltYet("PlayCtrlIsPSRBackupValid", 0); }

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

// ---- clip availability ----
int PbcPLCtrlIsEnabledPlayitem(tagPBC_HANDLE*, u16, u32*) {
    return NotBuiltYet("PbcPLCtrlIsEnabledPlayitem", -1);
}
int PbcPLCtrlIsEnabledSubPlayitem(tagPBC_HANDLE*, u8, u8, u32*) {
    return NotBuiltYet("PbcPLCtrlIsEnabledSubPlayitem", -1);
}
