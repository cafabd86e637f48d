// Walks the program stream of each payload pack by pack and packet by packet
// (never by searching for start codes inside packet data, where audio bytes
// could look like one) and keeps each video packet's time stamp.
#include "pe/pe_consumer_vcd/vcd_presented_sectors.h"

#include <algorithm>

#include "util/pes.h"

namespace {

constexpr u8 kPackStart = 0xBA;
constexpr u8 kEndCode = 0xB9;
constexpr u8 kFirstVideo = 0xE0;
constexpr u8 kLastVideo = 0xEF;

bool StartCodeAt(std::span<const u8> b, size_t at) {
    return at + 4 <= b.size() && b[at] == 0 && b[at + 1] == 0 && b[at + 2] == 1 && b[at + 3] >= kEndCode;
}

// The five bytes of a stamp at `at`; the callers checked that they are there.
u64 Pts(std::span<const u8> b, size_t at) {
    ByteReader in(b.subspan(at, 5));
    return ReadPesTimeStamp(in);
}

// The PTS of the video packet whose header starts at `at` (MPEG-1 or MPEG-2
// syntax), within `end`.
std::optional<u64> PacketPts(std::span<const u8> b, size_t at, size_t end) {
    size_t p = at + 6;
    if (p < end && (b[p] & 0xC0) == 0x80) {  // MPEG-2 header
        if (p + 8 > end || !(b[p + 1] & 0x80)) return std::nullopt;
        return Pts(b, p + 3);
    }
    while (p < end && b[p] == 0xFF) ++p;                   // stuffing
    if (p < end && (b[p] & 0xC0) == 0x40) p += 2;          // STD buffer
    if (p + 5 > end || (b[p] & 0xE0) != 0x20) return std::nullopt;  // '0010' or '0011'
    return Pts(b, p);
}

}  // namespace

void VcdPresentedSectors::Clear() {
    next_ = 0;
    count_ = 0;
}

void VcdPresentedSectors::Add(u64 pts90, u32 sector) {
    stamps_[next_] = {pts90 & kPesClockMask, sector};
    next_ = (next_ + 1) % kStamps;
    if (count_ < kStamps) ++count_;
}

void VcdPresentedSectors::Note(std::span<const u8> b, u32 firstSector) {
    size_t at = 0;
    while (at + 4 <= b.size()) {
        if (!StartCodeAt(b, at)) {
            ++at;  // padding between packs, or a pack cut short: find the next start
            continue;
        }
        const u8 id = b[at + 3];
        if (id == kEndCode) {
            at += 4;
            continue;
        }
        if (id == kPackStart) {
            if (at + 5 > b.size()) return;
            const bool mpeg2 = (b[at + 4] & 0xC0) == 0x40;
            if (!mpeg2) {
                at += 12;
            } else {
                if (at + 14 > b.size()) return;
                at += 14 + (b[at + 13] & 7);
            }
            continue;
        }
        if (at + 6 > b.size()) return;
        const size_t end = at + 6 + (size_t{b[at + 4]} << 8 | b[at + 5]);
        if (id >= kFirstVideo && id <= kLastVideo)
            if (const auto pts = PacketPts(b, at, std::min(end, b.size())))
                Add(*pts, firstSector + u32(at / kSectorBytes));
        at = end;
    }
}

std::optional<u32> VcdPresentedSectors::SectorAt(u64 pts90) const {
    std::optional<u32> best;
    u64 nearest = 0;
    for (size_t i = 0; i < count_; ++i) {
        const Stamp& s = stamps_[i];
        // The distance back from the presented time, modulo the 33-bit wrap;
        // a stamp ahead of it lies in the upper half.
        const u64 back = (pts90 - s.pts90) & kPesClockMask;
        if (back > kPesClockMask / 2) continue;
        if (!best || back < nearest) {
            best = s.sector;
            nearest = back;
        }
    }
    return best;
}
