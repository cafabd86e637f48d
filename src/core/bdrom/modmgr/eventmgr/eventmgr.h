// The event manager: every user operation that reaches "ModMgrTask" goes
// either to the BD-J module as a key event (the keys a running BD-J
// application holds) or, after the admission rules of the title type, to one
// operation of user-operation control or of the module manager; the host is
// told the outcome. Also the translation tables between module-manager codes
// and the BD-J module's key codes and callback events.
#pragma once

#include "core/bdrom/modmgr/manager/modmgr_internal.h"

extern "C" {

// 0 done (also ignored or prohibited), -1 failure, -2 null handle. The
// parameter is the queue message's, pointer-sized: a play location (code 9)
// travels in it whole.
i32 EventMgrProcessCmd(tagMODMGR_HANDLE* handle, u32 code, uintptr_t parameter);
i32 eventmgrGenerateUO(tagMODMGR_HANDLE* handle, u32 code, uintptr_t parameter);
i32 eventmgrSendBDJUserEvent(u32 code, u32 parameter);
u32 GetBDJEventType(tagMODMGR_COMMAND code, u32 parameter);
u32 MapToBDJNumericKey(int digit);
// A pure table lookup: safe on any thread.
tagMODMGR_COMMAND GetModMgrEventType(BDJ_CallbackEvent event);
}
