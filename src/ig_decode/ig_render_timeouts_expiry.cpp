// The user time-out's expiry: an idle always-on menu goes back to its first
// page, an idle pop-up menu closes. Runs on the timer thread.
#include "ig_decode/ig_render.h"
#include "os/os.h"
#include "util/log.h"

namespace {

void FlipSoon(tag_IGInfo* info) {
    OS_TimerSet(info->flipTimer, 1);
    OS_TaskYield();
}

void DropSelection(tag_IGInfo* info) {
    if (info->selectedButton) IGSetButtonState(info->selectedButton, kIgButtonNormal);
    info->selectedButton = nullptr;
}

void SendUserTimeout(tag_IGInfo* info) {
    if (const IG_EVENT_CALLBACK callback = info->callback)
        (void)callback(info->callbackContext, IG_EVENT_USER_TIMEOUT, nullptr);
}

void BackToFirstPage(tag_IGInfo* info, tag_InteractiveCompositionSegment* ics) {
    if (!info->activePage || info->activePage->pageId == 0) return;
    DropSelection(info);
    IGPage* page = &ics->pages[0];
    info->activePage = page;
    const u16 answer = IGSendActivatePage(info, page);
    (void)OS_TimerStop(info->timerAnimation);
    IGTakeLock(info->blitLock);
    // The page that timed out leaves the plane as a page change leaves it.
    (void)IGGraphicsClearBuffer(info, nullptr, 1);
    (void)IGRenderHelper(info, page, false);
    (void)IGDoButtonSelection(info, page, answer);
    (void)IGGraphicsSetPalette(info, &info->palettes[page->paletteId]);
    OS_SemGive(info->blitLock);
    FlipSoon(info);
    IGStartAnimationTimer(info);
    SendUserTimeout(info);
}

void ClosePopup(tag_IGInfo* info) {
    if (info->popupOn) {
        (void)OS_TimerStop(info->timerAnimation);
        IGPage* page = info->activePage;
        IGTakeLock(info->blitLock);
        if (page && page->outEffects.effectCount > 0)
            (void)IGRenderEffectsSequence(info, &page->outEffects);
        else
            (void)IGGraphicsClearScreen(info);
        (void)IGGraphicsFlip(info, false);
        OS_SemGive(info->blitLock);
    } else {
        FlipSoon(info);
    }
    if (info->layer->SetLevel(info->layer, IG_DISPLAY_NO_SHOW) != DFB_OK)
        AppLog("IGOnUserSelectionTimeout(): Failed to set the level to IG_DISPLAY_NO_SHOW (-1)");
    DropSelection(info);
    info->activePage = nullptr;
    (void)IGSendActivatePage(info, nullptr);
    info->popupOn = 0;
    (void)IGToPEICSInValid(info);
    SendUserTimeout(info);
}

}  // namespace

u32 IGOnUserSelectionTimeout(void* handle) {
    tag_IGInfo* info = static_cast<tag_IGInfo*>(handle);
    if (info->state != IG_STATE_RUNNING) return IG_STATUS_NOT_RUNNING;
    IGTakeLock(info->icsLock);
    tag_InteractiveCompositionSegment* ics = info->current[0];
    if (ics && (ics->model & kIgPopupModel))
        ClosePopup(info);
    else if (ics && ics->pageCount > 0 && ics->pages)
        BackToFirstPage(info, ics);
    OS_SemGive(info->icsLock);
    return IG_STATUS_OK;
}
