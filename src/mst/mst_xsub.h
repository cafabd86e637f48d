// The XSUB bitmap plug-in of the container-subtitle manager (subtitle types
// 0 and 1): what its tests and fuzz target reach beside the plug-in head.
#pragma once

#include <directfb.h>

#include "decoder/batom.h"
#include "util/types.h"

// The subtitle types the plug-in is made for.
enum : u32 { kMstXsubWithAlpha = 0, kMstXsubWithoutAlpha = 1 };

// Decodes a two-field run-length bitmap into the top-left width x height
// pixels of an 8-bit indexed surface, lines taken alternately from the top
// and the bottom field's reader. 1 when every line was decoded; 0 when a run
// passes a line's end, the bitmap does not fit the surface or the surface
// cannot be written. Reads nothing past either cursor's end.
int DecodeDVDRLE(batom_cursor* top, batom_cursor* bottom, IDirectFBSurface* surface, u32 width, u32 height);
