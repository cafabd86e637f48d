// Run, stop, show and hide, and the words the other tasks set: time stamps,
// the colour space and play-item connections.
#include "os/os.h"
#include "pg_decode/pg_info.h"
#include "util/log.h"

namespace {

constexpr u32 kNoTime = 0xFFFFFFFF;

void ResetInput(tag_PGPARSE* parser) {
    parser->epochStarted = 0;
    parser->dtsWaitPending = 0;
    parser->dtsWaitTarget = 0;
    parser->input = PGInputState{};
    parser->readOffset = 0;
    parser->input.writeOffset = 1;
    parser->input.unitStart = 1;
    (void)OS_SemTakeTrack(parser->parseWait, OS_NO_WAIT, __FILE__, __LINE__);
}

// Seconds and the ticks past them, as the totals print a time.
struct SecondsAndTicks {
    u32 seconds;
    u32 ticks;
};
SecondsAndTicks Split(u32 ticks) {
    const u32 rate = OS_GetTickRate();
    return {ticks / rate, ticks % rate};
}

void PrintProfile(const tag_PGInfo* info) {
    const PGProfile& p = info->profile;
    const auto flip = Split(p.flipTicks), blit = Split(p.blitTicks), surface = Split(p.surfaceTicks);
    const auto rle = Split(p.rleTicks), addData = Split(p.addDataTicks);
    const u32 pixels = p.decodedPixels;
    const u32 rateWhole = rle.seconds ? pixels / rle.seconds : 0;
    const u32 rateRest = rle.seconds ? pixels % rle.seconds : 0;
    AppLog(
        "PGFlipTime: %u.%u\nPGBlitTime: %u.%u\nPGCreateSurface: %u.%u\nPGRLETime: %u.%u\nPGAddDataTime: "
        "%u.%u\nPGTotalFrameDrops: %u\nPGTotalRLEFailures: %u\nPGTotalParseMsgDrops: %u\nPGPixelDecodeRate: "
        "%u.%u\n\n",
        flip.seconds, flip.ticks, blit.seconds, blit.ticks, surface.seconds, surface.ticks, rle.seconds,
        rle.ticks, addData.seconds, addData.ticks, p.frameDrops.load(), p.rleFailures.load(),
        p.parseMsgDrops.load(), rateWhole, rateRest);
}

bool HasForcedObjects(const tag_PresentationCompositionSegment* composition) {
    return composition && composition->forced;
}

}  // namespace

void PGFlipSoon(tag_PGInfo* info) {
    if (info->directFlip) {
        (void)PGGraphicsFlip(info);
        return;
    }
    OS_TimerSet(info->flipTimer, 1);
    OS_TaskYield();
}

extern "C" {

u32 PGRun(tag_PGInfo* info, u8 twoPlane) {
    if (!info) return PG_STATUS_INVALID_HANDLE;
    if (twoPlane && !info->parsers[1]) {
        AppLog("PGRun():  Not configured for 2-plane mode");
        return PG_STATUS_FAILURE;
    }
    if (info->state != PG_STATE_CREATED && info->state != PG_STATE_STOPPED) return PG_STATUS_RUN_REFUSED;
    info->twoPlane = twoPlane ? 1 : 0;
    PGTakeLock(info->stateLock);
    info->connection.kind = 0;
    info->connection.inTime = 0;
    info->connection.previousOutTime = 0;
    info->connection.reportedTime = 0;
    info->connection.outTime = kNoTime;
    info->renderWaitPending = 0;
    info->renderWaitTarget = 0;
    info->currentTime = 0;
    info->ptsWrapped = 0;
    (void)OS_SemTakeTrack(info->renderWait, OS_NO_WAIT, __FILE__, __LINE__);
    // The last stop's flush may have given the pairing wait with nobody waiting.
    info->pairToggle = 0;
    (void)OS_SemTakeTrack(info->pcsWait, OS_NO_WAIT, __FILE__, __LINE__);
    (void)PGGraphicsClearScreen(info);
    PGFlipSoon(info);
    for (u32 view = 0; view < PGActiveViews(info); ++view) ResetInput(info->parsers[view]);
    info->state = PG_STATE_RUNNING;
    info->parserControl = PG_PARSER_RUN;
    OS_SemGive(info->stateLock);
    return PG_STATUS_OK;
}

u32 PGStop(tag_PGInfo* info) {
    if (!info) return PG_STATUS_INVALID_HANDLE;
    switch (const u32 state = info->state) {
        case PG_STATE_RUNNING:
            // Before the lock: a feeder waiting for room polls these and lets go of it.
            info->state = PG_STATE_STOPPED;
            info->parserControl = PG_PARSER_STOPPED;
            PGTakeLock(info->stateLock);
            PGFlush(info);
            if (info->profile.enabled) PrintProfile(info);
            OS_SemGive(info->stateLock);
            return PG_STATUS_OK;
        case PG_STATE_CREATED:
            PGTakeLock(info->stateLock);
            info->state = PG_STATE_STOPPED;
            OS_SemGive(info->stateLock);
            return PG_STATUS_OK;
        case PG_STATE_STOPPED:
            AppLog("PGStop: PG was already stopped");
            return PG_STATUS_OK;
        default:
            AppLog("PGStop: PG state was %d\n", static_cast<int>(state));
            return PG_STATUS_FAILURE;
    }
}

u32 PGShowHide(tag_PGInfo* info, u32 mode) {
    if (!info) return PG_STATUS_INVALID_HANDLE;
    if (mode == info->showMode) return PG_STATUS_OK;
    if (mode > PG_HIDE_FORCED) {
        AppLog("PGShowHide(): Invalid value to function");
        return PG_STATUS_OK;
    }
    info->showMode = mode;
    PGTakeLock(info->renderLock);
    if (!info->displayed[0]) {
        OS_SemGive(info->renderLock);
        return PG_STATUS_OK;
    }
    if (mode == PG_SHOW || (mode == PG_HIDE && HasForcedObjects(info->displayed[0]))) {
        PGTakeLock(info->blitLock);
        if (!info->directFlip) {
            (void)RenderPCS(info, info->displayed);
            OS_SemGive(info->blitLock);
            OS_TimerSet(info->flipTimer, 1);
        } else {
            (void)PGGraphicsLockExtLayer(info);
            const bool drawn = RenderPCS(info, info->displayed) == PG_STATUS_OK;
            const bool flipped = drawn && PGGraphicsInlineFlip(info) == PG_STATUS_OK;
            if (!flipped) (void)PGGraphicsUnlockExtLayer(info);
            OS_SemGive(info->blitLock);
        }
    } else {
        (void)PGGraphicsClearBuffer(info, nullptr, 0);
        PGFlipSoon(info);
    }
    OS_SemGive(info->renderLock);
    return PG_STATUS_OK;
}

u32 PGGetState(tag_PGInfo* info) { return info ? info->state.load() : PG_STATE_CREATING; }

u32 PGSetColorSpace(tag_PGInfo* info, u32 space) {
    if (!info) return PG_STATUS_INVALID_HANDLE;
    info->colorSpace = space ? 1 : 0;
    return PG_STATUS_OK;
}

u32 PGUpdateTimeStamp(tag_PGInfo* info, u32 time, u32) {
    if (!info) return PG_STATUS_INVALID_HANDLE;
    if (info->state != PG_STATE_RUNNING) return PG_STATUS_NOT_RUNNING;
    if (time == kNoTime) return PG_STATUS_FAILURE;
    info->currentTime = time;
    if (info->renderWaitPending && info->renderWaitTarget <= time) OS_SemGive(info->renderWait);
    for (u32 view = 0; view < PGActiveViews(info); ++view) {
        tag_PGPARSE* parser = info->parsers[view];
        if (parser->dtsWaitPending && parser->dtsWaitTarget <= time) OS_SemGive(parser->parseWait);
    }
    return PG_STATUS_OK;
}

u32 PGNotifyConnection(tag_PGInfo* info, u32 connectionCondition, u32 inTime, u32 outTime) {
    if (!info) return PG_STATUS_INVALID_HANDLE;
    info->connection.kind = connectionCondition == kPgSeamlessConnection ? kPgSeamlessConnection : 0;
    info->connection.previousOutTime = info->connection.outTime.load();
    info->connection.inTime = inTime;
    info->connection.outTime = outTime;
    info->connection.reportedTime = info->currentTime.load();
    return PG_STATUS_OK;
}

}  // extern "C"
