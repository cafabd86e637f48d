// The DivX prefetcher's assembly of subtitles that come in pieces, over
// arbitrary sequences of pieces. The input is a run of records: the stream
// word's low byte, the part state (its bits 0-1; bit 7 set claims a length
// of almost 4 GiB for the piece, as a damaged file might, with no bytes
// behind it), a 16-bit little-endian length and that many bytes (fewer at
// the input's end). Every subtitle sent must be whole: no more than the
// slot holds, its stream number without the flag bits, every byte readable.
#include <cstdint>
#include <cstdlib>

#include "dr/dr_prefetch_repackaged_pes/dr_prefetch_divx.h"
#include "quiet_log.h"

namespace {

i32 Sink(void*, const u8* data, u32 length, u32 stream) {
    if (length > kDivxMultipartBytes || (stream & 0xD0) != 0) std::abort();
    volatile u32 sum = 0;
    for (u32 i = 0; i < length; ++i) sum = sum + data[i];
    return static_cast<i32>(length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    DivxSubtitleAssembly assembly;
    size_t at = 0;
    while (at + 4 <= size) {
        const u8 stream = data[at];
        const u8 flags = data[at + 1];
        u32 length = static_cast<u32>(data[at + 2] | data[at + 3] << 8);
        at += 4;
        if (length > size - at) length = static_cast<u32>(size - at);
        const auto part = static_cast<bdvd_repackage_st_state>(flags & 3);
        // A whole subtitle goes straight on with its length: only pieces may
        // claim more than they carry, which the slot's limit must refuse.
        const bool huge = (flags & 0x80) && part != bdvd_repackage_st_whole;
        const i32 taken =
            assembly.Receive(data + at, huge ? 0xFFFFFFF0u : length, stream, part, &Sink, nullptr);
        // -1 only when sending failed, which the sink never does.
        if (taken == -1) std::abort();
        at += length;
        if (assembly.Open() > kDivxSubtitleSlots) std::abort();
    }
    return 0;
}
