// The stream's YCrCb palette entries turned into the module's premultiplied
// ARGB palette, and that palette copied into the surfaces that draw with it.
// The conversion is the shared one under this module's own rule: its
// constants and rounding are not those of the graphics decoders.
#include <directfb.h>

#include <algorithm>

#include "bd_graphics/bdg_colour.h"
#include "textst/textst_presctrl.h"
#include "textst/textst_presctrl_state.h"
#include "util/log.h"

namespace {

// entry[0] is the entry id, which the caller uses as the index. The other four are Y, Cr, Cb and
// T. DFBColor's first field is alpha, hence the order a, r, g, b.
DFBColor Converted(const u8* entry, const BdgColourRule& rule) {
    const BdgArgb c = BdgArgbFromYCrCb(rule, entry[1], entry[2], entry[3], entry[4]);
    return DFBColor{c.a, c.r, c.g, c.b};
}

}  // namespace

// Works as read, change, write: it starts from the module's current colours, replaces those the
// definition names and stores the full table. `palette` may be the module's own palette, as when
// the task calls it.
int TextSTPresCtrlLoadPalette(const tag_TextSTPaletteDef* def, _IDirectFBPalette* palette) {
    if (!g_textstPresCtrl) {
        AppLog("TextSTPresCtrlLoadPalette: TextST Presentation Controller not created!");
        return -1;
    }
    if (!def || !palette) {
        AppLog("TextSTPresCtrlLoadPalette: NULL pointer!");
        return -5;
    }
    const tag_TextSTInfo* info = g_textstPresCtrl->info;
    DFBColor entries[kTextSTPaletteEntries] = {};
    // Ids the definition does not mention keep these colours, so an update may carry just the
    // changed entries.
    IDirectFBPalette* current = info->palette;
    if (!current || current->GetEntries(current, entries, kTextSTPaletteEntries, 0) != DFB_OK) {
        AppLog("TextSTPresCtrlLoadPalette: Failed to get palette entries!");
        return -1;
    }
    // 0 selects BT.601, any other value BT.709.
    const BdgColourRule& matrix = info->colorSpace == 0 ? kBdgTextBt601 : kBdgTextBt709;
    // An incomplete entry at the end is ignored: with 5-byte entries and length 12, those at 0 and
    // 5 are converted and the last two bytes are left. If an id occurs twice, the later entry
    // wins.
    if (def->entries)
        for (u32 at = 0; at + kBdgPaletteEntryBytes <= def->length; at += kBdgPaletteEntryBytes)
            entries[def->entries[at]] = Converted(def->entries + at, matrix);
    if (palette->SetEntries(palette, entries, kTextSTPaletteEntries, 0) != DFB_OK) {
        AppLog("TextSTPresCtrlLoadPalette: failed to set palette entries");
        return -1;
    }
    return 0;
}

// Colours are copied, not shared, so a later change to `from` reaches the surface only through
// another call. Neither pointer is tested here.
int textstpresctrlCopyPalette(_IDirectFBPalette* from, _IDirectFBSurface* surface, const char* who) {
    unsigned int size = 0;
    if (from->GetSize(from, &size) != DFB_OK) {
        AppLog("%s(): Failed to get surface palette size!\n", who);
        return -1;
    }
    // Never more than a LUT8 palette holds, whatever the palette says.
    size = std::min<unsigned int>(size, kTextSTPaletteEntries);
    DFBColor entries[kTextSTPaletteEntries] = {};
    if (from->GetEntries(from, entries, size, 0) != DFB_OK) {
        AppLog("%s(): Failed to get surface palette entries!\n", who);
        return -1;
    }
    IDirectFBPalette* own = nullptr;
    // GetPalette hands out a reference that this function must release.
    if (surface->GetPalette(surface, &own) != DFB_OK || !own) {
        AppLog("%s(): Failed to get surface palette handle!\n", who);
        return -1;
    }
    // The result is kept aside so that the reference is released on success and failure alike.
    const bool set = own->SetEntries(own, entries, size, 0) == DFB_OK;
    own->Release(own);
    if (!set) {
        AppLog("%s: Failed to set surface palette!", who);
        return -1;
    }
    return 0;
}

int TextSTPresCtrlSetPalette(_IDirectFBPalette* palette) {
    if (!g_textstPresCtrl) {
        AppLog("TextSTPresCtrlSetPalette: TextST Presentation Controller not created!");
        return -1;
    }
    if (!palette) {
        AppLog("TextSTPresCtrlSetPalette: NULL pointer!");
        return -5;
    }
    const tag_TextSTInfo* info = g_textstPresCtrl->info;
    // The views are set in turn, and the first failure ends the loop.
    for (IDirectFBSurface* view : {info->firstView, info->stereoscopic ? info->secondView : nullptr}) {
        if (!view) continue;
        if (textstpresctrlCopyPalette(palette, view, "TextSTPresCtrlSetPalette") != 0) return -1;
    }
    return 0;
}
