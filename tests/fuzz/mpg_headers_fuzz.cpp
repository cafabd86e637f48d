// The start-code searches of the Mpg* readers over arbitrary bytes: each
// answers a position inside its buffer, a found code lies wholly inside it,
// and no earlier start code was passed over. The input is bytes 0-3 the code
// sought (big-endian), byte 4 how much of the rest the length covers (in
// 255ths), then the buffer, copied to an allocation of its own size so that a
// read past it is caught. Then the header readers walk the same buffer from
// each start code found, each called only where its fixed bytes (or, for a
// skip, the packet its length names) lie inside the buffer, and a transport
// packet's payload and PCR are read from each 188-byte slice: every answer
// must point inside what was read, as each reader's contract says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstddef>
#include <vector>

#include "mpg_headers.h"
#include "quiet_log.h"

namespace {

void Check(bool holds) {
    if (!holds) std::abort();
}

bool PrefixAt(const u8* q) { return q[0] == 0 && q[1] == 0 && q[2] == 1; }

// The program-stream and elementary-stream readers at the start code at q.
void ReadHeaders(const u8* q, const u8* end) {
    const std::size_t left = static_cast<std::size_t>(end - q);
    const u32 code = MpgShowStart(q);
    volatile u32 sink = 0;
    if (code == MPG_PACK_START_CODE && left >= sizeof(tagMPG_PACK)) {
        tagMPG_PACK pack;
        const u8* after = MpgReadPack(&pack, q);
        Check(MpgGetPackStuffingLength(&pack) <= 7 && after >= q + 14 && after <= q + 21);
        sink = sink + MpgGetPackSCR32(&pack);
        Check(MpgSkipPacket(code, q) == after);
    } else if (left >= 9 && code > MPG_SYSTEM_HEADER_CODE && code <= 0x1FFu) {  // a PES stream id
        tagMPG_PES_HDR pes;
        const u8* after = MpgReadPESHdr(&pes, q);
        Check(pes.startCode == code);
        const bool bare = code == MPG_PADDING_STREAM_CODE || code == MPG_PRIVATE_STREAM_2_CODE;
        Check(after == q + (bare ? 6 : 9 + pes.headerDataLength));
        // The clocks are read from the header data, when it holds them.
        if (!bare && left >= 9 + 10u) sink = sink + MpgGetPESPTS32(q) + MpgGetPESDTS32(q);
        if (left >= 6 + std::size_t{pes.packetLength}) Check(MpgSkipPacket(code, q) == q + 6 + pes.packetLength);
        if (code == MPG_PRIVATE_STREAM_1_CODE && !bare && static_cast<std::size_t>(after - q) + 7 <= left) {
            tagMPG_PS1_HDR ps1;
            const u8* data = MpgReadPS1Hdr(&ps1, after);
            Check(data == after + ((ps1.subStreamId & 0xF0) == 0xA0 ? 7 : 4));
        }
    }
    tagMPG_SEQ_HDR seq;
    tagMPG_SEQ_EXT ext;
    tagMPG_GOP gop;
    if (left >= 12) Check(MpgReadSeqHdr(&seq, q) == q + 12 && seq.startCode == code);
    if (left >= 10) Check(MpgReadExtSeqHdr(&ext, q) == q + 10 && ext.startCode == code);
    if (left >= 8) Check(MpgReadGop(&gop, q) == q + 8 && gop.startCode == code);
}

void ReadTransport(const u8* p, const u8* end) {
    volatile u32 sink = 0;
    for (const u8* packet = p; end - packet >= static_cast<std::ptrdiff_t>(MPG_TRANSPORT_PACKET_BYTES); packet += MPG_TRANSPORT_PACKET_BYTES) {
        const u8* payload = MpgGetPayload(packet);
        Check(payload >= packet && payload <= packet + MPG_TRANSPORT_PACKET_BYTES);
        if ((packet[3] & 0x20) != 0) sink = sink + MpgGetPCR(packet + 4);
        tagMPG_AC3_SYNC_INFO sync;
        tagMPG_AC3_BSI bsi;
        Check(MpgReadAC3Hdrs(&sync, &bsi, packet) == packet + 7);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 5) return 0;
    const u32 code = MpgShowStart(data);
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
    if (found != p || (end - p >= 4 && PrefixAt(p) && MpgShowStart(p) == code)) {
        Check(end - found >= 4 && PrefixAt(found) && MpgShowStart(found) == code);
        for (const u8* r = p; r < found; ++r) Check(!(PrefixAt(r) && MpgShowStart(r) == code));
    } else {
        for (const u8* r = p; end - r >= 4; ++r) Check(!(PrefixAt(r) && MpgShowStart(r) == code));
    }
    return 0;
}
