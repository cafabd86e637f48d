/*
 * Decodes the DSI packet in one forward pass and derives from it the end of the read region and
 * the steering record that the sector walk follows. Fields are read in packet order, so each read,
 * skip and seek fixes the offset of those after it.
 */
#include "dr/dr_prefetch_hddvd/hddvd_dsi.h"

#include <algorithm>

#include "util/byte_reader.h"

namespace {

constexpr u8 kDsiStart[] = {0x00, 0x00, 0x01, 0xBF, 0x02, 0xF3, 0x01};

}  // namespace

i32 drParseDSI(std::span<const u8> sector, hddvd::tagDSI& dsi) {
    ByteReader in = ByteReader(sector).sub(hddvd::kDsiPacketAt, hddvd::kDsiPacketBytes);
    const auto start = in.bytes(sizeof kDsiStart);
    if (!in.ok() || !std::equal(start.begin(), start.end(), kDsiStart)) return -1;
    // Filled locally and copied out only after the last bounds check, so a packet that is cut
    // short leaves the caller's record as it was.
    hddvd::tagDSI d{};
    d.packScr = in.be32();
    d.packAddress = in.be32();
    d.vobuEnd = in.be32();
    for (u32& e : d.referenceEnds) e = in.be32();
    d.half31 = in.be16();
    in.skip(1);
    d.byte34 = in.be8();
    in.skip(4);
    d.category = in.be16();
    d.word41 = in.be32();
    d.interleavedUnitEnd = in.be32();
    d.half49 = in.be16();
    for (u32& a : d.angles) a = in.be32();
    // The angle words end at byte 186; the seek passes over bytes 187 to 314.
    in.seek(315);
    d.word315 = in.be32();
    for (auto& p : d.pairs) {
        p.half = in.be16();
        p.word = in.be32();
    }
    d.half361 = in.be16();
    in.seek(369);
    for (u32& s : d.search) s = in.be32();
    for (u16& h : d.halves537) h = in.be16();
    for (u32& w : d.words553) w = in.be32();
    d.word681 = in.be32();
    if (!in.ok()) return -1;
    dsi = d;
    return 0;
}

bool drGetVobuEndAddr(const hddvd::tagDSI& dsi, u32 readUntilReference, u32 navPackSector, u32& end) {
    // With value 2, a NAV pack at sector 1,000 and a second reference end of 40, the region ends
    // at sector 1,040.
    const u32 offset = readUntilReference >= 1 && readUntilReference <= 3
                           ? dsi.referenceEnds[readUntilReference - 1]
                           : dsi.vobuEnd;
    return DvdSectorAhead(navPackSector, offset, end);
}

tagVobuSteering drSteeringOf(const hddvd::tagDSI& dsi) {
    tagVobuSteering s{};
    s.vobuEnd = dsi.vobuEnd;
    std::copy(std::begin(dsi.referenceEnds), std::end(dsi.referenceEnds), s.referenceEnds);
    s.category = dsi.category;
    s.nextInterleavedUnit = dsi.interleavedUnitEnd;
    // Only the even words, the destinations, are kept: a = 1 takes word 2, and the size in word 3
    // is dropped.
    for (u32 a = 0; a < kAngles; ++a) s.angles[a] = dsi.angles[2 * a];
    std::copy(std::begin(dsi.search), std::end(dsi.search), s.search);
    return s;
}
