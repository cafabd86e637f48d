// Palette-segment entries converted into a palette record.
#include <cstring>

#include "ig_decode/api/ig_decode.h"
#include "ig_decode/api/ig_info.h"
#include "ig_decode/model/ig_model.h"

namespace {

constexpr u32 kEntryBytes = 5;
constexpr u32 kBt709 = 1;

}  // namespace

u32 IGGraphicsSetPaletteColors(tag_IGInfo* info, int palette, const u8* entries, u32 count, u8 reset,
                               u32 space) {
    if (!info || palette < 0 || static_cast<u32>(palette) >= kIgPaletteCount) return IG_STATUS_FAILURE;
    tag_Palette& record = info->palettes[palette];
    if (reset) std::memset(record.entries, 0, sizeof record.entries);
    const auto convert = space == kBt709 ? IGMakeARGBfromYCrCb709 : IGMakeARGBfromYCrCb601;
    for (u32 i = 0; i < count; ++i) {
        const u8* e = entries + i * kEntryBytes;
        const u32 colour = convert(e[1], e[2], e[3], e[4]);
        std::memcpy(record.entries[e[0]], &colour, sizeof colour);  // A, R, G, B in memory order
    }
    return IG_STATUS_OK;
}
