// Palette-segment entries converted into a palette record, and the decoder's
// names for the shared run-length decoder and colour conversion.
#include <cstring>

#include "bd_graphics/bdg_colour.h"
#include "bd_graphics/bdg_rle.h"
#include "ig_decode/api/ig_decode.h"
#include "ig_decode/api/ig_info.h"
#include "ig_decode/model/ig_model.h"

namespace {

// Any other value of `space` selects BT.601, so an unknown colour space is not an error.
constexpr u32 kBt709 = 1;

}  // namespace

// Only the record changes here; the planes show the new colours once IGGraphicsSetPalette has
// copied the record into its DirectFB palette. `entries` must hold `count` whole entries, since
// the byte length is computed from `count` alone.
u32 IGGraphicsSetPaletteColors(tag_IGInfo* info, int palette, const u8* entries, u32 count, u8 reset,
                               u32 space) {
    if (!info || palette < 0 || static_cast<u32>(palette) >= kIgPaletteCount) return IG_STATUS_FAILURE;
    tag_Palette& record = info->palettes[palette];
    // With `reset` zero, the colours of earlier calls stay in the record and the new entries are
    // loaded over them.
    if (reset) std::memset(record.entries, 0, sizeof record.entries);
    BdgLoadPaletteEntries(space == kBt709 ? kBdgGraphicsBt709 : kBdgGraphicsBt601,
                          {entries, std::size_t{count} * kBdgPaletteEntryBytes}, record.entries);
    return IG_STATUS_OK;
}

extern "C" {

u32 IGRLEDecode(const u8* source, u32 length, u8* destination, u32 expected, u32 pitch, u32 width,
                u32 height) {
    return BdgRleDecode("IGRLEDecode", source, length, destination, expected, pitch, width, height)
               ? IG_STATUS_OK
               : IG_STATUS_FAILURE;
}

// Cr comes before Cb in the arguments, here and in the BT.709 variant.
u32 IGMakeARGBfromYCrCb601(u8 y, u8 cr, u8 cb, u8 t) { return BdgArgbWord(kBdgGraphicsBt601, y, cr, cb, t); }
u32 IGMakeARGBfromYCrCb709(u8 y, u8 cr, u8 cb, u8 t) { return BdgArgbWord(kBdgGraphicsBt709, y, cr, cb, t); }

}  // extern "C"
