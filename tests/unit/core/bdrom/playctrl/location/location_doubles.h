// Stand-ins for what the play location and the output queries call beyond
// playlist control: the picture-in-picture display and availability checks,
// the engine's post, stream control's pause, button and aspect-ratio calls,
// and the output configuration's metadata offset id. Each records its call
// and answers the scripted status, so a test sees exactly what was asked.
#pragma once

#include <cstdint>
#include <vector>

#include "os/os_types.h"

namespace location_doubles {

struct Call {
    enum Kind { NotifySecondary, DisplaySecondary, ActiveWindow, Pause, EnginePost, SetOffset, AspectRatio };
    Kind kind;
    u32 a = 0, b = 0, c = 0, d = 0;
    const void* pointer = nullptr;
    bool operator==(const Call&) const = default;
};

struct Script {
    u32 pauseStatus = 0;
    u32 setOffsetStatus = 0;
    u32 getOffsetStatus = 0;
    u8 offsetId = 0;
    u32 aspectStatus = 0;
    u32 buttonSelected = 0;
};

void Reset(const Script& script = {});
std::vector<Call> Calls();
std::vector<Call> CallsOf(Call::Kind kind);

}  // namespace location_doubles
