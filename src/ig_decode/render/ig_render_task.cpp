// The "IG Render Task": takes the composition pairs the parse task (and
// IGReset) hand over, waits for their presentation time and presents them,
// until the decoder is deleted.
#include <cstring>

#include "ig_decode/render/ig_render.h"
#include "os/os.h"
#include "util/log.h"

namespace {

// Until the current time reaches `time`, the run is synchronised or the
// decoder stops: IGUpdateTimeStamp, IGSynchronize(1) and the flush of a stop
// give Renderwait. The wait time is published before the conditions are
// read, so a give cannot fall between the reading and the wait; a give left
// over from earlier only makes them be read again.
void WaitForTime(tag_IGInfo* info, u32 time) {
    info->renderWaitTime = time;
    while (info->currentTime < time && info->synchronize == 0 && info->state == IG_STATE_RUNNING)
        IGTakeLock(info->renderWait);
    info->renderWaitTime = 0;
}

// A pair that is not presented. A reset's pair belongs to the renderer.
void FreePair(tag_IGInfo* info, IGRenderMessage* message) {
    if (message->again) return;
    IGTakeLock(info->icsLock);
    for (tag_InteractiveCompositionSegment* ics : {message->base, message->dependent})
        if (ics && ics != info->current[0] && ics != info->current[1]) IGFreeICS(ics);
    OS_SemGive(info->icsLock);
}

}  // namespace

u32 IGRender(void* argument) {
    tag_IGInfo* info = static_cast<tag_IGInfo*>(argument);
    while (info->taskControl != IG_TASKS_END) {
        u8* raw = info->renderQueue->ReceiveMsg(OS_WAIT_FOREVER);
        if (!raw) {
            AppLog("IGRender(): Null RenderQ Message");
            OS_TaskDelay(OS_GetTickRate() / 10);
            continue;
        }
        IGRenderMessage message;
        std::memcpy(&message, raw, sizeof message);
        if (!message.base) {
            info->renderQueue->ReleaseMsg(raw);
            OS_TaskDelay(OS_GetTickRate() / 25);
            continue;
        }
        WaitForTime(info, message.renderTime);
        if (info->state == IG_STATE_RUNNING) {
            (void)RenderICS(info, &message);
            info->renderQueue->ReleaseMsg(raw);
            continue;
        }
        FreePair(info, &message);
        info->renderQueue->ReleaseMsg(raw);
        OS_TaskDelay(OS_GetTickRate() / 10);
    }
    return IG_STATUS_OK;
}
