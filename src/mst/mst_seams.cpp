#include "mst/mst.h"
#include "util/log.h"

namespace {
u32 NotBuilt(const char* name) {
    AppLog("%s: not built yet", name);
    return MST_STATUS_REFUSED;
}
}  // namespace

extern "C" {
u32 MSTCreate(void** out, u32, u32, struct _IDirectFB*) {
    if (out) *out = nullptr;
    return NotBuilt("MSTCreate");
}
u32 MSTDelete(void*) { return NotBuilt("MSTDelete"); }
u32 MSTStreamInitialize(void*, unsigned int, const void*) { return NotBuilt("MSTStreamInitialize"); }
u32 MSTStreamActivate(void*, unsigned int) { return NotBuilt("MSTStreamActivate"); }
u32 MSTStreamDeactivate(void*) { return NotBuilt("MSTStreamDeactivate"); }
u32 MSTRun(void*, unsigned int) { return NotBuilt("MSTRun"); }
u32 MSTFlush(void*) { return NotBuilt("MSTFlush"); }
u32 MSTStop(void*) { return NotBuilt("MSTStop"); }
u32 MSTAddData(void*, const MST_DATA_ITEM*) { return NotBuilt("MSTAddData"); }
u32 MSTUpdateTimeStamp(void*, u32) { return NotBuilt("MSTUpdateTimeStamp"); }
}  // extern "C"
