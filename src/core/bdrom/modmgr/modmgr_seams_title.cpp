// Entry points of the module manager whose own module is not built yet.
#include "core/bdrom/modmgr/modmgr_internal.h"
#include "util/not_built.h"

extern "C" {
// Starting, ending and resuming titles, and the user operations on them, answer -1 through
// NotBuiltYet. For an HDMV jump or call the task then runs TransitionFailed, while for a BD-J
// title change it only logs.
i32 ModMgrStartTitle(u32, u32, u32) { return NotBuiltYet<i32>("ModMgrStartTitle", -1); }
// The task casts this result away, passing 1 on its HDMV paths and 0 after a BD-J title end.
i32 ModMgrTerminate(u32) { return NotBuiltYet<i32>("ModMgrTerminate", -1); }
i32 ModMgrBDJFullStop(void) { return NotBuiltYet<i32>("ModMgrBDJFullStop", -1); }
// The argument is 1 for an HDMV resume. For a BD-J title change it is 0 if bit 31 of the event's
// parameter is set, otherwise 1.
i32 ModMgrResume(u32) { return NotBuiltYet<i32>("ModMgrResume", -1); }
i32 ModMgrUOPStop(u32) { return NotBuiltYet<i32>("ModMgrUOPStop", -1); }
i32 ModMgrUOPResume(void) { return NotBuiltYet<i32>("ModMgrUOPResume", -1); }
i32 ModMgrUOPPlay(void) { return NotBuiltYet<i32>("ModMgrUOPPlay", -1); }
i32 ModMgrUOPTitleSearch(i32) { return NotBuiltYet<i32>("ModMgrUOPTitleSearch", -1); }
i32 ModMgrUOPMenuCall(void) { return NotBuiltYet<i32>("ModMgrUOPMenuCall", -1); }
}
