// The DVD-VR navigator's register file: 49 words, each kept within its own
// width. The engine's event task and "VRMThread" write them without a lock,
// so each word is a relaxed atomic: a reader sees an old or a new value,
// never a torn one.
//
// Id 13 keeps 4 bits and starts at 14 ("no aspect yet"): three bits would cut
// the aspect codes 8-13 the event handler stores. Ids from 49 on lie outside
// the table: a write is logged and dropped, a read is logged and gives 0.
#pragma once

#include "util/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VRM_SPM_PARAM_COUNT 49u
#define IFO_ERASED_PREF 34u

u32 VRM_SPM_Init(void);
// Keeps the low 32 bits of `value` under the id's mask.
void VRM_SPM_SetParam(u32 id, u64 value);
u32 VRM_SPM_GetParam(u32 id);

#ifdef __cplusplus
}
#endif
