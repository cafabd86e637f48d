// The DivX subtitle decoder: XSUB bitmap subtitles of AVI files, shown on the
// sub-picture layer at their times against the caller's clock. Every call is
// a command to the decoder's own task "divx_subtitle". Results: 0 success,
// -1 refused or failed, -2 a null handle.
#pragma once

#include "util/types.h"

extern "C" {

// The caller's system time clock (90 kHz): 0 and the clock on success.
typedef int (*DST_STC_CALLBACK)(void* context, u32* stc);

struct DST_OPEN_SETTINGS {
    u32 immediateMode;  // 1: each packet shows when parsed, stays until the next, times ignored
    u32 initialShow;    // the show flag at open
    DST_STC_CALLBACK pSTCFuncCB;
    void* pSTCContext;
    u32 alphaForm;  // 1: packets carry four alpha bytes after the palette
    u32 videoWidth;
    u32 videoHeight;
};

// One packet; the decoder copies it before DSTAddBuffer returns.
struct DST_CDB_DATA {
    const u8* pBuffer;
    u32 size;
};

// Filled by nobody: the decoder keeps no status a caller could use.
struct DST_STATUS {
    u32 reserved;
};

int DSTCreate(void** handle);
int DSTDelete(void* handle);
int DSTOpen(void* handle, DST_OPEN_SETTINGS* settings);
int DSTClose(void* handle);
int DSTShow(void* handle, int show);
int DSTGetStatus(void* handle, DST_STATUS* status);
int DSTAddBuffer(void* handle, DST_CDB_DATA* data);

}  // extern "C"
