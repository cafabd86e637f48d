// Not built yet: the HDMV module. Each stub goes when its function is built.
#include "core/bdrom/hdmvmod/hdmvmod.h"
#include "util/not_built.h"

// Null means that no module exists. Nothing in these stubs sets it, so it stays null even after a
// call to HdmvModInitialize.
tagHDMVMOD_HANDLE* hHdmvMod = nullptr;

i32 HdmvModInitialize(HDMVMOD_CALLBACK, void*) { return NotBuiltYet("HdmvModInitialize", -1); }
i32 HdmvModUninitialize(void) { return NotBuiltYet("HdmvModUninitialize", -1); }
i32 HdmvModProcessMobj(u32) { return NotBuiltYet("HdmvModProcessMobj", -1); }
i32 HdmvModTerminateMobj(void) { return NotBuiltYet("HdmvModTerminateMobj", -1); }
i32 HdmvModSuspendMobj(u32*) { return NotBuiltYet("HdmvModSuspendMobj", -1); }
i32 HdmvModResumeMobj(u32, u32) { return NotBuiltYet("HdmvModResumeMobj", -1); }
i32 HdmvModLoadMobj(u32, u32) { return NotBuiltYet("HdmvModLoadMobj", -1); }
i32 HdmvModProcessBobj(tagMVOBJ_NAV_COMMAND*, u32, u32, void*) { return NotBuiltYet("HdmvModProcessBobj", -1); }
i32 HdmvModPlaybackComplete(void) { return NotBuiltYet("HdmvModPlaybackComplete", -1); }
i32 HdmvModNavTimerExpire(void) { return NotBuiltYet("HdmvModNavTimerExpire", -1); }
i32 HdmvModSetTitleRepeat(u32) { return NotBuiltYet("HdmvModSetTitleRepeat", -1); }
// The buffer pointer is left unwritten, so a caller must look at the result before using it.
i32 HdmvModAllocBobjBuffer(tagMVOBJ_NAV_COMMAND**, u32) { return NotBuiltYet("HdmvModAllocBobjBuffer", -1); }
i32 HdmvModFreeBobjBuffer(tagMVOBJ_NAV_COMMAND*) { return NotBuiltYet("HdmvModFreeBobjBuffer", -1); }
// The 2u is the same value that HdmvModGetState gives when there is no module, so callers meet a
// state they already have to handle.
u32 HdmvModGetState(void) { return NotBuiltYet("HdmvModGetState", 2u); }
u32 HdmvModGetNavCmdID(void) { return NotBuiltYet("HdmvModGetNavCmdID", 0u); }
// Unsigned like the two getters above, so it gives 0u, meaning repeat is off, instead of a
// negative failure.
u32 HdmvModIsTitleRepeatOn(void) { return NotBuiltYet("HdmvModIsTitleRepeatOn", 0u); }
