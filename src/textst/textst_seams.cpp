/*
 * Gives the text-subtitle module's C entry points bodies that do no subtitle work: each hands its
 * own name and a fallback result to NotBuiltYet. The fallback is -1 for the functions returning
 * int and 0 for the two user style queries. No state is kept between calls, so their order does
 * not matter, and the handles passed in are not read.
 */
#include "textst/textst.h"
#include "util/not_built.h"

extern "C" {
// The handle is nulled first, so a caller that goes on to test it does not read an uninitialised
// pointer. `out` itself may be null.
int TextSTCreate(void** out, u32, u32, struct _IDirectFB*, struct _IDirectFBDisplayLayer*, bool, bool) {
    if (out) *out = nullptr;
    return NotBuiltYet("TextSTCreate", -1);
}
int TextSTDelete(void*) { return NotBuiltYet("TextSTDelete", -1); }
int TextSTSetRegionOffsetValid(void*, bool) { return NotBuiltYet("TextSTSetRegionOffsetValid", -1); }
int TextSTSetEncoding(void*, u8) { return NotBuiltYet("TextSTSetEncoding", -1); }
int TextSTSetTimeBase(void*, u32) { return NotBuiltYet("TextSTSetTimeBase", -1); }
int TextSTAddDataTS(void*, const u8*, u32) { return NotBuiltYet("TextSTAddDataTS", -1); }
// Returns a plain 0, since -1 would reach the caller as 0xFFFFFFFF in this unsigned type.
u32 TextSTGetState(void*) {
    NotBuiltYet("TextSTGetState", -1);
    return 0;
}
int TextSTRun(void*) { return NotBuiltYet("TextSTRun", -1); }
int TextSTStop(void*) { return NotBuiltYet("TextSTStop", -1); }
int TextSTFlush(void*) { return NotBuiltYet("TextSTFlush", -1); }
int TextSTLoad(void*) { return NotBuiltYet("TextSTLoad", -1); }
int TextSTLoadFonts(void*, const u8*) { return NotBuiltYet("TextSTLoadFonts", -1); }
int TextSTSetClipTime(void*, u32, u32) { return NotBuiltYet("TextSTSetClipTime", -1); }
int TextSTUpdateTimeStamp(void*, u32) { return NotBuiltYet("TextSTUpdateTimeStamp", -1); }
int TextSTSetTitleStartPTS(void*, u32) { return NotBuiltYet("TextSTSetTitleStartPTS", -1); }
int TextSTSetColorSpace(void*, u32) { return NotBuiltYet("TextSTSetColorSpace", -1); }
int TextSTShow(void*) { return NotBuiltYet("TextSTShow", -1); }
int TextSTHide(void*) { return NotBuiltYet("TextSTHide", -1); }
int TextSTForceHide(void*) { return NotBuiltYet("TextSTForceHide", -1); }
int TextSTStyleChange(void*, u32) { return NotBuiltYet("TextSTStyleChange", -1); }
// The fallback is written 0u to match the unsigned return type.
u32 TextSTGetCurrentUserStyle(void*) { return NotBuiltYet("TextSTGetCurrentUserStyle", 0u); }
u32 TextSTGetNumberOfUserStyles(void*) { return NotBuiltYet("TextSTGetNumberOfUserStyles", 0u); }
}  // extern "C"
