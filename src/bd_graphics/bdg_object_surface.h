// The surface a decoded graphics object (PG or IG) is kept in: video memory,
// premultiplied alpha, LUT8, the object's size, and the entries of the
// decoder's palette 0 when they can be read.
#pragma once

#include <directfb.h>

#include "util/types.h"

constexpr u32 kGraphicsObjectPaletteEntries = 256;

// `entries` receives palette 0's colours and must outlive the description.
inline DFBSurfaceDescription GraphicsObjectDescription(u32 width, u32 height, IDirectFBPalette* palette0,
                                                       DFBColor (&entries)[kGraphicsObjectPaletteEntries]) {
    DFBSurfaceDescription d{};
    d.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT |
                                                      DSDESC_PIXELFORMAT);
    d.caps = static_cast<DFBSurfaceCapabilities>(DSCAPS_VIDEOONLY | DSCAPS_PREMULTIPLIED);
    d.width = static_cast<int>(width);
    d.height = static_cast<int>(height);
    d.pixelformat = DSPF_LUT8;
    if (palette0 && palette0->GetEntries(palette0, entries, kGraphicsObjectPaletteEntries, 0) == DFB_OK) {
        d.flags = static_cast<DFBSurfaceDescriptionFlags>(d.flags | DSDESC_PALETTE);
        d.palette.entries = entries;
        d.palette.size = kGraphicsObjectPaletteEntries;
    }
    return d;
}
