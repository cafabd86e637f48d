// The palette record that the PG and IG decoders share: 256 colour entries
// as they are handed to the DirectFB palette, the version of the segment
// that last loaded them and that DirectFB palette.
#pragma once

#include <directfb.h>

#include "util/types.h"

constexpr u32 kPaletteEntries = 256;

struct tag_Palette {
    u8 version;
    u8 entries[kPaletteEntries][4];  // A, R, G, B
    IDirectFBPalette* dfbPalette;
};
