// What the clip model asks of the presentation engine and the disc reader,
// as these tests see it: every demultiplexer, dual-mono and BDAV play call is
// kept in order and answered 0 (or the failure a test sets), none reaches an
// engine. The doubles are in bdav_engine_calls.cpp and serve the whole binary.
#pragma once

#include <string>
#include <vector>

#include "util/types.h"

namespace bdavcalls {

// "AddVideo" pid, input, type; "AddAudio" pid, input, type, sampling, channels,
// dual-mono mode, sync mode, sync value; "AddPG" pid, input; "RemoveVideo",
// "RemoveAudio", "RemovePG"; "DualMono" mode.
struct Call {
    std::string name;
    std::vector<u64> args;
    bool operator==(const Call&) const = default;
};

// One DRPlay(_tagDR_PARAMS_BDAV) with the record's fields; names empty when
// the pointer was null, the bridge name only when a bridge flag was set.
struct Play {
    u32 stream, connection;
    u32 directory;
    std::string clip;
    u32 in, out;
    u32 stc;
    u32 bridgeBeforeNext, bridgeBeforeThis;
    std::string bridge;
    u32 reverse, trickLevel;
    const void* context;
    bool operator==(const Play&) const = default;
};

void Clear();
std::vector<Call> Calls();
std::vector<Call> Named(const std::string& name);
std::vector<Play> Plays();
// The next calls of that name answer `result` (an engine failure word).
void Fail(const std::string& name, u32 result = 0x80000001u);
// What the engine reports as the audio channel layout (16 bytes of text).
void SetChannelText(const std::string& text);

}  // namespace bdavcalls
