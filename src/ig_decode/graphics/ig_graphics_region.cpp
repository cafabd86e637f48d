// What each plane holds since its last clear (the cleanup list) and what
// changed since its last flip (the flip region), so that a clear fills only
// what was drawn and a flip publishes only what changed.
#include <algorithm>

#include "ig_decode/render/ig_render.h"
#include "util/log.h"

void IGSetViewFlipRegion(const tag_IGInfo* info, tag_IGPlane* plane, i32 x1, i32 y1, i32 x2, i32 y2) {
    plane->flipX1 = std::max(x1, 0);
    plane->flipY1 = std::max(y1, 0);
    plane->flipX2 = std::min(x2, static_cast<i32>(info->width) - 1);
    plane->flipY2 = std::min(y2, static_cast<i32>(info->height) - 1);
}

u32 IGGraphicsSetFlipRegion(tag_IGInfo* info, int x1, int y1, int x2, int y2) {
    for (u32 view = 0; view < IGDrawnViews(info); ++view)
        IGSetViewFlipRegion(info, info->planes[view], x1, y1, x2, y2);
    return IG_STATUS_OK;
}

// Every drawn view gets the base view's rectangle: the flip region is set
// for all views at once.
u32 IGGraphicsClearFlipRegion(tag_IGInfo* info) {
    const tag_IGPlane* base = info->planes[0];
    const i32 width = base->flipX2 + 1 - base->flipX1;
    const i32 height = base->flipY2 + 1 - base->flipY1;
    if (width <= 0) {
        AppLog("IGGraphicsClearFlipRegion: Failed to clear region width too small");
        return IG_STATUS_FAILURE;
    }
    if (height <= 0) {
        AppLog("IGGraphicsClearFlipRegion: Failed to clear region height too small");
        return IG_STATUS_FAILURE;
    }
    const i32 x = base->flipX1;
    const i32 y = base->flipY1;
    u32 result = IG_STATUS_OK;
    for (u32 view = 0; view < IGDrawnViews(info); ++view) {
        tag_IGPlane* plane = info->planes[view];
        IDirectFBSurface* surface = plane->surface;
        if (surface->SetColorIndex(surface, kIgTransparentIndex) != DFB_OK ||
            surface->FillRectangle(surface, x, y, width, height) != DFB_OK) {
            AppLog("IGGraphicsClearFlipRegion: Failed to clear region");
            result = IG_STATUS_FAILURE;
            continue;
        }
        plane->cleanupCount = 0;
    }
    return result;
}

u32 IGAddtoCleanupList(tag_IGInfo* info, int x, int y, int width, int height, bool dependent) {
    tag_IGPlane* plane = info->planes[dependent ? 1 : 0];
    if (!plane) return IG_STATUS_FAILURE;  // no dependent view in this mode
    plane->flipX1 = std::min(plane->flipX1, x);
    plane->flipY1 = std::min(plane->flipY1, y);
    plane->flipX2 = std::max(plane->flipX2, x + width);
    plane->flipY2 = std::max(plane->flipY2, y + height);
    for (u32 i = 0; i < plane->cleanupCount; ++i) {
        const IGRect& r = plane->cleanup[i];
        if (r.x == x && r.y == y && r.w == width && r.h == height) return IG_STATUS_OK;
    }
    if (plane->cleanupCount == kIgCleanupRects) {
        AppLog("IGAddToCleanupList(): failed, too many images on screen!!\n");
        return IG_STATUS_FAILURE;
    }
    plane->cleanup[plane->cleanupCount++] = IGRect{x, y, width, height};
    return IG_STATUS_OK;
}
