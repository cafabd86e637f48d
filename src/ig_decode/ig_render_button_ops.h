// Small steps the button operations share, all under the ICS lock.
#pragma once

#include "ig_decode/ig_render.h"

// A pop-up menu whose pop-up is off takes no button operation.
inline bool IGPopupHidden(const tag_IGInfo* info) {
    return (info->current[0]->model & kIgPopupModel) != 0 && !info->popupOn;
}

// Draws (or clears) one button under the Blit lock.
inline u32 IGRenderButtonLocked(tag_IGInfo* info, _tag_Button* button, int mode) {
    IGTakeLock(info->blitLock);
    const u32 result = IGRenderButton(info, button, mode);
    OS_SemGive(info->blitLock);
    return result;
}

// Hides the other shown buttons of `button`'s group on `page`.
inline void IGDisableBogOf(tag_IGInfo* info, IGPage* page, const _tag_Button* button) {
    IGButtonOverlapGroup* group = IGButtonGroup(page, button);
    IGDisableBog(info, group, group ? group->buttonCount : 0, button->buttonId);
}

// Lets the flip timer show what was drawn.
inline void IGFlipSoon(tag_IGInfo* info) {
    OS_TimerSet(info->flipTimer, 1);
    OS_TaskYield();
}
