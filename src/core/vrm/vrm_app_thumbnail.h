// The application interface's thumbnail requests: a program's or playlist's
// picture captured into a buffer the caller lends, answered later by VRM
// status event 32 (ready) or 33 (failed), which reach the host as events 77
// and 78 with the caller's context in p3.
#pragma once

#include "util/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// 0 when queued; 3 for a number of 0 or past the count, or a buffer that is
// null or smaller than width x height x 4 bytes; 1 when no memory or the
// queue refused the request. Only a queued request is answered.
u32 VrmAppRequestProgramThumbnail(u32 program, void* buffer, u32 bufferSize, u32 width, u32 height,
                                  void* context);
u32 VrmAppRequestPlaylistThumbnail(u32 playlist, void* buffer, u32 bufferSize, u32 width, u32 height,
                                   void* context);

#ifdef __cplusplus
}
#endif
