// Every BD-ROM play command playback control gives the disc reader, with
// when it was given: the reader's own DRPlay runs as usual behind it.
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

}  // namespace pbcplay
