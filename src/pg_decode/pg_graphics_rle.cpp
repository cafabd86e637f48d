// The decoder's name for the shared run-length decoder and colour
// conversion, kept for its callers and its log lines.
#include "bd_graphics/bdg_colour.h"
#include "bd_graphics/bdg_rle.h"
#include "pg_decode/pg_decode.h"
#include "pg_decode/pg_rle.h"

extern "C" {

u32 PGRLEDecode(const u8* source, u32 length, u8* destination, u32 expected, u32 pitch, u32 width,
                u32 height) {
    return BdgRleDecode("PGRLEDecode", source, length, destination, expected, pitch, width, height)
               ? PG_STATUS_OK
               : PG_STATUS_FAILURE;
}

u32 MakeARGBfromYCrCb601(u8 y, u8 cr, u8 cb, u8 t) { return BdgArgbWord(kBdgGraphicsBt601, y, cr, cb, t); }
u32 MakeARGBfromYCrCb709(u8 y, u8 cr, u8 cb, u8 t) { return BdgArgbWord(kBdgGraphicsBt709, y, cr, cb, t); }

}  // extern "C"
