// Finding buttons in a page and moving one to a state, and the activation
// record the navigator holds while a button's commands run.
#include <new>

#include "ig_decode/render/ig_render.h"
#include "os/os.h"

namespace {

template <typename Match>
_tag_Button* FirstButton(IGPage* page, Match match) {
    if (!page || !page->groups) return nullptr;
    for (u32 g = 0; g < page->groupCount; ++g) {
        IGButtonOverlapGroup& group = page->groups[g];
        for (u32 b = 0; group.buttons && b < group.buttonCount; ++b)
            if (match(group.buttons[b])) return &group.buttons[b];
    }
    return nullptr;
}

}  // namespace

_tag_Button* IGFindButton(IGPage* page, u16 buttonId) {
    return FirstButton(page, [buttonId](const _tag_Button& b) { return b.buttonId == buttonId; });
}

_tag_Button* IGFindButtonByNumber(IGPage* page, u16 numericSelectValue) {
    return FirstButton(page, [numericSelectValue](const _tag_Button& b) {
        return b.numericSelectValue == numericSelectValue;
    });
}

IGButtonOverlapGroup* IGButtonGroup(IGPage* page, const _tag_Button* button) {
    if (!page || !page->groups || !button || button->groupIndex >= page->groupCount) return nullptr;
    return &page->groups[button->groupIndex];
}

void IGSetButtonState(_tag_Button* button, u32 state) {
    button->state = state;
    switch (state) {
        case kIgButtonNormal:
            button->currentObjectId = button->normalStartObjectId;
            break;
        case kIgButtonSelected:
            button->currentObjectId = button->selectedStartObjectId;
            break;
        case kIgButtonActivated:
            button->currentObjectId = button->activatedStartObjectId;
            break;
        default:
            break;
    }
}

void IGHidePageButtons(IGPage* page) {
    if (!page || !page->groups) return;
    for (u32 g = 0; g < page->groupCount; ++g) {
        IGButtonOverlapGroup& group = page->groups[g];
        for (u32 b = 0; group.buttons && b < group.buttonCount; ++b) {
            group.buttons[b].state = kIgButtonHidden;
            group.buttons[b].currentObjectId = kIgNoObject;
        }
    }
}

IGActivation* IGNewActivation(tag_IGInfo* info, _tag_Button* button) {
    void* memory = OS_MemAlloc(sizeof(IGActivation));
    if (!memory) return nullptr;
    return new (memory)
        IGActivation{info->current[0], button, info->activePage, button ? button->buttonId : kIgNoButton};
}

void IGFreeActivation(IGActivation* activation) { OS_MemFree(activation); }
