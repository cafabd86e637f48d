// Transport packets: where the payload starts, the PCR of an adaptation
// field, and the byte orders of PSI headers.
#include <span>
#include <utility>

#include "mpg_headers.h"
#include "util/bit_reader.h"
#include "util/pes.h"
#include "util/log.h"

namespace {
constexpr std::size_t kTsHeaderBytes = 4;
constexpr u8 kPcrFlag = 0x10;
constexpr u8 kPcrFieldLength = 7;  // the flags byte and the six PCR bytes
constexpr std::size_t kPcrBytes = 6;

// A header too short for all of its swaps is left as it was.
bool Fits(const u8* h, u32 length, u32 needed) { return h && length >= needed; }
void Swap(u8* h, int a, int b) { std::swap(h[a], h[b]); }
}  // namespace

extern "C" {

// An adaptation-field length is the packet's own word: one that would put
// the payload past the packet's 188 bytes answers "no payload" rather than a
// pointer beyond it.
const u8* MpgGetPayload(const u8* packet, u32 length) {
    if (!packet || length < MPG_TRANSPORT_PACKET_BYTES) return nullptr;
    const u32 control = (packet[3] >> 4) & 0x3u;
    switch (control) {
        case 1:
            return packet + kTsHeaderBytes;
        case 3: {
            const u32 after = kTsHeaderBytes + 1 + packet[kTsHeaderBytes];
            return packet + (after < MPG_TRANSPORT_PACKET_BYTES ? after : MPG_TRANSPORT_PACKET_BYTES);
        }
        case 2:
            return packet + MPG_TRANSPORT_PACKET_BYTES;
        default:
            AppLog("MpgGetPayload:A Field = %d\n", static_cast<int>(control));
            return packet;
    }
}

u32 MpgGetPCR(const u8* field, u32 length) {
    if (!field || length < 2 + kPcrBytes) return MPG_NO_CLOCK;
    if (field[0] < kPcrFieldLength || !(field[1] & kPcrFlag)) return MPG_NO_CLOCK;
    BitReader in(std::span(field + 2, kPcrBytes));
    return PtsLow32(in.read64(33));
}

void MpgConvertPSIHeader(u8* h, u32 length) {
    if (Fits(h, length, 3)) Swap(h, 1, 2);
}
void MpgConvertPATHeader(u8* h, u32 length) {
    if (Fits(h, length, 2)) Swap(h, 0, 1);
}
void MpgConvertPASNumber(u8* h, u32 length) {
    if (!Fits(h, length, 4)) return;
    Swap(h, 0, 1);
    Swap(h, 2, 3);
}
void MpgConvertPMTHeader(u8* h, u32 length) {
    if (!Fits(h, length, 9)) return;
    Swap(h, 0, 1);
    Swap(h, 5, 6);
    Swap(h, 7, 8);
}
void MpgConvertPidDescriptor(u8* h, u32 length) {
    if (!Fits(h, length, 5)) return;
    Swap(h, 1, 2);
    Swap(h, 3, 4);
}
void MpgConvertTransportHeader(u8*, u32) {}

}  // extern "C"
