// What the Video CD navigator asked of the reader, the engine and the file
// system while the whole engine plays: each call is kept as one line, in
// order, and always goes on to the real function (engine_watch.cpp
// interposes them), so the scenario runs as a host would see it.
//   "DRPlay <mode> <start> <end> <sector kind> <speed> <trick>"
//   "ConfigRate <rate> <direction> -> <trick flag>", "SetRate <direction> <trick flag> <rate>",
//   "Step", "Pause", "Resume", "DualMono <mode>", "AddAudio <stream id>",
//   "DRGetStatus <item> <answer>", "DecodeDone", "open <path>"
#pragma once

#include <string>
#include <vector>

#include "util/types.h"

namespace keyscen {

struct ReaderPlay {
    u32 mode = 0;
    u32 start = 0;
    u32 end = 0;
    u32 kind = 0;
    i32 speed = 0;
    u32 trick = 0;
    bool operator==(const ReaderPlay&) const = default;
};

void WatchClear();
std::vector<std::string> WatchLines();
// The lines that start with `prefix`.
std::vector<std::string> WatchStarting(const std::string& prefix);
std::vector<ReaderPlay> ReaderPlays();

}  // namespace keyscen
