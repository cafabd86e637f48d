// Entry points of the module manager whose own module is not built yet.
#include "core/bdrom/modmgr/modmgr_internal.h"
#include "util/not_built.h"

extern "C" {
// Gives the disc, location and file-system entry points a fixed result through NotBuiltYet: -1
// where a status is returned, a discarded 0 where the function is void. Nothing is written through
// the pointer arguments.
i32 ModMgrDiscInsert(void) { return NotBuiltYet<i32>("ModMgrDiscInsert", -1); }
i32 ModMgrDiscEject(u32*) { return NotBuiltYet<i32>("ModMgrDiscEject", -1); }
// The location record keeps whatever it held before the call, so a caller has to test for -1
// before reading it.
i32 ModMgrGetLocation(tagMODMGR_LOCATION*, u32) { return NotBuiltYet<i32>("ModMgrGetLocation", -1); }
void ModMgrVFSLocalStorageChange(u32, u32, u32) { (void)NotBuiltYet("ModMgrVFSLocalStorageChange", 0); }
i32 ModMgrUOPPlayLocation(tagMODMGR_LOCATION*) { return NotBuiltYet<i32>("ModMgrUOPPlayLocation", -1); }
void ModMgrVFSCallback(NS_VFS::eNavCallbackCode, NS_VFS::nav_callback_info_t*, void*) {
    (void)NotBuiltYet("ModMgrVFSCallback", 0);
}
}

namespace modmgr {
// The uintptr_t is the pointer that ModMgrAddVFSEvent cast, and the handler is where it arrives
// when the message is run. A message drained at quit goes to DropVFSEvent instead.
void HandleVFSEvent(u32, uintptr_t) { (void)NotBuiltYet("HandleVFSEvent", 0); }
void HandleDiscInserted() { (void)NotBuiltYet("HandleDiscInserted", 0); }
void HandleDiscEjected(uintptr_t) { (void)NotBuiltYet("HandleDiscEjected", 0); }
}  // namespace modmgr
