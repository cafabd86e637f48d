/*
 * Answers the C calls of the subtitle manager without doing any subtitle work. Each function hands
 * its own name and MST_STATUS_REFUSED to NotBuiltYet and returns what comes back. No state is kept
 * between calls, so their order does not matter, and no argument is read except the out pointer of
 * MSTCreate.
 */
#include "mst/mst.h"
#include "util/not_built.h"

extern "C" {
u32 MSTCreate(void** out, u32, u32, struct _IDirectFB*) {
    // Cleared before the refusal, so a caller that tests the handle instead of the status finds
    // null. A null out is accepted.
    if (out) *out = nullptr;
    return NotBuiltYet("MSTCreate", u32{MST_STATUS_REFUSED});
}
u32 MSTDelete(void*) { return NotBuiltYet("MSTDelete", u32{MST_STATUS_REFUSED}); }
u32 MSTStreamInitialize(void*, unsigned int, const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES*) {
    return NotBuiltYet("MSTStreamInitialize", u32{MST_STATUS_REFUSED});
}
u32 MSTStreamActivate(void*, unsigned int) {
    return NotBuiltYet("MSTStreamActivate", u32{MST_STATUS_REFUSED});
}
u32 MSTStreamDeactivate(void*) { return NotBuiltYet("MSTStreamDeactivate", u32{MST_STATUS_REFUSED}); }
u32 MSTRun(void*, unsigned int) { return NotBuiltYet("MSTRun", u32{MST_STATUS_REFUSED}); }
u32 MSTFlush(void*) { return NotBuiltYet("MSTFlush", u32{MST_STATUS_REFUSED}); }
u32 MSTStop(void*) { return NotBuiltYet("MSTStop", u32{MST_STATUS_REFUSED}); }
u32 MSTAddData(void*, const MST_DATA_ITEM*) { return NotBuiltYet("MSTAddData", u32{MST_STATUS_REFUSED}); }
u32 MSTUpdateTimeStamp(void*, u32) { return NotBuiltYet("MSTUpdateTimeStamp", u32{MST_STATUS_REFUSED}); }
u32 MSTShowHide(void*, u32) { return NotBuiltYet("MSTShowHide", u32{MST_STATUS_REFUSED}); }
u32 MSTSetSubtitleRenderAttributes(void*, const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES*) {
    return NotBuiltYet("MSTSetSubtitleRenderAttributes", u32{MST_STATUS_REFUSED});
}
}  // extern "C"
