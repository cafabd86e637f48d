// Pack, system and PES headers and the private-stream-1 sub-stream header, as
// MPEG-2 program streams and DVD-Video lay them out.
#include <algorithm>
#include <cstring>
#include <span>

#include "mpg_headers.h"
#include "util/byte_reader.h"
#include "util/pes.h"

namespace {

// Pulls fields out of a header at the front of the caller's bytes and works out where the header
// or packet ends. The Read functions zero the caller's record first and answer null when the bytes
// are too few, so a failed read leaves zeros behind. The PES clock getters answer MPG_NO_CLOCK
// when there is no stamp to give. No state is kept between calls.
constexpr std::size_t kPackHeaderBytes = 14;  // to the stuffing-length byte, inclusive
constexpr std::size_t kSubStreamHeaderBytes = 4;
constexpr std::size_t kLpcmHeaderBytes = 3;

// In packets with these two codes the payload follows the length field directly, so its bytes must
// not be taken for flags or stamps.
bool HasNoPesHeader(u32 code) { return code == MPG_PADDING_STREAM_CODE || code == MPG_PRIVATE_STREAM_2_CODE; }

PesView View(const u8* p, u32 length) { return PesView(std::span(p, p ? length : 0)); }

}  // namespace

extern "C" {

// The record holds 16 bytes, two more than a pack header without stuffing: a
// pack at the end of the bytes given is read with the rest of its record 0.
const u8* MpgReadPack(tagMPG_PACK* record, const u8* p, u32 length) {
    *record = {};
    if (!p || length < kPackHeaderBytes) return nullptr;
    std::memcpy(record->bytes, p, std::min<std::size_t>(length, sizeof record->bytes));
    // The low three bits of byte 13 count the stuffing: 0xFB gives 3, so the header takes 17 bytes
    // and a shorter input fails.
    const std::size_t header = kPackHeaderBytes + MpgGetPackStuffingLength(record);
    if (header > length) {
        *record = {};
        return nullptr;
    }
    return p + header;
}

u32 MpgGetPackStuffingLength(const tagMPG_PACK* record) { return record->bytes[13] & 0x07u; }

u32 MpgGetPackSCR32(const tagMPG_PACK* record) {
    BitReader in(std::span(record->bytes).subspan(4, 5));
    in.skip(2);  // '01'
    return PtsLow32(ReadMarkedClock33(in));
}

const u8* MpgReadPESHdr(tagMPG_PES_HDR* record, const u8* p, u32 length) {
    *record = {};
    const PesView pes = View(p, length);
    const bool bare = HasNoPesHeader(pes.startCode());
    // A bare packet needs no more than its prefix; its flags and header length stay 0 in the
    // record.
    if (length < (bare ? PesView::kPrefixBytes : PesView::kFixedHeaderBytes)) return nullptr;
    record->startCode = pes.startCode();
    record->packetLength = pes.packetLength();
    if (bare) return p + PesView::kPrefixBytes;
    record->flags1 = pes.flags1();
    record->flags2 = pes.flags2();
    record->headerDataLength = pes.headerDataLength();
    return p + PesView::kFixedHeaderBytes + record->headerDataLength;
}

u32 MpgGetPESPTS32(const u8* p, u32 length) {
    const PesView pes = View(p, length);
    return !HasNoPesHeader(pes.startCode()) && pes.hasPts() ? PtsLow32(pes.pts()) : MPG_NO_CLOCK;
}

u32 MpgGetPESDTS32(const u8* p, u32 length) {
    const PesView pes = View(p, length);
    return !HasNoPesHeader(pes.startCode()) && pes.hasDts() ? PtsLow32(pes.dts()) : MPG_NO_CLOCK;
}

const u8* MpgSkipPacket(u32 code, const u8* p, u32 length) {
    if (!p) return nullptr;
    if (code == MPG_PACK_START_CODE) {
        if (length < kPackHeaderBytes) return nullptr;
        return p + kPackHeaderBytes + (p[13] & 0x07u);
    }
    const PesView pes = View(p, length);
    if (length < PesView::kPrefixBytes) return nullptr;
    const u8* q = p + pes.packetBytes();
    if (code == MPG_SYSTEM_HEADER_CODE) {
        // The packet's own length may already have put q past end, and the test keeps the loop
        // from reading there. The steps of three stop at a byte with its top bit clear, such as
        // the first 0x00 of a start code.
        const u8* const end = p + length;
        while (q < end && (*q & 0x80)) q += 3;
    }
    return q;
}

const u8* MpgReadPS1Hdr(tagMPG_PS1_HDR* record, const u8* p, u32 length) {
    *record = {};
    ByteReader in(std::span(p, p ? length : 0));
    tagMPG_PS1_HDR fresh{};
    fresh.subStreamId = in.be8();
    fresh.frameCount = in.be8();
    fresh.firstAccessUnit = in.be16();
    // Ids 0xA0 to 0xAF have three more header bytes, so the answer is p + 7 instead of p + 4.
    const bool lpcm = (fresh.subStreamId & 0xF0) == 0xA0;
    if (lpcm) std::ranges::copy(in.bytes(kLpcmHeaderBytes), fresh.lpcm);
    if (!in.ok()) return nullptr;
    *record = fresh;
    return p + kSubStreamHeaderBytes + (lpcm ? kLpcmHeaderBytes : 0);
}

}  // extern "C"
