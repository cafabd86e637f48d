// Releasing a composition with everything below it.
#include "ig_decode/ig_render.h"
#include "os/os.h"
#include "util/log.h"

void IGFreeICS(tag_InteractiveCompositionSegment* ics) {
    if (!ics) return;
    if (ics->pageCount > 0 && !ics->pages) AppLog("IGFreeICS(): NumPages is > 0 but null Pages!");
    IGFreeICSPages(ics);
    OS_MemFree(ics);
}
