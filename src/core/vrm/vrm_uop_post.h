// What the user operations share: the state test and the post.
#pragma once

#include <cstdint>

#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/vrm_uop.h"

namespace vrm_uop {

enum : u32 {
    kInit = 1u << VRM_SMM_STATE_INIT,
    kStop = 1u << VRM_SMM_STATE_STOP,
    kPlay = 1u << VRM_SMM_STATE_PLAY,
    kPause = 1u << VRM_SMM_STATE_PAUSE,
    kTrick = 1u << VRM_SMM_STATE_TRICK,
    kAny = kInit | kStop | kPlay | kPause | kTrick,
    kPlaying = kPlay | kPause | kTrick,
};

inline bool In(u32 states) { return (states & (1u << VRM_SMM_GetState(VRM_SMM_VAR_MAIN))) != 0; }

// A post the navigator refuses (it is not running) is a failure, not an
// accepted operation that never happens.
inline u32 Post(u32 id, uintptr_t a1 = 0, u32 a2 = 0) {
    const tagVRM_MSG msg{VRM_MSG_SRC_UOP, id, a1, a2};
    return VRM_SMM_SendMsg(&msg) == VRM_OK ? VRM_UOP_OK : VRM_UOP_FAILED;
}

// The program's or playlist's record; null for 0 or past the count.
const IFO_PGPL_INFO* Program(u8 number);
const IFO_PGPL_INFO* Playlist(u8 number);

// The play information, or false while it cannot be read.
bool PlayInfo(tagVRM_PLAY_INFO& info);

}  // namespace vrm_uop
