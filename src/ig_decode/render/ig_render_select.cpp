// Selecting a button by its numeric select value, and selecting and
// activating one by id or value in one step.
#include "ig_decode/render/ig_render_operation.h"
#include "util/log.h"

namespace {

// Each body runs with the ICS lock held; its caller releases it.
constexpr u32 kIgSelectById = 0;
constexpr u32 kIgSelectByNumber = 1;
constexpr u16 kIgNumberLimit = 10000;

u32 SelectByNumber(tag_IGInfo* info, u16 value, u32 type, const char* name) {
    if (type != kIgSelectByNumber) {
        AppLog("%s(): Invalid Button Type\n", name);
        return IG_STATUS_FAILURE;
    }
    if (value >= kIgNumberLimit) {
        AppLog("%s(): Button Value out of range\n", name);
        return IG_STATUS_OK;
    }
    if (info->selectedButton && info->selectedButton->state == kIgButtonActivated) return IG_STATUS_OK;
    _tag_Button* found = IGFindButtonByNumber(info->activePage, value);
    if (!found) {
        AppLog("%s(): Button doesn't exist\n", name);
        return IG_STATUS_FAILURE;
    }
    if (found->state == kIgButtonHidden) return IG_STATUS_OK;
    IGDeselectDrawn(info);
    IGDisableBogOf(info, info->activePage, found);
    IGSelectButton(info, found, name, nullptr);
    return IG_STATUS_OK;
}

u32 SelectAndActivate(tag_IGInfo* info, u16 value, u32 type) {
    _tag_Button* found = nullptr;
    const char* noMemory = nullptr;
    if (type == kIgSelectById) {
        if (info->selectedButton && info->selectedButton->state == kIgButtonActivated) return IG_STATUS_OK;
        if (value < kIgButtonIdLimit) found = IGFindButton(info->activePage, value);
        noMemory = "%s(): failed to get memory for activation";
    } else if (type == kIgSelectByNumber) {
        if (value < kIgNumberLimit) {
            found = IGFindButtonByNumber(info->activePage, value);
            if (found && found->state == kIgButtonHidden) return IG_STATUS_OK;
        } else {
            AppLog("IGButtonSelectAndActivate(): Button Value out of rang");
        }
        noMemory = "%s(): failed to get memory for auto action";
    } else {
        AppLog("IGButtonSelectAndActivate(): Invalid Button Type");
        return IG_STATUS_FAILURE;
    }
    if (!found) {
        AppLog("IGButtonSelectAndActivate(): Button doesn't exist");
        return IG_STATUS_FAILURE;
    }
    IGDeselectDrawn(info);
    IGDisableBogOf(info, info->activePage, found);
    IGSetButtonState(found, kIgButtonActivated);
    info->selectedButton = found;
    (void)IGToPEButtonSelect(info, found, false);
    (void)IGActivateButton(info, found, "IGButtonSelectAndActivate", noMemory);
    return IG_STATUS_OK;
}

}  // namespace

u32 IGRenderButtonSelect(tag_IGInfo* info, u16 value, u32 type) {
    constexpr const char* kName = "IGRenderButtonSelect";
    if (auto refused = IGBeginOperation(
            info, kName, kIgNotRunning,
            {kIgNeedComposition, kIgNeedPopupShown, kIgNeedActivePage, kIgNeedSelectionOpen}))
        return *refused;
    const u32 result = SelectByNumber(info, value, type, kName);
    OS_SemGive(info->icsLock);
    return result;
}

u32 IGButtonSelectAndActivate(tag_IGInfo* info, u16 value, u32 type) {
    constexpr const char* kName = "IGButtonSelectAndActivate";
    if (auto refused = IGBeginOperation(
            info, kName, "%s(): Return state != RUNNING",
            {{IGNeed::Composition, "%s(): No Current ICS is valid", IG_STATUS_FAILURE},
             kIgNeedPopupShown,
             {IGNeed::ActivePage, "%s(): no active page in IG", IG_STATUS_NOTHING},
             {IGNeed::SelectionOpen, "%s(): Selection Timeout Fired already", IG_STATUS_NOTHING}}))
        return *refused;
    const u32 result = SelectAndActivate(info, value, type);
    OS_SemGive(info->icsLock);
    return result;
}
