// Flips of the graphics planes, recorded and passed on, for the PG and IG
// decoders' tests: a test puts Record in place of a plane surface's Flip and
// the original back before the surface goes.
#pragma once

#include <directfb.h>

#include <vector>

// Flips of the planes, recorded and passed on.
struct FlipLog {
    using FlipCall = decltype(IDirectFBSurface::Flip);
    struct Flip {
        IDirectFBSurface* surface;
        int x1, y1, x2, y2;  // -1 without a region
    };
    static std::vector<Flip>& Flips() {
        static std::vector<Flip> flips;
        return flips;
    }
    static FlipCall& Original() {
        static FlipCall original = nullptr;
        return original;
    }
    static DFBResult Record(IDirectFBSurface* surface, const DFBRegion_C* region, DFBSurfaceFlipFlags flags) {
        Flips().push_back(region ? Flip{surface, region->x1, region->y1, region->x2, region->y2}
                                 : Flip{surface, -1, -1, -1, -1});
        return Original()(surface, region, flags);
    }
};
