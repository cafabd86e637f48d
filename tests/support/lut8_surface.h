// Reading and writing the indices of 8-bit indexed (LUT8) surfaces, for the
// PG and IG decoders' tests: object surfaces a test fills by hand, and what a
// plane holds (its back buffer: what was drawn, before any flip).
#pragma once

#include <directfb.h>
#include <gtest/gtest.h>

#include <ostream>

#include "util/types.h"

// width x height pixels, each `index`, or each its column's index when
// `columns` is set; the surface's pitch.
inline int FillLut8(IDirectFBSurface* surface, int width, int height, u8 index, bool columns = false) {
    void* pixels = nullptr;
    int pitch = 0;
    if (surface->Lock(surface, DSLF_WRITE, &pixels, &pitch) != DFB_OK) {
        ADD_FAILURE() << "cannot write the surface";
        return 0;
    }
    for (int y = 0; y < height; ++y) {
        u8* row = static_cast<u8*>(pixels) + y * pitch;
        for (int x = 0; x < width; ++x) row[x] = columns ? static_cast<u8>(x) : index;
    }
    EXPECT_EQ(surface->Unlock(surface), DFB_OK);
    return pitch;
}

// Pixels of the rectangle x0 <= x < x1, y0 <= y < y1 holding the index; -1
// when the surface cannot be read.
inline int Lut8Count(IDirectFBSurface* surface, int x0, int y0, int x1, int y1, u8 index) {
    void* pixels = nullptr;
    int pitch = 0;
    if (surface->Lock(surface, DSLF_READ, &pixels, &pitch) != DFB_OK) {
        ADD_FAILURE() << "cannot read the surface";
        return -1;
    }
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += static_cast<const u8*>(pixels)[y * pitch + x] == index;
    surface->Unlock(surface);
    return n;
}

inline u8 Lut8At(IDirectFBSurface* surface, int x, int y) {
    void* pixels = nullptr;
    int pitch = 0;
    if (surface->Lock(surface, DSLF_READ, &pixels, &pitch) != DFB_OK) {
        ADD_FAILURE() << "cannot read the surface";
        return 0;
    }
    const u8 index = static_cast<const u8*>(pixels)[y * pitch + x];
    surface->Unlock(surface);
    return index;
}

// The colour the surface's palette gives an index.
inline DFBColor PaletteColour(IDirectFBSurface* surface, u8 index) {
    IDirectFBPalette* palette = nullptr;
    DFBColor c{};
    if (surface->GetPalette(surface, &palette) != DFB_OK) {
        ADD_FAILURE() << "no palette";
        return c;
    }
    EXPECT_EQ(palette->GetEntries(palette, &c, 1, index), DFB_OK);
    palette->Release(palette);
    return c;
}

inline bool operator==(const DFBColor& a, const DFBColor& b) {
    return a.a == b.a && a.r == b.r && a.g == b.g && a.b == b.b;
}
inline std::ostream& operator<<(std::ostream& o, const DFBColor& c) {
    return o << "{" << int(c.a) << "," << int(c.r) << "," << int(c.g) << "," << int(c.b) << "}";
}
