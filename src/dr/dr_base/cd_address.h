// CD positions: the one conversion between packed M:S:F times and logical
// sectors that the CD prefetchers and the audio CD navigator share. Sector 0
// lies at 00:02:00 (the two-second pre-gap), so every time at or below 150
// frames is sector 0.
#pragma once

#include "util/types.h"

inline constexpr u32 kCdFramesPerSecond = 75;
inline constexpr u32 kCdFramesPerMinute = 4500;
inline constexpr u32 kCdPregapFrames = 150;

constexpr u32 CdFrames(u32 m, u32 s, u32 f) { return m * kCdFramesPerMinute + s * kCdFramesPerSecond + f; }

constexpr u32 CdSectorFromFrames(u32 frames) {
    return frames <= kCdPregapFrames ? 0 : frames - kCdPregapFrames;
}

// msf: minutes in bits 16-23, seconds in 8-15, frames in 0-7.
constexpr u32 CdSectorFromMsf(u32 msf) {
    return CdSectorFromFrames(CdFrames(msf >> 16 & 0xFF, msf >> 8 & 0xFF, msf & 0xFF));
}

constexpr u32 CdMsfFromSector(u32 sector) {
    const u32 f = sector + kCdPregapFrames;
    return (f / kCdFramesPerMinute) << 16 | (f / kCdFramesPerSecond % 60) << 8 | f % kCdFramesPerSecond;
}

// Whole seconds of a time (frames of the last second dropped).
constexpr u32 CdSecondsOfMsf(u32 m, u32 s, u32 f) { return m * 60 + s + f / kCdFramesPerSecond; }

// Whole seconds of the time at which a sector lies (pre-gap included).
constexpr u32 CdSecondsOfSector(u32 sector) {
    const u32 f = sector + kCdPregapFrames;
    return f / kCdFramesPerMinute * 60 + f % kCdFramesPerMinute / kCdFramesPerSecond;
}

// BCD bytes of the TOC and of the Video CD files: two decimal digits, high nibble first.
constexpr bool CdBcdValid(u8 bcd) { return (bcd >> 4) < 10 && (bcd & 0xF) < 10; }
constexpr u8 CdBcdToBin(u8 bcd) { return static_cast<u8>((bcd >> 4) * 10 + (bcd & 0xF)); }
// 0xFF for 100 and above, which two digits cannot hold.
constexpr u8 CdBinToBcd(u8 value) {
    return value < 100 ? static_cast<u8>((value / 10) << 4 | value % 10) : 0xFF;
}

static_assert(CdBcdToBin(0x59) == 59 && CdBinToBcd(99) == 0x99 && CdBinToBcd(100) == 0xFF &&
              !CdBcdValid(0x5A));
static_assert(CdSectorFromMsf(0x000200) == 0 && CdSectorFromMsf(0x000201) == 1);
static_assert(CdMsfFromSector(0) == 0x000200 && CdSecondsOfSector(0) == 2);
