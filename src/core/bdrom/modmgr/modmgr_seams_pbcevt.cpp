// Entry points of the module manager whose own module is not built yet.
#include "core/bdrom/modmgr/modmgr_internal.h"
#include "util/not_built.h"

extern "C" {
void ModMgrPlayctrlCallback(void*, u32, void*) { (void)NotBuiltYet("ModMgrPlayctrlCallback", 0); }
}
