// Set-up and shut-down of the renderer's DirectFB objects, the flip timer's
// callback and erasing.
#include "spu/spu_render/spu_render.h"

#include <directfb.h>

#include <algorithm>

#include "decoder/bdvd_graphics.h"
#include "os/os.h"
#include "spu/spu_render/spu_render_internal.h"
#include "util/log.h"

namespace spu_render {

IDirectFBDisplayLayer* WexaSPLayer = nullptr;
DFBDisplayLayerConfig WexaSPLayerConfig{};
IDirectFBSurface* WexaSPSurface = nullptr;
bdvd_dfb_surface_manager* SPURLESurfaceManager = nullptr;
IDirectFBSurface* SPURLESurface = nullptr;
IDirectFBPalette* SPUPalette = nullptr;
DFBColor SPUPalCols[kPaletteEntries]{};
IDirectFBPalette* HLIPalette = nullptr;
DFBColor HLIPalCols[kPaletteEntries]{};
u32 convertedPalette[kPaletteEntries]{};
// Binary semaphore held around each clear, erase and flip of the layer's surface once set-up is
// done. Zero means there is no lock, and the functions that can run without a set-up test for
// that.
u32 blitLock = 0;
u32 flipTimer = 0;

namespace {

// Start 0 and end 2047 give 2047 - 0 + 1 = 2048.
constexpr u32 kMaxAreaExtent = 2048;  // what an 11-bit start and end can span

// The largest the stream's areas get: the bitmap and the indexed surface.
constexpr u32 kSurfaceBytes = kSpuLayerWidth * kSpuLayerHeight;

// Clearing the pointer makes a second release harmless, so ReleaseAll can run on a half-built
// set-up or after an earlier ReleaseAll.
template <class T>
void ReleaseInterface(T*& object) {
    if (object) object->Release(object);
    object = nullptr;
}

// Everything set-up made, in reverse order; also the unwinding of a failed
// set-up. The timer goes first: its deletion waits for a running flip, which
// takes the blit lock.
void ReleaseAll() {
    if (flipTimer) OS_TimerDelete(flipTimer);
    flipTimer = 0;
    ReleaseInterface(SPUPalette);
    ReleaseInterface(HLIPalette);
    ReleaseInterface(SPURLESurface);
    ReleaseInterface(WexaSPSurface);
    ReleaseInterface(WexaSPLayer);
    if (blitLock) OS_SemDelete(blitLock);
    blitLock = 0;
    if (SPURLESurfaceManager) bdvd_dfb_surface_manager_release(SPURLESurfaceManager);
    SPURLESurfaceManager = nullptr;
}

// The DirectFB half of set-up; false at the first failed call.
bool SetUpLayer(IDirectFB* dfb, u32 layerId) {
    if (!SPU_DFB(dfb->GetDisplayLayer(dfb, layerId, &WexaSPLayer))) return false;
    if (!SPU_DFB(WexaSPLayer->SetCooperativeLevel(WexaSPLayer, DLSCL_ADMINISTRATIVE))) return false;
    if (!SPU_DFB(WexaSPLayer->SetBackgroundColor(WexaSPLayer, 0, 0, 0, 0))) return false;
    if (!SPU_DFB(WexaSPLayer->SetBackgroundMode(WexaSPLayer, DLBM_COLOR))) return false;
    // DirectFB applies just the fields named in flags, so a field set here without its flag would
    // be ignored.
    WexaSPLayerConfig = DFBDisplayLayerConfig{};
    WexaSPLayerConfig.flags =
        static_cast<DFBDisplayLayerConfigFlags>(DLCONF_WIDTH | DLCONF_HEIGHT | DLCONF_PIXELFORMAT);
    WexaSPLayerConfig.width = static_cast<int>(kSpuLayerWidth);
    WexaSPLayerConfig.height = static_cast<int>(kSpuLayerHeight);
    WexaSPLayerConfig.pixelformat = DSPF_ARGB;
    if (!SPU_DFB(WexaSPLayer->SetConfiguration(WexaSPLayer, &WexaSPLayerConfig))) return false;
    if (!SPU_DFB(WexaSPLayer->GetSurface(WexaSPLayer, &WexaSPSurface))) return false;
    int width = 0;
    int height = 0;
    // The size is read back from the surface, so the clear covers what the layer really has, even
    // if that differs from the size asked for.
    if (!SPU_DFB(WexaSPSurface->GetSize(WexaSPSurface, &width, &height))) return false;
    if (!SPU_DFB(WexaSPSurface->SetColor(WexaSPSurface, 0, 0, 0, 0))) return false;
    if (!SPU_DFB(WexaSPSurface->FillRectangle(WexaSPSurface, 0, 0, width, height))) return false;
    // Raised above the primary layer only after the surface has been filled with transparent
    // black, so old pixels do not cover the picture.
    if (!SPU_DFB(WexaSPLayer->SetLevel(WexaSPLayer, 1))) return false;
    if (!SPU_DFB(bdvd_dfb_ext_create_surface_manager(dfb, kSurfaceBytes, kSurfaceBytes,
                                                     DSMT_SURFACEMANAGER_FIRSTFIT, &SPURLESurfaceManager)))
        return false;
    DFBPaletteDescription palette{};
    palette.flags = static_cast<DFBPaletteDescriptionFlags>(DPDESC_SIZE | DPDESC_ENTRIES);
    palette.size = kPaletteEntries;
    palette.entries = SPUPalCols;
    if (!SPU_DFB(dfb->CreatePalette(dfb, &palette, &SPUPalette))) return false;
    // The same description serves both palettes; only the source of the entries changes.
    palette.entries = HLIPalCols;
    return SPU_DFB(dfb->CreatePalette(dfb, &palette, &HLIPalette));
}

}  // namespace

// Ends a change to the surface. The caller must hold blitLock, which is given back here; the flip
// is left to the timer, whose callback takes the same lock.
void EndChange() {
    OS_SemGive(blitLock);
    OS_TimerSet(flipTimer, 1);
    OS_TaskYield();
}

// Cuts an area to the bounds. With 1920 by 1080, x 1800, y 1000, w 300, h 200 becomes w 120, h 80
// at the same origin. An area that starts outside or is too large comes back empty instead of
// being cut.
Area Clip(const u32 area[4], u32 boundWidth, u32 boundHeight) {
    Area a{area[0], area[1], area[2], area[3]};
    // Rejecting an origin at or past the bound keeps the unsigned subtractions below from
    // wrapping.
    if (a.w > kMaxAreaExtent || a.h > kMaxAreaExtent || a.x >= boundWidth || a.y >= boundHeight) return {};
    a.w = std::min(a.w, boundWidth - a.x);
    a.h = std::min(a.h, boundHeight - a.y);
    return a.empty() ? Area{} : a;
}

}  // namespace spu_render

using namespace spu_render;

extern "C" {

// Fills objects shared by the whole renderer, not fields of the record. Failures up to the timer's
// creation have nothing to undo; later ones go through ReleaseAll.
int SPURenderHwInit(_tagSPU_DECODER* d) {
    (void)d;  // the record is not needed to set up
    // The display and its sub-picture layer are the ones the presentation
    // engine opened; the platform hands out what is open.
    IDirectFB* const dfb = bdvd_dfb_ext_get();
    if (!dfb) {
        AppLogBare("ERROR: Subpic surface not created!");
        return -1;
    }
    bdvd_dfb_ext_layer_info info{};
    if (bdvd_dfb_ext_layer_get(bdvd_dfb_ext_layer_find(bdvd_dfb_ext_layer_subpicture), &info) != bdvd_ok) {
        AppLog("%s <%d>:\n\tbdvd_dfb_ext_layer_get(dfb_spu_graphics_layer, &info) failed\n", kSourcePath,
               __LINE__);
        return -1;
    }
    if (OS_TimerCreate(&flipTimer, SPUSurfaceFlip) != 0) {
        // Zero keeps later clean-up from deleting a timer that was not created.
        flipTimer = 0;
        AppLog("SPURenderHwinit: Unable to create Flip Timer");
        return -1;
    }
    // Starts available, since the first user takes it without anyone having given it.
    blitLock = OS_SemBCreate(0, 1);
    if (!blitLock) {
        AppLog("SPURenderHwinit: SPU Failed to create Blit lock semaphore");
        ReleaseAll();
        return -1;
    }
    if (!SetUpLayer(dfb, info.layer_id)) {
        ReleaseAll();
        return -1;
    }
    return 0;
}

int SPURenderHwUninit(void) {
    // The timer must go before the lock is taken: deletion waits for a running flip, and that flip
    // would wait for the lock held here.
    if (flipTimer) OS_TimerDelete(flipTimer);
    flipTimer = 0;
    // Skipped when there is no finished set-up; the call still returns 0.
    if (WexaSPSurface && blitLock) {
        OS_SemTakeTrack(blitLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
        // The layer may have been given a smaller size meanwhile: clear what it has.
        int width = 0;
        int height = 0;
        // The first failed call ends the chain. The flip is made directly because the timer no
        // longer exists.
        if (SPU_DFB(WexaSPSurface->GetSize(WexaSPSurface, &width, &height)) &&
            SPU_DFB(WexaSPSurface->SetColor(WexaSPSurface, 0, 0, 0, 0)) &&
            SPU_DFB(WexaSPSurface->FillRectangle(WexaSPSurface, 0, 0, width, height)))
            SPU_DFB(WexaSPSurface->Flip(WexaSPSurface, NULL, DSFLIP_NONE));
        OS_SemGive(blitLock);
    }
    ReleaseAll();
    return 0;
}

// Clears the area last shown, not d->area, which may already describe the next unit. The display
// commands call this with "spusem" held, so the order is "spusem" first, then blitLock; taking
// them the other way round could deadlock.
int SPURenderErase(_tagSPU_DECODER* d) {
    if (!WexaSPSurface || !d) return -2;
    OS_SemTakeTrack(blitLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
    const Area shown = Clip(d->shownArea, kSpuLayerWidth, kSpuLayerHeight);
    int result = 0;
    if (!shown.empty()) {
        const DFBRectangle Rect{static_cast<int>(shown.x), static_cast<int>(shown.y),
                                static_cast<int>(shown.w), static_cast<int>(shown.h)};
        if (!SPU_DFB(WexaSPSurface->SetColor(WexaSPSurface, 0, 0, 0, 0)) ||
            !SPU_DFB(WexaSPSurface->FillRectangles(WexaSPSurface, &Rect, 1)))
            result = -1;
    }
    // Reached after a failed or empty erase too, because it is what gives the lock back.
    EndChange();
    return result;
}

// After true the caller owns the lock and must call SPURenderReleaseLayer; erasing and flipping
// wait until then. After false nothing is held.
bool SPURenderHoldLayer(void) {
    if (!blitLock) return false;
    OS_SemTakeTrack(blitLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
    return true;
}

void SPURenderReleaseLayer(void) {
    if (blitLock) OS_SemGive(blitLock);
}

int SPUSurfaceFlip(void) {
    // The timer is created before the lock, so the callback has to cope with there being none.
    if (!blitLock) return 0;
    OS_SemTakeTrack(blitLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
    // The surface is still null while set-up is under way. A null region flips the whole surface.
    if (WexaSPSurface) SPU_DFB(WexaSPSurface->Flip(WexaSPSurface, NULL, DSFLIP_NONE));
    OS_SemGive(blitLock);
    return 0;
}

}  // extern "C"
