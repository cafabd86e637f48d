// Setting the active page and the selected button at the navigator's
// request.
#include "ig_decode/render/ig_render_operation.h"
#include "util/log.h"

namespace {

constexpr i8 kSetPage = 0x01;
constexpr i8 kSetButton = 0x02;

// Discs known to set the page already shown and still expect the button to
// be set.
bool SetsShownPage(u32 misauthored) {
    return misauthored == 1 || misauthored == 2 || misauthored == 8 || misauthored == 10;
}

// `page` shown in place of the active page; `keepSelection`: the caller
// selects a button of its own.
void ChangePage(tag_IGInfo* info, IGPage* page, bool outEffects, bool keepSelection) {
    OS_TimerStop(info->timerAnimation);
    info->pendingEnable = nullptr;
    IGPage* old = info->activePage;
    if (outEffects && old) {
        IGTakeLock(info->blitLock);
        (void)IGRenderEffectsSequence(info, &old->outEffects);
        OS_SemGive(info->blitLock);
    }
    if (info->selectedButton) {
        IGSetButtonState(info->selectedButton, kIgButtonNormal);
        info->selectedButton = nullptr;
    }
    IGHidePageButtons(old);
    IGHidePageButtons(page);
    info->activePage = page;
    IGTakeLock(info->blitLock);
    (void)IGGraphicsClearBuffer(info, nullptr, 1);
    (void)IGGraphicsSetFlipRegion(info, 0, 0, static_cast<int>(info->width) - 1,
                                  static_cast<int>(info->height) - 1);
    const u16 answer = IGSendActivatePage(info, page);
    (void)IGRenderHelper(info, page, true);
    if (!keepSelection) (void)IGDoButtonSelection(info, page, answer);
    (void)IGGraphicsSetPalette(info, &info->palettes[page->paletteId]);
    OS_SemGive(info->blitLock);
    IGStartAnimationTimer(info);
}

// The page of the request, or null when the whole request is ignored;
// `change` tells whether it is another page than the active one.
IGPage* TargetPage(tag_IGInfo* info, i32 pageWord, bool* change) {
    tag_InteractiveCompositionSegment* ics = info->current[0];
    const u8 pageId = static_cast<u8>(pageWord & 0xFF);
    if (pageId >= ics->pageCount || !ics->pages) {
        AppLog("%s(): The pageid is invalid, ignore entire setbuttonpage\n", "IGRenderSetButtonPage");
        return nullptr;
    }
    if (info->activePage && info->activePage->pageId == pageId)
        return SetsShownPage(info->misauthored) ? info->activePage : nullptr;
    if (ics->pages[pageId].pageId != pageId) {
        AppLog("%s(): Pages are out of order in ICS!!!\n", "IGRenderSetButtonPage");
        return nullptr;
    }
    *change = true;
    return &ics->pages[pageId];
}

}  // namespace

u32 IGRenderSetButtonPage(tag_IGInfo* info, u16 buttonId, i32 page, i8 flags) {
    constexpr const char* kName = "IGRenderSetButtonPage";
    if (auto refused = IGBeginOperation(info, kName, kIgReturnNotRunning, {kIgNeedComposition}))
        return *refused;
    bool change = false;
    IGPage* target = info->activePage;
    if (flags & kSetPage) {
        target = TargetPage(info, page, &change);
        if (!target) {
            OS_SemGive(info->icsLock);
            return IG_STATUS_OK;
        }
    }
    _tag_Button* button = nullptr;
    const bool alwaysOn = (info->current[0]->model & kIgPopupModel) == 0;
    if ((flags & kSetButton) && (alwaysOn || info->popupOn)) {
        if (info->selectionTimedOut)
            AppLog("%s(): Selection Timeout Fired already\n", kName);
        else if (buttonId < kIgButtonIdLimit)
            button = IGFindButton(target, buttonId);
    }
    if (change) ChangePage(info, target, page >= 0, button != nullptr);
    if (button) {
        IGDeselectDrawn(info);
        IGDisableBogOf(info, target, button);
        IGSelectButton(info, button, kName, "%s(): failed to get memory for auto action\n");
    }
    OS_SemGive(info->icsLock);
    return IG_STATUS_OK;
}
