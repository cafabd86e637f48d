// Object surfaces, made by the view's surface manager so that a view's
// objects share its heap. A blit onto the plane copies colour indices
// whatever the object's own palette holds.
#include "ig_decode/render/ig_render.h"
#include "os/os.h"
#include "util/log.h"

u32 IGGraphicsCreateLUT8Surface(tag_IGInfo* info, DFBSurfaceDescription* description,
                                tag_Object_Definition_Segment* object, bool dependent) {
    const u32 start = OS_GetTicks();
    tag_IGPlane* plane = info->planes[dependent ? 1 : 0];
    IDirectFBSurface* surface = nullptr;
    const int result = plane && plane->surfaceManager ? bdvd_dfb_surface_manager_create_surface(
                                                            plane->surfaceManager, description, &surface)
                                                      : DFB_FAILURE;
    if (result != 0 || !surface) {
        AppLog("CreateSurface failed error %d\n", result != 0 ? result : static_cast<int>(DFB_FAILURE));
        return IG_STATUS_FAILURE;
    }
    object->surface = surface;
    if (info->profile.enabled) info->profile.surfaceTicks += OS_TickDiff(OS_GetTicks(), start);
    return IG_STATUS_OK;
}
