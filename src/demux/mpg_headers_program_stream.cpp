// Pack, system and PES headers and the private-stream-1 sub-stream header, as
// MPEG-2 program streams and DVD-Video lay them out.
#include <cstring>
#include <span>

#include "mpg_headers.h"
#include "mpg_headers_internal.h"
#include "util/byte_reader.h"

namespace {

constexpr std::size_t kPackHeaderBytes = 14;   // to the stuffing-length byte, inclusive
constexpr std::size_t kPacketPrefixBytes = 6;  // start code and packet length
constexpr std::size_t kPesHeaderBytes = 9;     // up to the header data length, inclusive
constexpr std::size_t kClockBytes = 5;
constexpr u8 kPtsFlags = 0x80;  // of the second flags byte: '10' PTS only, '11' PTS and DTS
constexpr u8 kDtsFlags = 0xC0;
constexpr std::size_t kSubStreamHeaderBytes = 4;
constexpr std::size_t kLpcmHeaderBytes = 3;

bool HasNoPesHeader(u32 code) { return code == MPG_PADDING_STREAM_CODE || code == MPG_PRIVATE_STREAM_2_CODE; }

u32 PacketLength(const u8* p) { return static_cast<u32>(p[4]) << 8 | p[5]; }

// The PES clock at p + 9 + `at` when the second flags byte has all of `flags`.
u32 PesClock(const u8* p, u8 flags, std::size_t at) {
    if (HasNoPesHeader(MpgShowStart(p)) || (p[7] & flags) != flags) return MPG_NO_CLOCK;
    BitReader in(std::span(p + kPesHeaderBytes + at, kClockBytes));
    in.skip(4);  // '0010', '0011' or '0001'
    return MpgReadSplitClock32(in);
}

}  // namespace

extern "C" {

const u8* MpgReadPack(tagMPG_PACK* record, const u8* p) {
    std::memcpy(record->bytes, p, sizeof record->bytes);
    return p + kPackHeaderBytes + MpgGetPackStuffingLength(record);
}

u32 MpgGetPackStuffingLength(const tagMPG_PACK* record) { return record->bytes[13] & 0x07u; }

u32 MpgGetPackSCR32(const tagMPG_PACK* record) {
    BitReader in(std::span(record->bytes).subspan(4, 5));
    in.skip(2);  // '01'
    return MpgReadSplitClock32(in);
}

const u8* MpgReadPESHdr(tagMPG_PES_HDR* record, const u8* p) {
    ByteReader in(std::span(p, kPacketPrefixBytes));
    *record = {};
    record->startCode = in.be32();
    record->packetLength = in.be16();
    if (HasNoPesHeader(record->startCode)) return p + kPacketPrefixBytes;
    record->flags1 = p[6];
    record->flags2 = p[7];
    record->headerDataLength = p[8];
    return p + kPesHeaderBytes + record->headerDataLength;
}

u32 MpgGetPESPTS32(const u8* p) { return PesClock(p, kPtsFlags, 0); }

u32 MpgGetPESDTS32(const u8* p) { return PesClock(p, kDtsFlags, kClockBytes); }

const u8* MpgSkipPacket(u32 code, const u8* p) {
    if (code == MPG_PACK_START_CODE) return p + kPackHeaderBytes + (p[13] & 0x07u);
    const u8* q = p + kPacketPrefixBytes + PacketLength(p);
    if (code == MPG_SYSTEM_HEADER_CODE)
        while (*q & 0x80) q += 3;
    return q;
}

const u8* MpgReadPS1Hdr(tagMPG_PS1_HDR* record, const u8* p) {
    ByteReader in(std::span(p, kSubStreamHeaderBytes));
    *record = {};
    record->subStreamId = in.be8();
    record->frameCount = in.be8();
    record->firstAccessUnit = in.be16();
    if ((record->subStreamId & 0xF0) != 0xA0) return p + kSubStreamHeaderBytes;
    std::memcpy(record->lpcm, p + kSubStreamHeaderBytes, kLpcmHeaderBytes);
    return p + kSubStreamHeaderBytes + kLpcmHeaderBytes;
}

}  // extern "C"
