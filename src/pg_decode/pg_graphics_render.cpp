// Drawing a display set on the planes by the show mode: the base view clears
// what the last set drew on both planes, each view draws its objects, and a
// palette-only update changes the colours of what is already there.
#include "pg_decode/pg_info.h"
#include "util/log.h"

namespace {

bool Selected(const tag_CompositionObject& object, u32 showMode) {
    return showMode == PG_SHOW || (showMode == PG_HIDE && object.forced);
}

}  // namespace

u32 RenderPCS(tag_PGInfo* info, tag_PresentationCompositionSegment** pair) {
    // Cleared or drawn in this render so far, on either view: a plane nothing
    // touched keeps the colours of what it shows.
    bool changed = false;
    for (u32 view = 0; view < PGActiveViews(info); ++view) {
        tag_PresentationCompositionSegment* composition = pair[view];
        if (!composition) {
            AppLogBare("RenderPCS - Got Null PCS\n");
            return PG_STATUS_FAILURE;
        }
        if (info->displayed[view] != composition) {
            if (info->displayed[view]) (void)ReleasePCS(info, info->displayed[view]);
            info->displayed[view] = composition;
        }
        info->width = composition->videoWidth;
        info->height = composition->videoHeight;
        if (composition->paletteId >= kPgPaletteCount) {
            AppLog("RenderPCS: palette id %d out of range\n", static_cast<int>(composition->paletteId));
            return PG_STATUS_FAILURE;
        }
        const tag_Palette palette = info->palettes[composition->paletteId];
        if (composition->paletteUpdate) {
            if (PGGraphicsSetPalette(info, &palette, view) != PG_STATUS_OK) {
                AppLog("RenderPCS: failed to set palette");
                return PG_STATUS_FAILURE;
            }
            PGGraphicsBuildFlipRegion(info, view);
            continue;
        }
        if (view == 0) {
            u8 cleared = 0;
            (void)PGGraphicsClearBuffer(info, &cleared, 1);
            changed = changed || cleared;
        }
        const u32 showMode = info->showMode;
        for (u32 i = 0; composition->objects && i < composition->objectCount; ++i) {
            if (!Selected(composition->objects[i], showMode)) continue;
            (void)PGGraphicsDrawCompObj(info, &composition->objects[i], view);
            changed = true;
        }
        if (changed && PGGraphicsSetPalette(info, &palette, view) != PG_STATUS_OK) {
            AppLog("RenderPCS: failed to set palette");
            return PG_STATUS_FAILURE;
        }
    }
    return PG_STATUS_OK;
}
