// Palette entries (Y, Cr, Cb, T) converted to alpha-premultiplied A, R, G, B
// with the BT.601 or BT.709 matrix; shared by both BD graphics decoders.
#include <algorithm>
#include <cstring>

#include "ig_decode/api/ig_decode.h"
#include "pg_decode/pg_rle.h"

namespace {

// The chroma factors of one matrix: R = y + rCr cr, G = y - gCb cb - gCr cr,
// B = y + bCb cb.
struct Matrix {
    double rCr, gCb, gCr, bCb;
};
constexpr Matrix kBt601{1.596, 0.391, 0.813, 2.018};
constexpr Matrix kBt709{1.7874, 0.2129, 0.5309, 2.1124};

u8 Premultiplied(double value, u8 t) {
    const int c = std::clamp(static_cast<int>(value), 0, 255);  // the cast truncates toward zero
    return static_cast<u8>((c * t + 127) / 255);
}

u32 MakeArgb(const Matrix& m, u8 y, u8 cr, u8 cb, u8 t) {
    const double luma = 1.164 * (int{y} - 16);
    const double dcb = int{cb} - 128, dcr = int{cr} - 128;
    const u8 argb[4] = {t, Premultiplied(luma + m.rCr * dcr, t),
                        Premultiplied(luma - m.gCb * dcb - m.gCr * dcr, t),
                        Premultiplied(luma + m.bCb * dcb, t)};
    u32 colour;
    std::memcpy(&colour, argb, sizeof colour);
    return colour;
}

}  // namespace

extern "C" {

u32 MakeARGBfromYCrCb601(u8 y, u8 cr, u8 cb, u8 t) { return MakeArgb(kBt601, y, cr, cb, t); }
u32 MakeARGBfromYCrCb709(u8 y, u8 cr, u8 cb, u8 t) { return MakeArgb(kBt709, y, cr, cb, t); }
u32 IGMakeARGBfromYCrCb601(u8 y, u8 cr, u8 cb, u8 t) { return MakeArgb(kBt601, y, cr, cb, t); }
u32 IGMakeARGBfromYCrCb709(u8 y, u8 cr, u8 cb, u8 t) { return MakeArgb(kBt709, y, cr, cb, t); }

}  // extern "C"
