// Every BD-ROM play command playback control gives the disc reader, with
// when it was given, and every presentation-engine event playback control
// hears: the library's own DRPlay and event callback run as usual behind
// them.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "dr/dr_base/dr.h"

namespace pbcplay {

struct DrPlayCall {
    u32 stream;
    u32 connection;
    std::string clip;
    u32 inTime;
    u32 outTime;
    u32 playItem;
    u64 at;  // OS ticks
};

std::vector<DrPlayCall> DrPlayCalls();
void ClearDrPlayCalls();

// Where the events playback control hears go as well (null: nowhere).
using PeEventTap = void (*)(void* context, u64 event, void* data);
void SetPeEventTap(PeEventTap tap, void* context);

}  // namespace pbcplay
