// The key frames a trick-play walk should pick from ffprobe's list, by the
// rule stated on key times alone, for the trick-play tests over real clips.
#pragma once

#include <vector>

#include "ffprobe_key_frames.h"

namespace tricktest {

// From the first (or last) key frame, each next target lies `speed` half
// seconds on (backward: a target within reach of time 0 becomes 0); the pick
// is the nearer of the first key frame at or past the target and the one
// before it (ties to the one at or past it), never one picked already; the
// walk ends when no key frame reaches the target.
inline std::vector<std::size_t> Picks(const std::vector<ffprobe::KeyFrame>& keys, bool backward, u8 speed) {
    const i64 step = backward ? -1 : 1, timeStep = i64{speed} * 22500;
    const i64 n = static_cast<i64>(keys.size());
    auto t = [&](i64 i) { return static_cast<i64>(keys[static_cast<std::size_t>(i)].time45); };
    std::vector<std::size_t> picks;
    i64 last = backward ? n - 1 : 0;
    for (;;) {
        picks.push_back(static_cast<std::size_t>(last));
        const i64 target = backward && t(last) <= timeStep ? 0 : t(last) + step * timeStep;
        i64 reach = last + step;
        while (reach >= 0 && reach < n && (backward ? t(reach) > target : t(reach) < target)) reach += step;
        if (reach < 0 || reach >= n) return picks;
        const i64 before = reach - step;
        const bool nearer =
            backward ? t(before) - target < target - t(reach) : target - t(before) < t(reach) - target;
        last = before != last && nearer ? before : reach;
    }
}

// The rates the trick-play tests walk at.
struct Rate {
    bool backward;
    u8 speed;
};
inline const std::vector<Rate> kRates{{false, 1}, {false, 2}, {false, 3}, {false, 5},
                                      {true, 0},  {true, 1},  {true, 2},  {true, 4}};

}  // namespace tricktest
