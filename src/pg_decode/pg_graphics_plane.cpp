// The plane of each view: its surface from the display layer, the surface
// manager that object surfaces come from, and the clearing of what was drawn.
#include <new>

#include "os/os.h"
#include "pg_decode/pg_info.h"
#include "util/log.h"

namespace {

// The index that stands for an empty pixel. ClearView makes it transparent in the plane's palette,
// and both kinds of clearing fill with it.
constexpr u8 kClearIndex = 0xFF;
constexpr u32 kSurfaceManagerAux = 1024;

void TakeBlitLock(tag_PGInfo* info) { OS_SemTakeTrack(info->blitLock, OS_WAIT_FOREVER, __FILE__, __LINE__); }

// Makes index 0xFF transparent on one view's plane surface and fills it.
u32 ClearView(tag_PGInfo* info, u32 view) {
    IDirectFBSurface* surface = nullptr;
    // The layer counts view surfaces from 1, so base view 0 asks for surface 1 and the dependent
    // view for surface 2. The surface obtained here is released before returning.
    if (bdvd_dfb_ext_layer_get_view_surface(info->layer, view + 1, &surface) != 0 || !surface) {
        AppLog("PGGraphicsClearScreen: Failed to get surface");
        return PG_STATUS_FAILURE;
    }
    IDirectFBPalette* palette = nullptr;
    // Holds the message of the first step that fails; the later steps are then skipped, and every
    // outcome passes through the same releases below.
    const char* failure = nullptr;
    const DFBColor transparent{0, 0, 0, 0};
    if (surface->GetPalette(surface, &palette) != DFB_OK) {
        palette = nullptr;
        failure = "PGGraphicsClearScreen: Failed to get palette!";
    } else if (palette->SetEntries(palette, &transparent, 1, kClearIndex) != DFB_OK) {
        failure = "PGGraphicsClearScreen: Failed to set transparent palette entry!";
    } else if (surface->SetColorIndex(surface, kClearIndex) != DFB_OK) {
        failure = "PGGraphicsClearScreen: Failed to set color index!";
    } else if (surface->FillRectangle(surface, 0, 0, static_cast<int>(info->width),
                                      static_cast<int>(info->height)) != DFB_OK) {
        failure = "PGGraphicsClearScreen: Failed to clear surface!";
    } else {
        tag_PGPlane* plane = info->planes[view];
        // The whole plane was filled, so all of it is marked as changed and the next flip shows it
        // empty.
        plane->flipX1 = 0;
        plane->flipY1 = 0;
        plane->flipX2 = static_cast<i32>(info->width);
        plane->flipY2 = static_cast<i32>(info->height);
    }
    if (palette) palette->Release(palette);
    surface->Release(surface);
    if (!failure) return PG_STATUS_OK;
    AppLog("%s", failure);
    return PG_STATUS_FAILURE;
}

}  // namespace

// On failure the partly built plane stays in info->planes, with null for whatever was not made.
// PGGraphicsDeletePlane accepts that state and frees the rest.
u32 PGGraphicsCreatePlane(tag_PGInfo* info, u32 view) {
    void* memory = OS_MemAlloc(sizeof(tag_PGPlane));
    if (!memory) {
        AppLog("PGCreate: Failed to allocate the plane");
        return PG_STATUS_FAILURE;
    }
    // Value initialisation gives null pointers, an empty cleanup list and a flip region of all
    // zeros, which counts as nothing to flip.
    tag_PGPlane* plane = new (memory) tag_PGPlane{};
    info->planes[view] = plane;
    if (bdvd_dfb_ext_layer_get_view_surface(info->layer, view + 1, &plane->surface) != 0 || !plane->surface) {
        plane->surface = nullptr;
        AppLogBare("PGCreate: Failed to get surface\n");
        return PG_STATUS_FAILURE;
    }
    if (bdvd_dfb_ext_create_surface_manager(info->dfb, kPgSurfacePoolBytes, kSurfaceManagerAux, 0,
                                            &plane->surfaceManager) != 0 ||
        !plane->surfaceManager) {
        plane->surfaceManager = nullptr;
        AppLog("PGCreate: Failed to create surface manager");
        return PG_STATUS_FAILURE;
    }
    return PG_STATUS_OK;
}

// Accepts a missing or partly built plane. The manager and the surface are released while the
// record that holds their pointers still exists, and the slot is nulled last so that a second call
// does nothing.
void PGGraphicsDeletePlane(tag_PGInfo* info, u32 view) {
    tag_PGPlane* plane = info->planes[view];
    if (!plane) return;
    if (plane->surfaceManager) bdvd_dfb_surface_manager_release(plane->surfaceManager);
    if (plane->surface) {
        bdvd_dfb_ext_surface_complete(plane->surface);
        plane->surface->Release(plane->surface);
    }
    OS_MemFree(plane);
    info->planes[view] = nullptr;
}

// Takes the blit lock itself. The loop stops at the first view that fails, and the lock is given
// back on that path too.
u32 PGGraphicsClearScreen(tag_PGInfo* info) {
    TakeBlitLock(info);
    u32 result = PG_STATUS_OK;
    for (u32 view = 0; view < PGActiveViews(info) && result == PG_STATUS_OK; ++view)
        result = ClearView(info, view);
    OS_SemGive(info->blitLock);
    return result;
}

// Pass blitLockHeld nonzero when the caller already owns the blit lock, as RenderPCS does; the
// lock is then neither taken nor given here. The optional cleared flag becomes 1 if at least one
// view had rectangles to erase.
u32 PGGraphicsClearBuffer(tag_PGInfo* info, u8* cleared, u32 blitLockHeld) {
    if (!blitLockHeld) TakeBlitLock(info);
    if (cleared) *cleared = 0;
    for (u32 view = 0; view < PGActiveViews(info); ++view) {
        tag_PGPlane* plane = info->planes[view];
        // With nothing listed, the plane's flip region is left as it was.
        if (!plane || plane->cleanupCount == 0) continue;
        DFBRectangle rects[kPgCleanupRects];
        for (u32 i = 0; i < plane->cleanupCount; ++i) {
            const PGRect& r = plane->cleanup[i];
            rects[i] = DFBRectangle{r.x, r.y, r.w, r.h};
        }
        IDirectFBSurface* surface = plane->surface;
        if (surface->SetColorIndex(surface, kClearIndex) != DFB_OK ||
            surface->FillRectangles(surface, rects, plane->cleanupCount) != DFB_OK)
            AppLog("PGGraphicsClearBuffer: Failed to clear the drawn rectangles");
        // The region is rebuilt from the erased rectangles, so the flip removes old objects even
        // where nothing new is drawn. Erasing 400x80 at 100,900 gives 100,900 to 500,980; drawing
        // 400x100 at 300,800 afterwards widens it to 100,800 to 700,980.
        PGResetFlipRegion(info, plane);
        for (u32 i = 0; i < plane->cleanupCount; ++i) PGWidenFlipRegion(plane, plane->cleanup[i]);
        // The list is emptied only after the region has been built from it; objects drawn next
        // start a new one.
        plane->cleanupCount = 0;
        if (cleared) *cleared = 1;
    }
    if (!blitLockHeld) OS_SemGive(info->blitLock);
    return PG_STATUS_OK;
}
