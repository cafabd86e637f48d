// Recording stand-ins for what play-item start calls outside itself: the
// reader's play and queue calls, the stream-control prefill, play-rate and
// IG command, host status events, playback-control events, and the
// neighbouring playlist-control functions (graphics presentation, stream
// configuration, next item, completion, stereoscopic decision). The tests
// run on the test thread only, without the engine task.
#pragma once

#include <string>
#include <vector>

#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "dr/dr_base/dr.h"

namespace pidoubles {

struct Play {
    _tagDR_PARAMS_BDROM params{};
    std::string clip, dependentClip;  // the five characters the pointers named
    void* context = nullptr;
};

struct Prefill {
    u32 input = 0;
    u32 wait = 0;
    u32 pendingDuring = 0;  // the handle's prefillPending word for the input during the call
};

struct Raised {
    PLAYCTRL_EVENT event;
    u32 value;  // what the data pointer pointed at
};

struct Config {
    std::string what;  // "audio", "pg" or "ig"
    u16 playItem;
    u32 stream;
};

struct Script {
    i32 drPlay = 0;
    i32 prefill = 0;
    i32 igCommand = 0;
    int config = 0;    // the stream-configuration calls' result
    int graphics = 0;  // the graphics presentation's result
    u16 next = 65535;
    u32 stereoscopic = 0;
    bool realReader = false;  // the reader's play and queue calls reach the real reader
};

struct Record {
    std::vector<Play> plays;
    std::vector<Prefill> prefills;
    std::vector<u32> igCommands;
    std::vector<u32> enabledQueues;
    std::vector<u32> statusEvents;  // type << 16 | first parameter
    std::vector<Raised> events;
    std::vector<u32> completions;  // reasons
    std::vector<Config> configs;
    std::vector<std::pair<u32, u32>> rates;  // rate, direction
};

Script& script();
Record& record();
void Reset();

// The rate block the stand-in gives: trick play above twice normal speed,
// skipping rate / 1000 - 1 pictures.
_tagPE_ISTREAMCTRL_PLAYRATE RateBlock(u32 rate, u32 direction);

}  // namespace pidoubles
