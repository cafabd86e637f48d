// Drawing a composition's region bitmaps on the view surfaces, erasing the
// plane and flipping it. The callers hold the module's draw lock.
#include <directfb.h>

#include "textst/textst_presctrl.h"
#include "textst/textst_presctrl_state.h"
#include "util/log.h"

namespace {

// x moved by a magnitude in the direction of a style field: 0 adds, 1 subtracts.
int Moved(int x, u8 direction, u32 value) {
    // Any direction but 1 adds. The magnitude becomes an int before the arithmetic, so a position
    // can go negative: x 100, direction 1, value 120 gives -20, not a wrapped unsigned number.
    return direction == 1 ? x - static_cast<int>(value) : x + static_cast<int>(value);
}

// The region style of every region of `comp`, or false when the set has none
// for one of them: a reference past the set's count names no style.
bool RegionStyles(const tag_TextSTInfo* info, const tag_TextSTCompInfo* comp, u8 regions,
                  const tag_TextSTRegionStyle* (&styles)[kTextSTMaxRegions]) {
    // `regions` must already be limited to kTextSTMaxRegions, the size of both arrays indexed
    // here.
    for (u8 r = 0; r < regions; ++r) {
        // The references are tested against the set held now, at drawing time. With three region
        // styles, references 0 to 2 pass and 3 fails.
        if (!info->dss || !info->dss->regionStyles || comp->regionStyle[r] >= info->dss->numberOfRegionStyles)
            return false;
        // The pointer is borrowed from the set, so it holds only while the set stays allocated.
        styles[r] = &info->dss->regionStyles[comp->regionStyle[r]];
    }
    return true;
}

// Null means the region keeps its plain position. The selected index is one for the whole module,
// but it picks from the region style's own array, so two regions can be moved by different deltas.
const tag_TextSTUserStyle* SelectedUserStyle(const tag_TextSTInfo* info, const tag_TextSTRegionStyle& style) {
    if (!info->dss || info->userStyle == kTextSTNoUserStyle || !style.userStyles) return nullptr;
    if (info->userStyle >= info->dss->numberOfUserStyles) return nullptr;
    return &style.userStyles[info->userStyle];
}

// The null source rectangle takes the whole bitmap. x and y may be negative after the deltas and
// offsets.
bool Blit(IDirectFBSurface* view, IDirectFBSurface* bitmap, int x, int y) {
    if (view->Blit(view, bitmap, nullptr, x, y) == DFB_OK) return true;
    AppLog("TextSTPresCtrlDisplayDPS: Failed to blit bitmap object!");
    return false;
}

}  // namespace

// Clearing writes a palette index, not a colour. The controller must exist: the callers test that
// before they come here.
int textstpresctrlClearRectangle(u32 x, u32 y, u32 width, u32 height) {
    const tag_TextSTInfo* info = g_textstPresCtrl->info;
    // Without stereoscopic output the second entry is null and is skipped below, so a single loop
    // serves both modes.
    for (IDirectFBSurface* view : {info->firstView, info->stereoscopic ? info->secondView : nullptr}) {
        if (!view) continue;
        if (view->SetColorIndex(view, kTextSTClearIndex) != DFB_OK) {
            AppLog("textstpresctrlClearRectangle: Failed to set color index!");
            return -1;
        }
        if (view->FillRectangle(view, static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                                static_cast<int>(height)) != DFB_OK) {
            AppLog("textstpresctrlClearRectangle: Failed to clear surface!");
            return -1;
        }
    }
    return 0;
}

int TextSTPresCtrlFlip() {
    if (!g_textstPresCtrl) {
        AppLog("TextSTPresCtrlFlip: TextST Presentation Controller not created!");
        return -1;
    }
    const tag_TextSTInfo* info = g_textstPresCtrl->info;
    for (IDirectFBSurface* view : {info->firstView, info->stereoscopic ? info->secondView : nullptr}) {
        if (!view) continue;
        // The null region flips the whole surface.
        if (view->Flip(view, nullptr, DSFLIP_NONE) != DFB_OK) {
            AppLog("TextSTPresCtrlFlip: Failed to flip primary surface!");
            return -1;
        }
    }
    return 0;
}

// Only a missing controller makes this fail. A clear or flip that goes wrong has logged its own
// line, and the result stays 0.
int TextSTPresCtrlErase(u32 flip) {
    if (!g_textstPresCtrl) {
        AppLog("TextSTPresCtrlErase: TextST Presentation Controller not created!");
        return -1;
    }
    const tag_TextSTInfo* info = g_textstPresCtrl->info;
    (void)textstpresctrlClearRectangle(0, 0, info->planeWidth, info->planeHeight);
    // Any value but 1 leaves the flip to the caller, who can then draw first and show both changes
    // at once.
    if (flip == 1) (void)TextSTPresCtrlFlip();
    return 0;
}

// Resolves the styles, clears the views, blits each visible region and flips last, so the regions
// appear together. The composition stays the caller's: nothing is released here.
int TextSTPresCtrlDisplayDPS(tag_TextSTCompInfo* comp) {
    if (!comp) {
        AppLog("TextSTPresCtrlDisplayDPS: NULL pointer!");
        return -1;
    }
    if (!g_textstPresCtrl) {
        AppLog("TextSTPresCtrlDisplayDPS: TextST Presentation Controller not created!");
        return -1;
    }
    tag_TextSTInfo* info = g_textstPresCtrl->info;
    // The per-region arrays hold two entries, so a count of 3 is handled as 2.
    const u8 regions = comp->numberOfRegions < kTextSTMaxRegions ? comp->numberOfRegions : kTextSTMaxRegions;
    const tag_TextSTRegionStyle* styles[kTextSTMaxRegions] = {};
    // The styles are all resolved before the clear below, so a bad reference returns with the
    // surfaces untouched.
    if (!RegionStyles(info, comp, regions, styles)) {
        AppLog("TextSTPresCtrlDisplayDPS: Invalid region style, dps # = %u!", comp->dialogIndex);
        return -1;
    }
    (void)textstpresctrlClearRectangle(0, 0, info->planeWidth, info->planeHeight);
    const u32 mode = info->showMode;
    // This mode leaves the surfaces cleared, with no flip from here.
    if (mode == TEXTST_SHOW_NONE) return 0;
    const bool offsets = info->stereoscopic && info->regionOffsetsValid;
    for (u8 r = 0; r < regions; ++r) {
        IDirectFBSurface* bitmap = comp->regionBitmaps[r];
        if (!bitmap) continue;
        // A forced region is drawn in every mode that gets this far, the others only under
        // TEXTST_SHOW_ALL.
        if (comp->forced[r] != 1 && mode != TEXTST_SHOW_ALL) continue;
        int x = styles[r]->regionHorizontalPosition;
        int y = styles[r]->regionVerticalPosition;
        // The user style's delta is added to the region's position before the stereo offset, so
        // both views share it.
        if (const tag_TextSTUserStyle* user = SelectedUserStyle(info, *styles[r])) {
            x = Moved(x, user->regionHorizontalDirection, user->regionHorizontalDelta);
            y = Moved(y, user->regionVerticalDirection, user->regionVerticalDelta);
        }
        const u8 direction = comp->offsetDirection[r];
        const u32 offset = offsets ? comp->offsetValue[r] : 0;
        // The views shift in opposite directions by the same amount. With x 200, direction 1 and
        // offset 5, the first view draws at 195 and the second at 205; offset 0 puts both at 200.
        if (!Blit(info->firstView, bitmap, Moved(x, direction, offset), y)) return -1;
        if (info->stereoscopic && info->secondView &&
            !Blit(info->secondView, bitmap, Moved(x, direction == 1 ? 0 : 1, offset), y))
            return -1;
        // Blits may still be queued in the hardware. Waiting here ensures the bitmap has been read
        // before the flip, and before the caller can release it.
        if (info->dfb->WaitIdle(info->dfb) != DFB_OK) {
            AppLog("TextSTPresCtrlDisplayDPS: Failed to wait for idle!");
            return -1;
        }
    }
    (void)TextSTPresCtrlFlip();
    return 0;
}
