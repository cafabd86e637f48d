// An interactive composition segment loaded as the view's composition under
// construction: the epoch decisions (an acquisition point of what is on
// screen is a repeat; a normal case before any epoch means nothing), the
// reset of an epoch start, then the pages.
#include <new>

#include "ig_decode/render/ig_render.h"
#include "os/os.h"
#include "util/log.h"

namespace {

bool RepeatsWhatIsShown(tag_IGInfo* info, const tag_IGPARSE* parser,
                        const tag_InteractiveCompositionSegment& identity) {
    IGTakeLock(info->icsLock);
    const tag_InteractiveCompositionSegment* shown = info->current[0];
    const bool repeat = shown && parser->epochStarted &&
                        shown->compositionNumber == identity.compositionNumber &&
                        identity.compositionState == kIgAcquisitionPoint;
    OS_SemGive(info->icsLock);
    return repeat;
}

// What the previous epoch drew, its palettes and its objects go.
void StartEpoch(tag_IGInfo* info, tag_IGPARSE* parser) {
    IGTakeLock(info->icsLock);
    if (parser->view == 0) {
        (void)IGGraphicsClearBuffer(info, nullptr, 0);
        OS_TimerSet(info->flipTimer, 1);
        OS_TaskYield();
        IGResetAllPalettes(info);
        IGICSReset(info);
    }
    IGFreeObjects(info, parser->view);
    OS_SemGive(info->icsLock);
}

}  // namespace

u32 IGLoadICS(tag_IGInfo* info, const u8* body, u32 length, u32 pts, u8 ptsDtsFlags, bool dependent) {
    if (info->state != IG_STATE_RUNNING) {
        AppLog("IGLoadICS(): NOT_RUNNING");
        return IG_STATUS_FAILURE;
    }
    tag_IGPARSE* parser = info->parsers[dependent ? 1 : 0];
    IGFreeICS(parser->building);
    parser->building = nullptr;
    tag_InteractiveCompositionSegment identity{};
    if (IGReadICSIdentity(body, length, &identity) != IG_STATUS_OK) return IG_STATUS_FAILURE;
    if (RepeatsWhatIsShown(info, parser, identity)) return IG_STATUS_OK;
    void* memory = OS_MemAlloc(sizeof(tag_InteractiveCompositionSegment));
    if (!memory) {
        AppLog("IGLoadICS(); Unable to Get memory for ICS");
        return IG_STATUS_FAILURE;
    }
    auto* ics = new (memory) tag_InteractiveCompositionSegment{identity};
    if (!parser->epochStarted) {
        if (ics->compositionState == kIgNormalCase) {
            IGFreeICS(ics);
            return IG_STATUS_OK;
        }
        parser->epochStarted = 1;
    }
    if (ics->compositionState == kIgEpochStart) StartEpoch(info, parser);
    if (IGReadICSPages(body, length, ics) != IG_STATUS_OK) {
        IGFreeICS(ics);
        return IG_STATUS_FAILURE;
    }
    if (ptsDtsFlags == 2 || ptsDtsFlags == 3) {
        ics->presentationTime = pts;
    } else {
        AppLog("IGLoadICS(): there is no PTS time given to the ICS from PES header");
    }
    parser->building = ics;
    return IG_STATUS_OK;
}
