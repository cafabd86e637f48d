// An object definition segment loaded into its record: a new object gets a
// LUT8 surface of its size (within the view's pixel budget), the next
// version of a present one is decoded into its surface. The platform's
// run-length engine decodes in place in the ring; our own decoder takes over
// when it fails.
//
// The record and its surface change under the Blit lock: nothing draws an
// object while it is decoded.
#include "bd_graphics/bdg_object_surface.h"
#include "ig_decode/render/ig_render.h"
#include "os/os.h"
#include "util/log.h"

namespace {

u32 CreateSurface(tag_IGInfo* info, tag_Object_Definition_Segment& object, bool dependent) {
    DFBColor entries[kGraphicsObjectPaletteEntries] = {};
    DFBSurfaceDescription d =
        GraphicsObjectDescription(object.width, object.height, info->palettes[0].dfbPalette, entries);
    return IGGraphicsCreateLUT8Surface(info, &d, &object, dependent);
}

void ReleaseSurface(tag_Object_Definition_Segment& object) {
    if (object.surface) object.surface->Release(object.surface);
    object = tag_Object_Definition_Segment{};
}

// false: the platform did not decode it.
bool DecodeInHardware(tag_IGPARSE* parser, tag_Object_Definition_Segment& object, u32 objectId,
                      std::span<const u8> code) {
    IDirectFBSurface* surface = object.surface;
    bdvd_graphics_surface* context = nullptr;
    const bool haveContext = bdvd_dfb_ext_surface_get_back_buffer_context(surface, &context) == 0 && context;
    bool decoded = false;
    if (bdvd_dfb_ext_surface_hw_lock(surface) != 0) {
        AppLog("IGLoadObject(): Failed to Lock LUT8 Surface");
    } else {
        if (haveContext) {
            const bdvd_rle_decode_request request{1, code.data(), static_cast<u32>(code.size()),
                                                  0, 0,           context};
            decoded = bdvd_rle_decode(parser->rleChannel, &request) == 0;
        }
        if (bdvd_dfb_ext_surface_hw_unlock(surface) != 0)
            AppLog("IGLoadObject(): Failed Unlock LUT8 surface");
    }
    if (!decoded) {
        AppLog("IGLoadObject(): Failed RLE HW decode, object id %d\n", static_cast<int>(objectId));
        AppLog("IGLoadObject(): Attempting RLE SW decode");
    }
    return decoded;
}

enum class SoftwareDecode { Done, LockFailed, UnlockFailed };

SoftwareDecode DecodeInSoftware(tag_Object_Definition_Segment& object, u32 objectId,
                                std::span<const u8> code) {
    IDirectFBSurface* surface = object.surface;
    void* pixels = nullptr;
    int pitch = 0;
    if (surface->Lock(surface, DSLF_WRITE, &pixels, &pitch) != DFB_OK || !pixels || pitch < object.width) {
        AppLog("IGLoadObject(): Failed to Lock LUT8 Surface");
        return SoftwareDecode::LockFailed;
    }
    object.pitch = static_cast<u32>(pitch);
    const u32 w = object.width, h = object.height;
    if (IGRLEDecode(code.data(), static_cast<u32>(code.size()), static_cast<u8*>(pixels), w * h, object.pitch,
                    w, h) == IG_STATUS_OK) {
        AppLog("IGLoadObject(): RLE SW decode succeeded");
    } else {
        AppLog("IGLoadObject(): Failed RLE SW decode, object ID %d\n", static_cast<int>(objectId));
        AppLog("IGLoadObject(): Displaying improperly decoded RLE image anyway");
    }
    if (surface->Unlock(surface) != DFB_OK) {
        AppLog("IGLoadObject(): Failed Unlock LUT8 surface");
        return SoftwareDecode::UnlockFailed;
    }
    return SoftwareDecode::Done;
}

u32 Load(tag_IGInfo* info, tag_IGPARSE* parser, const IGObjectSegment& segment, bool dependent) {
    tag_Object_Definition_Segment& object = parser->objects[segment.objectId];
    const bool update = object.present != 0;
    if (update) {
        const IGObjectUpdate verdict = IGCheckObjectUpdate(object, segment);
        if (verdict == IGObjectUpdate::Ignore) return IG_STATUS_OK;
        if (verdict == IGObjectUpdate::Refuse) return IG_STATUS_FAILURE;
    } else if (IGCheckObjectBudget(segment, segment.objectId, parser->pixelBytesInUse) != IG_STATUS_OK) {
        return IG_STATUS_FAILURE;
    }
    object.version = segment.version;
    object.firstInSequence = segment.firstInSequence;
    object.lastInSequence = segment.lastInSequence;
    object.dataLength = segment.dataLength;
    object.width = segment.width;
    object.height = segment.height;
    if (!update && CreateSurface(info, object, dependent) != IG_STATUS_OK) {
        AppLog("IGLoadObject(): Failed to Create LUT8 Surface");
        ReleaseSurface(object);
        return IG_STATUS_FAILURE;
    }
    const u32 start = OS_GetTicks();
    const bool hardware = info->hwRle && parser->rleChannel;
    if (!hardware || !DecodeInHardware(parser, object, segment.objectId, segment.code)) {
        const SoftwareDecode done = DecodeInSoftware(object, segment.objectId, segment.code);
        // A new object that could not be decoded leaves its record free; a
        // present one keeps what it showed.
        if (done != SoftwareDecode::Done && !update) ReleaseSurface(object);
        if (done != SoftwareDecode::Done) return IG_STATUS_FAILURE;
    }
    if (info->profile.enabled) {
        info->profile.rleTicks += OS_TickDiff(OS_GetTicks(), start);
        info->profile.decodedPixels += u32{segment.width} * segment.height;
    }
    if (!update) parser->pixelBytesInUse += u32{segment.width} * segment.height;
    object.present = 1;
    return IG_STATUS_OK;
}

}  // namespace

u32 IGLoadObject(tag_IGInfo* info, const u8* body, u32 length, bool dependent) {
    if (info->state != IG_STATE_RUNNING) return IG_STATUS_OK;
    IGObjectSegment segment{};
    if (IGReadObjectSegment(body, length, &segment) != IG_STATUS_OK) return IG_STATUS_FAILURE;
    tag_IGPARSE* parser = info->parsers[dependent ? 1 : 0];
    if (!parser) return IG_STATUS_FAILURE;
    IGTakeLock(info->blitLock);
    const u32 result = Load(info, parser, segment, dependent);
    OS_SemGive(info->blitLock);
    return result;
}
