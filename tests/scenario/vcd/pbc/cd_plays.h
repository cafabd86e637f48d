// The Video CD navigator's play requests as the whole engine makes them:
// each DRPlay of a CD range is kept with the clock's time of the call and
// passed on to the reader (cd_plays.cpp interposes it).
#pragma once

#include <ostream>
#include <vector>

#include "util/types.h"

namespace cdplays {

struct Play {
    u32 mode = 0;  // 1 the range follows the one in progress
    u32 start = 0, end = 0;
    u32 sectorKind = 0;
    i32 speed = 0;
    u32 trick = 0;
    u64 ticks = 0;  // OS_GetTicks64 at the call
};
inline std::ostream& operator<<(std::ostream& os, const Play& p) {
    return os << "{" << p.start << ".." << p.end << " kind " << p.sectorKind << " at " << p.ticks / 1000
              << " ms}";
}

std::vector<Play> Plays();
void Clear();

}  // namespace cdplays
