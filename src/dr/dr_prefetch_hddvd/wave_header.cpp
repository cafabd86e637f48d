/*
 * Walks the RIFF chunks until the data chunk and accepts the file only if a usable format chunk
 * came before it. The output is written on success alone, so callers may not rely on it after
 * false.
 */
#include "dr/dr_prefetch_hddvd/wave_header.h"

#include <algorithm>

#include "util/byte_reader.h"

namespace {

// Packs the letters in big-endian order to match be32, so "RIFF" becomes 0x52494646; the sizes
// beside the tags are little-endian.
constexpr u32 Tag(const char (&t)[5]) {
    return static_cast<u32>(t[0]) << 24 | static_cast<u32>(t[1]) << 16 | static_cast<u32>(t[2]) << 8 |
           static_cast<u32>(t[3]);
}
constexpr u16 kLinearPcm = 1;
constexpr u32 kFormatBytes = 16;

}  // namespace

bool drReadWaveHeader(std::span<const u8> bytes, u64 fileSize, tagWaveHeader& out) {
    ByteReader in(bytes);
    if (in.be32() != Tag("RIFF")) return false;
    in.skip(4);
    if (in.be32() != Tag("WAVE") || !in.ok()) return false;
    tagWaveHeader h{};
    bool format = false;
    while (in.ok() && in.left() >= 8) {
        const u32 id = in.be32();
        const u32 size = in.le32();
        if (id == Tag("fmt ")) {
            if (size < kFormatBytes) return false;
            // The separate reader leaves `in` at the chunk's start, so the skip below works by the
            // declared size, even when that exceeds 16.
            ByteReader f = in.sub(in.pos(), kFormatBytes);
            h.format = f.le16();
            h.channels = f.le16();
            h.rate = f.le32();
            f.skip(6);
            h.bits = f.le16();
            if (!f.ok()) return false;
            format = true;
        } else if (id == Tag("data")) {
            if (!format || h.format != kLinearPcm || h.channels < 1 || h.channels > 8 || h.rate == 0 ||
                (h.bits != 8 && h.bits != 16 && h.bits != 24) || in.pos() > fileSize)
                return false;
            h.dataPosition = static_cast<u32>(in.pos());
            // In a 1,000-byte file with samples from byte 44, a claimed 5,000 becomes 956.
            h.dataLength = static_cast<u32>(std::min<u64>(size, fileSize - in.pos()));
            out = h;
            return true;
        }
        // Chunks are padded to an even size.
        const u64 step = u64{size} + (size & 1);
        if (step > in.left()) return false;
        in.skip(static_cast<std::size_t>(step));
    }
    return false;
}
