// Activating the selected button, and the end of an activation: the
// navigator has run the button's commands and hands the record back.
#include "ig_decode/render/ig_render_operation.h"
#include "util/log.h"

u32 IGRenderButtonActivate(tag_IGInfo* info) {
    constexpr const char* kName = "IGRenderButtonActivate";
    if (auto refused = IGBeginOperation(info, kName, kIgNotRunning,
                                        {kIgNeedComposition, kIgNeedActivePage, kIgNeedPopupShown}))
        return *refused;
    u32 result = IG_STATUS_OK;
    _tag_Button* selected = info->selectedButton;
    if (!selected)
        result = IG_STATUS_NOTHING;
    else if (selected->state != kIgButtonActivated)
        // Without memory the navigator gets no record, and the completion frees nothing.
        (void)IGActivateButton(info, selected, kName, nullptr);
    OS_SemGive(info->icsLock);
    return result;
}

namespace {

// The enable that waited for the activation to end, on the active page.
// True when it drew something.
bool CompletePendingEnable(tag_IGInfo* info) {
    IGPage* page = info->activePage;
    _tag_Button* enabled = info->pendingEnable ? IGFindButton(page, info->pendingEnable->buttonId) : nullptr;
    if (!enabled) return false;
    _tag_Button* selected = info->selectedButton;
    if (selected && selected->state == kIgButtonHidden) {
        // The enable hid the activated button: the enabled one takes its place.
        IGDisableBogOf(info, page, enabled);
        info->selectedButton = enabled;
        IGSetButtonState(enabled, kIgButtonSelected);
        (void)IGRenderButtonLocked(info, enabled, kIgDrawButton);
        if (enabled->autoAction)
            (void)IGActivateButton(info, enabled, "IGRenderButtonActivateComplete",
                                   "%s(): failed to get memory for auto action\n");
        return true;
    }
    if (enabled->state == kIgButtonSelected) return false;
    IGDisableBogOf(info, page, enabled);
    IGSetButtonState(enabled, kIgButtonNormal);
    (void)IGRenderButtonLocked(info, enabled, kIgDrawButton);
    return true;
}

// The activated button of `activation`, still selected on the page it was
// activated on; null otherwise.
_tag_Button* ActivatedButton(tag_IGInfo* info, const IGActivation* activation) {
    if (activation->composition != info->current[0] || activation->page != info->activePage) return nullptr;
    _tag_Button* button = IGFindButton(info->activePage, activation->buttonId);
    return button && button == info->selectedButton ? button : nullptr;
}

// The activated button back to selected; true when that was done.
bool ReturnToSelected(tag_IGInfo* info, const IGActivation* activation) {
    _tag_Button* button = ActivatedButton(info, activation);
    if (!button || button->autoAction || button->state != kIgButtonActivated) return false;
    // Long enough for the activated state to be seen.
    OS_TaskDelay(OS_GetTickRate() / 10);
    IGSetButtonState(button, kIgButtonSelected);
    (void)IGRenderButtonLocked(info, button, kIgDrawButton);
    IGResumeUserTimeout(info);
    return true;
}

void ForgetActivation(tag_IGInfo* info, IGActivation* activation) {
    // An animation still to end must not send a freed record.
    if (info->pendingActivation == activation) info->pendingActivation = nullptr;
    IGFreeActivation(activation);
}

}  // namespace

u32 IGRenderButtonActivateComplete(tag_IGInfo* info, IGActivation* activation) {
    IGTakeLock(info->icsLock);
    if (info->state != IG_STATE_RUNNING) {
        // The navigator hands the record back once whatever happened since.
        ForgetActivation(info, activation);
        OS_SemGive(info->icsLock);
        return IG_STATUS_NOT_RUNNING;
    }
    bool returned = false;
    bool drawn = false;
    if (info->current[0] && info->activePage) {
        if (!info->selectedButton) {
            const u16 answer = IGSendActivatePage(info, info->activePage);
            (void)IGDoButtonSelection(info, info->activePage, answer);
        } else if (activation) {
            drawn = CompletePendingEnable(info);
            returned = ReturnToSelected(info, activation);
        }
    }
    bool flip = returned;
    if (!returned) {
        // A completion the navigator sends without an accepted activation
        // does not take the counter below 0.
        const u32 count = info->activationCount;
        info->activationCount = count > 0 ? count - 1 : 0;
        flip = info->activationCount == 0 || drawn;
    }
    if (flip) {
        info->activationCount = 0;
        IGFlipSoon(info);
    }
    info->pendingEnable = nullptr;
    ForgetActivation(info, activation);
    OS_SemGive(info->icsLock);
    return IG_STATUS_OK;
}
