// The fonts of the two region slots, made from the clip's font files and
// re-created only when a slot's font selection changes, and what the layout
// measures with them.
#include <directfb.h>

#include "decoder/bdvd_graphics.h"
#include "decoder/graphics_dfb_map.h"
#include "textst/textst_decoder_internal.h"
#include "util/log.h"

namespace {

// Keeps up to two DirectFB fonts for each region slot: the normal one and, for outlined text, a
// border font. A load compares the wanted selection with the slot's cached one and either keeps
// the fonts or releases and makes them anew. Measuring and drawing then use whatever the slot
// holds, so a load has to come before them. The fonts live in the shared decoder state, and
// without that state a load fails and a measurement gives 0.
constexpr u8 kStyleBold = 0x1;
constexpr u8 kStyleItalic = 0x2;
// Does not alter the normal font; it asks for the second, border font beside it.
constexpr u8 kStyleOutline = 0x4;

// The text entry counts only for bold fonts. Going from entry 3 to 5 keeps a plain font, while the
// same change with the bold bit set makes a new one.
bool SameFont(const tag_TextSTFontSpec& cached, const tag_TextSTFontSpec& wanted) {
    const bool same = cached.fontId == wanted.fontId && cached.fontStyle == wanted.fontStyle &&
                      cached.fontSize == wanted.fontSize &&
                      cached.backgroundPaletteEntry == wanted.backgroundPaletteEntry &&
                      cached.outlinePaletteEntry == wanted.outlinePaletteEntry &&
                      cached.outlineThickness == wanted.outlineThickness;
    return same && (!(cached.fontStyle & kStyleBold) || cached.textPaletteEntry == wanted.textPaletteEntry);
}

// Thickness 1 gives width 1, 2 gives 3, and every other value gives 5.
int BorderWidth(u8 thickness) { return thickness == 1 ? 1 : thickness == 2 ? 3 : 5; }

// Returns null on failure. The caller has checked fontId against fontCount and owns the returned
// reference.
IDirectFBFont* Create(tag_TextSTInfo* info, const tag_TextSTFontSpec& wanted, bool border) {
    u32 attributes = dfbmap::kPlatformFontMonochrome;
    if (wanted.fontStyle & kStyleItalic) attributes |= dfbmap::kPlatformFontItalic;
    if (wanted.fontStyle & kStyleBold) attributes |= dfbmap::kPlatformFontBold;
    if (border) attributes |= dfbmap::kPlatformFontOutline;
    DFBFontDescription desc{};
    desc.flags = static_cast<DFBFontDescriptionFlags>(DFDESC_ATTRIBUTES | DFDESC_HEIGHT);
    desc.height = wanted.fontSize;
    desc.attributes = dfbmap::FontAttributes(attributes);
    if (border) dfbmap::SetBorderWidth(desc, BorderWidth(wanted.outlineThickness));
    const TextSTFont& file = info->fonts[wanted.fontId];
    IDirectFBFont* font = nullptr;
    if (bdvd_dfb_ext_create_memory_font(info->dfb, file.data, file.size, &desc, &font) != DFB_OK)
        return nullptr;
    return font;
}

}  // namespace

// Clears the pointers as it releases, so a second call for the slot does nothing. The cached
// selection stays, but it is not consulted while the slot has no font.
void textstdecoderReleaseFonts(u8 slot) {
    tag_TextSTDecoderInfo* d = textstDecoderState;
    if (!d) return;
    for (IDirectFBFont** font : {&d->borderFonts[slot], &d->fonts[slot]}) {
        if (*font) (*font)->Release(*font);
        *font = nullptr;
    }
}

int textstdecoderLoadFont(tag_TextSTInfo* info, tag_TextSTCompInfo*, u8 slot,
                          const tag_TextSTFontSpec& wanted) {
    tag_TextSTDecoderInfo* d = textstDecoderState;
    if (!d || !info || slot >= kTextSTFontSlots || wanted.fontId >= info->fontCount) {
        AppLog("textstdecoderLoadFont: Failed to create font!");
        return -1;
    }
    if (d->fonts[slot] && SameFont(d->fontCache[slot], wanted)) {
        // The colour is chosen at each drawing, so a new text entry needs no new font.
        d->fontCache[slot].textPaletteEntry = wanted.textPaletteEntry;
        return 0;
    }
    // From here the old fonts are gone, so a failed load leaves the slot empty and does not fall
    // back to the previous font.
    textstdecoderReleaseFonts(slot);
    d->fonts[slot] = Create(info, wanted, false);
    if (d->fonts[slot] && (wanted.fontStyle & kStyleOutline)) {
        d->borderFonts[slot] = Create(info, wanted, true);
        // An outlined font is kept only as a pair. If the normal one stayed alone, drawing would
        // silently leave out the outline.
        if (!d->borderFonts[slot]) textstdecoderReleaseFonts(slot);
    }
    if (!d->fonts[slot]) {
        AppLog("textstdecoderLoadFont: Failed to create font!");
        textstdecoderReleaseFonts(slot);
        return -1;
    }
    // Recorded only after success, so the cache describes the fonts the slot really holds.
    d->fontCache[slot] = wanted;
    return 0;
}

// Measures with the normal font alone, so the extra width of an outline is not included. The
// result is 0 for an empty string, a missing font or a failed query.
void textstdecoderGetStringWidth(tag_TextSTCompInfo*, u8 slot, const u8* text, u32 count, int* width) {
    *width = 0;
    const tag_TextSTDecoderInfo* d = textstDecoderState;
    IDirectFBFont* font = d && slot < kTextSTFontSlots ? d->fonts[slot] : nullptr;
    if (!font) {
        AppLog("textstdecoderGetStringWidth: Font is not loaded!");
        return;
    }
    if (count == 0) return;
    if (font->GetStringWidth(font, reinterpret_cast<const char*>(text), static_cast<int>(count), width) !=
        DFB_OK) {
        AppLog("textstdecoderGetStringWidth: Failed to get string width!");
        *width = 0;
    }
}

// DirectFB reports the descender as a negative number: an ascender of 20 and a descender of -5
// span 25 rows. The two queries fail independently, so one value can be 0 while the other is
// valid.
void textstdecoderGetFontMetrics(u8 slot, int* ascender, int* descender) {
    *ascender = 0;
    *descender = 0;
    const tag_TextSTDecoderInfo* d = textstDecoderState;
    IDirectFBFont* font = d && slot < kTextSTFontSlots ? d->fonts[slot] : nullptr;
    if (!font) {
        AppLog("textstdecoderGetFontMetrics: Font is not loaded!");
        return;
    }
    if (font->GetAscender(font, ascender) != DFB_OK) {
        AppLog("textstdecoderGetFontMetrics: Failed to get ascender!");
        *ascender = 0;
    }
    if (font->GetDescender(font, descender) != DFB_OK) {
        AppLog("textstdecoderGetFontMetrics: Failed to get descender!");
        *descender = 0;
    }
}
