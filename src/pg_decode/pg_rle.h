// The shared run-length decoder and palette colour conversion
// (bd_graphics/bdg_rle.h, bdg_colour.h) under the PG decoder's names.
#pragma once

#include "util/types.h"

extern "C" {

// Decodes the run-length code `source` (length bytes) into `destination`, one
// line of `width` colour indices every `pitch` bytes, `height` lines.
// 0x70000 when exactly `expected` pixels came from codes; 0x70001 otherwise
// (the bitmap holds what could be decoded), and for a null buffer or a pitch
// below the width (nothing written).
u32 PGRLEDecode(const u8* source, u32 length, u8* destination, u32 expected, u32 pitch, u32 width,
                u32 height);

// A palette entry converted to an alpha-premultiplied colour whose four bytes
// in memory order are A, R, G, B (copy it out with memcpy, not by shifts).
u32 MakeARGBfromYCrCb601(u8 y, u8 cr, u8 cb, u8 t);
u32 MakeARGBfromYCrCb709(u8 y, u8 cr, u8 cb, u8 t);

}  // extern "C"
