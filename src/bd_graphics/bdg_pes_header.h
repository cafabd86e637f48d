// What the PG and IG inputs share of a PES packet header that arrives in
// pieces of any size: gathering its bytes and reading its fields. Each input
// keeps its own log lines for what it refuses.
#pragma once

#include "util/types.h"

// Packet length (2), flags (2), header data length (1); then up to 255
// bytes of header data.
constexpr u32 kPesFixedHeaderBytes = 5;
constexpr u32 kPesLongestHeaderBytes = kPesFixedHeaderBytes + 255;

// The header bytes gathered so far; all zero but `needed`
// (kPesFixedHeaderBytes) at each start code.
struct PesHeaderAssembly {
    u8 bytes[kPesLongestHeaderBytes];
    u32 read;
    u32 needed;
};

enum class PesHeaderStep { NeedMore, Complete, Broken };

// Takes from `data` what the header still needs. Broken when nothing is
// expected, which a header data length of 0 also gives.
PesHeaderStep PesAssembleHeader(PesHeaderAssembly& header, const u8*& data, u32& left);

struct PesHeaderFields {
    u32 packetLength;
    u32 headerDataLength;
    u8 flags;  // the byte of the data-alignment bit
    u8 ptsDtsFlags;
    u32 pts;  // 45 kHz; 0 when absent
    u32 dts;
    u32 payloadLeft;  // 0 when the header is longer than its packet
};

// The fields of a complete header; false when its header data is longer
// than its packet.
bool PesReadHeader(const PesHeaderAssembly& header, PesHeaderFields* out);
