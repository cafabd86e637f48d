// What the stream-selection tests share: a play item's STN table as the
// playlist database reads it from playlist bytes, and a register snapshot of
// a player that has every secondary stream and no preferences.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bdrom/playctrl/streamselect/pbc_stn_select.h"
#include "recorders/log_capture.h"
#include "fixtures/mpls_fixture.h"

namespace stnfix {

using mplsfix::SecAudio;
using mplsfix::SecVideo;
using mplsfix::Stn;
using mplsfix::Stream;
using mplsfix::SubPath;

inline u32 lang(const char* code) {
    return static_cast<u32>(static_cast<u8>(code[0])) << 16 |
           static_cast<u32>(static_cast<u8>(code[1])) << 8 | static_cast<u8>(code[2]);
}

// Profile 1 (secondary streams), nothing else set.
inline tagPBC_STN_PSRS player() {
    tagPBC_STN_PSRS p{};
    p.profile = 1u << 16;
    return p;
}

class StnTest : public mplsfix::MplsDbTest {
protected:
    // The STN table of the only play item of a playlist with these sub-paths.
    const tagSTN_TABLE_db* table(const Stn& stn, const std::vector<SubPath>& paths = {}) {
        mplsfix::File f;
        f.items[0].stn = stn;
        f.paths = paths;
        EXPECT_EQ(load(mplsfix::mplsFile(f)), 0);
        tagPLAYITEM_db* p = item(0);
        return p ? &p->STN_table : nullptr;
    }
};

}  // namespace stnfix
