// Recording doubles for the subtitle-change tests: they take the place of
// the reader's queue and status calls, of stream control's rate and the
// subtitle plane calls, of the text-subtitle style calls, and of the
// playlist-control steps a change triggers (secondary input switch,
// decoder configuration, sub-play-item start, PiP update), so that a test
// sees which of them a command made, in order, with their arguments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bdrom/playctrl/engine/pbc_handle.h"

namespace subdoubles {

struct Call {
    std::string name;
    std::vector<int64_t> args;
    bool operator==(const Call&) const = default;
};

// What the doubles answer.
struct Script {
    tagPBC_STREAM_CONTEXT* current = nullptr;  // reader stream 0's contexts
    tagPBC_STREAM_CONTEXT* next = nullptr;
    u32 trick = 0;             // the trick word of stream control's rate
    int fullScreenStatus = 0;  // PlayCtrlVPCIsVideoFullScreen
    u32 fullScreen = 1;
    int secondaryResult = 0;    // pbcAvPresStartStopSecondary
    int configResult = 0;       // PbcPLCtrlConfigPGandTextST
    int subPlayItemResult = 0;  // PbcPLCtrlPlaySubPlayitem
    u32 styleStatus = 0;        // PEiConfigureSetTextSTUserStyle
    u32 styleCountStatus = 0;   // PEiConfigureGetTextSTNumberOfUserStyles
    u32 styleCount = 2;
};

Script& script();
void Reset();
std::vector<Call> Calls();
// The calls of one name, in order.
std::vector<Call> CallsOf(const char* name);
std::vector<std::string> Names();

}  // namespace subdoubles
