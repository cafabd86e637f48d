// Dialog presentation segments: where each lies in the preload buffer and
// their fixed fields and regions.
#include "textst/textst_segments.h"
#include "textst/textst_segments_inline.h"
#include "util/byte_reader.h"
#include "util/log.h"
#include "util/pes.h"

namespace {

// A packet's segment type is at byte 6 and its big-endian length at bytes 7 and 8; the length
// counts only what follows this descriptor.
constexpr std::size_t kDescriptorEnd = PesView::kPrefixBytes + 3;  // and the segment type and length

// The dialog's segment alone, positioned behind its descriptor, or a failed
// reader when the segment is not inside the bytes or is no dialog.
ByteReader openDialog(std::span<const u8> bytes, u32 index, u32 offset, const char* who) {
    ByteReader in{bytes};
    in.seek(offset);
    in.skip(6);
    const u8 type = in.be8();
    const std::size_t length = in.be16();
    // The view keeps the packet's start but stops at the segment's end, so no later read can run
    // into the next dialog. If the length does not fit, the empty view makes the seek below fail.
    ByteReader seg{in.ok() && length <= in.left() ? bytes.subspan(offset, kDescriptorEnd + length)
                                                  : std::span<const u8>{}};
    if (!seg.seek(kDescriptorEnd)) {
        AppLog("%s: DPS #%u runs past the collected bytes!", who, index);
        return seg;
    }
    if (type != kTextSTDialogSegment) {
        AppLog("%s: Invalid DPS, dps #%d!\n", who, static_cast<int>(index));
        // Skipping one byte more than is left puts the reader in its failed state, so callers need
        // to test only ok().
        seg.skip(seg.left() + 1);
    }
    return seg;
}

// Reads strictly in stream order and reports nothing itself: the callers test the reader
// afterwards, before they use the values.
void readFixed(ByteReader& seg, TextSTDPSHeader& h, tag_TextSTPaletteDef& palette) {
    h.startPtsBit32 = seg.be8() & 1;
    h.startPts = seg.be32();
    h.endPtsBit32 = seg.be8() & 1;
    h.endPts = seg.be32();
    // The flag is the top bit: 0x80 gives 1, 0x7F gives 0.
    h.paletteUpdate = static_cast<u8>(seg.be8() >> 7);
    palette = {};
    // The length and entries are in the stream only when the flag is set. Reading them without it
    // would swallow the region count.
    if (h.paletteUpdate) {
        palette.length = seg.be16();
        // The entries are not copied. They point into the collected bytes, which must outlive
        // every use of this palette.
        palette.entries = seg.bytes(palette.length).data();
    }
}

}  // namespace

int textstFindDPS(std::span<const u8> bytes, u32 index, u32& offset, const char* who) {
    u16 count = 0;
    if (textstReadDPSCount(bytes, count) != 0) return -1;
    // An index past the end is no error, so a caller must compare the offset with kTextSTNoDialog
    // as well as test the result.
    if (index >= count) {
        offset = kTextSTNoDialog;
        return 0;
    }
    ByteReader in{bytes};
    in.skip(7);
    // The first packet has the same descriptor in front. A style segment of length 300 puts dialog
    // 0 at kDescriptorEnd + 302.
    std::size_t at = kDescriptorEnd + in.be16() + 2;  // behind the dialog count
    // Packets vary in length, so the dialogs before the wanted one are walked in turn. The wanted
    // one is not examined here; openDialog does that when it is read.
    for (u32 i = 0; i < index; ++i) {
        ByteReader dialog{bytes};
        dialog.seek(at);
        dialog.skip(6);
        const u8 type = dialog.be8();
        const std::size_t length = dialog.be16();
        // Tested before the type and before `at` moves, so the offset stays within the collected
        // bytes.
        if (!dialog.ok() || length > dialog.left()) {
            AppLog("%s: DPS #%u runs past the collected bytes!", who, i);
            return -1;
        }
        if (type != kTextSTDialogSegment) {
            AppLog("%s: Invalid DPS, dps #%d!\n", who, static_cast<int>(i));
            return -1;
        }
        at += kDescriptorEnd + length;
    }
    offset = static_cast<u32>(at);
    return 0;
}

int textstReadDPSHeader(std::span<const u8> bytes, u32 index, u32 offset, const char* who,
                        TextSTDPSHeader& header) {
    ByteReader seg = openDialog(bytes, index, offset, who);
    if (!seg.ok()) return -1;
    // Filled locally, so `header` is unchanged when the read fails.
    TextSTDPSHeader h{};
    tag_TextSTPaletteDef palette{};
    readFixed(seg, h, palette);
    const u8 regions = seg.be8();
    for (u8 r = 0; r < regions && r < kTextSTMaxRegions; ++r) {
        // The flag of either region is enough, because the bits are ORed together.
        h.continuousPresent |= static_cast<u8>(seg.be8() >> 7);
        // Passes over the region style reference; the next line passes over the region's data by
        // its own length.
        seg.skip(1);
        seg.skip(seg.be16());
    }
    // This one test covers the reads above, including a region length that points past the
    // segment.
    if (!seg.ok()) {
        AppLog("%s: DPS #%u is shorter than its fields!", who, index);
        return -1;
    }
    header = h;
    return 0;
}

// Fields are stored as they are read, so after a failure `comp` may be partly filled and must not
// be shown.
int textstReadDPS(std::span<const u8> bytes, u32 index, u32 offset, u8 regionStyles, iconv_t converter,
                  const char* who, tag_TextSTCompInfo& comp) {
    ByteReader seg = openDialog(bytes, index, offset, who);
    if (!seg.ok()) return -1;
    TextSTDPSHeader h{};
    readFixed(seg, h, comp.palette);
    comp.dialogIndex = index;
    comp.startPts = h.startPts;
    comp.startPtsBit32 = h.startPtsBit32;
    comp.endPts = h.endPts;
    comp.endPtsBit32 = h.endPtsBit32;
    comp.paletteUpdate = h.paletteUpdate;
    comp.numberOfRegions = seg.be8();
    if (!seg.ok()) {
        AppLog("%s: DPS #%u is shorter than its fields!", who, index);
        return -1;
    }
    // More regions than the record holds: the decoder refuses the dialog by
    // its count, so none of them is read here.
    if (comp.numberOfRegions > kTextSTMaxRegions) return 0;
    for (u8 r = 0; r < comp.numberOfRegions; ++r) {
        const u8 flags = seg.be8();
        const u8 style = seg.be8();
        const u16 length = seg.be16();
        const std::span<const u8> data = seg.bytes(length);
        // Must come before the style, flags and data are used, since a failed reader gives no real
        // values.
        if (!seg.ok()) {
            AppLog("%s: Region %u of DPS #%u runs past the segment!", who, r, index);
            return -1;
        }
        // With four region styles, references 0 to 3 are accepted and 4 is refused.
        if (style >= regionStyles) {
            AppLog("%s: Region style %u of DPS #%u is not in the DSS (%u styles)!", who, style, index,
                   regionStyles);
            return -1;
        }
        // Flags 0x65 give forced 1 (bit 6), direction 1 (bit 5) and offset 5 (the low five bits,
        // so at most 31). Bit 7, the continuous flag, is read only by textstReadDPSHeader.
        comp.forced[r] = flags >> 6 & 1;
        comp.offsetDirection[r] = flags >> 5 & 1;
        comp.offsetValue[r] = flags & 0x1F;
        comp.regionStyle[r] = style;
        if (textstReadInlineData(data, converter, who, index, comp.region[r]) != 0) return -1;
    }
    return 0;
}
