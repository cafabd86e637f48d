// The rate change every play-rate command goes through: a new rate applied
// to the running decoders in place, or playback restarted where it is.
#pragma once

#include "core/bdrom/playctrl/engine/pbc_handle.h"

// rate in thousandths (0 paused through the rate path); backward 0 or 1.
// 0 success (also when nothing had to change); -1 failed; -2 null handle.
// The handle's own rate fields are left to the caller.
int pbcAvPresPlay(tagPBC_HANDLE* handle, u32 backward, u32 rate);
