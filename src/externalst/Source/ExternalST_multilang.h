// What the multi-language drawing shows of its tables beside its interface
// (ExternalST_render.h): the block table, the block-to-font table and the
// fallback font.
//
// Decisions recorded here:
// - The block table is the Unicode 5.1 block list as the engine has always
//   carried it: High Surrogates and High Private Use Surrogates joined, the
//   supplementary private use areas left out, and one range for the last 128
//   code points of each of the planes 1 to 16. Its CJK Unified Ideographs
//   range stops at U+9FCF.
// - The Unicode fonts carry no attribute (plain, anti-aliased): the
//   description names the attribute word without giving it a value.
// - The UTF-16 walk takes whole code units only: a byte left over at the end
//   of an odd length draws nothing.
// - Font paths are the player's; they are joined to the platform root when a
//   font is made, and every font is 55 pixels high (the width word, 40, counts
//   only where the flags ask for it: the fallback font of one call).
#pragma once

#include <directfb.h>

#include <span>

#include "externalst/Source/ExternalST_render.h"
#include "util/types.h"

// A range of the block table: first and last code point.
struct GUI_ML_UNICODE_RANGE {
    u32 first;
    u32 last;
};

// The block table in code-point order; a range's index is its block value.
std::span<const GUI_ML_UNICODE_RANGE> gui_ML_UnicodeRanges();
// The font file index of a block value 0..185; GUI_ML_FONT_NONE for others.
u32 gui_ML_BlockFont(u32 block);
// The font gui_MLDrawString falls back to: the table's fireflysung font.
IDirectFBFont* gui_ML_FallbackFont();
