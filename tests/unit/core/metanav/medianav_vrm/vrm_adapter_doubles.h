// The script the DVD-VR adapter's navigator doubles answer from.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "core/vrm/vrm_pii.h"

// Tests set the answers before driving the adapter and read the logs afterwards. The doubles
// append to the logs without clearing them, so assigning a fresh VrmScript resets answers and logs
// together.
struct VrmScript {
    u32 initResult = 0;
    u32 uninitResult = 0;
    u32 commandResult = 0;
    u32 state = 2;
    i32 rate = 1000;
    u32 repeat = 6;
    tagVRM_PLAYBACK_INFO info{};
    u32 infoResult = 0;
    u32 fps = 30;
    // Indexed from 0; its size is not tied to epCount.
    std::vector<IFO_HMSF> epDurations;  // by entry point
    u32 epDurationResult = 0;
    u16 epCount = 0;
    u8 audioCount = 0;
    u32 audio[2][4]{};
    u32 stream = 0, mode = 0;
    int prohibited = 0;
    std::array<u32, 3> startParams{};
    std::vector<std::pair<u32, u32>> commands;
    std::vector<u16> epAsked;
    std::vector<u32> originalAudioSet, erasedCellsSet;
};

extern VrmScript gVrm;
