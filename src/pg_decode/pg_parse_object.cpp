// Object definitions: frame dropping, the object slots, and the decoding of
// a bitmap into its 8-bit indexed surface, by the platform's run-length
// engine or, when it is off or fails, by our own decoder.
//
// The whole load runs under the render lock: an object's surface changes
// only while no task draws it.
#include <directfb.h>

#include "bd_graphics/bdg_object_surface.h"
#include "os/os.h"
#include "pg_decode/pg_info.h"
#include "pg_decode/pg_rle.h"
#include "util/byte_reader.h"
#include "util/log.h"

namespace {

// 1/15 s at 45 kHz.
constexpr u32 kDropLateness = 3000;
// The limit is on the product, not on either side: 4096 x 506 is 2072576 pixels and passes, while
// 1920 x 1081 does not.
constexpr u32 kMaxPixels = 1920 * 1080;
// Object id 2, version 1, sequence flags 1, data length 3, width 2 and height 2 bytes; the
// run-length code follows.
constexpr u32 kObjectFixedBytes = 11;
// Object id, version and sequence flags come before the data length.
constexpr u32 kBeforeDataLength = 4;
// The data length counts the width and height too, so the code is 4 bytes shorter than the data
// length says.
constexpr u32 kSizeBytes = 4;
constexpr u32 kCodeOffset = kPgSegmentHeaderBytes + kObjectFixedBytes;

// Needs the slot's width and height to be set already, since the description is built from them.
// Palette 0 is passed for either view. The new surface ends up in the slot, where both decoders
// look for it.
u32 CreateSurface(tag_PGInfo* info, tag_ObjectDefinitionSegment& slot, u32 view) {
    DFBColor entries[kGraphicsObjectPaletteEntries] = {};
    DFBSurfaceDescription d =
        GraphicsObjectDescription(slot.width, slot.height, info->palettes[0].dfbPalette, entries);
    return PGGraphicsCreateLUT8Surface(info, &d, &slot, view);
}

// Also accepts a slot without a surface. Clearing the loaded mark makes the next definition count
// as new whatever its version; the size and version stay as they were.
void ReleaseSurface(tag_ObjectDefinitionSegment& slot) {
    if (slot.surface) slot.surface->Release(slot.surface);
    slot.surface = nullptr;
    slot.loaded = 0;
}

// false: the platform did not decode (the caller decodes in software).
bool DecodeInHardware(tag_PGPARSE* parser, tag_ObjectDefinitionSegment& slot, u32 objectId, const u8* code,
                      u32 count) {
    IDirectFBSurface* surface = slot.surface;
    if (bdvd_dfb_ext_surface_hw_lock(surface) != 0) {
        AppLog("PGLoadObject(): Failed to Lock LUT8 Surface");
        return false;
    }
    bdvd_graphics_surface* context = nullptr;
    bool decoded = false;
    if (bdvd_dfb_ext_surface_get_back_buffer_context(surface, &context) == 0 && context) {
        const bdvd_rle_decode_request request{1, code, count, 0, 0, context};
        decoded = bdvd_rle_decode(parser->rleChannel, &request) == 0;
    }
    // No return here: the surface is still locked, and the software decoder needs to lock the same
    // one next.
    if (!decoded) {
        AppLog("PGLoadObject(): Failed RLE HW decode, object id %d\n", static_cast<int>(objectId));
        AppLog("PGLoadObject(): Attempting RLE SW decode");
    }
    // A failed unlock counts as not decoded even when the engine succeeded, so the bitmap is then
    // decoded again in software.
    if (bdvd_dfb_ext_surface_hw_unlock(surface) != 0) {
        AppLog("PGLoadObject(): Failed Unlock LUT8 surface");
        return false;
    }
    return decoded;
}

// Fails only when the surface cannot be locked or unlocked. Broken run-length code is logged and
// counted but still gives PG_STATUS_OK, so the object stays usable with whatever was decoded. The
// fallback flag only affects logging.
u32 DecodeInSoftware(tag_PGInfo* info, tag_ObjectDefinitionSegment& slot, u32 objectId, const u8* code,
                     u32 count, bool fallback) {
    IDirectFBSurface* surface = slot.surface;
    void* pixels = nullptr;
    int pitch = 0;
    if (surface->Lock(surface, DSLF_WRITE, &pixels, &pitch) != DFB_OK || !pixels || pitch <= 0) {
        AppLog("PGLoadObject(): Failed to Lock LUT8 Surface");
        return PG_STATUS_FAILURE;
    }
    // A surface row may take more bytes than the object is wide, so the decoder gets the pitch and
    // the width separately.
    slot.pitch = static_cast<u32>(pitch);
    const u32 w = slot.width, h = slot.height;
    if (PGRLEDecode(code, count, static_cast<u8*>(pixels), w * h, slot.pitch, w, h) == PG_STATUS_OK) {
        if (fallback) AppLog("PGLoadObject(): RLE SW decode succeeded");
    } else {
        AppLog("PGLoadObject(): Failed RLE SW decode, object ID %d\n", static_cast<int>(objectId));
        AppLog("PGLoadObject(): Displaying improperly decoded RLE image anyway");
        ++info->profile.rleFailures;
    }
    if (surface->Unlock(surface) != DFB_OK) {
        AppLog("PGLoadObject(): Failed Unlock LUT8 surface");
        return PG_STATUS_FAILURE;
    }
    return PG_STATUS_OK;
}

// Expects the render lock to be held and at least kObjectFixedBytes in the segment. Whenever it
// fails after the version test, the slot is left empty, so a later definition of that object
// starts afresh.
u32 Load(tag_PGInfo* info, const u8* segment, u32 length, u32 view) {
    tag_PGPARSE* parser = info->parsers[view];
    const std::span<const u8> f{segment + kPgSegmentHeaderBytes, length};
    const u32 objectId = Be16At(f, 0);
    if (objectId >= kPgObjectSlots) {
        AppLog("PGLoadObject: ObjectID to large %d\n", static_cast<int>(objectId));
        return PG_STATUS_FAILURE;
    }
    tag_ObjectDefinitionSegment& slot = parser->objects[objectId];
    const u8 version = f[2];
    // A loaded object is replaced only by a higher version; a repeat succeeds without decoding.
    // With version 5 stored, 5 is skipped and 6 is loaded. The cast lets the number wrap: after
    // 255 the sum becomes 0, so any version is accepted.
    if (slot.loaded && version < static_cast<u8>(slot.version + 1)) return PG_STATUS_OK;
    const u32 dataLength = ByteReader(f).sub(kBeforeDataLength, 3).be24();
    const u16 width = Be16At(f, 7);
    const u16 height = Be16At(f, 9);
    // A refused object leaves its slot free: its old bitmap no longer matches what was stored.
    if (static_cast<u32>(width) * height > kMaxPixels) {
        AppLog("The Image Size is too large");
        ReleaseSurface(slot);
        slot = tag_ObjectDefinitionSegment{};
        return PG_STATUS_FAILURE;
    }
    // The 7 bytes are the id, version, flags and the length field itself. A segment of 1011 bytes
    // must declare 1004, which leaves 1000 bytes of code. As the caller ensures at least 11 bytes,
    // a match also means dataLength is at least 4, so the subtraction for the code size below
    // cannot wrap.
    if (length - 7 != dataLength) {
        AppLogBare(
            "PGLoadObject does not have the correct amount of data, Datalength-7 = %d Datalength = %d\n",
            static_cast<int>(length - 7), static_cast<int>(dataLength));
        ReleaseSurface(slot);
        slot = tag_ObjectDefinitionSegment{};
        return PG_STATUS_FAILURE;
    }
    // An update of another size gets a surface of its own size: it is never
    // decoded past the surface it is drawn from.
    const bool resized = slot.loaded && (slot.width != width || slot.height != height);
    if (resized) ReleaseSurface(slot);
    // Must be read after the release above, which clears the loaded mark: a resized object then
    // takes the path that creates a surface.
    const bool update = slot.loaded != 0;
    slot.version = version;
    slot.dataLength = dataLength;
    slot.width = width;
    slot.height = height;
    if (update && !slot.surface) {
        AppLog("ERROR: PGLoadObject, there is no surface to update");
        slot = tag_ObjectDefinitionSegment{};
        return PG_STATUS_FAILURE;
    }
    if (!update && CreateSurface(info, slot, view) != PG_STATUS_OK) {
        AppLog("PGLoadObject: Failed to create surface for PG image");
        slot = tag_ObjectDefinitionSegment{};
        return PG_STATUS_FAILURE;
    }
    const u32 start = OS_GetTicks();
    const u8* code = segment + kCodeOffset;
    const u32 count = dataLength - kSizeBytes;
    const bool hardware = info->hwRle && parser->rleChannel;
    // The software decoder runs when hardware is off, when this view has no channel, or when the
    // engine failed; only in the last case is it told that it is a fallback.
    if (!hardware || !DecodeInHardware(parser, slot, objectId, code, count)) {
        if (DecodeInSoftware(info, slot, objectId, code, count, hardware) != PG_STATUS_OK) {
            // The slot holds the pointer used to release the surface, so the release has to come
            // before the slot is overwritten.
            ReleaseSurface(slot);
            slot = tag_ObjectDefinitionSegment{};
            return PG_STATUS_FAILURE;
        }
    }
    if (info->profile.enabled) {
        info->profile.decodedPixels += static_cast<u32>(width) * height;
        info->profile.rleTicks += OS_TickDiff(OS_GetTicks(), start);
    }
    slot.loaded = 1;
    return PG_STATUS_OK;
}

}  // namespace

// A stopped decoder gives PG_STATUS_OK without touching the slot. The length is checked before the
// lock is taken, because Load reads the fixed fields unchecked.
u32 PGLoadObject(tag_PGInfo* info, const u8* segment, u32 length, u32 view) {
    if (!PGRunning(info)) return PG_STATUS_OK;
    if (length < kObjectFixedBytes) {
        AppLog("PGLoadObject: object definition of %d bytes is too short\n", static_cast<int>(length));
        return PG_STATUS_FAILURE;
    }
    OS_SemTakeTrack(info->renderLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
    const u32 result = Load(info, segment, length, view);
    OS_SemGive(info->renderLock);
    return result;
}

void PGDecodeObject(tag_PGInfo* info, const PGParseMessage* message, const u8* segment, u32 length,
                    u32 view) {
    tag_PGPARSE* parser = info->parsers[view];
    if (!parser->epochStarted) return;
    const tag_PresentationCompositionSegment* pcs = parser->currentPCS;
    const u32 now = info->currentTime;
    // An object is dropped only if its composition's presentation time has passed and its own
    // decoding is at least 3000 ticks late. With DTS 90000 and a composition PTS of 92000, it is
    // dropped at 93000 but not at 92999. Testing now > dts first keeps the unsigned difference
    // from wrapping.
    if (info->frameDropping && pcs && pcs->pts < now && now > message->dts &&
        now - message->dts >= kDropLateness) {
        AppLog("Dropping ODS: DTS: 0x%x PTS 0x%x PTSComp 0x%x, CurPTS 0x%x\n\n", message->dts, message->pts,
               pcs->pts, now);
        ++info->profile.frameDrops;
        return;
    }
    PGWaitForDTS(info, message->dts, view);
    (void)PGLoadObject(info, segment, length, view);
}
