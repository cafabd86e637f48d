// AV presentation calls that playlist control makes directly, outside the
// engine's command table: whether picture-in-picture subtitles replace the
// main ones. The base-view requester (PbcAvPresVideoBB) is a command handler
// in pbc_commands.h, called directly as PbcAvPresVideoBB(handle, on,
// requester bits, 0).
#pragma once

#include "core/bdrom/playctrl/pbc_handle.h"

// 1 when PSR 2 bit 30 and PSR 14 bit 31 are set and the secondary video in
// PSR 14 has PiP PG/TextST streams; else 0.
u32 PbcAvPresIsPipSTValid(tagPBC_HANDLE* handle);
