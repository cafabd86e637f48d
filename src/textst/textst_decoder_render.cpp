// The layout of a composition's regions: the region style with the selected
// user style's changes, lines aligned in the text box, inline font, style,
// size and colour changes, text cut at the box's end, right-to-left text
// drawn from the right.
#include <directfb.h>

#include <algorithm>

#include "textst/textst_decoder_internal.h"
#include "util/log.h"

namespace {

// Draws each region of a composition into the bitmap already created for it. For every region the
// style is looked up and adjusted into a Layout, its font loaded into the region's slot and the
// background filled; a RegionPainter then walks the text and its inline codes side by side. Widths
// and metrics come from whatever font the slot holds at that moment, so loading must come before
// measuring. The first failure to draw or to load a font ends the whole composition.
constexpr const char* kWho = "TextSTDecoderDPSRender";
constexpr u8 kFlowRightToLeft = 2;
constexpr u8 kMaxFontSize = 145;  // sizes a user style may not reach
constexpr u8 kMinFontSize = 8;

// A copy of the style's numbers, so a user style's changes never reach the shared region style.
struct Layout {
    int tbX, tbY, tbW, tbH;
    int regionW, regionH;
    u8 hAlign, vAlign, flow, lineSpace;
    u8 fontSize;
};

// Needs a loaded style set; the caller has that from textstdecoderRegionStyle, which returns null
// without one.
Layout FromStyle(const tag_TextSTInfo* info, const tag_TextSTRegionStyle& rs) {
    Layout l{rs.textBoxHorizontalPosition,
             rs.textBoxVerticalPosition,
             rs.textBoxWidth,
             rs.textBoxHeight,
             rs.regionWidth,
             rs.regionHeight,
             rs.horizontalAlignment,
             rs.verticalAlignment,
             rs.textFlow,
             rs.lineSpace,
             rs.fontSize};
    const tag_TextSTDSS* dss = info->dss;
    const u8 user = info->userStyle;
    // No user style, or one the set lacks, leaves the region style as it is.
    if (!dss->numberOfUserStyles || user == kTextSTNoUserStyle || user >= dss->numberOfUserStyles ||
        !rs.userStyles)
        return l;
    const tag_TextSTUserStyle& u = rs.userStyles[user];
    if (!u.fontSizeIncDec) {
        // A change that goes too far is dropped whole, not clamped: 140 plus 4 gives 144, but 140
        // plus 5 stays 140.
        if (l.fontSize + u.fontSizeDelta < kMaxFontSize)
            l.fontSize = static_cast<u8>(l.fontSize + u.fontSizeDelta);
    } else if (l.fontSize >= u.fontSizeDelta + kMinFontSize) {
        // The smallest result is 8: 12 minus 4 gives 8, while 12 minus 5 would fall below and
        // leaves 12.
        l.fontSize = static_cast<u8>(l.fontSize - u.fontSizeDelta);
    }
    const int dx = u.textBoxHorizontalDelta;
    if (!u.textBoxHorizontalDirection) {
        if (l.tbX + dx <= l.regionW) l.tbX += dx;
    } else if (dx < l.tbX) {
        l.tbX -= dx;
    }
    const int dw = u.textBoxWidthDelta;
    if (!u.textBoxWidthIncDec) {
        // Tested against the position already moved, so the move must come first. In a region 700
        // wide, a box 500 wide moved from 100 to 150 can grow by 50 at most.
        if (l.tbX + l.tbW + dw <= l.regionW) l.tbW += dw;
    } else if (dw < l.tbW) {
        // The strict test above keeps the width at 1 or more.
        l.tbW -= dw;
    }
    return l;
}

// Draws one region; the start position is shared with the next region,
// which keeps it when its alignment is none of the known ones.
class RegionPainter {
public:
    // Keeps references to the composition's region data and to x0 and y, so these must outlive the
    // painter.
    RegionPainter(tag_TextSTInfo* info, tag_TextSTCompInfo* comp, u8 r, const Layout& l, int& x0, int& y)
        : info_(info),
          comp_(comp),
          r_(r),
          l_(l),
          data_(comp->region[r]),
          x0_(x0),
          y_(y),
          len_(std::min<u32>(data_.textLength, kTextSTRegionBytes)),
          rtl_(l.flow == kFlowRightToLeft) {}

    // Call once per composition: right-to-left text is reversed in the buffer itself, and a second
    // call would turn it back.
    int paint(const tag_TextSTFontSpec& regionSpec);

private:
    // Where the logical bytes [start, start + count) lie in the buffer.
    u32 place(u32 start, u32 count) const { return rtl_ ? len_ - start - count : start; }
    int width(u32 at, u32 count) {
        int w = 0;
        textstdecoderGetStringWidth(comp_, r_, data_.text + at, count, &w);
        return w;
    }
    bool hasCode(u32 k) const {
        // The bound is tested first, because a full list has no end marker.
        return k < kTextSTRegionBytes && data_.codePositions[k] != kTextSTNoPosition;
    }
    // A code placed beyond the text counts as standing at its end.
    u32 codeAt(u32 k) const { return std::clamp<u32>(data_.codePositions[k], 0, len_); }
    // The position of the first line break after code k, or the text's end.
    u32 nextBreak(u32 k) const {
        for (u32 j = k + 1; hasCode(j); ++j)
            if (data_.inlineCodes[j] == TEXTST_CODE_LINE_BREAK) return codeAt(j);
        return len_;
    }
    void alignX(int lineWidth) {
        // With a box at 100 that is 400 wide and a line of 200, the line starts at 100 for
        // alignment 1, at 200 for 2 and at 300 for 3.
        if (l_.hAlign == 1)
            x0_ = l_.tbX;
        else if (l_.hAlign == 3)
            x0_ = l_.tbX + l_.tbW - lineWidth;
        else if (l_.hAlign == 2)
            x0_ = l_.tbX - lineWidth / 2 + l_.tbW / 2;
    }
    void alignY();
    int drawSegment(u32 pos, u32 seg, int& cursor);
    int applyCode(u32 k, u32& p, tag_TextSTFontSpec& spec, bool& styleChanged,
                  const tag_TextSTFontSpec& regionSpec, int& lineWidth, int& cursor, u32 pos);
    // Replaces the slot's font, so everything measured or drawn afterwards uses the new one.
    int loadFont(const tag_TextSTFontSpec& spec) {
        if (textstdecoderLoadFont(info_, comp_, r_, spec) == 0) return 0;
        AppLog("%s: Failed to set font", kWho);
        return -1;
    }

    tag_TextSTInfo* info_;
    tag_TextSTCompInfo* comp_;
    u8 r_;
    Layout l_;
    TextSTRegionData& data_;
    int& x0_;
    int& y_;
    // Members are initialised in the order declared, and len_ reads data_, which must therefore
    // stay above it.
    u32 len_;
    bool rtl_;
};

void RegionPainter::alignY() {
    int a = 0, d = 0;
    // The descender is negative, so a - d is the line's height: 30 and -10 give 40. In a box at 50
    // that is 100 high, the first line starts at 50, 80 or 110 for alignments 1, 2 and 3.
    textstdecoderGetFontMetrics(r_, &a, &d);
    if (l_.vAlign == 1)
        y_ = l_.tbY;
    else if (l_.vAlign == 2)
        y_ = std::max(l_.tbY, l_.tbY + l_.tbH / 2 - (a - d) / 2);
    else if (l_.vAlign == 3)
        y_ = std::max(l_.tbY, l_.tbY + l_.tbH - (a - d));
    // Lines below the first push the block up by what they add.
    for (u32 k = 0; hasCode(k); ++k) {
        // A centred block grows half upwards, a bottom one wholly. With two breaks and a line
        // space of 20, a start of 80 becomes 60 when centred, and 110 becomes 70 at the bottom.
        if (data_.inlineCodes[k] != TEXTST_CODE_LINE_BREAK) continue;
        if (l_.vAlign == 2)
            y_ -= l_.lineSpace / 2;
        else if (l_.vAlign == 3)
            y_ -= l_.lineSpace;
    }
}

// Draws the logical bytes [pos, pos + seg), cut to what the room in the box
// holds. The cut keeps whole characters, so no broken glyph is drawn.
int RegionPainter::drawSegment(u32 pos, u32 seg, int& cursor) {
    // Of 10 bytes of right-to-left text, logical bytes 2 to 4 lie at 5 to 7 in the reversed
    // buffer.
    u32 at = place(pos, seg);
    u32 n = seg;
    // Left to right the cursor is the left edge of the free space, right to left it is the right
    // edge.
    const int room = (rtl_ ? cursor - x0_ : l_.tbW + x0_ - cursor) & 0xFFFF;
    int w = width(at, n);
    if (room < w) {
        // Character boundaries of the segment, from its start.
        u32 bounds[kTextSTRegionBytes + 1];
        u32 count = 0;
        for (u32 b = 0; b < seg; ++count) {
            bounds[count] = b;
            const u32 c = textstdecoderCharLength(data_.text + at + b, seg - b);
            // A malformed byte counts as one character, so the loop still moves on.
            b += c ? c : 1;
        }
        u32 from = at;
        n = 0;
        w = 0;
        // Right to left the text keeps its right end: characters go from the left.
        for (u32 j = 1; j <= count; ++j) {
            // Each try drops one more character, so the first that fits is the longest. For
            // characters of 1, 3 and 2 bytes, left to right keeps 4, 1, then 0 bytes; right to
            // left skips 1, 4, then 6.
            const u32 skip = rtl_ ? (j < count ? bounds[j] : seg) : 0;
            const u32 tryN = rtl_ ? seg - skip : bounds[count - j];
            const int tw = width(at + skip, tryN);
            if (tw <= room) {
                from = at + skip;
                n = tryN;
                w = tw;
                break;
            }
        }
        at = from;
    }
    // No room for even one character is not a failure; the cursor stays put.
    if (n == 0) return 0;
    // Drawing takes the left end of the text, so right to left the cursor moves before the call,
    // and left to right after it.
    if (rtl_) cursor -= w;
    if (textstdecoderDrawString(info_, comp_, r_, data_.text + at, n, cursor, y_) != 0) {
        AppLog("%s(): Failed to draw string!\n", kWho);
        return -1;
    }
    if (!rtl_) cursor += w;
    return 0;
}

// Parameters of all codes lie in one row and p is the shared read position. Each case must advance
// it by exactly its own count, or every later code reads the wrong bytes.
int RegionPainter::applyCode(u32 k, u32& p, tag_TextSTFontSpec& spec, bool& styleChanged,
                             const tag_TextSTFontSpec& regionSpec, int& lineWidth, int& cursor, u32 pos) {
    const u8 type = data_.inlineCodes[k];
    const u8* params = data_.codeParameters;
    // A code whose parameters would run past the array is skipped without failing the region.
    const auto take = [&](u32 count) { return p + count <= kTextSTRegionBytes; };
    switch (type) {
        case TEXTST_CODE_LINE_BREAK: {
            // A break placed before pos would make end - pos wrap around; with pos 12 and a break
            // at 10, end becomes 12 and the line is empty.
            const u32 end = std::max(nextBreak(k), pos);
            // Measured with the font in force at the break; font changes further along the line
            // are not counted.
            lineWidth = width(place(pos, end - pos), end - pos);
            alignX(lineWidth);
            cursor = rtl_ ? x0_ + lineWidth : x0_;
            y_ += l_.lineSpace;
            return 0;
        }
        case TEXTST_CODE_FONT:
            if (!take(1)) return 0;
            spec.fontId = params[p++];
            if (spec.fontId >= info_->fontCount) {
                AppLog("%s: Invalid font id (%u), dps # = %lu!\n", kWho, spec.fontId,
                       static_cast<unsigned long>(comp_->dialogIndex));
                return -1;
            }
            break;
        case TEXTST_CODE_FONT_STYLE:
            if (!take(3)) return 0;
            spec.fontStyle = params[p];
            spec.outlinePaletteEntry = params[p + 1];
            spec.outlineThickness = params[p + 2];
            p += 3;
            break;
        case TEXTST_CODE_FONT_SIZE:
            if (!take(1)) return 0;
            spec.fontSize = params[p++];
            break;
        case TEXTST_CODE_TEXT_COLOUR:
            if (!take(1)) return 0;
            spec.textPaletteEntry = params[p++];
            break;
        case TEXTST_CODE_END_OF_STYLE:
            // Changes add up until this code: a new size followed by a new colour keeps both, and
            // one end of style restores the region's font. Without a change there is nothing to
            // reload.
            if (!styleChanged) return 0;
            spec = regionSpec;
            styleChanged = false;
            return loadFont(spec);
        default:
            return 0;
    }
    styleChanged = true;
    return loadFont(spec);
}

int RegionPainter::paint(const tag_TextSTFontSpec& regionSpec) {
    // Must come before any measuring, because place() gives positions in the reversed buffer.
    if (rtl_) textstdecoderReverseString(data_.text, len_);
    u32 firstBreak = len_;
    for (u32 k = 0; hasCode(k); ++k) {
        if (data_.inlineCodes[k] == TEXTST_CODE_LINE_BREAK) {
            firstBreak = codeAt(k);
            break;
        }
    }
    int lineWidth = firstBreak < len_ ? width(place(0, firstBreak), firstBreak) : 0;
    // Text without a break, or with one at its very start, is aligned by the width of the whole
    // text.
    if (lineWidth == 0) lineWidth = width(0, len_);
    // Capped so that a long line aligned to the right or centre does not start left of the box.
    lineWidth = std::min(lineWidth, l_.tbW);
    alignX(lineWidth);
    alignY();

    tag_TextSTFontSpec spec = regionSpec;
    bool styleChanged = false;
    u32 pos = 0, k = 0, p = 0;
    int cursor = rtl_ ? x0_ + lineWidth : x0_;
    while (pos < len_) {
        const bool coded = hasCode(k);
        // Several codes may share a position. With codes at 0, 0 and 5 in 8 bytes, two are
        // applied, bytes 0 to 4 drawn, the third applied and bytes 5 to 7 drawn.
        const u32 end = coded ? std::max(codeAt(k), pos) : len_;
        if (end > pos && drawSegment(pos, end - pos, cursor) != 0) return -1;
        pos = end;
        if (!coded) break;
        if (applyCode(k, p, spec, styleChanged, regionSpec, lineWidth, cursor, pos) != 0) return -1;
        ++k;
    }
    return 0;
}

}  // namespace

int TextSTDecoderDPSRender(tag_TextSTInfo* info, tag_TextSTCompInfo* comp) {
    if (!info || !comp) {
        AppLog("%s: NULL pointer!", kWho);
        return -5;
    }
    // Checked before the loop, which uses the region number as an index and as a font slot.
    if (comp->numberOfRegions > kTextSTMaxRegions) {
        AppLog("%s: Invalid number of regions!", kWho);
        return -1;
    }
    int x0 = 0, y = 0;
    for (u8 r = 0; r < comp->numberOfRegions; ++r) {
        const tag_TextSTRegionStyle* rs = textstdecoderRegionStyle(info, comp, r, kWho);
        if (!rs) return -1;
        IDirectFBSurface* bitmap = comp->regionBitmaps[r];
        if (!bitmap) {
            AppLog("%s: NULL pointer!", kWho);
            return -5;
        }
        const Layout l = FromStyle(info, *rs);
        if (rs->fontId >= info->fontCount) {
            AppLog("%s: Invalid font id (%u), dps # = %lu!\n", kWho, rs->fontId,
                   static_cast<unsigned long>(comp->dialogIndex));
            return -1;
        }
        // Only the size comes from the layout, as it is the one font property a user style
        // changes.
        const tag_TextSTFontSpec spec{rs->fontId,
                                      rs->fontStyle,
                                      l.fontSize,
                                      rs->textPaletteEntry,
                                      rs->outlinePaletteEntry,
                                      rs->outlineThickness,
                                      rs->backgroundPaletteEntry};
        if (textstdecoderLoadFont(info, comp, r, spec) != 0) {
            AppLog("%s: Failed to set font", kWho);
            return -1;
        }
        if (textstdecoderSetSurfaceColor(info, comp, r, rs->backgroundPaletteEntry) != 0)
            AppLog("%s: Failed to set bg color surface %d!\n", kWho, r);
        // Covers the whole region, not just the text box, and must precede the text it would
        // otherwise paint over.
        if (bitmap->FillRectangle(bitmap, 0, 0, l.regionW, l.regionH) != DFB_OK) {
            AppLog("%s: Failed to render bg!", kWho);
            return -1;
        }
        RegionPainter painter(info, comp, r, l, x0, y);
        if (painter.paint(spec) != 0) return -1;
    }
    return 0;
}
