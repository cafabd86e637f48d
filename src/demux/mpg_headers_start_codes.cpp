// Start-code searches over a buffer with an end or a length.
#include <cstddef>
#include <span>

#include "mpg_headers.h"
#include "util/byte_reader.h"

extern "C" {

u32 MpgShowStart(const u8* p, u32 length) {
    ByteReader in(std::span(p, p ? length : 0));
    return in.be32();
}

u32 MpgShowSyncCode(const u8* p, u32 length) { return MpgShowStart(p, length); }

const u8* MpgSkipStart(const u8* p) { return p + 4; }

// A match needs its whole 32-bit code before end, since callers read it next.
const u8* MpgFindStart(const u8* p, const u8* end) {
    if (p >= end || end - p < 4) return end;
    const u8* q = p;
    for (; end - q >= 4; ++q)
        if (q[0] == 0 && q[1] == 0 && q[2] == 1) return q;
    return q;
}

// The length is taken whole: a payload buffer of 48 KiB is searched to its end.
const u8* MpgFindStartCode(const u8* p, u32 length, u32 code) {
    if (code == 0) return nullptr;
    const u8* const end = p + length;
    for (const u8* q = MpgFindStart(p, end); end - q >= 4; q = MpgFindStart(q + 1, end))
        if (MpgShowStart(q, 4) == code) return q;
    return p;
}

u32 MpgIsPes(u32 code) {
    switch (code) {
        case MPG_PACK_START_CODE:
        case MPG_SYSTEM_HEADER_CODE:
        case MPG_PRIVATE_STREAM_1_CODE:
        case MPG_PADDING_STREAM_CODE:
        case MPG_PRIVATE_STREAM_2_CODE:
        case 0x1C0u:
        case 0x1E0u:
            return 1;
        default:
            return 0;
    }
}

}  // extern "C"
