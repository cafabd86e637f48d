// Blitting button states and composition objects from their object surfaces
// onto a view's plane, clearing their places, and recording every rectangle
// touched in the cleanup list.
#include "ig_decode/render/ig_render.h"
#include "os/os.h"
#include "util/log.h"

namespace {

// Objects are placed on a 1920 x 1080 grid whatever the plane's size.
constexpr i32 kAreaWidth = 1920;
constexpr i32 kAreaHeight = 1080;
// Smallest width and height that is drawn: 8 x 8 passes CheckSize, 7 x 100 does not.
constexpr u16 kMinSide = 8;

// The right and bottom edges may touch the limit: x = 1820 with width 100 ends at 1920 and is
// inside, width 101 is outside.
bool OutsideArea(i32 x, i32 y, i32 width, i32 height) {
    return x > kAreaWidth || y > kAreaHeight || x + width > kAreaWidth || y + height > kAreaHeight;
}

// Index of the view in both `planes` and `parsers`: 0 is the base view, 1 the dependent one.
u32 ViewOf(bool dependent) { return dependent ? 1 : 0; }

// The view's object `id` when it is loaded.
const tag_Object_Definition_Segment* LoadedObject(const tag_IGInfo* info, bool dependent, u32 id) {
    // Each view has its own parser and so its own objects; the same id can be loaded in one view
    // and not in the other. The id is checked before it indexes the slots, so callers may pass one
    // that names no object and get null.
    const tag_IGPARSE* parser = info->parsers[ViewOf(dependent)];
    if (!parser || id >= kIgObjectSlots) return nullptr;
    const tag_Object_Definition_Segment& object = parser->objects[id];
    return object.present && object.surface ? &object : nullptr;
}

enum class Drawable { Yes, Empty, TooSmall };
Drawable CheckSize(const tag_Object_Definition_Segment& object) {
    // The empty case is tested first because a zero side is also below kMinSide: 0 x 50 gives
    // Empty, 7 x 50 gives TooSmall.
    if (u32{object.width} * object.height == 0) return Drawable::Empty;
    if (object.width < kMinSide || object.height < kMinSide) return Drawable::TooSmall;
    return Drawable::Yes;
}

// Fills the rectangle with the transparent index and lists it.
u32 ClearRect(tag_IGInfo* info, bool dependent, i32 x, i32 y, i32 width, i32 height) {
    IDirectFBSurface* surface = info->planes[ViewOf(dependent)]->surface;
    // FillRectangle paints with the index set just before it, so the fill is skipped when setting
    // the index fails. A rectangle is listed only after a successful fill; listing it also widens
    // the flip region, so that the next region flip publishes the erased place.
    if (surface->SetColorIndex(surface, kIgTransparentIndex) != DFB_OK ||
        surface->FillRectangle(surface, x, y, width, height) != DFB_OK) {
        AppLog("IG: Failed to clear %d %d %d %d\n", x, y, width, height);
        return IG_STATUS_FAILURE;
    }
    (void)IGAddtoCleanupList(info, x, y, width, height, dependent);
    return IG_STATUS_OK;
}

// Blits `source` of the object to (x, y) of the view and lists the place;
// false (logged) when the blit failed. The dependent view's picture also
// goes at half size onto the base view when "dep_grfx_on_base" asks for it
// (`mirror`); that copy is listed on the base view, so that a clear erases
// it too.
bool BlitObject(tag_IGInfo* info, const tag_Object_Definition_Segment& object, const DFBRectangle& source,
                i32 x, i32 y, bool dependent, bool mirror) {
    IDirectFBSurface* plane = info->planes[ViewOf(dependent)]->surface;
    const u32 start = OS_GetTicks();
    const DFBResult blit = plane->Blit(plane, object.surface, &source, x, y);
    // The ticks are added whether or not the blit succeeded, and cover the main blit only, not the
    // half-size copy.
    if (info->profile.enabled) info->profile.blitTicks += OS_TickDiff(OS_GetTicks(), start);
    if (blit != DFB_OK) {
        AppLog("IG: Blit failed %d %d %d %d\n", x, y, source.w, source.h);
        return false;
    }
    (void)IGAddtoCleanupList(info, x, y, source.w, source.h, dependent);
    // From here on only the dependent view's copy is left to do; the picture itself is already
    // drawn and listed.
    if (!mirror || !dependent || !info->depGraphicsOnBase) return true;
    IDirectFBSurface* base = info->planes[0]->surface;
    // The copy lands in the lower right quarter of the base view. On a 1920 x 1080 plane, a 200 x
    // 100 picture at (100, 60) goes to ((100 + 1920) / 2, (60 + 1080) / 2) = (1010, 570) with size
    // 100 x 50.
    const DFBRectangle half{(x + static_cast<i32>(info->width)) / 2, (y + static_cast<i32>(info->height)) / 2,
                            source.w / 2, source.h / 2};
    if (base->StretchBlit(base, object.surface, &source, &half) != DFB_OK) {
        AppLog("IG: Stretch blit onto the base view failed %d %d %d %d\n", half.x, half.y, half.w, half.h);
        // Still true, because the picture did reach its own view; only the copy is absent, and it
        // is not listed.
        return true;
    }
    (void)IGAddtoCleanupList(info, half.x, half.y, half.w, half.h, false);
    return true;
}

}  // namespace

u32 IGGraphicsClearButton(tag_IGInfo* info, _tag_Button* button, bool dependent) {
    if (!button) {
        AppLog("IGGraphicsClearButton: Null Pointer!");
        return IG_STATUS_FAILURE;
    }
    // A button has no size of its own here: the first loaded object among its normal, selected and
    // activated start objects gives the rectangle. If none is loaded, nothing is cleared and the
    // call fails.
    for (u16 id :
         {button->normalStartObjectId, button->selectedStartObjectId, button->activatedStartObjectId}) {
        if (const tag_Object_Definition_Segment* object = LoadedObject(info, dependent, id))
            return ClearRect(info, dependent, button->x, button->y, object->width, object->height);
    }
    return IG_STATUS_FAILURE;
}

u32 IGGraphicsRenderButton(tag_IGInfo* info, _tag_Button* button, int mode, bool dependent) {
    if (!button) {
        AppLog("IGGraphicsRenderButton(): Null Button");
        return IG_STATUS_FAILURE;
    }
    const u32 id = button->currentObjectId;
    // An id beyond the object slots means there is no picture to show, so the button's place is
    // cleared as if kIgClearButton had been asked for. The result of the clear is dropped: a
    // button with no loaded object still counts as success.
    if (id >= kIgObjectSlots || mode == kIgClearButton) {
        (void)IGGraphicsClearButton(info, button, dependent);
        return IG_STATUS_OK;
    }
    const tag_Object_Definition_Segment* object = LoadedObject(info, dependent, id);
    if (!object) {
        AppLog("IGGraphicsRenderButton(): Could not render object id %d\n", static_cast<int>(id));
        return IG_STATUS_FAILURE;
    }
    switch (CheckSize(*object)) {
        case Drawable::Empty:
            AppLog("IGGraphicsRenderButton(): imgsize is zero!");
            return IG_STATUS_FAILURE;
        case Drawable::TooSmall:
            AppLog("IGGraphicsRenderButton(): Could not render object id %d, too small\n",
                   static_cast<int>(id));
            return IG_STATUS_FAILURE;
        case Drawable::Yes:
            break;
    }
    const i32 x = button->x, y = button->y, width = object->width, height = object->height;
    // A picture outside the area is skipped but reported as success, unlike an absent, empty or
    // too small object, which is a failure.
    if (OutsideArea(x, y, width, height)) {
        AppLog("IGGraphicsRenderButton(): image tried to draw out of bounds %d %d %d %d\n", x, y, x + width,
               y + height);
        return IG_STATUS_OK;
    }
    const bool drawn = BlitObject(info, *object, DFBRectangle{0, 0, width, height}, x, y, dependent, true);
    return drawn ? IG_STATUS_OK : IG_STATUS_FAILURE;
}

// `compObj` is read at once, so it must not be null, whereas the button functions test their
// pointer.
u32 IGGraphicsDrawCompObj(tag_IGInfo* info, tag_CompositionObject* compObj, int clear, bool dependent) {
    const u32 id = compObj->objectId;
    const tag_Object_Definition_Segment* object = LoadedObject(info, dependent, id);
    if (!object) {
        AppLog("IGGraphicsDrawCompObj(): Could not render object it is not available id %d\n",
               static_cast<int>(id));
        return IG_STATUS_FAILURE;
    }
    switch (CheckSize(*object)) {
        case Drawable::Empty:
            AppLog("IGGraphicsDrawCompObj(): imgsize was zero");
            return IG_STATUS_FAILURE;
        case Drawable::TooSmall:
            AppLog("IGGraphicsDrawCompObj(): Could not render object id %d, too small\n",
                   static_cast<int>(id));
            return IG_STATUS_FAILURE;
        case Drawable::Yes:
            break;
    }
    const i32 x = compObj->x, y = compObj->y;
    // A clear uses the object's whole size even when the composition object is cropped, and it
    // returns before the bounds test below.
    if (clear) return ClearRect(info, dependent, x, y, object->width, object->height);
    const DFBRectangle source = compObj->cropped ? DFBRectangle{compObj->cropX, compObj->cropY,
                                                                compObj->cropWidth, compObj->cropHeight}
                                                 : DFBRectangle{0, 0, object->width, object->height};
    // The test uses the size that is really drawn: at x = 1600, an object 400 wide but cropped to
    // 320 ends at 1920 and is drawn, while uncropped it would end at 2000 and be skipped. A
    // cropped object also gets no half-size copy on the base view.
    if (OutsideArea(x, y, source.w, source.h)) {
        AppLog("IGGraphicsDrawCompObj(): image tried to draw out of bounds %d %d %d %d\n", x, y, x + source.w,
               y + source.h);
        return IG_STATUS_OK;
    }
    // A failed blit is logged; the effect goes on with its other objects.
    (void)BlitObject(info, *object, source, x, y, dependent, !compObj->cropped);
    return IG_STATUS_OK;
}
