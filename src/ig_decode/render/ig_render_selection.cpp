// The choice of the button to select when a page is shown: the page's own
// default, else the navigator's selected-button register, else the first
// overlap group's default valid button; an auto-action choice is activated
// at once.
#include "ig_decode/render/ig_render_operation.h"
#include "util/log.h"

namespace {

// Group defaults from here on are never chosen in the last step; the page's
// default and the navigator's register accept it.
constexpr u16 kIgGroupDefaultLimit = kIgButtonIdLimit - 1;

// The first group whose default valid button id passes `usable` and which
// holds a button of that id; that button, or null.
template <typename Usable>
_tag_Button* GroupDefault(IGPage* page, Usable usable) {
    for (u32 g = 0; page->groups && g < page->groupCount; ++g) {
        IGButtonOverlapGroup& group = page->groups[g];
        if (!usable(group.defaultValidButtonId)) continue;
        for (u32 b = 0; group.buttons && b < group.buttonCount; ++b)
            if (group.buttons[b].buttonId == group.defaultValidButtonId) return &group.buttons[b];
    }
    return nullptr;
}

void Select(tag_IGInfo* info, _tag_Button* button) {
    info->selectedButton = button;
    IGSetButtonState(button, kIgButtonSelected);
    (void)IGToPEButtonSelect(info, button, false);
}

// Nothing qualifies: the selection is given up, drawn normal, and every
// button of the page hidden.
void SelectNone(tag_IGInfo* info, IGPage* page) {
    if (_tag_Button* selected = info->selectedButton) {
        IGSetButtonState(selected, kIgButtonNormal);
        (void)IGRenderButton(info, selected, kIgDrawButton);
        info->selectedButton = nullptr;
        (void)IGToPEButtonSelect(info, nullptr, false);
    }
    IGHidePageButtons(page);
}

void Choose(tag_IGInfo* info, IGPage* page, u16 navigatorButton) {
    const u16 pageDefault = page->defaultSelectedButtonId;
    if (pageDefault < kIgButtonIdLimit) {
        if (_tag_Button* button = IGFindButton(page, pageDefault)) {
            // A hidden default keeps everything as it is.
            if (button->state != kIgButtonHidden) Select(info, button);
            return;
        }
    }
    if (navigatorButton < kIgButtonIdLimit) {
        if (_tag_Button* button = GroupDefault(page, [&](u16 id) { return id == navigatorButton; })) {
            if (!info->selectedButton)
                Select(info, button);
            else
                IGSetButtonState(info->selectedButton, kIgButtonSelected);
            return;
        }
    }
    if (_tag_Button* button = GroupDefault(page, [](u16 id) { return id < kIgGroupDefaultLimit; })) {
        if (info->selectedButton) IGSetButtonState(info->selectedButton, kIgButtonNormal);
        Select(info, button);
        return;
    }
    SelectNone(info, page);
}

}  // namespace

u32 IGDoButtonSelection(tag_IGInfo* info, IGPage* page, u16 navigatorButton) {
    if (page)
        Choose(info, page, navigatorButton);
    else
        AppLog("IGPSR10Procedure(): Null Page Ptr");
    _tag_Button* selected = info->selectedButton;
    if (!selected) return IG_STATUS_OK;
    if (selected->autoAction)
        (void)IGActivateButton(info, selected, "IGDoButtonSelection",
                               "%s(): failed to get memory for activation");
    else
        (void)IGRenderButton(info, selected, kIgDrawButton);
    return IG_STATUS_OK;
}
