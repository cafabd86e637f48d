// The end of a display set: the view's composition becomes its latest; in a
// stereoscopic run the two views wait for each other, and the base view
// hands both latest compositions to the render task.
#include "ig_decode/render/ig_render.h"
#include "os/os.h"
#include "util/log.h"

namespace {

// One frame period at 45 kHz by frame-rate code: the render task starts that
// much before the composition's PTS so that it is on screen in time.
constexpr u32 kFramePeriods[16] = {0, 3754, 3750, 3600, 3003, 0, 3600, 3003};

bool Stopping(const tag_IGInfo* info) {
    return info->taskControl == IG_TASKS_STOPPED || info->taskControl == IG_TASKS_END;
}

void MeetOtherView(tag_IGInfo* info, const tag_InteractiveCompositionSegment* ics) {
    IGTakeLock(info->icsMutex);
    const bool first = info->icsArrived == 0;
    if (first) {
        info->icsArrivalPts = ics->presentationTime;
    } else if (info->icsArrivalPts != ics->presentationTime) {
        AppLog("IGParseSync:  PTS does not match");
    }
    while (OS_SemTakeTrack(info->icsWait, OS_NO_WAIT, __FILE__, __LINE__) == 0) {
    }
    info->icsArrived = first ? 1 : 0;
    OS_SemGive(info->icsMutex);
    if (first) {
        IGTakeLock(info->icsWait);
    } else {
        OS_SemGive(info->icsWait);
    }
}

// `ics` is the base view's latest.
void FreeLatest(tag_IGInfo* info, tag_InteractiveCompositionSegment* ics) {
    info->latest[0] = nullptr;
    IGFreeICS(ics);
    IGFreeICS(info->latest[1]);
    info->latest[1] = nullptr;
}

void PostToRenderer(tag_IGInfo* info, tag_InteractiveCompositionSegment* ics) {
    cStream* queue = info->renderQueue;
    u8* raw = nullptr;
    while (!raw && !Stopping(info)) raw = queue->GetMsg(static_cast<i32>(OS_GetTickRate() / 20));
    if (Stopping(info)) {
        if (raw) queue->ReleaseMsg(raw);
        // Nothing will present them: they are nobody's but ours.
        FreeLatest(info, ics);
        return;
    }
    auto* message = reinterpret_cast<IGRenderMessage*>(raw);
    *message = IGRenderMessage{};
    message->base = info->latest[0];
    message->dependent = info->latest[1];
    // A composition without a time (or earlier than one frame) is presented
    // at once rather than after the clock has wrapped.
    const u32 period = kFramePeriods[ics->frameRateCode & 0xF];
    message->renderTime = ics->presentationTime > period ? ics->presentationTime - period : 0;
    if (queue->SendMsg(raw, OS_NO_WAIT) != 0) {
        AppLog("IGDecodeData(): Failed to write message to Render Queue");
        FreeLatest(info, ics);
        queue->ReleaseMsg(raw);
        return;
    }
    // The renderer owns what it was handed: it installs or frees both. A
    // view whose next composition fails must not hand this one again.
    info->latest[0] = nullptr;
    info->latest[1] = nullptr;
}

}  // namespace

void IGHandOverDisplaySet(tag_IGInfo* info, tag_IGPARSE* parser) {
    tag_InteractiveCompositionSegment* ics = parser->building;
    info->latest[parser->view] = ics;
    if (info->stereoscopic) MeetOtherView(info, ics);
    if (parser->view == 0) PostToRenderer(info, ics);
}
