// Palette entries (Y, Cr, Cb, T) converted to alpha-premultiplied A, R, G, B:
// the one conversion of the BD graphics and text-subtitle decoders.
//
// The graphics decoders and the text-subtitle module have always differed in
// their constants and their rounding, and a palette's colours are what a
// plane shows, so each keeps its own rule: a rule is data, the arithmetic is
// written once.
#pragma once

#include <span>

#include "util/types.h"

struct BdgColourRule {
    // Channels before the alpha: luma * (Y - yOffset) + the chroma terms of
    // (Cr - chromaOffset) and (Cb - chromaOffset) + the channel's offset,
    // truncated toward zero and limited to a byte.
    double luma;
    int yOffset, chromaOffset;
    double rCr, rOffset;
    double gCb, gCr, gOffset;
    double bCb, bOffset;
    // (c * t + 127) / 255 when false; (c * t + 128) >> 8 when true.
    bool premultiplyByShift;
};

// The graphics decoders' BT.601 and BT.709 (PG and IG).
inline constexpr BdgColourRule kBdgGraphicsBt601{1.164, 16, 128, 1.596, 0, 0.391, 0.813, 0, 2.018, 0, false};
inline constexpr BdgColourRule kBdgGraphicsBt709{1.164,  16, 128,    1.7874, 0,    0.2129,
                                                 0.5309, 0,  2.1124, 0,      false};
// The text-subtitle module's, with the offsets folded into constants.
inline constexpr BdgColourRule kBdgTextBt601{1.164, 0, 0, 1.596, -223, 0.391, 0.813, 135, 2.018, -277, true};
inline constexpr BdgColourRule kBdgTextBt709{1.164, 0, 0, 1.787, -247, 0.222, 0.531, 76, 2.112, -289, true};

struct BdgArgb {
    u8 a, r, g, b;
};

BdgArgb BdgArgbFromYCrCb(const BdgColourRule& rule, u8 y, u8 cr, u8 cb, u8 t);
// The same colour as a word whose four bytes in memory are A, R, G, B (copy
// it out with memcpy, not by shifts).
u32 BdgArgbWord(const BdgColourRule& rule, u8 y, u8 cr, u8 cb, u8 t);

// A palette segment's entries, 5 bytes each (index, Y, Cr, Cb, T), into
// `palette` (A, R, G, B each) by their index; a byte left over after the last whole entry is
// not read.
inline constexpr u32 kBdgPaletteEntryBytes = 5;
void BdgLoadPaletteEntries(const BdgColourRule& rule, std::span<const u8> entries, u8 (&palette)[256][4]);
