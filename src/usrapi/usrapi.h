// Status-event registry: the one path by which the engine reports to the host
// what the host does not poll. At most two host callbacks; every event goes to
// slot 1 first, then slot 2, on the sending task.
#pragma once

#include <stdint.h>

#include "util/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Parameters are uintptr_t, not u32: several events carry pointers (89 and 90: the interface name).
typedef struct {
    u32 type;  // below USR_EVENT_TYPE_LIMIT
    uintptr_t p1;
    uintptr_t p2;
    uintptr_t p3;
} ZEBU_STATUS_EVENT;

#define USR_EVENT_TYPE_LIMIT 101u  // the first type UsrEventHandler refuses

// The callback's result is ignored. It runs on the sending task and must copy
// what it needs (including anything a pointer parameter points to) before it
// returns.
typedef i32 (*UsrStatusCallback)(ZEBU_STATUS_EVENT* event, void* context);

i32 UsrInitialize(void);
i32 UsrUninitialize(void);
i32 UsrIsInitialized(void);

// Registration and removal exclude each other but not UsrEventHandler, which
// reads the slots without a lock: register before events flow, remove after
// the engine has stopped sending.
i32 UsrRegisterCallback(UsrStatusCallback fn, void* context);
i32 UsrRemoveCallback(UsrStatusCallback fn);

i32 UsrEventHandler(ZEBU_STATUS_EVENT* event);

i32 UsrSendSplashScreenEvent(u32 on);
i32 UsrSendRepeatEvent(u32 mode);
i32 UsrSendProhibitedEvent(u32 reason, u32 detail);

#ifdef __cplusplus
}
#endif
