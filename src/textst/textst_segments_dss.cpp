// The dialog style segment of the preload buffer's first PES packet, and the
// dialog count behind it.
#include <algorithm>

#include "textst/textst_segments.h"
#include "util/byte_reader.h"
#include "util/log.h"
#include "util/pes.h"

namespace {

constexpr std::size_t kSegmentFieldsAt = PesView::kPrefixBytes + 3;  // behind the segment descriptor
constexpr std::size_t kRegionStylesAt = 13;
constexpr std::size_t kRegionStyleBytes = 29;
constexpr std::size_t kUserStyleBytes = 15;

std::size_t segmentEnd(std::span<const u8> bytes) {
    ByteReader in{bytes};
    in.skip(7);
    return kSegmentFieldsAt + in.be16();
}

std::size_t regionStyleStride(const tag_TextSTDSS& dss) {
    return kRegionStyleBytes + dss.numberOfUserStyles * kUserStyleBytes;
}

// A direction bit above a magnitude of 15 bits (wide) or 7 bits.
void signedDelta(ByteReader& in, bool wide, u8& direction, u16& delta) {
    const u16 v = wide ? in.be16() : in.be8();
    const unsigned bits = wide ? 15 : 7;
    direction = static_cast<u8>(v >> bits & 1);
    delta = static_cast<u16>(v & ((1u << bits) - 1));
}

void readUserStyle(ByteReader& in, tag_TextSTUserStyle& u) {
    u16 narrow = 0;
    u.userStyleId = in.be8();
    signedDelta(in, true, u.regionHorizontalDirection, u.regionHorizontalDelta);
    signedDelta(in, true, u.regionVerticalDirection, u.regionVerticalDelta);
    signedDelta(in, false, u.fontSizeIncDec, narrow);
    u.fontSizeDelta = static_cast<u8>(narrow);
    signedDelta(in, true, u.textBoxHorizontalDirection, u.textBoxHorizontalDelta);
    signedDelta(in, true, u.textBoxVerticalDirection, u.textBoxVerticalDelta);
    signedDelta(in, true, u.textBoxWidthIncDec, u.textBoxWidthDelta);
    signedDelta(in, true, u.textBoxHeightIncDec, u.textBoxHeightDelta);
    signedDelta(in, false, u.lineSpaceIncDec, narrow);
    u.lineSpaceDelta = static_cast<u8>(narrow);
}

}  // namespace

int textstReadDSS(std::span<const u8> bytes, tag_TextSTDSS& dss) {
    const std::size_t pesEnd = PesView(bytes).packetBytes();
    ByteReader in{bytes};
    in.skip(PesView::kPrefixBytes);
    tag_TextSTDSS fresh{};
    fresh.segmentType = in.be8();
    fresh.segmentLength = in.be16();
    const std::size_t end = kSegmentFieldsAt + fresh.segmentLength;
    // The dialog count's two bytes follow the segment inside the same packet.
    if (!in.ok() || end + 2 > bytes.size()) {
        AppLog("textstLoadDSS: DSS runs past the collected bytes!");
        return -1;
    }
    if (pesEnd != end + 2) {
        AppLog("textstLoadDSS: First DPS at %zu but the first PES packet ends at %zu!", end + 2, pesEnd);
        return -1;
    }
    ByteReader seg{bytes.first(end)};
    seg.seek(kSegmentFieldsAt);
    fresh.playerStyleFlag = static_cast<u8>(seg.be8() >> 7);
    seg.skip(1);
    fresh.numberOfRegionStyles = seg.be8();
    fresh.numberOfUserStyles = seg.be8();
    seg.skip(fresh.numberOfRegionStyles * regionStyleStride(fresh));
    fresh.palette.length = seg.be16();
    const std::span<const u8> entries = seg.bytes(fresh.palette.length);
    if (!seg.ok()) {
        AppLog("textstLoadDSS: DSS styles and palette run past the segment!");
        return -1;
    }
    fresh.palette.entries = entries.data();
    dss = fresh;
    return 0;
}

int textstReadRegionStyle(std::span<const u8> bytes, const tag_TextSTDSS& dss, u8 index,
                          tag_TextSTRegionStyle& style, tag_TextSTUserStyle* userStyles) {
    if (index >= dss.numberOfRegionStyles || (dss.numberOfUserStyles && !userStyles)) {
        AppLog("textstLoadDSS: Invalid region style %u!", index);
        return -1;
    }
    // The bounds of the whole segment were checked when the set was read; the
    // reader checks again in case the bytes are not the ones the set came from.
    ByteReader in{bytes.first(std::min(bytes.size(), segmentEnd(bytes)))};
    in.seek(kRegionStylesAt + index * regionStyleStride(dss));
    tag_TextSTRegionStyle s{};
    s.regionStyleId = in.be8();
    s.regionHorizontalPosition = in.be16();
    s.regionVerticalPosition = in.be16();
    s.regionWidth = in.be16();
    s.regionHeight = in.be16();
    s.backgroundPaletteEntry = in.be8();
    in.skip(1);
    s.textBoxHorizontalPosition = in.be16();
    s.textBoxVerticalPosition = in.be16();
    s.textBoxWidth = in.be16();
    s.textBoxHeight = in.be16();
    s.textFlow = in.be8();
    s.horizontalAlignment = in.be8();
    s.verticalAlignment = in.be8();
    s.lineSpace = in.be8();
    s.fontId = in.be8();
    s.fontStyle = in.be8();
    s.fontSize = in.be8();
    s.textPaletteEntry = in.be8();
    s.outlinePaletteEntry = in.be8();
    s.outlineThickness = in.be8();
    const std::span<const u8> users = in.bytes(dss.numberOfUserStyles * kUserStyleBytes);
    if (!in.ok()) {
        AppLog("textstLoadDSS: Region style %u runs past the segment!", index);
        return -1;
    }
    ByteReader u{users};
    for (u8 i = 0; i < dss.numberOfUserStyles; ++i) readUserStyle(u, userStyles[i]);
    s.userStyles = userStyles;
    style = s;
    return 0;
}

int textstReadDPSCount(std::span<const u8> bytes, u16& count) {
    ByteReader in{bytes};
    in.seek(segmentEnd(bytes));
    const u16 n = in.be16();
    if (!in.ok()) {
        AppLog("textstReadDPSCount: Dialog count lies beyond the collected bytes!");
        return -1;
    }
    count = n;
    return 0;
}
