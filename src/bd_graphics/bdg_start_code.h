// What the PG and IG inputs share of a PES stream cut into pieces of any
// size: finding the private-stream-1 start code.
#pragma once

#include "util/types.h"

// The last bytes of a call that may begin a start code the next call ends.
struct PesStartCodeCarry {
    u8 bytes[3];
    u32 count;
};

// Looks for 00 00 01 BD from `data`; found: true, with `data` and `left`
// moved past it. Not found: false, all data used, its last bytes carried. A
// start code is found however it is split across calls, even over calls of
// one or two bytes.
bool PesScanForStartCode(PesStartCodeCarry& carry, const u8*& data, u32& left);
