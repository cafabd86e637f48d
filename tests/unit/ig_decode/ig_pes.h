// IG PES packets for the input tests: data-aligned private stream 1, bounded
// or of unbounded length (0xFFFF), and the IG segment headers the input
// looks ahead at.
#pragma once

#include "fixtures/bd_pes_writer.h"
#include "util/types.h"

namespace igpes {

using bdpes::Append;
using bdpes::Bytes;
using bdpes::Segment;
using bdpes::Stamp;

struct Header {
    int pts = -1;  // 45 kHz; -1 none
    int dts = -1;
    bool aligned = true;
    bool unbounded = false;     // PES packet length 0xFFFF
    int headerDataLength = -1;  // as written; -1: what the stamps need
};

inline Bytes HeaderData(const Header& h) {
    Bytes data;
    if (h.pts >= 0) Append(data, Stamp(static_cast<u32>(h.pts), h.dts >= 0 ? 3 : 2));
    if (h.pts >= 0 && h.dts >= 0) Append(data, Stamp(static_cast<u32>(h.dts), 1));
    return data;
}

// Payload bytes an unbounded packet with this header carries.
inline u32 UnboundedPayload(const Header& h) { return 0xFFFF - 3 - static_cast<u32>(HeaderData(h).size()); }

inline Bytes Packet(const Bytes& payload, const Header& h = {}) {
    return bdpes::Packet(payload, {.flags1 = static_cast<u8>(h.aligned ? 0x84 : 0x80),
                                   .pts = h.pts,
                                   .dts = h.dts,
                                   .headerDataLength = h.headerDataLength,
                                   .packetLength = h.unbounded ? 0xFFFF : -1});
}

// The first 14 bytes of an object (length counts from the width) and the 7
// of its continuations.
inline Bytes ObjectStart(u16 id, u8 sequence, u32 dataLength, u16 width, u16 height) {
    return {0x15,
            0xFF,
            0xFF,
            static_cast<u8>(id >> 8),
            static_cast<u8>(id),
            0,
            sequence,
            static_cast<u8>(dataLength >> 16),
            static_cast<u8>(dataLength >> 8),
            static_cast<u8>(dataLength),
            static_cast<u8>(width >> 8),
            static_cast<u8>(width),
            static_cast<u8>(height >> 8),
            static_cast<u8>(height)};
}
inline Bytes ObjectContinuation(u16 id, u8 sequence) {
    return {0x15, 0xFF, 0xFF, static_cast<u8>(id >> 8), static_cast<u8>(id), 0, sequence};
}

// The first 15 bytes of a composition (video and composition descriptors,
// sequence byte, 24-bit data length) and the 12 of its continuations.
inline Bytes CompositionStart(u8 sequence, u32 dataLength) {
    return {0x18,
            0xFF,
            0xFF,
            0x07,
            0x80,
            0x04,
            0x38,
            0x40,
            0,
            1,
            0x80,
            sequence,
            static_cast<u8>(dataLength >> 16),
            static_cast<u8>(dataLength >> 8),
            static_cast<u8>(dataLength)};
}
inline Bytes CompositionContinuation(u8 sequence) {
    return {0x18, 0xFF, 0xFF, 0x07, 0x80, 0x04, 0x38, 0x40, 0, 1, 0x80, sequence};
}

inline Bytes Pattern(u32 count, u32 seed) {
    Bytes b(count);
    for (u32 i = 0; i < count; ++i) b[i] = static_cast<u8>(i * 7 + seed);
    return b;
}

}  // namespace igpes
