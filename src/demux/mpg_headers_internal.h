// What the Mpg* readers share: the 33-bit clocks of pack and PES headers.
#pragma once

#include "util/bit_reader.h"

// Reads a clock laid out as bits 32-30, marker, 29-15, marker, 14-0 from the
// reader's place; answers its low 32 bits.
inline u32 MpgReadSplitClock32(BitReader& in) {
    const u32 high = in.read(3);
    in.skip(1);
    const u32 middle = in.read(15);
    in.skip(1);
    const u32 low = in.read(15);
    return high << 30 | middle << 15 | low;
}
