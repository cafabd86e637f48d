// What each plane holds since its last clear (the cleanup list) and what
// changed since its last flip (the flip region), so that only drawn pixels
// are cleared and only changed ones are flipped.
#include <algorithm>

#include "pg_decode/pg_info.h"

void PGResetFlipRegion(const tag_PGInfo* info, tag_PGPlane* plane) {
    plane->flipX1 = static_cast<i32>(info->width);
    plane->flipY1 = static_cast<i32>(info->height);
    plane->flipX2 = 0;
    plane->flipY2 = 0;
}

void PGWidenFlipRegion(tag_PGPlane* plane, const PGRect& rect) {
    plane->flipX1 = std::min(plane->flipX1, rect.x);
    plane->flipY1 = std::min(plane->flipY1, rect.y);
    plane->flipX2 = std::max(plane->flipX2, rect.x + rect.w);
    plane->flipY2 = std::max(plane->flipY2, rect.y + rect.h);
}

// A full list cannot take another rectangle; its last one grows over the new
// one instead, so that the next clear still erases everything drawn (a clear
// erases every listed rectangle at once, so clearing a larger box loses
// nothing).
void PGAddToCleanupList(tag_PGInfo* info, i32 x, i32 y, i32 width, i32 height, u32 view) {
    tag_PGPlane* plane = info->planes[view];
    const PGRect rect{x, y, width, height};
    for (u32 i = 0; i < plane->cleanupCount; ++i) {
        const PGRect& r = plane->cleanup[i];
        if (r.x == x && r.y == y && r.w == width && r.h == height) return;
    }
    if (plane->cleanupCount < kPgCleanupRects) {
        plane->cleanup[plane->cleanupCount++] = rect;
    } else {
        PGRect& last = plane->cleanup[kPgCleanupRects - 1];
        const i32 x1 = std::min(last.x, x), y1 = std::min(last.y, y);
        const i32 x2 = std::max(last.x + last.w, x + width), y2 = std::max(last.y + last.h, y + height);
        last = PGRect{x1, y1, x2 - x1, y2 - y1};
    }
    PGWidenFlipRegion(plane, rect);
}

void PGGraphicsBuildFlipRegion(tag_PGInfo* info, u32 view) {
    tag_PGPlane* plane = info->planes[view];
    for (u32 i = 0; i < plane->cleanupCount; ++i) PGWidenFlipRegion(plane, plane->cleanup[i]);
}
