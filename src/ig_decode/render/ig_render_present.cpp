// Presenting the composition pair of a render message: a new epoch (or the
// first composition) is installed, a later composition of the epoch updates
// the current one page by page, and the first page is shown with its
// buttons, palette, time-outs and animation.
#include "ig_decode/render/ig_render.h"
#include "os/os.h"
#include "util/log.h"

namespace {

bool Holds(const IGPage* page, const _tag_Button* button) {
    if (!page || !page->groups || !button) return false;
    for (u32 g = 0; g < page->groupCount; ++g) {
        const IGButtonOverlapGroup& group = page->groups[g];
        if (group.buttons && button >= group.buttons && button < group.buttons + group.buttonCount)
            return true;
    }
    return false;
}

// A pointer of the renderer into `page` taken aside as an id before the
// page is updated, and pointed at the record of that id afterwards.
class Repoint {
public:
    Repoint(_tag_Button*& pointer, const IGPage* page)
        : pointer_(pointer), id_(Holds(page, pointer) ? pointer->buttonId : kIgNoButton) {}
    void after(IGPage* page) {
        if (id_ != kIgNoButton) pointer_ = IGFindButton(page, id_);
    }

private:
    _tag_Button*& pointer_;
    u16 id_;
};

void FreeUnlessCurrent(tag_IGInfo* info, tag_InteractiveCompositionSegment* ics) {
    if (ics && ics != info->current[0] && ics != info->current[1]) IGFreeICS(ics);
}

bool PageUpdated(IGPage* newPage, IGPage* current, tag_IGInfo* info) {
    Repoint selected(info->selectedButton, current);
    Repoint pending(info->pendingEnable, current);
    const bool ok = IGUpdateOverOldPAGE(newPage, current) == IG_STATUS_OK;
    selected.after(current);
    pending.after(current);
    return ok;
}

// The update of the current composition by `next` (the same stream and
// interface model, page count and user time-out). Both compositions of the
// message are freed whatever the outcome. `activeChanged`: the active page
// rose by one version and has to be shown again.
u32 IGDoICSUpdate(tag_IGInfo* info, IGRenderMessage* message, bool* activeChanged) {
    tag_InteractiveCompositionSegment* current = info->current[0];
    tag_InteractiveCompositionSegment* next = message->base;
    u32 result = IG_STATUS_FAILURE;
    if ((next->model & kIgStreamModelPreloaded) != (current->model & kIgStreamModelPreloaded)) {
        AppLog("IGDoICSUpdate(): Stream Model is invalid");
    } else if ((next->model & kIgPopupModel) != (current->model & kIgPopupModel)) {
        AppLog("IGDoICSUpdate(): UI Model is invalid");
    } else if (next->pageCount != current->pageCount) {
        AppLog("IGDoICSUpdate(): Numpages does not match %d to %d\n", current->pageCount, next->pageCount);
    } else if (next->userTimeoutDuration != current->userTimeoutDuration) {
        AppLog("IGDoICSUpdate(): The User Timeout Duration doesn't match 0x%x to 0x%x\n",
               current->userTimeoutDuration, next->userTimeoutDuration);
    } else {
        result = IG_STATUS_OK;
        current->compositionNumber = next->compositionNumber;
        current->compositionTimeout = next->compositionTimeout;
        current->selectionTimeout = next->selectionTimeout;
        info->selectionTimedOut = 0;
        tag_InteractiveCompositionSegment* nextDependent = message->dependent;
        tag_InteractiveCompositionSegment* currentDependent = info->current[1];
        for (u32 i = 0; current->pages && next->pages && i < current->pageCount; ++i) {
            IGPage& page = current->pages[i];
            if (page.pageId != next->pages[i].pageId) {
                AppLog("IGDoICSUpdate(): No page ID match on 1:1 ICSUpdate");
                continue;
            }
            IGPage* active = info->activePage;
            if (!active) continue;
            if (active->pageId == page.pageId &&
                next->pages[i].version == static_cast<u8>(active->version + 1)) {
                *activeChanged = true;
                OS_TimerStop(info->timerAnimation);
                info->selectedButton = nullptr;
            }
            // A page left without buttons is logged by the update.
            (void)PageUpdated(&next->pages[i], &page, info);
            if (info->stereoscopic && nextDependent && currentDependent &&
                nextDependent != currentDependent && i < nextDependent->pageCount &&
                i < currentDependent->pageCount && nextDependent->pages && currentDependent->pages)
                (void)IGUpdateOverOldPAGE(&nextDependent->pages[i], &currentDependent->pages[i]);
        }
    }
    FreeUnlessCurrent(info, message->base);
    FreeUnlessCurrent(info, message->dependent);
    message->base = nullptr;
    message->dependent = nullptr;
    return result;
}

void Install(tag_IGInfo* info, IGRenderMessage* message) {
    if (info->current[1] != message->dependent) IGFreeICS(info->current[1]);
    info->current[0] = message->base;
    info->current[1] = message->dependent;
    info->selectionTimedOut = 0;
}

void SetLevel(tag_IGInfo* info, const tag_InteractiveCompositionSegment* ics) {
    int level = IG_DISPLAY_NO_SHOW - 1;  // unknown
    if (info->layer->GetLevel(info->layer, &level) != DFB_OK) AppLog("RenderICS(): Failed to get the level");
    if (!(ics->model & kIgPopupModel) || info->popupOn) {
        if (level != IG_DISPLAY_LEVEL && info->layer->SetLevel(info->layer, IG_DISPLAY_LEVEL) != DFB_OK)
            AppLog("RenderICS(): Failed to set the level to IG_DISPLAY_LEVEL");
    } else if (level != IG_DISPLAY_NO_SHOW &&
               info->layer->SetLevel(info->layer, IG_DISPLAY_NO_SHOW) != DFB_OK) {
        AppLog("RenderICS(): Failed to set the level to IG_DISPLAY_NO_SHOW");
    }
}

// The active page drawn afresh: the navigator told, its buttons, the
// selection and its palette. After an update the plane is cleared first
// and the navigator is told under the Blit lock. Under the ICS lock.
void ShowActivePage(tag_IGInfo* info, bool afterUpdate) {
    IGPage* page = info->activePage;
    u16 answer = afterUpdate ? kIgNoButton : IGSendActivatePage(info, page);
    IGTakeLock(info->blitLock);
    if (afterUpdate) {
        (void)IGGraphicsClearBuffer(info, nullptr, 1);
        answer = IGSendActivatePage(info, page);
    }
    (void)IGRenderHelper(info, page, true);
    (void)IGDoButtonSelection(info, page, answer);
    (void)IGGraphicsSetPalette(info, &info->palettes[page->paletteId]);
    OS_SemGive(info->blitLock);
}

void ArmTimeouts(tag_IGInfo* info, const tag_InteractiveCompositionSegment* ics) {
    info->compositionTimeout = ics->compositionTimeout;
    info->selectionTimeout = ics->selectionTimeout;
}

// The first page of a run waits for the first time stamp. False: the
// composition went away or the decoder stopped meanwhile.
bool WaitForFirstTimeStamp(tag_IGInfo* info) {
    OS_SemGive(info->icsLock);
    while (info->countdown > 0 && info->state == IG_STATE_RUNNING) OS_TaskDelay(OS_GetTickRate() / 25);
    IGTakeLock(info->icsLock);
    return info->current[0] && info->activePage && info->state == IG_STATE_RUNNING;
}

// Flip, the animation of the active page, and the lock given back.
u32 Finish(tag_IGInfo* info) {
    OS_TimerSet(info->flipTimer, 1);
    OS_TaskYield();
    IGStartAnimationTimer(info);
    OS_SemGive(info->icsLock);
    return IG_STATUS_OK;
}

}  // namespace

u32 RenderICS(tag_IGInfo* info, IGRenderMessage* message) {
    IGTakeLock(info->icsLock);
    tag_InteractiveCompositionSegment* next = message->base;
    if (message->again && next != info->current[0]) {
        // Replaced or expired since the reset: the pointers are not to be read.
        AppLog("RenderICS(): The ICS to present again is no longer current");
        OS_SemGive(info->icsLock);
        return IG_STATUS_FAILURE;
    }
    bool fresh = true;
    bool activeChanged = false;
    const u8 nextState = next->compositionState;
    if (next == info->current[0]) {
        info->activePage = nullptr;
        info->selectedButton = nullptr;
        // Presented again from page 0: what another page left on the plane goes.
        (void)IGGraphicsClearBuffer(info, nullptr, 0);
    } else if (!info->current[0]) {
        Install(info, message);
    } else if (nextState == kIgEpochStart) {
        IGICSReset(info);
        Install(info, message);
    } else {
        fresh = false;
        if (IGDoICSUpdate(info, message, &activeChanged) != IG_STATUS_OK) {
            AppLog("RenderICS(): Failed update of ICS");
            OS_SemGive(info->icsLock);
            return IG_STATUS_FAILURE;
        }
    }
    tag_InteractiveCompositionSegment* ics = info->current[0];
    // The drawing reads the plane size under the Blit lock.
    IGTakeLock(info->blitLock);
    info->width = ics->videoWidth;
    info->height = ics->videoHeight;
    OS_SemGive(info->blitLock);
    SetLevel(info, ics);

    if (!fresh) {
        if (activeChanged && info->activePage) ShowActivePage(info, true);
        if (nextState == kIgEpochContinue) ArmTimeouts(info, ics);
        return Finish(info);
    }
    const bool preloaded = (ics->model & kIgStreamModelPreloaded) != 0;
    if ((ics->model & kIgPopupModel) && preloaded) {
        info->activePage = nullptr;
        (void)IGSendActivatePage(info, nullptr);
        info->selectedButton = nullptr;
        OS_SemGive(info->icsLock);
        return IG_STATUS_OK;
    }
    if (ics->pageCount == 0 || !ics->pages) {
        AppLog("RenderICS(): There are no pages in this ICS");
        info->activePage = nullptr;
        info->selectedButton = nullptr;
        (void)IGToPEButtonSelect(info, nullptr, false);
        OS_SemGive(info->icsLock);
        return IG_STATUS_OK;
    }
    info->activePage = &ics->pages[0];
    if (info->synchronize == 1 && !WaitForFirstTimeStamp(info)) {
        OS_SemGive(info->icsLock);
        return IG_STATUS_OK;
    }
    ShowActivePage(info, false);
    if (preloaded) {
        info->compositionTimeout = 0;
        info->selectionTimeout = 0;
    } else {
        ArmTimeouts(info, info->current[0]);
    }
    return Finish(info);
}
