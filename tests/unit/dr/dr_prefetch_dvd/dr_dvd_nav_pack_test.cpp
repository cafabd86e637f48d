// The prefetcher's sector arithmetic over what a NAV pack says; the decoding
// of the pack itself is tested with its decoder (tests/unit/dvd_navpack).
#include <gtest/gtest.h>

#include "dr/dr_prefetch_dvd/dvd_nav_pack.h"

namespace {

// Every advance of the walk (a chunk, the sectors walked or dropped, E + 2 of
// the BAD_SRI repair) stops at the last sector: with a last sector of
// 0xFFFFFFFF a sum would wrap around to sector 0 and read the disc again.
TEST(DvdNavPack, StepsStopAtTheLastSectorWithoutWrapping) {
    struct Case {
        u32 current;
        u32 step;
        u32 last;
        bool within;
        u32 after;
    };
    for (const Case c : {Case{0, 24, 0xFFFFFFFF, true, 24}, Case{0xFFFFFFE8, 24, 0xFFFFFFFF, false, 0xFFFFFFE8},
                         Case{0xFFFFFFE7, 24, 0xFFFFFFFF, true, 0xFFFFFFFF},
                         Case{0xFFFFFFFF, 1, 0xFFFFFFFF, false, 0xFFFFFFFF},
                         Case{0xFFFFFFFE, 1, 0xFFFFFFFF, true, 0xFFFFFFFF}, Case{90, 11, 100, false, 90},
                         Case{90, 10, 100, true, 100}, Case{100, 0, 100, true, 100}}) {
        SCOPED_TRACE(c.current);
        u32 current = c.current;
        EXPECT_EQ(DvdStepWithin(current, c.step, c.last), c.within);
        EXPECT_EQ(current, c.after);
    }
}

}  // namespace
