// Sector ranges of a Video CD's play items as outside readers give them:
// vcd-info for segments and entry points, cd-info for tracks and the
// lead-out. A missing reader fails the test, naming its package.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "oracles/cd_info_oracle.h"
#include "oracles/outside_programs.h"
#include "pbc_scenario.h"

namespace pbcscen {

struct VcdItems {
    std::vector<u32> segmentLsn;
    std::vector<bool> continuation;  // of each segment
    std::vector<u32> entryLsn;
    std::vector<u32> trackLsn;  // from track 1; the lead-out last
};

inline VcdItems ReadItems(const std::string& cue) {
    VcdItems o;
    const std::string vcdMissing = outside::Missing("vcd-info");
    const std::string cdMissing = outside::Missing("cd-info");
    if (!vcdMissing.empty() || !cdMissing.empty()) {
        ADD_FAILURE() << vcdMissing << cdMissing;
        return o;
    }
    std::istringstream in(
        outside::Run("vcd-info --no-banner -B --no-ext-psd -i '" + Fixture(cue) + "' 2>/dev/null"));
    std::string line;
    while (std::getline(in, line)) {
        u32 n = 0, lsn = 0;
        if (std::sscanf(line.c_str(), " SEGMENT[%u]: track# %*u, LSN %u", &n, &lsn) == 2)
            o.segmentLsn.push_back(lsn);
        if (line.find("continuation ") != std::string::npos && !o.segmentLsn.empty())
            o.continuation.push_back(line.find("continuation yes") != std::string::npos);
        if (std::sscanf(line.c_str(), " ENTRY[%u]: track# %*u (SEQUENCE[%*u]), LSN %u", &n, &lsn) == 2)
            o.entryLsn.push_back(lsn);
    }
    for (const cd_info::Track& t : cd_info::Read(Fixture(cue)).tracks) o.trackLsn.push_back(t.lsn);
    EXPECT_FALSE(o.segmentLsn.empty() || o.entryLsn.empty() || o.trackLsn.size() < 3) << cue;
    EXPECT_EQ(o.continuation.size(), o.segmentLsn.size()) << cue;
    return o;
}

// A segment play item (from 1) with the continuation segments after it:
// 150 sectors each.
inline Range SegmentItem(const VcdItems& d, u32 segment) {
    u32 last = segment;
    while (last < d.continuation.size() && d.continuation[last]) ++last;
    const u32 start = d.segmentLsn.at(segment - 1);
    return {start, start + 150 * (last - segment + 1) - 1};
}
// A whole track: up to the sector before the next track's 150-sector
// pregap (the lead-out counts as the next track).
inline Range TrackItem(const VcdItems& d, u32 track) {
    return {d.trackLsn.at(track - 1), d.trackLsn.at(track) - 151};
}
// A play item played for a playing time of `fifteenths` from `start`.
inline Range Cut(u32 start, u32 fifteenths) { return {start, start + fifteenths * 5 - 1}; }

}  // namespace pbcscen
