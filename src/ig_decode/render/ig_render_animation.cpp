// One step of the button animations of the page on screen, on the animation
// timer.
#include "ig_decode/render/ig_render.h"
#include "os/os.h"
#include "util/log.h"

namespace {

// The current object one id nearer `end`.
u16 StepTowards(u16 current, u16 end) {
    if (current < end) return static_cast<u16>(current + 1);
    if (current > end) return static_cast<u16>(current - 1);
    return current;
}

// Gathered over one pass of all the page's buttons, so that the flip and the run-commands event
// each happen at most once, after the Blit lock is released.
struct StepOutcome {
    bool drawn = false;
    _tag_Button* activatedFinished = nullptr;  // the last button whose activated animation ended
};

// Takes the id range of the button's state, moves the current object one id along it or back to
// its start, and draws the result. The caller holds the Blit lock, which IGRenderButton does not
// take itself.
void StepButton(tag_IGInfo* info, _tag_Button& button, StepOutcome& outcome) {
    u16 start = 0;
    u16 end = 0;
    bool repeat = false;
    switch (button.state) {
        case kIgButtonHidden:
            return;
        case kIgButtonNormal:
            start = button.normalStartObjectId;
            end = button.normalEndObjectId;
            repeat = button.normalRepeat != 0;
            break;
        case kIgButtonSelected:
            start = button.selectedStartObjectId;
            end = button.selectedEndObjectId;
            repeat = button.selectedRepeat != 0;
            break;
        // The activated state never repeats: its end is reported to the caller instead.
        case kIgButtonActivated:
            start = button.activatedStartObjectId;
            end = button.activatedEndObjectId;
            break;
        default:
            AppLog("IGOnAnimation(): Error in animation, button state not valid");
            return;
    }
    // A single object has nothing to step. An activated button of this kind is never reported as
    // finished here; IGToPEButtonActivate sends its commands itself.
    if (start == end) return;
    // Ids may run downwards: start 20 and end 17 give low 17 and high 20, and object 18 steps to
    // 17.
    const u16 low = start < end ? start : end;
    const u16 high = start < end ? end : start;
    // An object outside the animation (none drawn, or ids an update changed)
    // starts it again rather than counting through every id in between.
    if (button.currentObjectId < low || button.currentObjectId > high) {
        button.currentObjectId = start;
    } else if (button.currentObjectId == end) {
        // The end object was drawn on an earlier tick, so it stays on screen for a period before
        // the commands run.
        if (button.state == kIgButtonActivated) {
            outcome.activatedFinished = &button;
            return;
        }
        if (!repeat) return;
        // With start 5 and end 7 the objects shown are 5, 6, 7, 5.
        button.currentObjectId = start;
    } else {
        button.currentObjectId = StepTowards(button.currentObjectId, end);
    }
    (void)IGRenderButton(info, &button, kIgDrawButton);
    outcome.drawn = true;
}

}  // namespace

u32 IGOnAnimation(void* context) {
    tag_IGInfo* info = static_cast<tag_IGInfo*>(context);
    if (info->state != IG_STATE_RUNNING) return IG_STATUS_NOT_RUNNING;
    IGTakeLock(info->icsLock);
    const tag_InteractiveCompositionSegment* ics = info->current[0];
    IGPage* page = info->activePage;
    u32 result = IG_STATUS_OK;
    if (!ics) {
        AppLog("IGOnAnimation(): called without valid ics");
        result = IG_STATUS_FAILURE;
    } else if (!page) {
        result = IG_STATUS_FAILURE;
    }
    // A popup menu that is not shown is no error: nothing moves and the result stays IG_STATUS_OK.
    if (result != IG_STATUS_OK || ((ics->model & kIgPopupModel) && !info->popupOn)) {
        OS_SemGive(info->icsLock);
        return result;
    }
    StepOutcome outcome;
    // Taken after the ICS lock; the reverse order could deadlock with the operations that draw
    // while holding the ICS lock.
    IGTakeLock(info->blitLock);
    for (u32 g = 0; page->groups && g < page->groupCount; ++g) {
        IGButtonOverlapGroup& group = page->groups[g];
        for (u32 b = 0; group.buttons && b < group.buttonCount; ++b)
            StepButton(info, group.buttons[b], outcome);
    }
    OS_SemGive(info->blitLock);
    if (outcome.drawn) {
        OS_TimerSet(info->flipTimer, 1);
        OS_TaskYield();
    }
    if (outcome.activatedFinished && info->pendingActivation) {
        IGActivation* activation = info->pendingActivation;
        // Cleared before the event goes out, because the button stays on its end object and later
        // ticks report it again: the record must be sent once.
        info->pendingActivation = nullptr;
        (void)IGToPERunCommands(info, outcome.activatedFinished, activation);
    }
    OS_SemGive(info->icsLock);
    return IG_STATUS_OK;
}
