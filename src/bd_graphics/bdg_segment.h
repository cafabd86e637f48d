// The header of a graphics segment (type, 16-bit length) read from its unit
// and the body it states, never past the unit.
#pragma once

#include <span>

#include "util/byte_reader.h"
#include "util/types.h"

inline constexpr u32 kBdgSegmentHeaderBytes = 3;

enum class BdgSegmentRead { Ok, Short, PastEnd };

struct BdgSegment {
    u8 type = 0;
    u32 length = 0;  // as stated; for a joined unit the rest of it
    std::span<const u8> body;
};

// The segment at the start of `unit`. Short: fewer bytes than a header (out
// untouched); PastEnd: type and length read, the body would pass the unit.
// A unit joined from several packets keeps its first part's length in its
// header, which counts only that part: its body is the rest of the unit.
[[nodiscard]] inline BdgSegmentRead BdgReadSegment(std::span<const u8> unit, bool joined, BdgSegment& out) {
    ByteReader in(unit);
    const u8 type = in.be8();
    const u16 stated = in.be16();
    if (!in.ok()) return BdgSegmentRead::Short;
    out.type = type;
    out.length = joined ? static_cast<u32>(in.left()) : stated;
    if (out.length > in.left()) return BdgSegmentRead::PastEnd;
    out.body = in.bytes(out.length);
    return BdgSegmentRead::Ok;
}
