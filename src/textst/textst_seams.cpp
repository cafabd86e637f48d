#include "textst/textst.h"
#include "util/log.h"

namespace {
int NotBuilt(const char* name) {
    AppLog("%s: not built yet", name);
    return -1;
}
}  // namespace

extern "C" {
int TextSTCreate(void** out, u32, u32, struct _IDirectFB*, struct _IDirectFBDisplayLayer*, bool, bool) {
    if (out) *out = nullptr;
    return NotBuilt("TextSTCreate");
}
int TextSTDelete(void*) { return NotBuilt("TextSTDelete"); }
int TextSTSetRegionOffsetValid(void*, bool) { return NotBuilt("TextSTSetRegionOffsetValid"); }
int TextSTSetEncoding(void*, u8) { return NotBuilt("TextSTSetEncoding"); }
int TextSTSetTimeBase(void*, u32) { return NotBuilt("TextSTSetTimeBase"); }
int TextSTAddDataTS(void*, const u8*, u32) { return NotBuilt("TextSTAddDataTS"); }
u32 TextSTGetState(void*) {
    NotBuilt("TextSTGetState");
    return 0;
}
int TextSTRun(void*) { return NotBuilt("TextSTRun"); }
int TextSTStop(void*) { return NotBuilt("TextSTStop"); }
int TextSTFlush(void*) { return NotBuilt("TextSTFlush"); }
int TextSTLoad(void*) { return NotBuilt("TextSTLoad"); }
int TextSTLoadFonts(void*, const u8*) { return NotBuilt("TextSTLoadFonts"); }
int TextSTSetClipTime(void*, u32, u32) { return NotBuilt("TextSTSetClipTime"); }
int TextSTUpdateTimeStamp(void*, u32) { return NotBuilt("TextSTUpdateTimeStamp"); }
int TextSTSetTitleStartPTS(void*, u32) { return NotBuilt("TextSTSetTitleStartPTS"); }
int TextSTSetColorSpace(void*, u32) { return NotBuilt("TextSTSetColorSpace"); }
}  // extern "C"
