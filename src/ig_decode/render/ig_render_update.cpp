// A later composition of the epoch merged into the page it updates. The page
// keeps its address, and its button records keep theirs whenever the new
// page has the same groups of the same sizes: the renderer and the
// navigator may hold pointers to them (the selected button, a pending
// enable, an activation record). Where the shape changes the records are
// new, and RenderICS points the renderer's pointers at them by id.
#include <new>
#include <vector>

#include "ig_decode/render/ig_render.h"
#include "os/os.h"
#include "util/log.h"

namespace {

void FreeGroups(IGPage* page) {
    if (page->groups)
        for (u32 g = 0; g < page->groupCount; ++g) OS_MemFree(page->groups[g].buttons);
    OS_MemFree(page->groups);
    page->groups = nullptr;
    page->groupCount = 0;
}

bool SameShape(const IGPage* a, const IGPage* b) {
    if (a->groupCount != b->groupCount || !a->groups || !b->groups) return false;
    for (u32 g = 0; g < a->groupCount; ++g)
        if (a->groups[g].buttonCount != b->groups[g].buttonCount) return false;
    return true;
}

// The new record of a button, keeping what is shown of it when the old
// page had a button of that id: an update that does not redraw the page
// leaves the plane as it was, and the model has to say what the plane shows.
void CopyButton(_tag_Button* to, const _tag_Button& from, IGPage* old) {
    const _tag_Button* shown = IGFindButton(old, from.buttonId);
    const u32 state = shown ? shown->state : kIgButtonHidden;
    const u16 object = shown ? shown->currentObjectId : kIgNoObject;
    *to = from;
    to->state = state;
    to->currentObjectId = object;
}

// Every button record of `from` copied over the one at its place in `to`.
// What is shown of each id is taken from `to` before anything is written.
void CopyInPlace(IGPage* to, const IGPage* from) {
    struct Shown {
        u32 state;
        u16 object;
    };
    std::vector<Shown> shown;
    for (u32 g = 0; g < to->groupCount; ++g)
        for (u32 b = 0; b < to->groups[g].buttonCount; ++b) {
            const _tag_Button* old = IGFindButton(to, from->groups[g].buttons[b].buttonId);
            shown.push_back(old ? Shown{old->state, old->currentObjectId}
                                : Shown{kIgButtonHidden, kIgNoObject});
        }
    std::size_t next = 0;
    for (u32 g = 0; g < to->groupCount; ++g) {
        IGButtonOverlapGroup& group = to->groups[g];
        group.defaultValidButtonId = from->groups[g].defaultValidButtonId;
        for (u32 b = 0; b < group.buttonCount; ++b, ++next) {
            group.buttons[b] = from->groups[g].buttons[b];
            group.buttons[b].state = shown[next].state;
            group.buttons[b].currentObjectId = shown[next].object;
        }
    }
}

u32 IGCopyBogs(IGPage* to, IGPage* from) {
    if (!to->groups) return IG_STATUS_OK;
    if (!from->groups || from->groupCount == 0) {
        AppLog("IGCopyBogs(): warn, no bogs on source");
        FreeGroups(to);
        return IG_STATUS_OK;
    }
    void* memory = OS_MemAlloc(from->groupCount * static_cast<u32>(sizeof(IGButtonOverlapGroup)));
    if (!memory) {
        AppLog("IGCopyBogs(): Could not get memory for Bogs");
        FreeGroups(to);
        return IG_STATUS_FAILURE;
    }
    auto* groups = static_cast<IGButtonOverlapGroup*>(memory);
    for (u32 g = 0; g < from->groupCount; ++g) {
        const IGButtonOverlapGroup& source = from->groups[g];
        _tag_Button* buttons = nullptr;
        if (source.buttonCount > 0) {
            buttons = static_cast<_tag_Button*>(
                OS_MemAlloc(source.buttonCount * static_cast<u32>(sizeof(_tag_Button))));
            if (!buttons) {
                AppLog("IGCopyBogs(): Failed to get space for buttons");
                for (u32 done = 0; done < g; ++done) OS_MemFree(groups[done].buttons);
                OS_MemFree(groups);
                FreeGroups(to);
                return IG_STATUS_FAILURE;
            }
            for (u32 b = 0; b < source.buttonCount; ++b)
                CopyButton(new (buttons + b) _tag_Button, source.buttons[b], to);
        }
        new (groups + g) IGButtonOverlapGroup{source.defaultValidButtonId, source.buttonCount, buttons};
    }
    FreeGroups(to);
    to->groups = groups;
    to->groupCount = from->groupCount;
    return IG_STATUS_OK;
}

}  // namespace

u32 IGUpdateOverOldPAGE(IGPage* newPage, IGPage* current) {
    current->pageId = newPage->pageId;
    current->version = newPage->version;
    current->uoMask = newPage->uoMask;
    current->animationFrameRateCode = newPage->animationFrameRateCode;
    current->defaultSelectedButtonId = newPage->defaultSelectedButtonId;
    current->defaultActivatedButtonId = newPage->defaultActivatedButtonId;
    current->paletteId = newPage->paletteId;
    current->inEffects = newPage->inEffects;
    current->outEffects = newPage->outEffects;
    u32 result = IG_STATUS_OK;
    if (SameShape(current, newPage)) {
        CopyInPlace(current, newPage);
    } else if (IGCopyBogs(current, newPage) != IG_STATUS_OK) {
        AppLog("IGUpdateOverOldPAGE(): Failed to copy bogs in IGUpdateOverOldPAGE");
        result = IG_STATUS_FAILURE;
    }
    // The new page's buttons are copied or, where the current page had
    // none, freed with the new composition.
    if (result == IG_STATUS_OK && current->groups) FreeGroups(newPage);
    return result;
}
