// A tiny program-stream writer for the demultiplexer's tests: pack headers,
// system headers and PES packets of MPEG-2 and MPEG-1, built byte by byte so
// that a test can break exactly the field it is about.
#pragma once

#include <initializer_list>
#include <optional>
#include <vector>

#include "util/types.h"

namespace pswriter {

using Bytes = std::vector<u8>;

inline void Put(Bytes& out, std::initializer_list<u8> bytes) { out.insert(out.end(), bytes); }
inline void Put(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
inline void Put16(Bytes& out, u32 value) { Put(out, {static_cast<u8>(value >> 8), static_cast<u8>(value)}); }
inline void StartCode(Bytes& out, u8 id) { Put(out, {0x00, 0x00, 0x01, id}); }

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) Put(out, p);
    return out;
}

// A payload whose bytes say where they are: 0x10, 0x11, ... (no 00 00 01 in it).
inline Bytes Payload(u32 n, u8 first = 0x10) {
    Bytes out(n);
    for (u32 i = 0; i < n; ++i) out[i] = static_cast<u8>(first + i % 0xE0);
    return out;
}

// The five bytes of a 33-bit timestamp behind a four-bit prefix.
inline Bytes Stamp(u8 prefix, u64 value) {
    return {static_cast<u8>(prefix << 4 | ((value >> 29) & 0x0E) | 1), static_cast<u8>(value >> 22),
            static_cast<u8>(((value >> 14) & 0xFE) | 1), static_cast<u8>(value >> 7),
            static_cast<u8>(((value << 1) & 0xFE) | 1)};
}

// MPEG-2 pack header: marker bits 01, `stuffing` stuffing bytes (0 to 7).
inline Bytes Pack2(u8 stuffing = 0, u8 first = 0x44) {
    Bytes out;
    StartCode(out, 0xBA);
    Put(out, {first, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, static_cast<u8>(0xF8 | stuffing)});
    for (u8 i = 0; i < stuffing; ++i) out.push_back(0xFF);
    return out;
}

// MPEG-1 pack header: 0010 in the top four bits, eight bytes.
inline Bytes Pack1(u8 first = 0x21) {
    Bytes out;
    StartCode(out, 0xBA);
    Put(out, {first, 0x00, 0x01, 0x00, 0x01, 0x80, 0x1B, 0x91});
    return out;
}

inline Bytes SystemHeader(u32 length = 12) {
    Bytes out;
    StartCode(out, 0xBB);
    Put16(out, length);
    Put(out, Payload(length, 0x80));
    return out;
}

// A packet skipped by its length (padding 0xBE, program stream map 0xBC).
inline Bytes Skipped(u8 id, u32 length) {
    Bytes out;
    StartCode(out, id);
    Put16(out, length);
    for (u32 i = 0; i < length; ++i) out.push_back(0xFF);
    return out;
}

struct Pes {
    u8 streamId = 0xE0;
    std::optional<u64> pts;
    std::optional<u64> dts;
    u32 extraHeader = 0;          // header bytes after the timestamps
    std::optional<u8> subStream;  // private stream 1: the sub-stream id
    Bytes subHeader;              // private stream 1: the bytes after it
    Bytes payload;
    u8 marker = 0x80;                 // the byte after the length: 10 in its top bits
    std::optional<u32> headerLength;  // replaces the computed header length
    std::optional<u32> packetLength;  // replaces the computed packet length
};

// An MPEG-2 PES packet.
inline Bytes Pes2(const Pes& p) {
    Bytes header;
    u8 flags = 0;
    if (p.pts && p.dts) {
        flags = 0xC0;
        Put(header, Stamp(0x3, *p.pts));
        Put(header, Stamp(0x1, *p.dts));
    } else if (p.pts) {
        flags = 0x80;
        Put(header, Stamp(0x2, *p.pts));
    }
    for (u32 i = 0; i < p.extraHeader; ++i) header.push_back(0xFF);
    Bytes body;
    Put(body, {p.marker, flags, static_cast<u8>(p.headerLength.value_or(static_cast<u32>(header.size())))});
    Put(body, header);
    if (p.subStream) body.push_back(*p.subStream);
    Put(body, p.subHeader);
    Put(body, p.payload);
    Bytes out;
    StartCode(out, p.streamId);
    Put16(out, p.packetLength.value_or(static_cast<u32>(body.size())));
    Put(out, body);
    return out;
}

// An MPEG-1 packet: stuffing, an optional STD buffer field, then the timestamps.
inline Bytes Pes1(u8 streamId, const Bytes& payload, std::optional<u64> pts = {}, std::optional<u64> dts = {},
                  u32 stuffing = 0, bool stdBuffer = false) {
    Bytes body(stuffing, 0xFF);
    if (stdBuffer) Put(body, {0x60, 0x2E});
    if (pts && dts) {
        Put(body, Stamp(0x3, *pts));
        Put(body, Stamp(0x1, *dts));
    } else if (pts) {
        Put(body, Stamp(0x2, *pts));
    } else {
        body.push_back(0x0F);
    }
    Put(body, payload);
    Bytes out;
    StartCode(out, streamId);
    Put16(out, static_cast<u32>(body.size()));
    Put(out, body);
    return out;
}

// Private stream 2: the sub-stream id, then the data.
inline Bytes Private2(u8 subStream, const Bytes& data) {
    Bytes out;
    StartCode(out, 0xBF);
    Put16(out, static_cast<u32>(data.size() + 1));
    out.push_back(subStream);
    Put(out, data);
    return out;
}

// A DVD navigation pack of 2,048 bytes: pack header, system header, the PCI
// packet (sub-stream 0x00) and the DSI packet (0x01).
inline Bytes NavPack(u8 fill = 0x20) {
    return Concat(
        {Pack2(), SystemHeader(18), Private2(0x00, Payload(979, fill)), Private2(0x01, Payload(1017, fill))});
}

}  // namespace pswriter
