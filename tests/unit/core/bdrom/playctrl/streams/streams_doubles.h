// Recording stand-ins for what a stream change calls outside itself: the
// reader's status, queue and stop calls, the stream-control flush and rate,
// sub-play-item start, the stream configuration of audio, secondary audio
// and IG, the graphics presentation (plain 2D) and playback-control events.
// Every call lands in one ordered log, so that tests can tell what came
// before what. The tests run on the test thread only, without the engine
// task.
#pragma once

#include <string>
#include <vector>

#include "core/bdrom/playctrl/engine/pbc_handle.h"

namespace stdoubles {

struct Script {
    // The contexts the reader reports for streams 0 and 1 (null: none).
    tagPBC_STREAM_CONTEXT* current[2] = {};
    tagPBC_STREAM_CONTEXT* next[2] = {};
    u32 trick = 0;  // the trick word of the stream-control rate
    int subPlayItem = 0;
    int config = 0;
};

// One line per call, as "queue 0 disable", "stop 1", "flush 1",
// "sub kind 4 stream 1 item 0 time 5000 connection 1 prefill 0",
// "audio item 0 stream 2", "secondary-audio item 0 stream 1",
// "ig item 0 stream 2", "event 13 2".
Script& script();
std::vector<std::string>& calls();
void Reset();

// The calls whose line begins with `prefix`.
std::vector<std::string> CallsOf(const std::string& prefix);

}  // namespace stdoubles
