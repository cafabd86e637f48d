// NAV-pack recognition and the decoding of its DSI and PCI times.
#include "dr/dr_prefetch_dvd/dvd_nav_pack.h"

#include <cstring>
#include <span>

#include "util/byte_reader.h"

namespace {

// Recognises a NAV pack by byte patterns at fixed sector offsets and decodes its big-endian fields
// into plain structs. The checks do not decode and the decoders do not check, so a caller must
// test the sector first. Each pointer must lead to a full 2048-byte sector, and no state is kept
// between calls.
constexpr u32 kPciHeaderAt = 38;
constexpr u8 kPciHeader[] = {0x00, 0x00, 0x01, 0xBF, 0x03, 0xD4, 0x00};
constexpr u32 kDsiHeaderAt = 1024;
constexpr u8 kDsiHeader[] = {0x00, 0x00, 0x01, 0xBF, 0x03, 0xFA, 0x01};
constexpr u8 kPackStart[] = {0x00, 0x00, 0x01, 0xBA};

// The packets' data follow their seven-byte headers.
constexpr u32 kPciDataAt = kPciHeaderAt + sizeof kPciHeader;
constexpr u32 kDsiDataAt = kDsiHeaderAt + sizeof kDsiHeader;
// The PCI data start at byte 45 (38 + 7), so the start PTM is read from sector byte 57.
constexpr u32 kPciStartPtmAt = 12;  // in PCI_GI, after the LBN, category, zero word and UOP control

ByteReader SectorFrom(const u8* sector, u32 at) {
    return ByteReader(std::span<const u8>(sector, kDvdSectorBytes).subspan(at));
}

}  // namespace

bool DvdHasDsiHeader(const u8* sector) {
    return std::memcmp(sector + kDsiHeaderAt, kDsiHeader, sizeof kDsiHeader) == 0;
}

// Both headers must match; DvdHasDsiHeader alone also accepts a sector whose PCI header differs.
bool DvdIsNavPack(const u8* sector) {
    return std::memcmp(sector + kPciHeaderAt, kPciHeader, sizeof kPciHeader) == 0 && DvdHasDsiHeader(sector);
}

bool DvdHasPackStart(const u8* sector) { return std::memcmp(sector, kPackStart, sizeof kPackStart) == 0; }

// The reader only moves forward, so the order and width of the reads are the layout: dropping one
// read or skip would shift every later field.
tagDVD_DSI DvdDecodeDsi(const u8* sector) {
    ByteReader in = SectorFrom(sector, kDsiDataAt);
    tagDVD_DSI dsi{};
    dsi.navPackScr = in.be32();
    dsi.navPackLbn = in.be32();
    dsi.vobuEnd = in.be32();
    dsi.firstReferenceEnd = in.be32();
    dsi.secondReferenceEnd = in.be32();
    dsi.thirdReferenceEnd = in.be32();
    dsi.vobNumber = in.be16();
    in.skip(1);
    dsi.cellNumber = in.be8();
    in.skip(4);  // cell elapsed time
    dsi.seamlessCategory = in.be16();
    dsi.interleavedUnitEnd = in.be32();
    dsi.nextInterleavedUnitStart = in.be32();
    dsi.nextInterleavedUnitSize = in.be16();
    dsi.vobVideoStartPtm = in.be32();
    dsi.vobVideoEndPtm = in.be32();
    // Per audio stream: its two stop PTMs, then its two gap lengths.
    for (u32 i = 0; i < kDvdAudioStreams; ++i) {
        for (u32& ptm : dsi.audioStopPtm[i]) ptm = in.be32();
        for (u32& length : dsi.audioGapLength[i]) length = in.be32();
    }
    for (tagDVD_ANGLE_ENTRY& angle : dsi.angles) {
        angle.address = in.be32();
        angle.size = in.be16();
    }
    for (u32& entry : dsi.search) entry = in.be32();
    for (u16& sync : dsi.audioSync) sync = in.be16();
    for (u32& sync : dsi.subpictureSync) sync = in.be32();
    return dsi;
}

// The three times lie next to each other, so one start position serves them all. They are returned
// as stored, not halved.
tagDVD_PCI_TIMES DvdDecodePciTimes(const u8* sector) {
    ByteReader in = SectorFrom(sector, kPciDataAt + kPciStartPtmAt);
    tagDVD_PCI_TIMES times{};
    times.vobuStartPtm = in.be32();
    times.vobuEndPtm = in.be32();
    times.sequenceEndPtm = in.be32();
    return times;
}
