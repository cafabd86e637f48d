// Recording doubles of what the play-rate commands call: the reader's
// contexts and queue, the stream-control and output-configuration calls, and
// the playlist-control functions of the neighbours (scripted). They take the
// place of the library's functions in this test binary.
#pragma once

#include <string>
#include <vector>

#include "core/bdrom/playctrl/engine/pbc_handle.h"
#include "rigs/pbc_engine_queue.h"
#include "util/types.h"

namespace rate {

struct Script {
    int getStatusResult = 0;
    tagPBC_STREAM_CONTEXT* current = nullptr;
    tagPBC_STREAM_CONTEXT* next = nullptr;
    i32 dropResult = -1;                    // the reader's answer: 0 a queued command was dropped
    _tagPE_ISTREAMCTRL_PLAYRATE running{};  // what stream control runs now
    i32 getRateResult = 0;
    u32 trick3D = 0;                        // word 7 of a trick record
    i32 pauseStreamResult = 0;
    i32 setRateResult = 0;
    i32 stillOnResult = 0;
    i32 stillOffResult = 0;
    int selectVideoResult = 0;
    int playItemResult = 0;
    u32 outputMode = 0;
    u8 ssMode = 0;
    u16 nextItem = 65535;
};

using PlayCall = PbcPlayItemCall;

Script& script();
// Every recorded call in order, as "DRStop", "PauseStream 1", "SetRate 0 2000", ...
std::vector<std::string>& calls();
std::vector<PlayCall>& plays();
// abortPending as DRStop saw it.
u32& abortPendingAtDRStop();
void Reset();

}  // namespace rate
