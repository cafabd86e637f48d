// The DVD sub-picture decoder as the presentation engine and stream control
// use it. Results: 0 success; -2 null argument; -8 wrong state; -1 refused.
//
// Not built yet: every function logs "<name>: not built yet" and returns -1
// until the decoder exists.
#pragma once

#include "util/types.h"

class cStream;

extern "C" {

// SPU modes of SPUCreate.
typedef u32 tag_SPU_MODE;
enum : u32 { SPU_MODE_0 = 0, SPU_MODE_1 = 1 };

// Status bits of SPUGetStatus: state in bits 0-3, flags in 4-7.
enum : u32 { SPU_STATUS_STATE_MASK = 0x0F, SPU_STATUS_HIGHLIGHT_SHOWN = 0x40 };

// The decoder's clock question: target time in, current time out (90 kHz).
typedef unsigned int (*SPU_SYNC_CALLBACK)(void* context, long long target, long long* now);

int SPUCreate(void** out, tag_SPU_MODE mode);
int SPUDelete(void* decoder);
int SPUGetStatus(void* decoder, unsigned int* status);
int SPUAttachInputStream(void* decoder, cStream* input);
int SPUAttachSyncCallback(void* decoder, SPU_SYNC_CALLBACK callback, void* context);
int SPUStart(void* decoder);
int SPUStop(void* decoder);
int SPUFlush(void* decoder);
int SPUDetachInputStream(void* decoder);
// Normal sub-pictures shown or hidden; a forced one on screen may stay.
int SPUShow(void* decoder);
int SPUHide(void* decoder);
int SPUEnableForced(void* decoder);
int SPUDisableForced(void* decoder);
int SPUHighlightColorContrastInfo(void* decoder, u32 colourContrast, u8 flag);
// 0xFFFF in any coordinate: the area of the last complete call.
int SPUHighlightAreaInfo(void* decoder, u16 a, u16 b, u16 c, u16 d);
int SPUHighlightEnable(void* decoder);
int SPUHighlightDisable(void* decoder);

}  // extern "C"
