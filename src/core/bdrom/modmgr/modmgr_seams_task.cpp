// Entry points of the module manager whose own module is not built yet.
#include "core/bdrom/modmgr/modmgr_internal.h"
#include "util/not_built.h"

extern "C" {
// Creation, deletion and the posting of events all report -1 through NotBuiltYet, the value by
// which a poster tells that its event was not queued. The HDMV callback has no result to give.
i32 ModMgrCreate(void*, void*, u32) { return NotBuiltYet<i32>("ModMgrCreate", -1); }
i32 ModMgrDelete(void) { return NotBuiltYet<i32>("ModMgrDelete", -1); }
i32 ModMgrAddUserEvent(u32, u32) { return NotBuiltYet<i32>("ModMgrAddUserEvent", -1); }
i32 ModMgrAddHDMVEvent(u32, u32) { return NotBuiltYet<i32>("ModMgrAddHDMVEvent", -1); }
// Returns at once even when the bool asks to wait, since no message is sent and no semaphore is
// made.
i32 ModMgrAddBDJEvent(tagMODMGR_COMMAND, int, bool) { return NotBuiltYet<i32>("ModMgrAddBDJEvent", -1); }
i32 ModMgrAddVFSEvent(u32, void*) { return NotBuiltYet<i32>("ModMgrAddVFSEvent", -1); }
void ModMgrHdmvCallback(void*, HDMVMOD_EVENT, u32) { (void)NotBuiltYet("ModMgrHdmvCallback", 0); }
// 0 and not -1: the BD-J module gets 0 from this callback even when a post fails, so the result
// does not tell it whether the event got in.
int ModMgrBdjCallback(BDJ_CallbackEvent, u32, u32) { return NotBuiltYet<int>("ModMgrBdjCallback", 0); }
}

namespace modmgr {
int OpenBDJModule(const char*) { return NotBuiltYet("OpenBDJModule", -1); }
}  // namespace modmgr
