/*
 * Turns palette entries into premultiplied A, R, G, B by the caller's rule. BdgLoadPaletteEntries
 * walks the segment and stores each entry through BdgArgbWord, which packs what BdgArgbFromYCrCb
 * computes; nothing is kept between calls.
 */
#include "bd_graphics/bdg_colour.h"

#include <algorithm>
#include <cstring>

namespace {

u8 Channel(double value) { return static_cast<u8>(std::clamp(static_cast<int>(value), 0, 255)); }

// At full alpha the two roundings differ: c = t = 255 gives 65153 >> 8 = 254 by shift, but 65152 /
// 255 = 255 by division.
u8 Premultiplied(const BdgColourRule& rule, u8 c, u8 t) {
    return rule.premultiplyByShift ? static_cast<u8>((c * t + 128) >> 8)
                                   : static_cast<u8>((c * t + 127) / 255);
}

}  // namespace

BdgArgb BdgArgbFromYCrCb(const BdgColourRule& m, u8 y, u8 cr, u8 cb, u8 t) {
    // Evaluated in the order each decoder always used: a rule with zero
    // offsets gives bit for bit what the older per-decoder code gave.
    const double luma = m.luma * (int{y} - m.yOffset);
    const double dcb = int{cb} - m.chromaOffset, dcr = int{cr} - m.chromaOffset;
    return BdgArgb{t, Premultiplied(m, Channel(luma + m.rCr * dcr + m.rOffset), t),
                   Premultiplied(m, Channel(luma - m.gCb * dcb - m.gCr * dcr + m.gOffset), t),
                   Premultiplied(m, Channel(luma + m.bCb * dcb + m.bOffset), t)};
}

u32 BdgArgbWord(const BdgColourRule& rule, u8 y, u8 cr, u8 cb, u8 t) {
    const BdgArgb c = BdgArgbFromYCrCb(rule, y, cr, cb, t);
    const u8 bytes[4] = {c.a, c.r, c.g, c.b};
    u32 word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

void BdgLoadPaletteEntries(const BdgColourRule& rule, std::span<const u8> entries, u8 (&palette)[256][4]) {
    for (std::size_t at = 0; at + kBdgPaletteEntryBytes <= entries.size(); at += kBdgPaletteEntryBytes) {
        const u8* e = entries.data() + at;
        const u32 word = BdgArgbWord(rule, e[1], e[2], e[3], e[4]);
        // The index is a byte, so it stays within the 256 rows; a repeated index overwrites, and
        // rows not named keep their colours.
        std::memcpy(palette[e[0]], &word, sizeof word);
    }
}
