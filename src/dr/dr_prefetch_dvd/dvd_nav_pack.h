// What the DVD prefetcher takes from a NAV pack beside its decoding (one
// decoder for every reader, dvd_navpack/nav_pack.h): the meaning of its
// search entries and seamless category, and the sector arithmetic of the walk.
#pragma once

#include <span>

#include "dvd_navpack/nav_pack.h"
#include "util/types.h"

inline constexpr u32 kDvdSectorBytes = 2048;

// A sector of the walk's buffers, whole.
inline std::span<const u8> DvdSector(const u8* sector) { return {sector, kDvdSectorBytes}; }

// Search entries: bits 0-29 are a sector offset from the NAV pack, this value
// of them means there is no such VOBU.
inline constexpr u32 kNoSuchVobu = 0x3FFFFFFF;
inline constexpr u32 kSearchOffsetMask = 0x3FFFFFFF;
inline constexpr u32 kNormalPlaySkip = kVobuSearchNext;
inline constexpr u32 kPreviousVobuSkip = kVobuSearchPrev;

// Seamless category bits: part of an interleaved block, and of an angle block.
inline constexpr u16 kCategoryInterleaved = 0x4000;
inline constexpr u16 kCategoryAngleBlock = 0x2000;

// What the walk steers by, taken from the DSI of the current VOBU's NAV pack:
// one record for every NAV-pack layout the walk reads (the DVD's, and the HD
// DVD's that replaces its NAV-pack steps).
struct tagVobuSteering {
    u32 vobuEnd;  // sector offsets from the NAV pack
    u32 referenceEnds[3];
    u16 category;             // seamless category bits
    u32 nextInterleavedUnit;  // the offset the last VOBU of its unit names as the next VOBU
    u32 angles[kAngles];      // destination addresses, flag bits included
    u32 search[kVobuSearchEntries];
};

inline tagVobuSteering DvdSteering(const NV_DSI& dsi) {
    tagVobuSteering s{};
    s.vobuEnd = dsi.vobu_ea;
    for (u32 i = 0; i < 3; ++i) s.referenceEnds[i] = dsi.vobu_ref_ea[i];
    s.category = dsi.vob_sml_cat;
    s.nextInterleavedUnit = dsi.nxt_ilvu_sa;
    for (u32 a = 0; a < kAngles; ++a) s.angles[a] = dsi.sml_agli[a].address;
    for (u32 i = 0; i < kVobuSearchEntries; ++i) s.search[i] = dsi.vobu_srch[i];
    return s;
}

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
