// What the DVD-VR prefetcher decides from data it did not make: where a walk
// over the navigator's trick table starts and which sectors each entry reads,
// and whether a read holds program-stream packs. Pure functions, so that they
// can be driven with arbitrary tables and sectors.
//
// Sector numbers are 64-bit here: an entry's start plus its first-reference
// size, or a range's first sector plus its count, can pass 2^32 on a damaged
// table.
#pragma once

#include "core/vrm/vrm_sru.h"
#include "util/types.h"

inline constexpr u32 kVrmSectorBytes = 2048;

// One range of sectors, both ends included; empty when last < first.
struct VrmRange {
    u64 first;
    u64 last;
    bool empty() const { return last < first; }
};

// The entries a walk may use: none for a null table, a null entry array or a
// count of 0.
u32 VrmTrickCount(const VRM_TRICK_TABLE* table);

// The index the walk starts from: forward, the first entry at or above
// `first`; backward, the last entry at or below `last`. -1 when there is none.
i32 VrmTrickStart(const VRM_TRICK_TABLE* table, bool backward, u64 first, u64 last);

// An entry's sectors: its VOBU start up to and including the sector its
// first-reference byte names (the byte counts from the VOBU start, so the
// reference ends at start + byte).
VrmRange VrmTrickRange(const VRM_TRICK_ENTRY& entry);

// The next index of a walk stepping `skip` + 1 entries; -1 once it leaves
// the table.
i32 VrmTrickNext(i32 index, u32 count, bool backward, u32 skip);

// True when every whole sector of the read, and a trailing part sector, opens
// with the pack start code 00 00 01 BA. A VRO file holds nothing but packs,
// so anything else is damage or a read past what was recorded.
bool VrmReadIsPacks(const u8* bytes, u32 size);
