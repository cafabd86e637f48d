// The start-code searches of the Mpg* readers over arbitrary bytes: each
// answers a position inside its buffer, a found code lies wholly inside it,
// and no earlier start code was passed over. The input is bytes 0-3 the code
// sought (big-endian), byte 4 how much of the rest the length covers (in
// 255ths), then the buffer, copied to an allocation of its own size so that a
// read past it is caught. Then every header reader is called at each start
// code found with the length left to the buffer's end, and a transport
// packet's payload and PCR are read from each 188-byte slice (the last one
// cut short): a header that does not fit must answer null or no clock, and
// every other answer must point inside what was read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "mpg_headers.h"
#include "quiet_log.h"

namespace {

void Check(bool holds) {
    if (!holds) std::abort();
}

bool PrefixAt(const u8* q) { return q[0] == 0 && q[1] == 0 && q[2] == 1; }

// The program-stream and elementary-stream readers at the start code at q,
// each given the bytes up to the buffer's end: a header that does not fit
// answers null (or no clock), one that fits answers a position inside what it
// read.
void ReadHeaders(const u8* q, const u8* end) {
    const u32 left = static_cast<u32>(end - q);
    const u32 code = MpgShowStart(q, left);
    volatile u32 sink = 0;
    tagMPG_PACK pack;
    if (const u8* after = MpgReadPack(&pack, q, left)) {
        Check(MpgGetPackStuffingLength(&pack) <= 7 && after >= q + 14 && after <= q + 21 && after <= end);
        sink = sink + MpgGetPackSCR32(&pack);
        if (code == MPG_PACK_START_CODE) Check(MpgSkipPacket(code, q, left) == after);
    } else {
        Check(left < 14 + 7);
    }
    tagMPG_PES_HDR pes;
    const u8* after = MpgReadPESHdr(&pes, q, left);
    const bool bare = code == MPG_PADDING_STREAM_CODE || code == MPG_PRIVATE_STREAM_2_CODE;
    if (after) {
        Check(pes.startCode == code);
        Check(after == q + (bare ? 6 : 9 + pes.headerDataLength));
        if (left >= 6 + std::size_t{pes.packetLength} && code != MPG_PACK_START_CODE &&
            code != MPG_SYSTEM_HEADER_CODE)
            Check(MpgSkipPacket(code, q, left) == q + 6 + pes.packetLength);
    } else {
        Check(left < (bare ? 6u : 9u));
    }
    const u32 pts = MpgGetPESPTS32(q, left);
    const u32 dts = MpgGetPESDTS32(q, left);
    if (pts != MPG_NO_CLOCK || dts != MPG_NO_CLOCK) Check(!bare && left >= 9 + 5);
    if (dts != MPG_NO_CLOCK) Check(left >= 9 + 10);
    sink = sink + pts + dts;
    if (after && after <= end) {
        tagMPG_PS1_HDR ps1;
        if (const u8* data = MpgReadPS1Hdr(&ps1, after, static_cast<u32>(end - after)))
            Check(data == after + ((ps1.subStreamId & 0xF0) == 0xA0 ? 7 : 4) && data <= end);
    }
    tagMPG_SEQ_HDR seq;
    tagMPG_SEQ_EXT ext;
    tagMPG_GOP gop;
    const u8* s = MpgReadSeqHdr(&seq, q, left);
    Check(left >= 12 ? s == q + 12 && seq.startCode == code : s == nullptr);
    const u8* x = MpgReadExtSeqHdr(&ext, q, left);
    Check(left >= 10 ? x == q + 10 && ext.startCode == code : x == nullptr);
    const u8* g = MpgReadGop(&gop, q, left);
    Check(left >= 8 ? g == q + 8 && gop.startCode == code : g == nullptr);
}

void ReadTransport(const u8* p, const u8* end) {
    volatile u32 sink = 0;
    for (const u8* packet = p; end - packet >= 4; packet += MPG_TRANSPORT_PACKET_BYTES) {
        const u32 left = static_cast<u32>(end - packet);
        const u8* payload = MpgGetPayload(packet, left);
        if (left < MPG_TRANSPORT_PACKET_BYTES) {
            Check(payload == nullptr);
            break;
        }
        Check(payload >= packet && payload <= packet + MPG_TRANSPORT_PACKET_BYTES);
        if ((packet[3] & 0x20) != 0) sink = sink + MpgGetPCR(packet + 4, MPG_TRANSPORT_PACKET_BYTES - 4);
        tagMPG_AC3_SYNC_INFO sync;
        tagMPG_AC3_BSI bsi;
        Check(MpgReadAC3Hdrs(&sync, &bsi, packet, left) == packet + 7);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 5) return 0;
    const u32 code = MpgShowStart(data, static_cast<u32>(size));
    const size_t bytes = (size - 5) * data[4] / 255;
    std::vector<u8> copy(data + 5, data + 5 + bytes);
    const u8* p = copy.data();
    const u8* end = p + copy.size();

    const u8* q = MpgFindStart(p, end);
    Check(q >= p && q <= end);
    if (end - q >= 4) {
        Check(PrefixAt(q));
    } else {
        Check(q == (copy.size() < 4 ? end : end - 3));
    }
    for (const u8* r = p; r < q && end - r >= 4; ++r) Check(!PrefixAt(r));

    for (const u8* at = q; end - at >= 4; at = MpgFindStart(at + 1, end))
        if (PrefixAt(at)) ReadHeaders(at, end);
    ReadTransport(p, end);

    const u8* found = MpgFindStartCode(p, static_cast<u32>(copy.size()), code);
    if (code == 0) {
        Check(found == nullptr);
        return 0;
    }
    Check(found >= p && found <= end);
    if (found != p || (end - p >= 4 && PrefixAt(p) && MpgShowStart(p, 4) == code)) {
        Check(end - found >= 4 && PrefixAt(found) && MpgShowStart(found, 4) == code);
        for (const u8* r = p; r < found; ++r) Check(!(PrefixAt(r) && MpgShowStart(r, 4) == code));
    } else {
        for (const u8* r = p; end - r >= 4; ++r) Check(!(PrefixAt(r) && MpgShowStart(r, 4) == code));
    }
    return 0;
}
