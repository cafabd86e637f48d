// Loading one of the decoder's palettes into a view's plane: the plane shows
// its indices in these colours from then on, whatever was drawn before.
#include "pg_decode/pg_info.h"
#include "util/log.h"

u32 PGGraphicsSetPalette(tag_PGInfo* info, const tag_Palette* palette, u32 view) {
    if (!palette) {
        AppLog("PG: Invalid palette");
        return PG_STATUS_FAILURE;
    }
    if (!palette->dfbPalette) {
        AppLog("PG: Invalid DFB palette");
        return PG_STATUS_FAILURE;
    }
    IDirectFBSurface* surface = info->planes[view]->surface;
    IDirectFBPalette* planePalette = nullptr;
    if (surface->GetPalette(surface, &planePalette) != DFB_OK || !planePalette) {
        AppLog("Failed to get palette");
        return PG_STATUS_FAILURE;
    }
    DFBColor colours[kPgPaletteEntries];
    for (u32 i = 0; i < kPgPaletteEntries; ++i) {
        const u8* e = palette->entries[i];
        colours[i] = DFBColor{e[0], e[1], e[2], e[3]};
    }
    const bool set = planePalette->SetEntries(planePalette, colours, kPgPaletteEntries, 0) == DFB_OK;
    planePalette->Release(planePalette);
    if (set) return PG_STATUS_OK;
    AppLog("PGGraphicsSetPalette(): Failed to set palette entries");
    return PG_STATUS_FAILURE;
}
