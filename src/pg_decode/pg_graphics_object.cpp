// Object surfaces: made by the view's surface manager, each with the palette
// DirectFB made it with (a blit copies the indices, as the chip's blitter
// does). Attached to the plane's palette, a released object surface, which
// DirectFB destroys later on its own thread (locking the surface, then
// detaching it from the palette), and the next SetEntries on that palette
// (holding its listeners, then locking each surface) waited on each other
// for good.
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
    slot->surface = surface;
    if (info->profile.enabled) info->profile.surfaceTicks += OS_TickDiff(OS_GetTicks(), start);
    return PG_STATUS_OK;
}
