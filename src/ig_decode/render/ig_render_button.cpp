// Drawing one button on the planes, with its twin of the dependent view in a
// stereoscopic run, and hiding the other buttons of an overlap group.
#include "ig_decode/render/ig_render.h"
#include "util/log.h"

namespace {

// The button of the current dependent composition at the same place (page
// id, group index, index in group) as `button`; the last page with that id
// wins. Null when there is none.
_tag_Button* DependentTwin(tag_IGInfo* info, const _tag_Button* button) {
    const tag_InteractiveCompositionSegment* dependent = info->current[1];
    if (!dependent || !dependent->pages) return nullptr;
    IGPage* page = nullptr;
    for (u32 p = 0; p < dependent->pageCount; ++p)
        if (dependent->pages[p].pageId == button->pageId) page = &dependent->pages[p];
    if (!page || !page->groups || button->groupIndex >= page->groupCount) return nullptr;
    IGButtonOverlapGroup& group = page->groups[button->groupIndex];
    if (!group.buttons || button->indexInGroup >= group.buttonCount) return nullptr;
    return &group.buttons[button->indexInGroup];
}

}  // namespace

u32 IGRenderButton(tag_IGInfo* info, _tag_Button* button, int mode) {
    if (!button) {
        AppLog("IGRenderButton: NULL button!");
        return IG_STATUS_FAILURE;
    }
    const bool stereoscopic = info->stereoscopic;
    _tag_Button* twin = stereoscopic ? DependentTwin(info, button) : nullptr;
    if (twin) {
        twin->currentObjectId = button->currentObjectId;
        twin->state = button->state;
    }
    u32 result = IGGraphicsRenderButton(info, button, mode, false);
    if (result == IG_STATUS_OK && stereoscopic) {
        if (!twin) {
            AppLog("IGRenderButton: NULL button!");
            return IG_STATUS_FAILURE;
        }
        result = IGGraphicsRenderButton(info, twin, mode, true);
    }
    if (result != IG_STATUS_OK) AppLog("IGRenderButton: Failed to render button!");
    return result;
}

void IGDisableBog(tag_IGInfo* info, IGButtonOverlapGroup* group, u32 count, u16 keep) {
    if (!group) {
        AppLog("IGDisableBog(): Bog pointer is null\n\n");
        return;
    }
    // The group's own count bounds the walk whatever the caller passes.
    const u32 buttons = group->buttons ? (count < group->buttonCount ? count : group->buttonCount) : 0;
    IGTakeLock(info->blitLock);
    for (u32 b = 0; b < buttons; ++b) {
        _tag_Button& button = group->buttons[b];
        if (button.state == kIgButtonHidden || button.buttonId == keep) continue;
        button.state = kIgButtonHidden;
        (void)IGRenderButton(info, &button, kIgClearButton);
    }
    OS_SemGive(info->blitLock);
}
