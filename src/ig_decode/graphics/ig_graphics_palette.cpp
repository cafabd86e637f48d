// The decoder's 256 palettes, their DirectFB palettes, and the one the planes
// show.
#include <cstring>

#include "ig_decode/render/ig_render.h"
#include "util/log.h"

// All or nothing: one failed creation deletes the palettes made before it. The deletion walks the
// whole array, so every `dfbPalette` not yet reached must be null or a live palette when this is
// called.
u32 IGGraphicsCreateAllPalettes(tag_IGInfo* info) {
    for (tag_Palette& palette : info->palettes) {
        std::memset(palette.entries, 0, sizeof palette.entries);
        DFBPaletteDescription description{};
        description.flags = static_cast<DFBPaletteDescriptionFlags>(DPDESC_SIZE | DPDESC_ENTRIES);
        description.size = kPaletteEntries;
        // The cast relies on each entry having the byte layout of DFBColor; IGGraphicsSetPalette
        // relies on it too.
        description.entries = reinterpret_cast<const DFBColor*>(palette.entries);
        if (info->dfb->CreatePalette(info->dfb, &description, &palette.dfbPalette) != DFB_OK) {
            // Null marks this slot as never made, so that the deletion below skips it.
            palette.dfbPalette = nullptr;
            AppLog("IGGraphicsCreateAllPalettes(): Failed CreatePalette");
            (void)IGGraphicsDeleteAllPalettes(info);
            return IG_STATUS_FAILURE;
        }
    }
    return IG_STATUS_OK;
}

// Palettes a failed creation never made are skipped.
u32 IGGraphicsDeleteAllPalettes(tag_IGInfo* info) {
    u32 result = IG_STATUS_OK;
    for (u32 i = 0; i < kIgPaletteCount; ++i) {
        IDirectFBPalette* dfbPalette = info->palettes[i].dfbPalette;
        if (!dfbPalette) continue;
        // The pointer is dropped before the release, so a second call cannot release the same
        // palette again.
        info->palettes[i].dfbPalette = nullptr;
        if (dfbPalette->Release(dfbPalette) != DR_OK) {
            AppLog("IGGraphicsDeleteAllPalettes(): DirectFB Release of Palette #%d failed\n",
                   static_cast<int>(i));
            // The loop goes on after a failed release, so one bad palette does not keep the others
            // alive.
            result = IG_STATUS_FAILURE;
        }
    }
    return result;
}

// The record's colours go into its DirectFB palette first, so that what the
// planes show is what the palette segments last said.
u32 IGGraphicsSetPalette(tag_IGInfo* info, tag_Palette* palette) {
    if (!palette) {
        AppLog("IGGraphicsSetPalette(): Null Pal");
        return IG_STATUS_FAILURE;
    }
    IDirectFBPalette* dfbPalette = palette->dfbPalette;
    if (!dfbPalette) {
        AppLog("IGGraphicsSetPalette(): Null DFBPal");
        return IG_STATUS_FAILURE;
    }
    // The whole record is written from index 0, so entries left at zero in the record replace
    // older colours as well.
    if (dfbPalette->SetEntries(dfbPalette, reinterpret_cast<const DFBColor*>(palette->entries),
                               kPaletteEntries, 0) != DFB_OK) {
        AppLog("IGGraphicsSetPalette(): SetEntries Failed");
        return IG_STATUS_FAILURE;
    }
    // Views are set in order, and the first failure ends the loop: if view 0 succeeds and view 1
    // fails, the base view already shows the new palette.
    for (u32 view = 0; view < IGDrawnViews(info); ++view) {
        IDirectFBSurface* surface = info->planes[view]->surface;
        const DFBResult result = surface->SetPalette(surface, dfbPalette);
        if (result != DFB_OK) {
            AppLog("IGGraphicsSetPalette(): Failed to set palette, error %d\n", static_cast<int>(result));
            return IG_STATUS_FAILURE;
        }
    }
    return IG_STATUS_OK;
}
