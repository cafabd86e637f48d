// Colours and text drawn into a region bitmap.
#include <directfb.h>

#include "decoder/graphics_dfb_map.h"
#include "textst/textst_decoder_internal.h"
#include "util/log.h"

namespace {

// The bitmap's own palette takes the module palette's entries, so that its
// colour indices mean the same colours.
int CopyPalette(tag_TextSTInfo* info, IDirectFBSurface* bitmap) {
    static constexpr const char* kWho = "textstdecoderSetSurfaceColor";
    unsigned int size = 0;
    if (!info->palette || info->palette->GetSize(info->palette, &size) != DFB_OK) {
        AppLog("%s(): Failed to get bg palette size!\n", kWho);
        return -1;
    }
    DFBColor entries[kTextSTPaletteEntries];
    // The array holds kTextSTPaletteEntries colours, so a larger module palette is cut to that.
    // With a smaller one, the entries from size upwards keep what the bitmap's palette held.
    if (size > kTextSTPaletteEntries) size = kTextSTPaletteEntries;
    if (info->palette->GetEntries(info->palette, entries, size, 0) != DFB_OK) {
        AppLog("%s(): Failed to get bg palette entries!\n", kWho);
        return -1;
    }
    IDirectFBPalette* own = nullptr;
    if (bitmap->GetPalette(bitmap, &own) != DFB_OK || !own) {
        AppLog("%s(): Failed to get bg palette handle!\n", kWho);
        return -1;
    }
    const DFBResult set = own->SetEntries(own, entries, size, 0);
    // GetPalette handed out a reference, which is dropped before the result is looked at so that
    // the failure path gives it back too.
    own->Release(own);
    if (set != DFB_OK) {
        AppLog("%s(): Failed to set bg palette entries!\n", kWho);
        return -1;
    }
    return 0;
}

}  // namespace

// Makes palette index entry the drawing colour of the slot's bitmap. The palette is copied first
// because DirectFB looks the index up in the bitmap's own palette when it is set. A slot out of
// range and a slot without a bitmap end in the same failure.
int textstdecoderSetSurfaceColor(tag_TextSTInfo* info, tag_TextSTCompInfo* comp, u8 slot, u8 entry) {
    IDirectFBSurface* bitmap = slot < kTextSTMaxRegions ? comp->regionBitmaps[slot] : nullptr;
    if (!bitmap) {
        AppLog("%s(): Failed to get bg palette handle!\n", "textstdecoderSetSurfaceColor");
        return -1;
    }
    if (CopyPalette(info, bitmap) != 0) return -1;
    if (bitmap->SetColorIndex(bitmap, entry) != DFB_OK) {
        AppLog("%s(): Failed to set bg color index!\n", "textstdecoderSetSurfaceColor");
        return -1;
    }
    return 0;
}

// Draws one string at x, y, in two passes if the slot has a border font. Colours come from the
// slot's fontCache, so textstdecoderLoadFont must have succeeded for the slot beforehand. The
// caller keeps slot within both the font and the bitmap arrays; it is used here as an index
// without a test.
int textstdecoderDrawString(tag_TextSTInfo* info, tag_TextSTCompInfo* comp, u8 slot, const u8* text,
                            u32 count, int x, int y) {
    static constexpr const char* kWho = "textstdecoderDrawString";
    const tag_TextSTDecoderInfo* d = textstDecoderState;
    IDirectFBSurface* bitmap = comp->regionBitmaps[slot];
    IDirectFBFont* font = d ? d->fonts[slot] : nullptr;
    if (!font || !bitmap) {
        AppLog("%s: There is not a loaded font", kWho);
        return -1;
    }
    const auto chars = reinterpret_cast<const char*>(text);
    // DirectFB takes a length in bytes, so the text needs no terminating NUL.
    const int n = static_cast<int>(count);
    const DFBSurfaceTextFlags flags = dfbmap::TextFlags(dfbmap::kPlatformTextLeftTop);
    if (bitmap->SetPorterDuff(bitmap, dfbmap::PorterDuff(dfbmap::kPlatformPorterDuffSrcOver)) != DFB_OK) {
        AppLog("%s: Failed to set porter-duff SRC_OVER rule!", kWho);
        return -1;
    }
    // The outline goes down first and the normal glyphs are drawn over it at the same position; in
    // the other order the outline would cover the text colour. A failure after this pass leaves
    // the outline in the bitmap.
    if (IDirectFBFont* border = d->borderFonts[slot]) {
        if (bitmap->SetFont(bitmap, border) != DFB_OK) {
            AppLog("%s: Failed to set border font for surface!", kWho);
            return -1;
        }
        if (textstdecoderSetSurfaceColor(info, comp, slot, d->fontCache[slot].outlinePaletteEntry) != 0) {
            AppLog("%s: Failed to set outline color index!", kWho);
            return -1;
        }
        if (bitmap->DrawString(bitmap, chars, n, x, y,
                               dfbmap::BorderTextFlags(dfbmap::kPlatformTextLeftTop)) != DFB_OK) {
            AppLog("%s: Failed to render text!", kWho);
            return -1;
        }
    }
    if (bitmap->SetFont(bitmap, font) != DFB_OK) {
        AppLog("%s: Failed to set font for surface!", kWho);
        return -1;
    }
    // Needed even after an outline pass, which left the outline's index as the current colour. The
    // entry is the one from the latest load, because a load that keeps the font still updates it.
    if (textstdecoderSetSurfaceColor(info, comp, slot, d->fontCache[slot].textPaletteEntry) != 0) {
        AppLog("%s: Failed to set text color index!", kWho);
        return -1;
    }
    if (bitmap->DrawString(bitmap, chars, n, x, y, flags) != DFB_OK) {
        AppLog("%s: Failed to render text!", kWho);
        return -1;
    }
    return 0;
}
