// Enabling and disabling a button of the active page by id.
#include "ig_decode/render/ig_render_operation.h"
#include "util/log.h"

namespace {

// The first button of `page` with `id` whose visibility is `shown`.
_tag_Button* FindButton(IGPage* page, u16 id, bool shown) {
    for (u32 g = 0; g < page->groupCount; ++g) {
        IGButtonOverlapGroup& group = page->groups[g];
        for (u32 b = 0; group.buttons && b < group.buttonCount; ++b) {
            _tag_Button& button = group.buttons[b];
            if (button.buttonId == id && (button.state != kIgButtonHidden) == shown) return &button;
        }
    }
    return nullptr;
}

// The checks both operations share. Nothing: the ICS lock is held and the
// active page has groups.
std::optional<u32> BeginOnGroups(tag_IGInfo* info, const char* name) {
    if (auto refused =
            IGBeginOperation(info, name, kIgNotRunning,
                             {{IGNeed::ActivePage, "%s(): There is no active page\n", IG_STATUS_NOTHING}}))
        return refused;
    if (info->activePage->groups && info->activePage->groupCount > 0) return std::nullopt;
    AppLog("%s(): There are no Bogs on this page\n", name);
    OS_SemGive(info->icsLock);
    return IG_STATUS_NOTHING;
}

}  // namespace

u32 IGRenderButtonEnable(tag_IGInfo* info, u16 buttonId) {
    if (auto refused = BeginOnGroups(info, "IGRenderButtonEnable")) return *refused;
    IGPage* page = info->activePage;
    _tag_Button* found = FindButton(page, buttonId, false);
    if (!found) {
        OS_SemGive(info->icsLock);
        return IG_STATUS_OK;
    }
    _tag_Button* selected = info->selectedButton;
    if (selected && selected->groupIndex == found->groupIndex && selected->state == kIgButtonActivated) {
        // The group shows one button: the activated one gives way now (its
        // place stays as drawn) and the enabled one is shown when the
        // activation completes.
        selected->state = kIgButtonHidden;
        selected->currentObjectId = kIgNoObject;
        info->pendingEnable = found;
        IGDisableBogOf(info, page, found);
        OS_SemGive(info->icsLock);
        return IG_STATUS_OK;
    }
    IGDisableBogOf(info, page, found);
    IGSetButtonState(found, kIgButtonNormal);
    (void)IGRenderButtonLocked(info, found, kIgDrawButton);
    OS_SemGive(info->icsLock);
    return IG_STATUS_OK;
}

u32 IGRenderButtonDisable(tag_IGInfo* info, u16 buttonId) {
    if (auto refused = BeginOnGroups(info, "IGRenderButtonDisable")) return *refused;
    IGPage* page = info->activePage;
    _tag_Button* found = FindButton(page, buttonId, true);
    if (found) {
        found->state = kIgButtonHidden;
        (void)IGRenderButtonLocked(info, found, kIgClearButton);
        if (found == info->selectedButton) {
            info->selectedButton = nullptr;
            (void)IGToPEButtonSelect(info, nullptr, false);
        }
    }
    // The navigator learns again what the page offers.
    (void)IGSendActivatePage(info, page);
    OS_SemGive(info->icsLock);
    return found ? IG_STATUS_OK : IG_STATUS_NOTHING;
}
