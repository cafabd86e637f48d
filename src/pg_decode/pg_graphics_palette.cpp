// The decoder's eight palettes and their DirectFB palettes.
#include <cstring>

#include "pg_decode/pg_info.h"
#include "pg_decode/pg_rle.h"
#include "util/log.h"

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
        palette.dfbPalette = nullptr;
        if (dfbPalette->Release(dfbPalette) != DR_OK) {
            AppLog("PGGraphicsDeleteAllPalettes(): Failed to release DFB Palette");
            return PG_STATUS_FAILURE;
        }
    }
    return PG_STATUS_OK;
}

void PGClearPalettes(tag_PGInfo* info) {
    for (tag_Palette& palette : info->palettes) {
        palette.version = 0;
        std::memset(palette.entries, 0, sizeof palette.entries);
    }
}

u32 PGGraphicsSetPaletteColors(tag_PGInfo* info, u32 paletteId, const u8* entries, u32 count, u8 zeroFirst,
                               u32 space) {
    tag_Palette& palette = info->palettes[paletteId];
    if (zeroFirst) std::memset(palette.entries, 0, sizeof palette.entries);
    for (u32 i = 0; i < count; ++i) {
        const u8* e = entries + i * 5;
        const u32 argb = space == 1 ? MakeARGBfromYCrCb709(e[1], e[2], e[3], e[4])
                                    : MakeARGBfromYCrCb601(e[1], e[2], e[3], e[4]);
        std::memcpy(palette.entries[e[0]], &argb, sizeof argb);
    }
    return PG_STATUS_OK;
}
