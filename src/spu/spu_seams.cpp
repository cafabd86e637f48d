#include "spu/spu.h"
#include "util/log.h"

namespace {
int NotBuilt(const char* name) {
    AppLog("%s: not built yet", name);
    return -1;
}
}  // namespace

extern "C" {
int SPUCreate(void** out, tag_SPU_MODE) {
    if (out) *out = nullptr;
    return NotBuilt("SPUCreate");
}
int SPUDelete(void*) { return NotBuilt("SPUDelete"); }
int SPUGetStatus(void*, unsigned int*) { return NotBuilt("SPUGetStatus"); }
int SPUAttachInputStream(void*, cStream*) { return NotBuilt("SPUAttachInputStream"); }
int SPUAttachSyncCallback(void*, SPU_SYNC_CALLBACK, void*) { return NotBuilt("SPUAttachSyncCallback"); }
int SPUStart(void*) { return NotBuilt("SPUStart"); }
int SPUStop(void*) { return NotBuilt("SPUStop"); }
int SPUFlush(void*) { return NotBuilt("SPUFlush"); }
int SPUDetachInputStream(void*) { return NotBuilt("SPUDetachInputStream"); }
int SPUEnableForced(void*) { return NotBuilt("SPUEnableForced"); }
int SPUDisableForced(void*) { return NotBuilt("SPUDisableForced"); }
int SPUHighlightColorContrastInfo(void*, u32, u8) { return NotBuilt("SPUHighlightColorContrastInfo"); }
int SPUHighlightAreaInfo(void*, u16, u16, u16, u16) { return NotBuilt("SPUHighlightAreaInfo"); }
int SPUHighlightEnable(void*) { return NotBuilt("SPUHighlightEnable"); }
int SPUHighlightDisable(void*) { return NotBuilt("SPUHighlightDisable"); }
}  // extern "C"
