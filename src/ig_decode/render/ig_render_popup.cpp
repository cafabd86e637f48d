// Turning a pop-up menu on and off, on "IGMessengerTask".
#include "ig_decode/render/ig_render.h"
#include "os/os.h"
#include "util/log.h"

namespace {

bool IsPopup(const tag_InteractiveCompositionSegment* ics) { return ics && (ics->model & kIgPopupModel); }

void StartFlip(tag_IGInfo* info) {
    OS_TimerSet(info->flipTimer, 1);
    OS_TaskYield();
}

}  // namespace

u32 IGRenderPopupOn(tag_IGInfo* info) {
    if (info->state != IG_STATE_RUNNING) {
        AppLog("%s(): Return IG_STATUS_NOT_RUNNING\n", "IGRenderPopupOn");
        return IG_STATUS_NOT_RUNNING;
    }
    IGTakeLock(info->icsLock);
    tag_InteractiveCompositionSegment* ics = info->current[0];
    if (!IsPopup(ics)) {
        OS_SemGive(info->icsLock);
        return IG_STATUS_OK;
    }
    if (ics->pageCount == 0) {
        AppLog("%s(): Page 0 doesn't exist for popup\n", "IGRenderPopupOn");
        OS_SemGive(info->icsLock);
        return IG_STATUS_OK;
    }
    if (!ics->pages) {
        OS_SemGive(info->icsLock);
        return IG_STATUS_FAILURE;
    }
    IGPage* page = &ics->pages[0];
    info->activePage = page;
    const u16 answer = IGSendActivatePage(info, page);
    info->popupOn = 1;
    if (info->layer->SetLevel(info->layer, IG_DISPLAY_LEVEL) != DFB_OK)
        AppLog("%s(): Failed to set the level to IG_DISPLAY_LEVEL\n", "IGRenderPopupOn");
    IGTakeLock(info->blitLock);
    (void)IGRenderHelper(info, page, true);
    (void)IGDoButtonSelection(info, page, answer);
    (void)IGGraphicsSetPalette(info, &info->palettes[page->paletteId]);
    IGStartAnimationTimer(info);
    (void)IGGraphicsSetFlipRegion(info, 0, 0, static_cast<int>(info->width), static_cast<int>(info->height));
    OS_SemGive(info->blitLock);
    StartFlip(info);
    OS_SemGive(info->icsLock);
    return IG_STATUS_OK;
}

void IGClosePopup(tag_IGInfo* info, const char* caller) {
    OS_TimerStop(info->timerAnimation);
    if (info->popupOn) {
        IGTakeLock(info->blitLock);
        IGPage* page = info->activePage;
        if (page && page->outEffects.effectCount > 0)
            (void)IGRenderEffectsSequence(info, &page->outEffects);
        else
            (void)IGGraphicsClearScreen(info);
        (void)IGGraphicsFlip(info, false);
        OS_SemGive(info->blitLock);
    } else {
        StartFlip(info);
    }
    if (info->layer->SetLevel(info->layer, IG_DISPLAY_NO_SHOW) != DFB_OK)
        AppLog("%s(): Failed to set the level to IG_DISPLAY_NO_SHOW (-1)\n", caller);
    if (info->selectedButton) {
        IGSetButtonState(info->selectedButton, kIgButtonNormal);
        info->selectedButton = nullptr;
    }
    info->activePage = nullptr;
    (void)IGSendActivatePage(info, nullptr);
    info->popupOn = 0;
    (void)IGToPEICSInValid(info);
}

u32 IGRenderPopupOff(tag_IGInfo* info) {
    if (info->state != IG_STATE_RUNNING) {
        AppLog("%s(): IG_STATUS_NOT_RUNNING\n", "IGRenderPopupOff");
        return IG_STATUS_NOT_RUNNING;
    }
    IGTakeLock(info->icsLock);
    if (IsPopup(info->current[0])) IGClosePopup(info, "IGRenderPopupOff");
    OS_SemGive(info->icsLock);
    return IG_STATUS_OK;
}
