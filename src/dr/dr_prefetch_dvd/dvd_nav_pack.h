// What the DVD prefetcher reads from a NAV pack: its recognition, the copy of
// its data search information (DSI, big-endian from sector byte 1031 on) and
// the presentation times of its PCI. Every reader takes a whole 2048-byte
// sector, so no offset here can pass its end.
#pragma once

#include "util/types.h"

inline constexpr u32 kDvdSectorBytes = 2048;
inline constexpr u32 kDvdAngles = 9;
inline constexpr u32 kDvdSearchEntries = 42;
inline constexpr u32 kDvdAudioStreams = 8;
inline constexpr u32 kDvdSubpictureStreams = 32;

// Search entries: bits 0-29 are a sector offset from the NAV pack, this value
// of them means there is no such VOBU.
inline constexpr u32 kNoSuchVobu = 0x3FFFFFFF;
inline constexpr u32 kSearchOffsetMask = 0x3FFFFFFF;
inline constexpr u32 kNormalPlaySkip = 20;    // entry 20: the next VOBU
inline constexpr u32 kPreviousVobuSkip = 21;  // entry 21: the previous VOBU; from here on backward

// Seamless category bits: part of an interleaved block, and of an angle block.
inline constexpr u16 kCategoryInterleaved = 0x4000;
inline constexpr u16 kCategoryAngleBlock = 0x2000;

struct tagDVD_ANGLE_ENTRY {
    u32 address;
    u16 size;
};

struct tagDVD_DSI {
    // DSI_GI
    u32 navPackScr;
    u32 navPackLbn;
    u32 vobuEnd;  // sector offsets from the NAV pack
    u32 firstReferenceEnd;
    u32 secondReferenceEnd;
    u32 thirdReferenceEnd;
    u16 vobNumber;
    u8 cellNumber;
    // SML_PBI
    u16 seamlessCategory;
    u32 interleavedUnitEnd;
    u32 nextInterleavedUnitStart;
    u16 nextInterleavedUnitSize;
    u32 vobVideoStartPtm;
    u32 vobVideoEndPtm;
    u32 audioStopPtm[kDvdAudioStreams][2];
    u32 audioGapLength[kDvdAudioStreams][2];
    // SML_AGLI
    tagDVD_ANGLE_ENTRY angles[kDvdAngles];
    // VOBU_SRI, in the standard's order: next video, forward 240 .. 1, next,
    // previous, backward 1 .. 240, previous video.
    u32 search[kDvdSearchEntries];
    // SYNCI
    u16 audioSync[kDvdAudioStreams];
    u32 subpictureSync[kDvdSubpictureStreams];
};

// The presentation times of the PCI, in 90 kHz ticks as stored.
struct tagDVD_PCI_TIMES {
    u32 vobuStartPtm;
    u32 vobuEndPtm;
    u32 sequenceEndPtm;
};

// Both packet headers: PCI (substream 0) at byte 38, DSI (substream 1) at 1024.
bool DvdIsNavPack(const u8* sector);
// The DSI packet header alone.
bool DvdHasDsiHeader(const u8* sector);
// The pack start code 0x000001BA at byte 0.
bool DvdHasPackStart(const u8* sector);
tagDVD_DSI DvdDecodeDsi(const u8* sector);
tagDVD_PCI_TIMES DvdDecodePciTimes(const u8* sector);

// Sector arithmetic that refuses to wrap around: false when the result would
// leave the 32-bit sector range.
inline bool DvdSectorAhead(u32 base, u32 offset, u32& out) {
    if (offset > 0xFFFFFFFFu - base) return false;
    out = base + offset;
    return true;
}
inline bool DvdSectorBehind(u32 base, u32 offset, u32& out) {
    if (offset > base) return false;
    out = base - offset;
    return true;
}
// Moves `current` (at most `last`) on by `step` sectors; false, `current`
// unchanged, when that would pass `last`, which for a `last` of 0xFFFFFFFF is
// also where the sum would wrap around.
inline bool DvdStepWithin(u32& current, u32 step, u32 last) {
    if (step > last - current) return false;
    current += step;
    return true;
}
