// Recording stand-ins for what the stream begin and end handlers call: the
// neighbouring playlist-control functions, the presentation engine's stream
// control, the reader's stream calls and the host status events. Each call
// is written to one log as a line such as "PlayPlayitem 0 1 time=0 ...", in
// the order made; the answers come from the script.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"

namespace begend {

struct Script {
    // (kind, stream number) -> reader stream; unlisted: the main path.
    std::map<std::pair<u32, u32>, u32> drStream{};
    // play item -> next in play order (65535 none); unlisted: item + 1 while
    // below itemCount, else none.
    std::map<u16, u16> next{};
    u16 itemCount = 3;
    std::map<u16, u16> previous{};
    // Answers of the clip-enabled checks, in turn; the last one repeats.
    std::vector<u32> enabled{1};
    u32 sameClip = 0;
    i32 videoType = 1;  // AVC
    u32 engineRate = 1000;
    u32 graphicsStatus = -1u;  // PbcPLCtrlGetGraphicsPresentation's result
    u32 graphicsPresentation = 0;
    u32 playSSVideo = 0;
    u8 offsetId = 255;
    u32 pipSTValid = 0;
    u32 playlistTime = 90000;  // what PbcPLCtrlGetPlayListTime answers
    u32 outputMode = 0;
    u32 secondaryVideoFound = 0;
    u16 secondaryVideoSubPlayItem = 0;
    tagPBC_RANDOM_SHUFFLE shuffle{};
    // Names of the calls that fail.
    std::set<std::string> failing{};
};

void Reset(const Script& script = {});
// Adds a line of the test's own (the playback-control events) to the log.
void Note(const std::string& line);
Script& Current();
const std::vector<std::string>& Calls();
// The calls whose line starts with `prefix`.
std::vector<std::string> CallsTo(const std::string& prefix);
bool Called(const std::string& prefix);
// The position of the first line that starts with `prefix`, -1 none.
int IndexOf(const std::string& prefix);

}  // namespace begend
