// Moving the selection to a neighbour of the selected button.
#include "ig_decode/render/ig_render_operation.h"
#include "util/log.h"

namespace {

constexpr const char* kName = "IGRenderButtonMove";

// With the ICS lock held; the caller releases it.
u32 Move(tag_IGInfo* info, u32 direction) {
    // Not null: the caller's SelectedButton check has passed, and the ICS lock has been held
    // since.
    _tag_Button* selected = info->selectedButton;
    u16 neighbour = 0;
    switch (direction) {
        case kIgMoveLeft:
            neighbour = selected->leftButtonId;
            break;
        case kIgMoveRight:
            neighbour = selected->rightButtonId;
            break;
        case kIgMoveUp:
            neighbour = selected->upperButtonId;
            break;
        case kIgMoveDown:
            neighbour = selected->lowerButtonId;
            break;
        default:
            AppLog("%s(): Invalid movement direction\n", kName);
            return IG_STATUS_FAILURE;
    }
    // None of these is an error. A button that names itself has no neighbour on that side, ids
    // from kIgButtonIdLimit up name no button to move to, and an activated button keeps the
    // selection until its activation is over.
    if (neighbour == selected->buttonId || neighbour >= kIgButtonIdLimit ||
        selected->state == kIgButtonActivated)
        return IG_STATUS_OK;
    _tag_Button* next = IGFindButton(info->activePage, neighbour);
    if (!next) return IG_STATUS_OK;
    if (next->state == kIgButtonHidden) {
        AppLog("%s(): Attempted to move to disabled button\n", kName);
        return IG_STATUS_OK;
    }
    // The other buttons of the neighbour's group stay as they are.
    IGDeselectDrawn(info);
    // Must follow the deselection, which clears selectedButton and would otherwise undo the new
    // selection. A neighbour with an auto action is activated at once.
    IGSelectButton(info, next, kName, "%s(): Failed to get memory for autoaction\n");
    return IG_STATUS_OK;
}

}  // namespace

u32 IGRenderButtonMove(tag_IGInfo* info, u32 direction) {
    // The first check that fails decides the status. Move relies on the page and the selected
    // button being there, so those two checks cannot be dropped.
    if (auto refused =
            IGBeginOperation(info, kName, kIgReturnNotRunning,
                             {kIgNeedComposition,
                              {IGNeed::ActivePage, "%s(): No active page in IG\n", IG_STATUS_NOTHING},
                              kIgNeedPopupShown,
                              {IGNeed::SelectedButton, "%s(): No selected button in IG\n", IG_STATUS_NOTHING},
                              {IGNeed::SelectionOpen, "%s(): Selection Timeout Fired\n", IG_STATUS_FAILURE}}))
        return *refused;
    // Move returns from several places, so the lock is released once, here.
    const u32 result = Move(info, direction);
    OS_SemGive(info->icsLock);
    return result;
}
