// The checks and button steps the renderer's user operations share.
#include "ig_decode/render/ig_render_operation.h"

#include "util/log.h"

namespace {

bool Passes(const tag_IGInfo* info, IGNeed need) {
    switch (need) {
        case IGNeed::Composition:
            return info->current[0] != nullptr;
        case IGNeed::PopupShown:
            // Passes too when there is no composition; an operation that needs one must list
            // Composition as well.
            return !(info->current[0] && (info->current[0]->model & kIgPopupModel)) || info->popupOn;
        case IGNeed::ActivePage:
            return info->activePage != nullptr;
        case IGNeed::SelectedButton:
            return info->selectedButton != nullptr;
        case IGNeed::SelectionOpen:
            return !info->selectionTimedOut;
    }
    return false;
}

}  // namespace

// Nothing returned means the ICS lock is held and the caller must release it on every path. A
// returned status means the lock is not held.
std::optional<u32> IGBeginOperation(tag_IGInfo* info, const char* name, const char* notRunning,
                                    std::initializer_list<IGCheck> checks) {
    if (info->state != IG_STATE_RUNNING) {
        AppLog(notRunning, name);
        return IG_STATUS_NOT_RUNNING;
    }
    IGTakeLock(info->icsLock);
    // Checked in the order listed, so a caller puts the refusal it wants reported first at the
    // front.
    for (const IGCheck& check : checks) {
        if (Passes(info, check.need)) continue;
        // A check without a line refuses silently.
        if (check.line) AppLog(check.line, name);
        OS_SemGive(info->icsLock);
        return check.status;
    }
    return std::nullopt;
}

// Call it with the Blit lock released, since the flip timer's callback waits for that lock.
void IGFlipSoon(tag_IGInfo* info) {
    OS_TimerSet(info->flipTimer, 1);
    OS_TaskYield();
}

// For callers that do not hold the Blit lock; code that already has it, such as IGDisableBog,
// calls IGRenderButton directly.
u32 IGRenderButtonLocked(tag_IGInfo* info, _tag_Button* button, int mode) {
    IGTakeLock(info->blitLock);
    const u32 result = IGRenderButton(info, button, mode);
    OS_SemGive(info->blitLock);
    return result;
}

void IGDeselectDrawn(tag_IGInfo* info) {
    _tag_Button* selected = info->selectedButton;
    if (!selected) return;
    IGSetButtonState(selected, kIgButtonNormal);
    (void)IGRenderButtonLocked(info, selected, kIgDrawButton);
    // The page has no selection from here until the caller selects another button.
    info->selectedButton = nullptr;
}

// A null record does not stop the activation: the event is sent without one. The record passes to
// IGToPEButtonActivate, which frees it when there is no callback.
u32 IGActivateButton(tag_IGInfo* info, _tag_Button* button, const char* name, const char* noMemory) {
    IGSetButtonState(button, kIgButtonActivated);
    IGActivation* activation = IGNewActivation(info, button);
    if (!activation && noMemory) AppLog(noMemory, name);
    return IGToPEButtonActivate(info, button, activation);
}

void IGSelectButton(tag_IGInfo* info, _tag_Button* button, const char* name, const char* noMemory) {
    info->selectedButton = button;
    // An auto-action button skips the select event and the selected state.
    if (button->autoAction) {
        (void)IGActivateButton(info, button, name, noMemory);
        return;
    }
    (void)IGToPEButtonSelect(info, button, false);
    IGSetButtonState(button, kIgButtonSelected);
    (void)IGRenderButtonLocked(info, button, kIgDrawButton);
    IGFlipSoon(info);
}

void IGDisableBogOf(tag_IGInfo* info, IGPage* page, const _tag_Button* button) {
    IGButtonOverlapGroup* group = IGButtonGroup(page, button);
    // Without a group the count is 0, and IGDisableBog logs and returns. Passing the button's own
    // id keeps it from being hidden with the rest.
    IGDisableBog(info, group, group ? group->buttonCount : 0, button->buttonId);
}
