// Stand-ins for what the presentation-engine callback calls outside itself:
// playlist control's location, picture-in-picture, next-item and secondary
// video calls, the base-view request, the pop-up restore, the two waiting
// engine commands, the reader's queue and status, and the video-plane and
// stereoscopic configuration. Each records its call as one line; the
// answers that steer the callback are scripted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bdrom/playctrl/engine/pbc_handle.h"

namespace pecb {

struct Script {
    u16 nextItem = kPbcNoPlayItem;  // PbcPLCtrlGetNextPlayitem
    uintptr_t readerContext = 0;    // DRGetStatus(main, context)
    u32 playTime = 0;               // PlayCtrlGetPlayTime
    u32 locationResult = 0;         // PbcPLCtrlUpdateLocation
    u32 playlistTime = 0;           // PlayCtrlGetCurrentPlayListTime
    int videoBBResult = 0;
    u32 ssModeResult = 0;
};

void SetScript(const Script& script);
// The calls since the last Reset, in order, e.g. "UpdateLocation 4096 0 1".
std::vector<std::string> Calls();
// Clears the calls and puts the default script back.
void Reset();

}  // namespace pecb
