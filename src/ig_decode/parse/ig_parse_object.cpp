// The object definition segment: its fields, and the checks that decide
// whether a new object or an update of a present one is decoded.
#include "ig_decode/api/ig_decode.h"
#include "ig_decode/api/ig_info.h"
#include "ig_decode/model/ig_model.h"
#include "util/log.h"

namespace {

// Object id to height: what lies before the run-length code.
constexpr u32 kObjectFieldBytes = 11;
// Width and height count in the object data length.
constexpr u32 kSizeBytes = 4;
constexpr u8 kFirst = 0x80;
constexpr u8 kLast = 0x40;

}  // namespace

u32 IGReadObjectSegment(const u8* body, u32 length, IGObjectSegment* out) {
    if (!body || length < kObjectFieldBytes) {
        AppLog("IGLoadObject(): object segment of %u bytes is too short\n", length);
        return IG_STATUS_FAILURE;
    }
    ByteReader in{std::span{body, length}};
    IGObjectSegment s{};
    s.objectId = in.be16();
    s.version = in.be8();
    const u8 sequence = in.be8();
    s.firstInSequence = (sequence & kFirst) ? 1 : 0;
    s.lastInSequence = (sequence & kLast) ? 1 : 0;
    s.dataLength = in.be24();
    s.width = in.be16();
    s.height = in.be16();
    if (s.objectId >= kIgObjectSlots) {
        AppLog("IGLoadObject(): Invalid Object id %d\n", s.objectId);
        return IG_STATUS_FAILURE;
    }
    if (s.dataLength < kSizeBytes) {
        AppLog("IGLoadObject(): object %d has a data length of %u\n", s.objectId, s.dataLength);
        return IG_STATUS_FAILURE;
    }
    s.code = in.bytes(s.dataLength - kSizeBytes);
    if (!in.ok()) {
        AppLog("IGLoadObject(): object %d runs past its segment\n", s.objectId);
        return IG_STATUS_FAILURE;
    }
    *out = s;
    return IG_STATUS_OK;
}

IGObjectUpdate IGCheckObjectUpdate(const tag_Object_Definition_Segment& stored,
                                   const IGObjectSegment& segment) {
    if (segment.version != static_cast<u8>(stored.version + 1)) return IGObjectUpdate::Ignore;
    if (segment.width != stored.width || segment.height != stored.height) {
        // Its surface has the old size: decoding into it would run past it.
        AppLog("IGLoadObject(): update of object %d changes its size from %dx%d to %dx%d\n", segment.objectId,
               stored.width, stored.height, segment.width, segment.height);
        return IGObjectUpdate::Refuse;
    }
    return IGObjectUpdate::Decode;
}

u32 IGCheckObjectBudget(const IGObjectSegment& segment, u32 objectId, u32 bytesInUse) {
    const u64 pixels = u64{segment.width} * segment.height;
    if (pixels + bytesInUse > kIgObjectPixelBudget) {
        AppLog("Discarding image %i, buffer used is %lu\n", static_cast<int>(objectId),
               static_cast<unsigned long>(bytesInUse));
        return IG_STATUS_FAILURE;
    }
    return IG_STATUS_OK;
}

void IGFreeObjects(tag_IGInfo* info, u32 view) {
    tag_IGPARSE* parser = view < kIgViews ? info->parsers[view] : nullptr;
    if (!parser) return;
    for (tag_Object_Definition_Segment& object : parser->objects) {
        if (object.present && object.surface) object.surface->Release(object.surface);
        object = tag_Object_Definition_Segment{};
    }
    parser->pixelBytesInUse = 0;
}
