// The table of per-cell workarounds and the reading of "MISAUTHORED".
#include "dr/dr_prefetch_dvd/dvd_misauthored.h"

#include <cstdlib>

#include "util/env.h"

namespace {

// Maps a workaround value and a cell to special treatment: the environment supplies the value, and
// the lookup walks this table until value, first and last sector all agree.
constexpr tagDvdWorkaroundCell kCells[] = {
    {9, 0x1B04C, 0x1D1AF, 0xFF, false, false, "misauthored clip on HQV Benchmark DVD"},
    {15, 0x15BE1, 0x1611D, 0xFF, false, false, "misauthored clip on LVP00.06 FLLC DVD"},
    {20, 0x4C114, 0x4FF70, 0xFF, false, false, "misauthored clip on NF200 PAL DVD"},
    {21, 0x18B0C, 0x1A430, 0xFE, false, false, "Chapter 19 on GENESIS TEST DVD"},
    {21, 0x1A431, 0x1CF1B, 0xFF, false, false, "Chapter 20 on GENESIS TEST DVD"},
    {25, 0x1F62, 0x2134, 1, true, true, nullptr},
    {25, 0x213F, 0x228B, 1, true, true, nullptr},
    {25, 0x228C, 0x23D9, 1, true, true, nullptr},
    {25, 0x23DA, 0x2528, 1, true, true, nullptr},
};

}  // namespace

int DvdMisauthoredValue() {
    // Unset or non-numeric text gives 0, which no row uses.
    const auto value = EnvGet("MISAUTHORED");
    return value ? std::atoi(value->c_str()) : 0;
}

const tagDvdWorkaroundCell* DvdWorkaroundFor(int value, u32 first, u32 last) {
    // Value 21 with the cell 0x1A431 to 0x1CF1B picks the second of its two rows; a cell that
    // merely overlaps a row gives null.
    for (const tagDvdWorkaroundCell& cell : kCells)
        if (cell.value == value && cell.first == first && cell.last == last) return &cell;
    return nullptr;
}
