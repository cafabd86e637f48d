// What stream control asks of the composition on screen.
#include "ig_decode/render/ig_render.h"
#include "os/os.h"
#include "util/log.h"

extern "C" {

u32 IGIsButtonSelected(tag_IGInfo* info) {
    if (IGInvalidHandle(info, "IGIsButtonSelected")) return 0;
    IGTakeLock(info->icsLock);
    const bool selected = info->current[0] && info->activePage && info->selectedButton;
    OS_SemGive(info->icsLock);
    return selected ? 1 : 0;
}

// The composition is read under the ICS lock: the render task may free it
// at any moment.
u32 IGIsPopupOn(tag_IGInfo* info) {
    if (IGInvalidHandle(info, "IGIsPopupOn")) return 0;
    IGTakeLock(info->icsLock);
    const tag_InteractiveCompositionSegment* ics = info->current[0];
    const bool popup = info->state == IG_STATE_RUNNING && ics && (ics->model & kIgPopupModel);
    const u32 on = popup ? info->popupOn.load() : 0;
    OS_SemGive(info->icsLock);
    return on;
}

u32 IGGetStreamAndUIModel(tag_IGInfo* info, u8* model) {
    if (IGInvalidHandle(info, "IGGetStreamAndUIModel")) return IG_STATUS_INVALID_HANDLE;
    if (!model) return IG_STATUS_FAILURE;
    IGTakeLock(info->icsLock);
    const tag_InteractiveCompositionSegment* ics = info->current[0];
    const bool known = info->state == IG_STATE_RUNNING && ics;
    if (known) *model = ics->model;
    OS_SemGive(info->icsLock);
    return known ? IG_STATUS_OK : IG_STATUS_FAILURE;
}

}  // extern "C"
