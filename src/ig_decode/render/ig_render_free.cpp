// Releasing a composition with everything below it, and dropping what the
// renderer shows.
#include "ig_decode/render/ig_render.h"
#include "os/os.h"
#include "util/log.h"

void IGFreeICS(tag_InteractiveCompositionSegment* ics) {
    if (!ics) return;
    if (ics->pageCount > 0 && !ics->pages) AppLog("IGFreeICS(): NumPages is > 0 but null Pages!");
    IGFreeICSPages(ics);
    OS_MemFree(ics);
}

void IGICSReset(tag_IGInfo* info) {
    (void)IGToPEICSInValid(info);
    info->compositionTimeout = 0;
    info->selectionTimeout = 0;
    info->stopEffects = 0;
    OS_TimerStop(info->timerUserSelection);
    OS_TimerStop(info->timerAnimation);
    info->activePage = nullptr;
    info->selectedButton = nullptr;
    // It points into the composition freed below.
    info->pendingEnable = nullptr;
    for (auto*& ics : info->current) {
        IGFreeICS(ics);
        ics = nullptr;
    }
}
