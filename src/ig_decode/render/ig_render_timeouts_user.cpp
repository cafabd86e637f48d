// The user time-out's timer: started when a page's buttons are shown or the
// navigator reports user activity, paused while effects play or a button's
// commands run, resumed afterwards.
#include "ig_decode/render/ig_render.h"
#include "os/os.h"
#include "util/log.h"

namespace {

// The composition's duration is in 90 kHz units; 0 means no user time-out.
u32 DurationMsec(const tag_IGInfo* info) {
    const tag_InteractiveCompositionSegment* ics = info->current[0];
    return ics ? ics->userTimeoutDuration / 90 : 0;
}

bool HasUserTimeout(const tag_IGInfo* info) {
    return info->current[0] && info->current[0]->userTimeoutDuration != 0;
}

}  // namespace

void IGStartUserTimeout(tag_IGInfo* info) {
    if (HasUserTimeout(info)) (void)OS_TimerSetMsec(info->timerUserSelection, DurationMsec(info));
}

void IGPauseUserTimeout(tag_IGInfo* info, const char* readFailed) {
    if (!HasUserTimeout(info)) return;
    u32 left = 0;
    if (OS_TimerGetTimeMsec(info->timerUserSelection, &left) != 0) {
        AppLog("%s", readFailed);
        left = 0;
    }
    // Stopped even when the time left could not be read: a paused time-out
    // must not fire while the commands or effects still run.
    (void)OS_TimerStop(info->timerUserSelection);
    info->savedUserTimeout = left;
}

void IGResumeUserTimeout(tag_IGInfo* info) {
    if (HasUserTimeout(info) && info->savedUserTimeout != 0)
        (void)OS_TimerSetMsec(info->timerUserSelection, info->savedUserTimeout);
}

u32 IGRenderResetUserTimeout(tag_IGInfo* info) {
    if (info->state != IG_STATE_RUNNING) return IG_STATUS_NOT_RUNNING;
    IGTakeLock(info->icsLock);
    u32 result = IG_STATUS_OK;
    if (!info->current[0]) {
        AppLog("IGRenderResetUserTimeout(): No Current ICS is valid");
        result = IG_STATUS_FAILURE;
    } else if (!info->activePage) {
        AppLog("IGRenderResetUserTimeout(): no active page in IG");
        result = IG_STATUS_NOTHING;
    } else {
        IGStartUserTimeout(info);
    }
    OS_SemGive(info->icsLock);
    return result;
}
