// Clearing the planes and flipping what changed on them.
#include <algorithm>

#include "ig_decode/api/ig_info.h"
#include "os/os.h"
#include "util/log.h"

namespace {

// The surface comes from the layer, which numbers its views from 1, hence view + 1. It and its
// palette are references owned by this function and are given back on every path after the surface
// was obtained.
u32 ClearView(tag_IGInfo* info, u32 view) {
    IDirectFBSurface* surface = nullptr;
    if (bdvd_dfb_ext_layer_get_view_surface(info->layer, view + 1, &surface) != 0 || !surface) {
        AppLog("IGGraphicsClearScreen: Failed to get surface");
        return IG_STATUS_FAILURE;
    }
    IDirectFBPalette* palette = nullptr;
    const char* failure = nullptr;
    // All-zero includes alpha 0, so the index used for the fill below shows nothing of the plane,
    // whatever the palette held at that entry before.
    const DFBColor transparent{0, 0, 0, 0};
    // The chain stops at the first failing step and keeps its message, so that the releases below
    // are written once for success and failure alike.
    if (surface->GetPalette(surface, &palette) != DFB_OK) {
        palette = nullptr;
        failure = "IGGraphicsClearScreen: Failed to get palette!";
    } else if (palette->SetEntries(palette, &transparent, 1, kIgTransparentIndex) != DFB_OK) {
        failure = "IGGraphicsClearScreen: Failed to set transparent palette entry!";
    } else if (surface->SetColorIndex(surface, kIgTransparentIndex) != DFB_OK) {
        failure = "IGGraphicsClearScreen: Failed to set color index!";
    } else if (surface->FillRectangle(surface, 0, 0, static_cast<int>(info->width),
                                      static_cast<int>(info->height)) != DFB_OK) {
        failure = "IGGraphicsClearScreen: Failed to clear surface!";
    }
    if (palette) palette->Release(palette);
    surface->Release(surface);
    if (failure) {
        AppLog("%s", failure);
        return IG_STATUS_FAILURE;
    }
    // The whole plane changed: the next region flip publishes all of it.
    IGSetViewFlipRegion(info, info->planes[view], 0, 0, static_cast<i32>(info->width) - 1,
                        static_cast<i32>(info->height) - 1);
    return IG_STATUS_OK;
}

void FlipView(tag_IGInfo* info, tag_IGPlane* plane, bool region) {
    // A region without extent in either direction means nothing was drawn since it was set. The
    // test also holds for a whole flip, so `region` false does not force one.
    if (plane->flipX1 >= plane->flipX2 || plane->flipY1 >= plane->flipY2) {
        AppLogBare("IG Not Flipping (%d %d) w=%d h=%d\n", plane->flipX1, plane->flipY1,
                   plane->flipX2 - plane->flipX1, plane->flipY2 - plane->flipY1);
        return;
    }
    // The left and top edges go down to an even pixel, the right and bottom edges move out by one,
    // and all are kept on the plane. On a width of 1920, 101 to 301 becomes 100 to 302, and a
    // right edge of 1920 becomes 1919.
    DFBRegion rect{std::max(plane->flipX1 & ~1, 0), std::max(plane->flipY1 & ~1, 0),
                   std::min(plane->flipX2 + 1, static_cast<i32>(info->width) - 1),
                   std::min(plane->flipY2 + 1, static_cast<i32>(info->height) - 1)};
    if (plane->surface->Flip(plane->surface, region ? &rect : nullptr, DSFLIP_NONE) != DFB_OK)
        AppLog("Failed to flip surface");
}

}  // namespace

u32 IGGraphicsClearScreen(tag_IGInfo* info) {
    u32 result = IG_STATUS_OK;
    for (u32 view = 0; view < IGDrawnViews(info) && result == IG_STATUS_OK; ++view)
        result = ClearView(info, view);
    return result;
}

// Nonzero `lockHeld` says the caller already holds the blit lock, which is then neither taken nor
// given here.
u32 IGGraphicsClearBuffer(tag_IGInfo* info, int*, int lockHeld) {
    if (!lockHeld) IGTakeLock(info->blitLock);
    for (u32 view = 0; view < IGDrawnViews(info); ++view) {
        tag_IGPlane* plane = info->planes[view];
        // A view with an empty list keeps its flip region untouched.
        if (!plane || plane->cleanupCount == 0) continue;
        DFBRectangle rects[kIgCleanupRects];
        // The bounds start inverted, so the first rectangle sets all four. Rectangles at (100, 50)
        // sized 200 x 40 and at (400, 300) sized 100 x 100 give 100, 50 to 500, 400.
        i32 x1 = static_cast<i32>(info->width);
        i32 y1 = static_cast<i32>(info->height);
        i32 x2 = 0;
        i32 y2 = 0;
        for (u32 i = 0; i < plane->cleanupCount; ++i) {
            const IGRect& r = plane->cleanup[i];
            rects[i] = DFBRectangle{r.x, r.y, r.w, r.h};
            x1 = std::min(x1, r.x);
            y1 = std::min(y1, r.y);
            x2 = std::max(x2, r.x + r.w);
            y2 = std::max(y2, r.y + r.h);
        }
        IDirectFBSurface* surface = plane->surface;
        if (surface->SetColorIndex(surface, kIgTransparentIndex) != DFB_OK ||
            surface->FillRectangles(surface, rects, plane->cleanupCount) != DFB_OK)
            AppLog("IGGraphicsClearBuffer(): Failed to clear the drawn rectangles");
        bdvd_dfb_ext_surface_complete(surface);
        // The flip region is replaced, not widened: it now covers what was erased, and later
        // drawing widens it through IGAddtoCleanupList.
        plane->flipX1 = x1;
        plane->flipY1 = y1;
        plane->flipX2 = x2;
        plane->flipY2 = y2;
        plane->cleanupCount = 0;
    }
    if (!lockHeld) OS_SemGive(info->blitLock);
    return IG_STATUS_OK;
}

u32 IGGraphicsFlip(tag_IGInfo* info, bool region) {
    const u32 start = OS_GetTicks();
    // Drawing may still be running in the graphics hardware; waiting first keeps half-drawn
    // pictures from being shown. A failed wait is logged and the flip still happens.
    if (info->dfb->WaitIdle(info->dfb) != DFB_OK) AppLog("Failed to wait for idle");
    for (u32 view = 0; view < IGDrawnViews(info); ++view)
        if (info->planes[view]) FlipView(info, info->planes[view], region);
    if (info->profile.enabled) info->profile.flipTicks += OS_TickDiff(OS_GetTicks(), start);
    return IG_STATUS_OK;
}

// Takes the blit lock around the flip, so it must not be called by a task that holds it. The
// answer is 0 in all cases; a null handle does nothing.
u32 IGGraphicsFlipCb(void* handle) {
    if (!handle) return 0;
    tag_IGInfo* info = static_cast<tag_IGInfo*>(handle);
    IGTakeLock(info->blitLock);
    (void)IGGraphicsFlip(info, true);
    OS_SemGive(info->blitLock);
    return 0;
}
