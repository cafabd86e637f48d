// Entry points of the module manager whose own module is not built yet.
#include "core/bdrom/modmgr/eventmgr.h"
#include "util/not_built.h"

extern "C" {
i32 EventMgrProcessCmd(tagMODMGR_HANDLE*, u32, uintptr_t) { return NotBuiltYet<i32>("EventMgrProcessCmd", -1); }
i32 eventmgrGenerateUO(tagMODMGR_HANDLE*, u32, uintptr_t) { return NotBuiltYet<i32>("eventmgrGenerateUO", -1); }
i32 eventmgrSendBDJUserEvent(u32, u32) { return NotBuiltYet<i32>("eventmgrSendBDJUserEvent", 0); }
}
