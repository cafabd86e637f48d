/*
 * Answers the SPU calls with C linkage and no decoder behind them: each function passes its own
 * name and -1 to NotBuiltYet and returns whatever that gives back, and the handles and other
 * arguments are left unread, apart from the out pointer of SPUCreate.
 */
#include "spu/spu.h"
#include "util/not_built.h"

extern "C" {
int SPUCreate(void** out, tag_SPU_MODE) {
    // The handle is cleared before the call reports its result, so a caller that looks at it
    // without testing the return value finds null and not an old or uninitialised pointer. A null
    // out is accepted and skipped.
    if (out) *out = nullptr;
    return NotBuiltYet("SPUCreate", -1);
}
int SPUDelete(void*) { return NotBuiltYet("SPUDelete", -1); }
int SPUGetStatus(void*, unsigned int*) { return NotBuiltYet("SPUGetStatus", -1); }
int SPUAttachInputStream(void*, cStream*) { return NotBuiltYet("SPUAttachInputStream", -1); }
int SPUAttachSyncCallback(void*, SPU_SYNC_CALLBACK, void*) {
    return NotBuiltYet("SPUAttachSyncCallback", -1);
}
int SPUStart(void*) { return NotBuiltYet("SPUStart", -1); }
int SPUStop(void*) { return NotBuiltYet("SPUStop", -1); }
int SPUFlush(void*) { return NotBuiltYet("SPUFlush", -1); }
int SPUDetachInputStream(void*) { return NotBuiltYet("SPUDetachInputStream", -1); }
int SPUShow(void*) { return NotBuiltYet("SPUShow", -1); }
int SPUHide(void*) { return NotBuiltYet("SPUHide", -1); }
int SPUEnableForced(void*) { return NotBuiltYet("SPUEnableForced", -1); }
int SPUDisableForced(void*) { return NotBuiltYet("SPUDisableForced", -1); }
int SPUHighlightColorContrastInfo(void*, u32, u8) { return NotBuiltYet("SPUHighlightColorContrastInfo", -1); }
int SPUHighlightAreaInfo(void*, u16, u16, u16, u16) { return NotBuiltYet("SPUHighlightAreaInfo", -1); }
int SPUHighlightEnable(void*) { return NotBuiltYet("SPUHighlightEnable", -1); }
int SPUHighlightDisable(void*) { return NotBuiltYet("SPUHighlightDisable", -1); }
int SPUDetachSyncCallback(void*) { return NotBuiltYet("SPUDetachSyncCallback", -1); }
int SPUSetPalette(void*, const u8*, u32) { return NotBuiltYet("SPUSetPalette", -1); }
int SPUSetDCSQTimeout(void*, u32) { return NotBuiltYet("SPUSetDCSQTimeout", -1); }
}  // extern "C"
