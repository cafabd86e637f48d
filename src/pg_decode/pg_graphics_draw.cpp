// Blitting one composition object from its object slot onto a view's plane,
// and recording where it went.
#include "os/os.h"
#include "pg_decode/pg_info.h"
#include "util/log.h"

namespace {

// Objects are placed on a 1920 x 1080 grid whatever the composition's video size.
constexpr i32 kBoundWidth = 1920;
constexpr i32 kBoundHeight = 1080;
constexpr u32 kMaxPixels = 1920 * 1080;
constexpr u32 kMinSide = 8;

// An object may touch the right or bottom edge but not pass it: at x 1800 a width of 120 ends at
// 1920 and is accepted, while 121 is refused.
bool OutsideBounds(i32 x, i32 y, i32 width, i32 height) {
    return x > kBoundWidth || y > kBoundHeight || x + width > kBoundWidth || y + height > kBoundHeight;
}

}  // namespace

u32 PGGraphicsDrawCompObj(tag_PGInfo* info, const tag_CompositionObject* object, u32 view) {
    const u32 id = object->objectId;
    // The id is checked against the slot count before it indexes the view's object table, so an id
    // of 64 or more gives a null slot and takes the same exit as an object that was never loaded.
    const tag_ObjectDefinitionSegment* slot =
        id < kPgObjectSlots ? &info->parsers[view]->objects[id] : nullptr;
    if (!slot || !slot->loaded || !slot->surface) {
        AppLog("PGGraphicsDrawCompObj(): Could not render object it is not available in PGRender, id %d\n",
               static_cast<int>(id));
        return PG_STATUS_FAILURE;
    }
    // Widening the first factor keeps the product unsigned: two 16-bit sides give at most 65535 *
    // 65535 = 4294836225, which still fits in 32 bits.
    const u32 pixels = u32{slot->width} * slot->height;
    if (pixels == 0 || pixels > kMaxPixels) {
        AppLog("PGGraphicsDrawCompObj(): ERROR imgsize is zero or too large");
        return PG_STATUS_FAILURE;
    }
    if (slot->width < kMinSide || slot->height < kMinSide) {
        AppLog("PGGraphicsDrawCompObj(): Do not draw image, too small w=%d h=%d\n", slot->width,
               slot->height);
        return PG_STATUS_FAILURE;
    }
    const i32 x = object->x, y = object->y;
    DFBRectangle source{0, 0, slot->width, slot->height};
    // For a cropped object only the crop rectangle lands on the plane, so its size, not the whole
    // object's, goes into the bounds test.
    if (object->cropped) {
        source = DFBRectangle{object->cropX, object->cropY, object->cropWidth, object->cropHeight};
        if (OutsideBounds(x, y, source.w, source.h)) {
            AppLog(
                "PGGraphicsDrawCompObj(): cropped object %d at %d,%d size %dx%d leaves the plane, not "
                "drawn\n",
                static_cast<int>(id), x, y, source.w, source.h);
            return PG_STATUS_OK;
        }
    } else if (OutsideBounds(x, y, source.w, source.h)) {
        // An object outside the grid is skipped but still counts as success; failure is kept for
        // objects that are unavailable or of an unusable size.
        return PG_STATUS_OK;
    }
    IDirectFBSurface* plane = info->planes[view]->surface;
    const u32 start = OS_GetTicks();
    const DFBResult blit = plane->Blit(plane, slot->surface, &source, x, y);
    if (info->profile.enabled) info->profile.blitTicks += OS_TickDiff(OS_GetTicks(), start);
    if (blit != DFB_OK) {
        AppLog("PG Blit Failed object %d\n", static_cast<int>(id));
        return PG_STATUS_OK;
    }
    // Reached only after a successful blit. The entry lets PGGraphicsClearBuffer erase the object
    // later and also widens the flip region, so the next flip shows it.
    PGAddToCleanupList(info, x, y, slot->width, slot->height, view);
    return PG_STATUS_OK;
}
