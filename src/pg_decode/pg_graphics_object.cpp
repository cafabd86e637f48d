// Object surfaces, made by the view's surface manager. A blit onto the plane
// copies colour indices whatever the object's own palette holds.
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
