// The DivX subtitle decoder as the presentation engine and stream control use
// it. Results: 0 success, non-zero failure.
//
// Not built yet: every function logs "<name>: not built yet" and returns -1
// until the decoder exists.
#pragma once

#include "util/types.h"

extern "C" {

// The decoder's clock: 0 and the current clock value on success.
typedef int (*DST_STC_CALLBACK)(void* context, u32* clock);

// Seven words; the decoder reads words 2 to 4.
struct DST_OPEN_SETTINGS {
    u32 word0;
    u32 word1;
    DST_STC_CALLBACK pSTCFuncCB;
    void* pSTCContext;
    u32 alphaPresent;
    u32 word5;
    u32 word6;
};

// One subtitle packet; the decoder copies it.
struct DST_CDB_DATA {
    const u8* data;
    u32 size;
};

int DSTCreate(void** out);
int DSTDelete(void* decoder);
int DSTOpen(void* decoder, DST_OPEN_SETTINGS* settings);
int DSTClose(void* decoder);
int DSTShow(void* decoder, int show);
int DSTAddBuffer(void* decoder, DST_CDB_DATA* data);

}  // extern "C"
