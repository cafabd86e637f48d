// The DVD palette and its conversions, the current colours (set colour and
// set contrast) and the highlight colours.
#include <algorithm>

#include "spu/spu_render/spu_render.h"
#include "spu/spu_render/spu_render_internal.h"
#include "util/log.h"

using namespace spu_render;

namespace {

u32 Component(double value) {
    // Truncated toward zero, then clamped.
    return static_cast<u32>(std::clamp(static_cast<int>(value), 0, 255));
}

u32 Pack(double r, double g, double b) { return Component(r) << 16 | Component(g) << 8 | Component(b); }

u32 Nibble(u32 word, u32 i) { return (word >> (4 * i)) & 0xF; }

// Loads the four current colours into the DirectFB palette the bitmap is blitted with.
void LoadCurrentColours(const _tagSPU_DECODER* d) {
    for (u32 i = 0; i < 4; ++i) SPUPalCols[i] = ToDfbColor(d->colours[i]);
    if (SPUPalette) SPU_DFB(SPUPalette->SetEntries(SPUPalette, SPUPalCols, 4, 0));
}

// Set contrast's alpha: nibble k gives (k + 1) x 16, full opacity at 15, none at 0.
u32 ContrastAlpha(u32 k) { return k == 0 ? 0 : std::min<u32>((k + 1) * 16, 255); }

}  // namespace

extern "C" {

u32 SPURenderYCrCbToRGBFull(u8 y, u8 cr, u8 cb) {
    const double Y = y, Cr = cr - 128.0, Cb = cb - 128.0;
    return Pack(Y + 1.402 * Cr, Y - 0.34414 * Cb - 0.71414 * Cr, Y + 1.772 * Cb);
}

u32 SPURenderYCrCbToRGB601(u8 y, u8 cr, u8 cb) {
    const double Y = 1.164 * (y - 16.0), Cr = cr - 128.0, Cb = cb - 128.0;
    return Pack(Y + 1.596 * Cr, Y - 0.813 * Cr - 0.391 * Cb, Y + 2.018 * Cb);
}

u32 SPURenderYCrCbToRGB709(u8 y, u8 cr, u8 cb) {
    const double Y = 1.164 * (y - 16.0), Cr = cr - 128.0, Cb = cb - 128.0;
    return Pack(Y + 1.7874 * Cr, Y - 0.2129 * Cb - 0.5309 * Cr, Y + 2.1124 * Cb);
}

u32 SPURenderYCrCbToRGB(const _tagSPU_DECODER* d, u8 y, u8 cr, u8 cb) {
    return d && d->extended ? SPURenderYCrCbToRGB709(y, cr, cb) : SPURenderYCrCbToRGB601(y, cr, cb);
}

int SPURenderSetPalette(_tagSPU_DECODER* d, const u8* entries, u32 byteCount) {
    if (!d) return -2;
    // The converted palette has room for 256 entries: a longer count is cut there.
    const u32 n = entries ? std::min(byteCount / 3, kPaletteEntries) : 0;
    for (u32 i = 0; i < n; ++i)
        convertedPalette[i] = SPURenderYCrCbToRGBFull(entries[3 * i], entries[3 * i + 1], entries[3 * i + 2]);
    if (SPURenderErase(d) != 0) {
        AppLog("SPURenderSetPalette: SPURenderErase failed");
        return -1;
    }
    return 0;
}

void SPURenderSetColor(_tagSPU_DECODER* d, u16 colours) {
    if (!d) return;
    for (u32 i = 0; i < 4; ++i)
        d->colours[i] = (d->colours[i] & 0xFF000000u) | (convertedPalette[Nibble(colours, i)] & 0x00FFFFFFu);
    LoadCurrentColours(d);
}

void SPURenderSetContrast(_tagSPU_DECODER* d, u16 contrasts) {
    if (!d) return;
    for (u32 i = 0; i < 4; ++i)
        d->colours[i] = ContrastAlpha(Nibble(contrasts, i)) << 24 | (d->colours[i] & 0x00FFFFFFu);
    LoadCurrentColours(d);
}

int SPURenderSetHLIColorsDVD(_tagSPU_DECODER* d, u32 word, u32 out[4]) {
    (void)d;  // highlight colours come from the module's palette alone
    for (u32 i = 0; i < 4; ++i) {
        const u32 colour = Nibble(word, i) * 16 << 24 | convertedPalette[Nibble(word >> 16, i)];
        if (out) out[i] = colour;
        HLIPalCols[i] = ToDfbColor(colour);
    }
    if (HLIPalette && !SPU_DFB(HLIPalette->SetEntries(HLIPalette, HLIPalCols, 4, 0))) return -1;
    return 0;
}

}  // extern "C"
