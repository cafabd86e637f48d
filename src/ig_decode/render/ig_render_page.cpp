// Showing a page: telling the navigator which page is active, and putting
// the page's buttons on the plane as a presentation leaves them.
#include "ig_decode/render/ig_render.h"
#include "util/log.h"

u16 IGSendActivatePage(tag_IGInfo* info, IGPage* page) {
    // A navigator that does not answer leaves "no button" in the record.
    IG_PAGE_SELECT record{page, kIgNoButton};
    (void)IGToPEPageSelect(info, &record, false);
    return static_cast<u16>(record.answer);
}

u32 IGRenderHelper(tag_IGInfo* info, IGPage* page, bool inEffects) {
    const tag_InteractiveCompositionSegment* ics = info->current[0];
    if (!page || !ics) {
        AppLog("IGRenderHelper(): No page or no current ICS to show");
        return IG_STATUS_FAILURE;
    }
    if (inEffects) (void)IGRenderEffectsSequence(info, &page->inEffects);
    if (!(ics->model & kIgPopupModel) || info->popupOn) {
        for (u32 g = 0; g < page->groupCount; ++g) {
            IGButtonOverlapGroup& group = page->groups[g];
            for (u32 b = 0; group.buttons && b < group.buttonCount; ++b) {
                _tag_Button& button = group.buttons[b];
                if (button.buttonId >= kIgButtonIdLimit) continue;
                if (button.buttonId == group.defaultValidButtonId) {
                    IGSetButtonState(&button, kIgButtonNormal);
                    (void)IGRenderButton(info, &button, kIgDrawButton);
                } else {
                    button.state = kIgButtonHidden;
                    button.currentObjectId = kIgNoObject;
                }
            }
        }
    }
    if (ics->userTimeoutDuration != 0) IGStartUserTimeout(info);
    return IG_STATUS_OK;
}
