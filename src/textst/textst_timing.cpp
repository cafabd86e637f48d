// The module's clock: the clip's times, the time base, the title start and
// every presentation time stamp, which start the decoder after a run, let the
// waiting composition be shown at its mapped start time and erase the shown
// one at its mapped end time. Times arrive at 45 kHz and are kept at 90 kHz.
#include "textst/textst.h"
#include "textst/textst_module.h"
#include "textst/textst_presctrl.h"
#include "util/log.h"

namespace {

// The shown composition's end time has come. The controller may have
// replaced it meanwhile: the end is looked at again under the lock.
int EraseShown(tag_TextSTInfo* info, u32 now) {
    TextSTDrawLock lock(info, __FILE__, __LINE__);
    const u32 end = info->shownDialogEnd;
    if (end == kTextSTNoTime || textstMapEnd(info, end) > now) return 0;
    int result = 0;
    if (TextSTPresCtrlErase(1) != 0) {
        AppLog("TextSTUpdateTimeStamp: TextSTPresCtrlErase() FAILED!");
        result = -1;
    }
    info->shownDialogEnd = kTextSTNoTime;
    textstReleaseShown(info);
    return result;
}

}  // namespace

extern "C" {

int TextSTSetClipTime(void* handle, u32 inTime, u32 outTime) {
    tag_TextSTInfo* info = TextSTInfoOf(handle);
    if (!info) {
        AppLog("TextSTSetClipTime: TextST Module not initialized!");
        return -3;
    }
    info->clipInTime = 2 * inTime;
    info->clipOutTime = 2 * outTime;
    return 0;
}

int TextSTSetTimeBase(void* handle, u32 timeBase) {
    tag_TextSTInfo* info = TextSTInfoOf(handle);
    if (!info) {
        AppLog("TextSTSetTimeBase: TextST Module not initialized!");
        return -2;
    }
    info->timeBase = 2 * timeBase;
    return 0;
}

int TextSTSetTitleStartPTS(void* handle, u32 pts) {
    tag_TextSTInfo* info = TextSTInfoOf(handle);
    if (!info) {
        AppLog("%s(): TextST Module not initialized!\n", "TextSTSetTitleStartPTS");
        return -3;
    }
    info->currentTime = 2 * pts;
    if (info->restartPending.exchange(0)) return textstFindDPSAndStartDecoder(info);
    return 0;
}

int TextSTUpdateTimeStamp(void* handle, u32 pts) {
    tag_TextSTInfo* info = TextSTInfoOf(handle);
    if (!info) {
        AppLog("TextSTUpdateTimeStamp: TextST Module not initialized!");
        return -2;
    }
    if (info->state != TEXTST_STATE_RUNNING || pts == kTextSTNoTime) return 0;
    const u32 now = 2 * pts;
    info->currentTime = now;
    int result = 0;
    if (info->restartPending.exchange(0)) result = textstFindDPSAndStartDecoder(info);
    const u32 start = info->nextDialogStart;
    if (start != kTextSTNoTime && textstMapStart(info, start) <= now) {
        if (TextSTPresCtrlPresentNextDPS() != 0) {
            AppLog("TextSTUpdateTimeStamp: TextSTPresCtrlPresentNextDPS() FAILED!");
            return -1;
        }
        return result;
    }
    const u32 end = info->shownDialogEnd;
    if (end != kTextSTNoTime && textstMapEnd(info, end) <= now && EraseShown(info, now) != 0) return -1;
    return result;
}

}  // extern "C"
