// Object surfaces: made by the view's surface manager, and sharing the
// plane's palette object, so that a blit copies colour indices unchanged.
#include "os/os.h"
#include "pg_decode/pg_info.h"
#include "util/log.h"

u32 PGGraphicsCreateLUT8Surface(tag_PGInfo* info, const DFBSurfaceDescription* description,
                                tag_ObjectDefinitionSegment* slot, u32 view) {
    const u32 start = OS_GetTicks();
    tag_PGPlane* plane = info->planes[view];
    IDirectFBSurface* surface = nullptr;
    if (!plane ||
        bdvd_dfb_surface_manager_create_surface(plane->surfaceManager, description, &surface) != 0 ||
        !surface)
        return PG_STATUS_FAILURE;
    IDirectFBPalette* palette = nullptr;
    const bool shared = plane->surface->GetPalette(plane->surface, &palette) == DFB_OK &&
                        surface->SetPalette(surface, palette) == DFB_OK;
    if (palette) palette->Release(palette);
    if (!shared) {
        AppLog("PGGraphicsCreateLUT8Surface(): Failed to share the plane's palette");
        surface->Release(surface);
        return PG_STATUS_FAILURE;
    }
    slot->surface = surface;
    if (info->profile.enabled) info->profile.surfaceTicks += OS_TickDiff(OS_GetTicks(), start);
    return PG_STATUS_OK;
}
