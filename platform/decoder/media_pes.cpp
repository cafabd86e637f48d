// The one PES header writer: the packetizer's, and the repackager's for every
// packet it hands out, so that a header is laid out here only.
#include <cstring>

#include "decoder/bmedia.h"

namespace {

// The PES length field counts from after itself; it cannot say more than this.
constexpr size_t kMaxPacketLength = 0xFFFF;
constexpr size_t kOptionalHeaderBytes = 3;  // two flag bytes and the header data length
constexpr size_t kPtsBytes = 5;

// '0010' and the 33-bit stamp spread over 3, 15 and 15 bits, each followed by a
// marker bit. The 32 bits given are the low 32 of the stamp; the 33rd is 0.
void WritePts(u8* out, u32 pts) {
    const u64 v = pts;
    out[0] = static_cast<u8>(0x20 | ((v >> 29) & 0x0E) | 1);
    out[1] = static_cast<u8>(v >> 22);
    out[2] = static_cast<u8>(((v >> 14) & 0xFE) | 1);
    out[3] = static_cast<u8>(v >> 7);
    out[4] = static_cast<u8>(((v << 1) & 0xFE) | 1);
}

}  // namespace

extern "C" {

void bmedia_pes_info_init(bmedia_pes_info* info, u8 stream_id) {
    if (!info) return;
    std::memset(info, 0, sizeof *info);
    info->stream_id = stream_id;
}

size_t bmedia_pes_header_init(u8* header, size_t payload_length, const bmedia_pes_info* info) {
    if (!header || !info) return 0;
    const size_t stamps = info->pts_valid ? kPtsBytes : 0;
    const size_t after_length = kOptionalHeaderBytes + stamps + payload_length;
    // A packet too long for the field says 0, "unbounded", which decoders
    // accept for video; the repackager cuts other streams below the limit.
    const u16 length = after_length > kMaxPacketLength ? 0 : static_cast<u16>(after_length);
    header[0] = 0;
    header[1] = 0;
    header[2] = 1;
    header[3] = info->stream_id;
    header[4] = static_cast<u8>(length >> 8);
    header[5] = static_cast<u8>(length);
    header[6] = 0x80;  // the MPEG-2 form, nothing else flagged
    header[7] = info->pts_valid ? 0x80 : 0x00;
    header[8] = static_cast<u8>(stamps);
    if (info->pts_valid) WritePts(header + 9, info->pts);
    return 9 + stamps;
}

}  // extern "C"
