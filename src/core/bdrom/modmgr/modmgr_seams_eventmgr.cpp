// Entry points of the module manager whose own module is not built yet.
#include "core/bdrom/modmgr/eventmgr.h"
#include "util/not_built.h"

extern "C" {
i32 EventMgrProcessCmd(tagMODMGR_HANDLE*, u32, u32) { return NotBuiltYet<i32>("EventMgrProcessCmd", -1); }
i32 eventmgrGenerateUO(tagMODMGR_HANDLE*, u32, u32) { return NotBuiltYet<i32>("eventmgrGenerateUO", -1); }
i32 eventmgrSendBDJUserEvent(u32, u32) { return NotBuiltYet<i32>("eventmgrSendBDJUserEvent", 0); }
u32 GetBDJEventType(tagMODMGR_COMMAND, u32) { return NotBuiltYet<u32>("GetBDJEventType", 0u); }
u32 MapToBDJNumericKey(int) { return NotBuiltYet<u32>("MapToBDJNumericKey", 48u); }
tagMODMGR_COMMAND GetModMgrEventType(BDJ_CallbackEvent) { return NotBuiltYet<tagMODMGR_COMMAND>("GetModMgrEventType", MODMGR_INVALID); }
}
