// The palette definition segment: its id, version and whole entries.
#include "ig_decode/api/ig_decode.h"
#include "ig_decode/api/ig_info.h"
#include "ig_decode/model/ig_model.h"
#include "util/log.h"

namespace {

constexpr u32 kIdBytes = 2;
constexpr u32 kEntryBytes = 5;

}  // namespace

u32 IGReadPaletteSegment(const u8* body, u32 length, IGPaletteSegment* out) {
    ByteReader in{std::span{body, body ? length : 0}};
    IGPaletteSegment s{};
    s.paletteId = in.be8();
    s.version = in.be8();
    if (!in.ok() || (length - kIdBytes) % kEntryBytes != 0) {
        AppLog("IGLoadPalette(): Invalid Palette Entries");
        if (in.ok()) *out = s;
        return IG_STATUS_FAILURE;
    }
    s.entryCount = (length - kIdBytes) / kEntryBytes;
    s.entries = in.rest();
    *out = s;
    return IG_STATUS_OK;
}

void IGLoadPalette(tag_IGInfo* info, const u8* body, u32 length) {
    IGPaletteSegment segment{};
    const u32 read = IGReadPaletteSegment(body, length, &segment);
    if (!body || length < kIdBytes) return;
    info->palettes[segment.paletteId].version = segment.version;
    if (read != IG_STATUS_OK) return;
    // A composition of this display set that starts or refreshes the screen
    // brings whole palettes: what the segment leaves out is not kept.
    const tag_InteractiveCompositionSegment* building =
        info->parsers[0] ? info->parsers[0]->building : nullptr;
    const u8 reset = building && building->compositionState != kIgNormalCase ? 1 : 0;
    if (IGGraphicsSetPaletteColors(info, segment.paletteId, segment.entries.data(), segment.entryCount, reset,
                                   info->colorSpace) != IG_STATUS_OK)
        AppLog("IGLoadPalette(): Failed to set palette colors");
}
