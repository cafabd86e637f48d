// The composition and selection time-outs: points in presentation time,
// tested at every time stamp. The selection time-out activates the page's
// default activated button; the composition time-out removes the menu.
#include "ig_decode/render/ig_render_operation.h"
#include "os/os.h"
#include "util/log.h"

namespace {

constexpr u32 kSelectionDue = 1;
constexpr u32 kCompositionDue = 2;

// `button` activated as the user would, in the name of the time-out.
void Activate(tag_IGInfo* info, _tag_Button* button) {
    info->selectedButton = button;
    (void)IGActivateButton(info, button, "IGOnCompSelTimeout", "%s(): failed to get memory for activation");
}

// The user's choice ends: the default activated button (or the selected
// one) is activated, or with none the selection is dropped.
void SelectionTimedOut(tag_IGInfo* info, bool compositionDue) {
    IGPage* page = info->activePage;
    _tag_Button* selected = info->selectedButton;
    const u16 id = page->defaultActivatedButtonId;
    if (id == kIgNoButton) {
        // Drawn normal only when the menu stays.
        if (selected && !compositionDue) {
            IGDeselectDrawn(info);
            IGFlipSoon(info);
        }
        info->selectedButton = nullptr;
        return;
    }
    if (selected && selected->state == kIgButtonActivated) return;
    if (_tag_Button* target = IGFindButton(page, id)) {
        if (selected) IGSetButtonState(selected, kIgButtonNormal);
        Activate(info, target);
    } else if (id == kIgSelectedButton && selected) {
        Activate(info, selected);
    }
}

// The menu is removed; what pointed into it is dropped with it.
void CompositionTimedOut(tag_IGInfo* info) {
    (void)OS_TimerStop(info->timerUserSelection);
    (void)OS_TimerStop(info->timerAnimation);
    info->compositionTimeout = 0;
    info->stopEffects = 0;
    if (info->current[0]) {
        (void)IGToPEICSInValid(info);
        IGFreeICS(info->current[0]);
        info->current[0] = nullptr;
    }
    IGFreeICS(info->current[1]);
    info->current[1] = nullptr;
    info->selectedButton = nullptr;
    info->activePage = nullptr;
    info->pendingEnable = nullptr;
    info->pendingActivation = nullptr;
}

}  // namespace

u32 IGOnCompSelTimeout(tag_IGInfo* info, u32 due) {
    if (info->state != IG_STATE_RUNNING) return IG_STATUS_NOT_RUNNING;
    const bool compositionDue = (due & kCompositionDue) != 0;
    if (compositionDue) {
        // Set before the lock: an effect sequence that holds it ends at its
        // next look at the flag.
        info->stopEffects = 1;
        IGTakeLock(info->icsLock);
        (void)IGGraphicsClearBuffer(info, nullptr, 0);
        IGFlipSoon(info);
    } else {
        IGTakeLock(info->icsLock);
    }
    if (due & kSelectionDue) {
        info->selectionTimeout = 0;
        info->selectionTimedOut = 1;
        // A composition time-out due as well stays armed and is handled at
        // the next time stamp.
        if (!info->current[0]) {
            AppLog("IGOnCompSelTimeout(): ICS doesn't exist");
            OS_SemGive(info->icsLock);
            return IG_STATUS_OK;
        }
        if (!info->activePage) {
            AppLog("IGOnCompSelTimeout(): ActivePage doesn't exist");
            OS_SemGive(info->icsLock);
            return IG_STATUS_OK;
        }
        SelectionTimedOut(info, compositionDue);
    }
    if (compositionDue) CompositionTimedOut(info);
    OS_SemGive(info->icsLock);
    return IG_STATUS_OK;
}
