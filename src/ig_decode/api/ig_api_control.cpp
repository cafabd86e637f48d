// Run and stop, time stamps, synchronisation, showing the plane and the
// colour space.
#include "ig_decode/render/ig_render.h"
#include "os/os.h"
#include "util/log.h"

namespace {

bool Reached(u32 time, u32 target) { return target != 0 && time >= target; }

// Input flags, offsets, the wait and the PES assembly back to a run's start.
void ResetParser(tag_IGPARSE* parser) {
    parser->input = IGInputState{};
    parser->input.writeOffset = 1;
    parser->input.segmentStart = 1;
    parser->readOffset = 0;
    parser->waitTime = 0;
    parser->epochStarted = 0;
    (void)OS_SemTakeTrack(parser->parseWait, OS_NO_WAIT, __FILE__, __LINE__);
}

// Seconds and leftover ticks of a tick total.
struct Split {
    u32 whole;
    u32 rest;
};
Split Seconds(u32 ticks) { return {ticks / OS_GetTickRate(), ticks % OS_GetTickRate()}; }

void PrintProfile(const tag_IGInfo* info) {
    const IGProfile& p = info->profile;
    const Split blit = Seconds(p.blitTicks), flip = Seconds(p.flipTicks), rle = Seconds(p.rleTicks),
                create = Seconds(p.surfaceTicks), add = Seconds(p.addDataTicks);
    const Split rate =
        rle.whole ? Split{p.decodedPixels / rle.whole, p.decodedPixels % rle.whole} : Split{0, 0};
    AppLogBare(
        "IGTotalBlitTime: %u.%u\nIGTotalFlipTime: %u.%u\nIGTotalRLETime: %u.%u\nIGTotalCreateSurfaceTime: "
        "%u.%u\nIGTotalAddDataTime: %u.%u\nIGTotalFrameDrops: %u\nIGTotalParseMsgDrops: %u\n"
        "IGTotalRLEFailures: %u\nIGPixelDecodeRate: %u.%u\n\n",
        blit.whole, blit.rest, flip.whole, flip.rest, rle.whole, rle.rest, create.whole, create.rest,
        add.whole, add.rest, 0u, 0u, 0u, rate.whole, rate.rest);
}

}  // namespace

extern "C" {

u32 IGRun(tag_IGInfo* info, bool stereoscopic) {
    if (IGInvalidHandle(info, "IGRun")) return IG_STATUS_INVALID_HANDLE;
    if (stereoscopic && !info->parsers[1]) {
        AppLog("IGRun():  Not configured for SS mode");
        return IG_STATUS_FAILURE;
    }
    if (info->state != IG_STATE_CREATED && info->state != IG_STATE_STOPPED) return IG_STATUS_RUN_REFUSED;
    IGTakeLock(info->stateLock);
    info->renderWaitTime = 0;
    info->currentTime = 0;
    info->activationCount = 0;
    info->countdown = 1;
    info->stereoscopic = stereoscopic ? 1 : 0;
    ResetParser(info->parsers[0]);
    if (stereoscopic) ResetParser(info->parsers[1]);
    (void)OS_SemTakeTrack(info->renderWait, OS_NO_WAIT, __FILE__, __LINE__);
    IGTakeLock(info->blitLock);
    (void)IGGraphicsClearScreen(info);
    OS_SemGive(info->blitLock);
    OS_TimerSet(info->flipTimer, 1);
    OS_TaskYield();
    info->state = IG_STATE_RUNNING;
    info->taskControl = IG_TASKS_RUN;
    OS_SemGive(info->stateLock);
    return IG_STATUS_OK;
}

u32 IGStop(tag_IGInfo* info) {
    if (IGInvalidHandle(info, "IGStop")) return IG_STATUS_INVALID_HANDLE;
    if (info->state == IG_STATE_RUNNING) {
        info->state = IG_STATE_STOPPED;
        info->taskControl = IG_TASKS_STOPPED;
        info->stopEffects = 1;
        IGTakeLock(info->stateLock);
        (void)IGFlush(info);
        info->popupOn = 0;
        if (info->profile.enabled) PrintProfile(info);
        OS_SemGive(info->stateLock);
        return IG_STATUS_OK;
    }
    if (info->state == IG_STATE_CREATED) {
        IGTakeLock(info->stateLock);
        info->state = IG_STATE_STOPPED;
        OS_SemGive(info->stateLock);
        return IG_STATUS_OK;
    }
    return IG_STATUS_FAILURE;
}

u32 IGUpdateTimeStamp(tag_IGInfo* info, u32 time) {
    if (IGInvalidHandle(info, "IGUpdateTimeStamp")) return IG_STATUS_INVALID_HANDLE;
    if (info->state != IG_STATE_RUNNING) return IG_STATUS_NOT_RUNNING;
    if (time == 0xFFFFFFFF) return IG_STATUS_FAILURE;
    info->currentTime = time;
    const u32 due = (Reached(time, info->selectionTimeout) ? 1u : 0u) |
                    (Reached(time, info->compositionTimeout) ? 2u : 0u);
    if (due != 0) (void)IGOnCompSelTimeout(info, due);
    if (Reached(time, info->renderWaitTime)) OS_SemGive(info->renderWait);
    for (u32 view = 0; view < (info->stereoscopic ? 2u : 1u); ++view) {
        tag_IGPARSE* parser = info->parsers[view];
        if (parser && Reached(time, parser->waitTime)) OS_SemGive(parser->parseWait);
    }
    u32 left = info->countdown;
    while (left > 0 && !info->countdown.compare_exchange_weak(left, left - 1)) {
    }
    return IG_STATUS_OK;
}

u32 IGSynchronize(tag_IGInfo* info, u32 value) {
    if (IGInvalidHandle(info, "IGSynchronize")) return IG_STATUS_INVALID_HANDLE;
    if (value >= 2) return IG_STATUS_FAILURE;
    info->synchronize = value;
    if (value == 1) {
        OS_SemGive(info->renderWait);
        for (tag_IGPARSE* parser : info->parsers)
            if (parser) OS_SemGive(parser->parseWait);
    }
    return IG_STATUS_OK;
}

u32 IGShowHide(tag_IGInfo* info, u32 value) {
    if (IGInvalidHandle(info, "IGShowHide")) return IG_STATUS_INVALID_HANDLE;
    if (value > 1) {
        AppLog("IGShowHide(): Invalid value to function");
        return IG_STATUS_OK;
    }
    const int level = value == 0 ? IG_DISPLAY_LEVEL : IG_DISPLAY_NO_SHOW;
    if (info->layer->SetLevel(info->layer, level) == DFB_OK) return IG_STATUS_OK;
    AppLog(value == 0 ? "IGShowHide(): Failed to set the level to 2"
                      : "IGShowHide(): Failed to set the level to -1");
    return IG_STATUS_FAILURE;
}

u32 IGSetColorSpace(tag_IGInfo* info, u32 value) {
    if (IGInvalidHandle(info, "IGSetColorSpace")) return IG_STATUS_INVALID_HANDLE;
    info->colorSpace = value ? 1 : 0;
    return IG_STATUS_OK;
}

}  // extern "C"
