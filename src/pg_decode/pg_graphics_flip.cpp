// Flipping the changed regions of the planes, and the external layer's lock
// of the direct-flip option.
#include <algorithm>

#include "os/os.h"
#include "pg_decode/pg_info.h"
#include "util/log.h"

namespace {

// The region grown by one pixel on each side, kept on the plane; then reset.
u32 FlipView(tag_PGInfo* info, tag_PGPlane* plane) {
    u32 result = kPgFlipNothing;
    // After a reset x1 is the plane width and x2 is 0, so a plane that nothing touched fails this
    // test and reports kPgFlipNothing.
    if (plane->flipX1 < plane->flipX2 && plane->flipY1 < plane->flipY2) {
        // The grown region is clamped to the plane: columns 100 to 200 become 99 to 201, while a
        // left edge of 0 stays 0.
        const i32 x1 = std::max(plane->flipX1 - 1, 0);
        const i32 y1 = std::max(plane->flipY1 - 1, 0);
        const i32 x2 = std::min(plane->flipX2 + 1, static_cast<i32>(info->width));
        const i32 y2 = std::min(plane->flipY2 + 1, static_cast<i32>(info->height));
        const DFBRegion region{x1, y1, x2, y2};
        if (plane->surface->Flip(plane->surface, &region, DSFLIP_NONE) != DFB_OK) {
            AppLog("Failed to flip surface");
            result = kPgFlipFailed;
        } else {
            result = PG_STATUS_OK;
        }
    }
    // The region is emptied after a failed flip too, so the next flip covers only what changes
    // from here on.
    PGResetFlipRegion(info, plane);
    return result;
}

}  // namespace

// Takes no lock itself, so the caller must hold the blit lock; PGGraphicsFlip is the variant that
// takes it.
u32 PGGraphicsInlineFlip(tag_PGInfo* info) {
    const u32 start = OS_GetTicks();
    // Blits may still be queued in the hardware, so they are waited for before the planes are
    // flipped. A failed wait is only logged and the flip goes ahead.
    if (info->dfb->WaitIdle(info->dfb) != DFB_OK) AppLog("Failed to wait for idle");
    u32 result = FlipView(info, info->planes[0]);
    if (info->twoPlane && info->planes[1]) {
        const u32 dependent = FlipView(info, info->planes[1]);
        // The dependent view's result replaces the base view's unless it is a success, so a failed
        // base flip is still reported when the dependent one worked.
        if (dependent != PG_STATUS_OK) result = dependent;
    }
    if (info->profile.enabled) info->profile.flipTicks += OS_TickDiff(OS_GetTicks(), start);
    return result;
}

u32 PGGraphicsFlip(tag_PGInfo* info) {
    OS_SemTakeTrack(info->blitLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
    const u32 result = PGGraphicsInlineFlip(info);
    OS_SemGive(info->blitLock);
    return result;
}

u32 PGGraphicsFlipCb(void* info) { return PGGraphicsFlip(static_cast<tag_PGInfo*>(info)); }

u32 PGGraphicsLockExtLayer(tag_PGInfo* info) {
    // The platform call reports success as 0, which is translated here to the decoder's own status
    // words.
    if (bdvd_dfb_ext_layer_lock(info->extLayer, 0, 0) == 0) return PG_STATUS_OK;
    AppLog("PGGraphicsLockExtLayer(): failed to lock base layer");
    return PG_STATUS_FAILURE;
}

u32 PGGraphicsUnlockExtLayer(tag_PGInfo* info) {
    if (bdvd_dfb_ext_layer_unlock(info->extLayer) == 0) return PG_STATUS_OK;
    AppLog("PGGraphicsUnlockExtLayer(): failed to unlock base layer");
    return PG_STATUS_FAILURE;
}
