// The fixed workarounds for known misauthored DVD-Video discs, chosen by the
// process environment value "MISAUTHORED" (a decimal number, read anew each
// time) and, for most of them, by the cell being played (the command's first
// and last sectors).
#pragma once

#include "util/types.h"

// The value of "MISAUTHORED", 0 when it is not set.
int DvdMisauthoredValue();

struct tagDvdWorkaroundCell {
    int value;
    u32 first;
    u32 last;
    u8 timingFirstCode;    // the timing message's first byte (1 otherwise)
    bool defaultTimes;     // timing start 0, end 0xFFFFFFFF
    bool nextAfterRegion;  // normal play goes on at the sector after the region end
    const char* disc;      // for the detection line; null: the default-times line
};

// The workaround of this value for the cell, or null.
const tagDvdWorkaroundCell* DvdWorkaroundFor(int value, u32 first, u32 last);

// Values that apply to every cell.
inline constexpr int kMisauthoredBadSriWithoutPredecessor = 14;
inline constexpr int kMisauthoredNextAfterRegion = 46;
