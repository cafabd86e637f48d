// The BD text-subtitle module as stream control, the BD-ROM consumer and the
// output configuration use it: the whole stream of a clip is preloaded while
// stopped and its dialogs are shown at their times while running. Results: 0
// success; -1 failure; -2 no module or wrong state; -3 no module (clip time
// and title start); -5 null argument. Times are passed in 45 kHz units.
#pragma once

#include "util/types.h"

struct _IDirectFB;
struct _IDirectFBDisplayLayer;

extern "C" {

// Module states of TextSTGetState.
enum : u32 { TEXTST_STATE_STOPPED = 1, TEXTST_STATE_RUNNING = 2 };

// swapViews: the first view is drawn on the layer's second surface.
int TextSTCreate(void** out, u32 width, u32 height, struct _IDirectFB* dfb,
                 struct _IDirectFBDisplayLayer* layer, u8 stereoscopic, u8 swapViews);
int TextSTDelete(void* decoder);
// 0 for no module.
u32 TextSTGetState(void* decoder);
// A run of 192-byte source packets; only PID 0x1800 is taken.
int TextSTAddDataTS(void* decoder, const u8* data, u32 length);
// PES data of the stream (private_stream_2 packets), in any pieces.
int TextSTAddData(void* decoder, const u8* data, u32 length);
int TextSTLoad(void* decoder);
// fontList: count byte, then five-character identifiers.
int TextSTLoadFonts(void* decoder, const u8* fontList);
int TextSTUnloadFonts(void* decoder);
// The stream's character code, 0 to 7.
int TextSTSetEncoding(void* decoder, u32 encoding);
int TextSTRun(void* decoder);
int TextSTStop(void* decoder);
int TextSTFlush(void* decoder);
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
int TextSTSetClipTime(void* decoder, u32 inTime, u32 outTime);
int TextSTSetTimeBase(void* decoder, u32 timeBase);
int TextSTSetTitleStartPTS(void* decoder, u32 pts);
int TextSTSetColorSpace(void* decoder, u32 space);
int TextSTSetRegionOffsetValid(void* decoder, u8 valid);
int TextSTUpdateTimeStamp(void* decoder, u32 pts);

}  // extern "C"
