// The BDAV plays that reach the disc reader, in order, each passed on to the
// real reader: what a scenario holds the navigator's joins against.
#pragma once

#include <string>
#include <vector>

#include "util/types.h"

namespace bdavplays {

struct Play {
    u32 stream = 0, connection = 0;
    u32 directory = 0;
    std::string clip;
    u32 in = 0, out = 0, stcId = 0;
    u32 bridgeBeforeNext = 0, bridgeBeforeThis = 0;
    std::string bridgeClip;
    u32 reverse = 0, trickLevel = 0;
};

void Clear();
std::vector<Play> All();
// Those of one reader stream (0 the main path, 1 the auxiliary audio).
std::vector<Play> OnStream(u32 stream);

}  // namespace bdavplays
