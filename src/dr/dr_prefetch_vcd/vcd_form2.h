// The walk over Mode 2 sectors read with their headers (2340 bytes each) that
// keeps the program stream of a Video CD track: the 2324-byte user data of
// every sector but padding, up to the sector that ends a message.
#pragma once

#include "cPayload.h"
#include "util/types.h"

// The Mode 2 sector as read with headers and EDC (flags 120), without sync.
inline constexpr u32 kVcdRawSectorBytes = 2340;
inline constexpr u32 kVcdForm2DataBytes = 2324;
inline constexpr u32 kVcdSubheaderChannel = 5;
inline constexpr u32 kVcdSubheaderSubmode = 6;
inline constexpr u32 kVcdSubheaderCoding = 7;
inline constexpr u32 kVcdUserDataOffset = 12;

// Submode bits.
inline constexpr u8 kSubmodeEndOfRecord = 0x01;
inline constexpr u8 kSubmodeTrigger = 0x10;
inline constexpr u8 kSubmodeForm2Only = 0x20;  // a Form 2 sector with nothing else set: padding
inline constexpr u8 kSubmodeEndOfFile = 0x80;
inline constexpr u8 kCodingEmpty = 0x1F;  // on channel 0: a padding sector

struct VcdForm2Walk {
    u32 walked;   // sectors walked, the one that ended the walk included
    u8 channel;   // of the end-of-record or end-of-file sector that ended it; 0 otherwise
    u32 trigger;  // 1 when a trigger sector ended it
};

// Appends the user data of the kept sectors among the `count` at `raw` to
// `out`, stopping behind a trigger sector or an end-of-record or end-of-file
// sector of a non-zero channel, and before a sector that no longer fits.
VcdForm2Walk WalkForm2Sectors(const u8* raw, u32 count, cPayload* out);
