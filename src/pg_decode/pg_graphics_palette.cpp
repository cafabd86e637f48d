// The decoder's eight palettes and their DirectFB palettes.
#include <cstring>

#include "bd_graphics/bdg_colour.h"
#include "pg_decode/pg_info.h"
#include "util/log.h"

// Stops at the first failure and leaves the palettes already made in place for
// PGGraphicsDeleteAllPalettes. Later slots are not written then, so their DirectFB pointers must
// be null before this call.
u32 PGGraphicsCreateAllPalettes(tag_PGInfo* info) {
    for (tag_Palette& palette : info->palettes) {
        std::memset(palette.entries, 0, sizeof palette.entries);
        DFBColor zeroed[kPgPaletteEntries] = {};
        DFBPaletteDescription description{};
        description.flags = static_cast<DFBPaletteDescriptionFlags>(DPDESC_SIZE | DPDESC_ENTRIES);
        description.size = kPgPaletteEntries;
        description.entries = zeroed;
        if (info->dfb->CreatePalette(info->dfb, &description, &palette.dfbPalette) != DFB_OK) {
            palette.dfbPalette = nullptr;
            AppLog("PGGraphicsCreateAllPalettes(): Failed to create DFB Palette");
            return PG_STATUS_FAILURE;
        }
    }
    return PG_STATUS_OK;
}

// Palettes a failed creation never made are skipped.
u32 PGGraphicsDeleteAllPalettes(tag_PGInfo* info) {
    for (tag_Palette& palette : info->palettes) {
        if (!palette.dfbPalette) continue;
        IDirectFBPalette* dfbPalette = palette.dfbPalette;
        // The pointer is forgotten before the release, so a repeated call cannot release the same
        // palette twice. After a failed release the remaining palettes keep their pointers, and
        // another call picks them up.
        palette.dfbPalette = nullptr;
        if (dfbPalette->Release(dfbPalette) != DR_OK) {
            AppLog("PGGraphicsDeleteAllPalettes(): Failed to release DFB Palette");
            return PG_STATUS_FAILURE;
        }
    }
    return PG_STATUS_OK;
}

// Resets only the decoder's own tables and versions; the DirectFB palettes stay allocated.
void PGClearPalettes(tag_PGInfo* info) {
    for (tag_Palette& palette : info->palettes) {
        palette.version = 0;
        std::memset(palette.entries, 0, sizeof palette.entries);
    }
}

// The id indexes the table directly, so callers must pass 0 to 7. Only the decoder's copy changes
// here; a plane shows the new colours once PGGraphicsSetPalette loads them.
u32 PGGraphicsSetPaletteColors(tag_PGInfo* info, u32 paletteId, const u8* entries, u32 count, u8 zeroFirst,
                               u32 space) {
    tag_Palette& palette = info->palettes[paletteId];
    // Clearing has to come before loading. Without zeroFirst the new entries are laid over those
    // of earlier loads.
    if (zeroFirst) std::memset(palette.entries, 0, sizeof palette.entries);
    BdgLoadPaletteEntries(space == 1 ? kBdgGraphicsBt709 : kBdgGraphicsBt601,
                          {entries, std::size_t{count} * kBdgPaletteEntryBytes}, palette.entries);
    return PG_STATUS_OK;
}
