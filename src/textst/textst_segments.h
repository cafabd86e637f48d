// The text-subtitle stream as it lies in the preload buffer: the dialog style
// segment in the first PES packet (followed there by the dialog count), then
// one dialog presentation segment per packet. The records below are what the
// module, the decoder and the presentation controller keep of them; the
// readers take the collected bytes and check every offset against them, so a
// stream whose lengths point past what was collected fails instead of being
// read beyond it. Results: 0 success, -1 failure (one log line each).
#pragma once

#include <iconv.h>

#include <cstddef>
#include <span>

#include "util/types.h"

struct _IDirectFBSurface;

// A palette inside the buffer: `length` bytes of 5-byte entries (entry id,
// Y, Cr, Cb, T) starting at `entries`.
struct tag_TextSTPaletteDef {
    u16 length;
    const u8* entries;
};

// Directions are 0 (add the delta) or 1 (subtract it); deltas are the 15- or
// 7-bit magnitudes.
struct tag_TextSTUserStyle {
    u8 userStyleId;
    u8 regionHorizontalDirection;
    u16 regionHorizontalDelta;
    u8 regionVerticalDirection;
    u16 regionVerticalDelta;
    u8 fontSizeIncDec;
    u8 fontSizeDelta;
    u8 textBoxHorizontalDirection;
    u16 textBoxHorizontalDelta;
    u8 textBoxVerticalDirection;
    u16 textBoxVerticalDelta;
    u8 textBoxWidthIncDec;
    u16 textBoxWidthDelta;
    u8 textBoxHeightIncDec;
    u16 textBoxHeightDelta;
    u8 lineSpaceIncDec;
    u8 lineSpaceDelta;
};

struct tag_TextSTRegionStyle {
    u8 regionStyleId;
    u16 regionHorizontalPosition;
    u16 regionVerticalPosition;
    u16 regionWidth;
    u16 regionHeight;
    u8 backgroundPaletteEntry;
    u16 textBoxHorizontalPosition;
    u16 textBoxVerticalPosition;
    u16 textBoxWidth;
    u16 textBoxHeight;
    u8 textFlow;             // 1 left to right, 2 right to left, 3 top to bottom
    u8 horizontalAlignment;  // 1 left, 2 centre, 3 right
    u8 verticalAlignment;    // 1 top, 2 middle, 3 bottom
    u8 lineSpace;
    u8 fontId;
    u8 fontStyle;  // bit 0 bold, bit 1 italic, bit 2 outline
    u8 fontSize;
    u8 textPaletteEntry;
    u8 outlinePaletteEntry;
    u8 outlineThickness;
    tag_TextSTUserStyle* userStyles;  // the set's number of user styles
};

struct tag_TextSTDSS {
    u8 segmentType;
    u16 segmentLength;
    u8 playerStyleFlag;
    u8 numberOfRegionStyles;
    u8 numberOfUserStyles;
    tag_TextSTRegionStyle* regionStyles;
    tag_TextSTPaletteDef palette;
};

// Inline code types of a region's data.
enum : u8 {
    TEXTST_CODE_TEXT = 1,
    TEXTST_CODE_FONT = 2,
    TEXTST_CODE_FONT_STYLE = 3,
    TEXTST_CODE_FONT_SIZE = 4,
    TEXTST_CODE_TEXT_COLOUR = 5,
    TEXTST_CODE_LINE_BREAK = 10,
    TEXTST_CODE_END_OF_STYLE = 11,
};

inline constexpr std::size_t kTextSTRegionBytes = 200;  // text, codes and parameters of one region
inline constexpr u8 kTextSTNoPosition = 255;            // a code position without a code
inline constexpr u8 kTextSTMaxRegions = 2;
inline constexpr u8 kTextSTDialogSegment = 0x82;
inline constexpr u32 kTextSTNoDialog = 0xFFFFFFFF;  // the offset of a dialog past the count

// One region of a dialog: its text (UTF-8 once converted) and its inline
// codes, each applying at a byte offset of the text.
struct TextSTRegionData {
    u16 dataLength;
    u8 textLength;
    u8 text[kTextSTRegionBytes];
    u8 codeParameters[kTextSTRegionBytes];
    u8 inlineCodes[kTextSTRegionBytes];    // code type per entry, 0 = none
    u8 codePositions[kTextSTRegionBytes];  // kTextSTNoPosition = none
};

// The composition record of one dialog.
struct tag_TextSTCompInfo {
    u32 dialogIndex;
    u32 firstAfterStart;
    u32 startPts;
    u32 startPtsBit32;
    u32 endPts;
    u32 endPtsBit32;
    u8 paletteUpdate;
    tag_TextSTPaletteDef palette;
    // As the segment gives it; only up to kTextSTMaxRegions are read, and the
    // decoder refuses a dialog with more.
    u8 numberOfRegions;
    u8 continuous;
    u8 forced[kTextSTMaxRegions];
    u8 offsetDirection[kTextSTMaxRegions];
    u32 offsetValue[kTextSTMaxRegions];
    u8 regionStyle[kTextSTMaxRegions];
    TextSTRegionData region[kTextSTMaxRegions];
    _IDirectFBSurface* regionBitmaps[kTextSTMaxRegions];
};

// The fixed part of a dialog that the dialog search and the continuity test
// read without parsing its text.
struct TextSTDPSHeader {
    u32 startPts;
    u32 startPtsBit32;
    u32 endPts;
    u32 endPtsBit32;
    u8 paletteUpdate;
    u8 continuousPresent;  // one of the (first two) regions has the continuous-present flag
};

// The set record's own fields and its palette; every region style, user
// style and the palette are checked to lie inside the segment and the
// segment (with the dialog count behind it) inside the bytes. Fails too when
// the first PES packet does not end where the first dialog begins, since the
// dialog search and the decoder find that dialog in these two ways.
// `regionStyles` is left null for the caller to allocate.
[[nodiscard]] int textstReadDSS(std::span<const u8> bytes, tag_TextSTDSS& dss);

// Region style `index` of a set read by textstReadDSS, with its
// dss.numberOfUserStyles user styles into `userStyles` (user styles may be
// null when there are none). `style.userStyles` is set to `userStyles`.
[[nodiscard]] int textstReadRegionStyle(std::span<const u8> bytes, const tag_TextSTDSS& dss, u8 index,
                                        tag_TextSTRegionStyle& style, tag_TextSTUserStyle* userStyles);

// The number of dialogs: the two bytes behind the dialog style segment.
[[nodiscard]] int textstReadDPSCount(std::span<const u8> bytes, u16& count);

// The offset of dialog `index`'s packet, or kTextSTNoDialog (result 0) when
// the index is at or beyond the count. The dialogs before it must be dialog
// segments inside the bytes; `who` names the caller in the log line.
[[nodiscard]] int textstFindDPS(std::span<const u8> bytes, u32 index, u32& offset, const char* who);

// The fixed fields of dialog `index`, whose packet is at `offset` (from
// textstFindDPS); its segment type must be the dialog segment's.
[[nodiscard]] int textstReadDPSHeader(std::span<const u8> bytes, u32 index, u32 offset, const char* who,
                                      TextSTDPSHeader& header);

// Fills `comp` (zeroed by the caller) from dialog `index` at `offset`: times,
// palette, regions and their inline data, text converted with `converter`
// (copied without zero bytes when it is null). A region style reference at
// or beyond `regionStyles` refuses the dialog. Text, codes and parameters
// stop at kTextSTRegionBytes. Leaves continuous and firstAfterStart alone.
[[nodiscard]] int textstReadDPS(std::span<const u8> bytes, u32 index, u32 offset, u8 regionStyles,
                                iconv_t converter, const char* who, tag_TextSTCompInfo& comp);
