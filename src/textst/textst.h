// The BD text-subtitle decoder as the presentation engine and stream control
// use it. Results: 0 success, non-zero (negative) failure.
//
// Not built yet: every function logs "<name>: not built yet" and fails (-1;
// TextSTGetState and the user-style getters 0) until the decoder exists.
#pragma once

#include "util/types.h"

struct _IDirectFB;
struct _IDirectFBDisplayLayer;

extern "C" {

// Decoder states of TextSTGetState.
enum : u32 { TEXTST_STATE_STOPPED = 1, TEXTST_STATE_RUNNING = 2 };

int TextSTCreate(void** out, u32 width, u32 height, struct _IDirectFB* dfb,
                 struct _IDirectFBDisplayLayer* layer, bool stereo, bool viewOrder);
int TextSTDelete(void* decoder);
int TextSTSetRegionOffsetValid(void* decoder, bool valid);
int TextSTSetEncoding(void* decoder, u8 encoding);
int TextSTSetTimeBase(void* decoder, u32 timeBase);
// A run of 192-byte source packets.
int TextSTAddDataTS(void* decoder, const u8* data, u32 length);
u32 TextSTGetState(void* decoder);
int TextSTRun(void* decoder);
int TextSTStop(void* decoder);
int TextSTFlush(void* decoder);
int TextSTLoad(void* decoder);
// fontList: count byte, then five-character identifiers.
int TextSTLoadFonts(void* decoder, const u8* fontList);
int TextSTSetClipTime(void* decoder, u32 inTime, u32 outTime);
int TextSTUpdateTimeStamp(void* decoder, u32 pts);
int TextSTSetTitleStartPTS(void* decoder, u32 time);
int TextSTSetColorSpace(void* decoder, u32 space);
int TextSTShow(void* decoder);
// Forced regions stay on screen.
int TextSTHide(void* decoder);
// Hides the forced regions too.
int TextSTForceHide(void* decoder);
// style: 1 to the number of user styles. 0 on success.
int TextSTStyleChange(void* decoder, u32 style);
// The current user style counted from 1; 0 for none.
u32 TextSTGetCurrentUserStyle(void* decoder);
u32 TextSTGetNumberOfUserStyles(void* decoder);

}  // extern "C"
