// What the renderer's files share: the module-wide DirectFB objects, the
// converted DVD palette, the blit lock and flip timer, the check of a
// DirectFB result and the display-area arithmetic.
//
// Locks. The blit lock guards what more than one task touches: the layer
// surface (`WexaSPSurface`: drawing and erasing on the decoder's side, the
// flip timer, and stream control's work on the layer through
// SPURenderHoldLayer) and the release of the indexed surface
// (`SPURLESurface`), which the layer surface keeps as its blit source.
// "spusem" alone, held by every decoder-side caller, guards the rest: making
// and filling the indexed surface, the palettes (`SPUPalette`, `HLIPalette`
// and their colours), the converted palette and the decoder record. Order: "spusem", then the blit lock; the
// flip timer and stream control take only the blit lock. Set-up and shut-down run while no other task uses
// the renderer.
#pragma once

#include <directfb.h>

#include "decoder/bdvd_graphics.h"
#include "spu/spu_decoder.h"
#include "util/dfb_check.h"
#include "util/types.h"

namespace spu_render {

extern IDirectFBDisplayLayer* WexaSPLayer;
extern DFBDisplayLayerConfig WexaSPLayerConfig;
extern IDirectFBSurface* WexaSPSurface;
extern bdvd_dfb_surface_manager* SPURLESurfaceManager;
extern IDirectFBSurface* SPURLESurface;
constexpr u32 kPaletteEntries = 256;  // of each palette, the indexed surface's own included
extern IDirectFBPalette* SPUPalette;
extern DFBColor SPUPalCols[kPaletteEntries];
extern IDirectFBPalette* HLIPalette;
extern DFBColor HLIPalCols[kPaletteEntries];
extern u32 convertedPalette[kPaletteEntries];  // 0x00RRGGBB
extern u32 blitLock;
extern u32 flipTimer;

// The renderer's file name in its log lines.
inline constexpr const char* kSourcePath = "src/spu/spu_render/spu_render";

// A failed DirectFB call logs its text and fails the caller (util/dfb_check.h).
#define SPU_DFB(call) DFB_CHECKED(::spu_render::kSourcePath, call)

// After a change to the back buffer: releases the blit lock and arms the
// one-tick flip timer, so that a burst of changes ends in one flip.
void EndChange();

// A display area on the layer: x, y, width, height.
struct Area {
    u32 x = 0;
    u32 y = 0;
    u32 w = 0;
    u32 h = 0;
    u32 right() const { return x + w; }
    u32 bottom() const { return y + h; }
    bool empty() const { return w == 0 || h == 0; }
};

// The part of an area (as the record stores it) that lies inside a bound.
// Eleven-bit stream fields give at most 2048 columns or rows; a larger
// extent is a wrapped end-before-start area, which is empty.
Area Clip(const u32 area[4], u32 boundWidth, u32 boundHeight);

// A colour 0xAARRGGBB into a palette entry.
inline DFBColor ToDfbColor(u32 argb) {
    return DFBColor{static_cast<u8>(argb >> 24), static_cast<u8>(argb >> 16), static_cast<u8>(argb >> 8),
                    static_cast<u8>(argb)};
}

}  // namespace spu_render
