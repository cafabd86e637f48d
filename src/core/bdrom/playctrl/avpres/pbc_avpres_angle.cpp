// The angle change. While nothing plays only PSR 3 records it. While a
// playlist plays, a play item whose angles join seamlessly is cut at the
// reader's next angle change point and read on from there in the new
// angle's clip; any other item is re-entered through a jump to the time
// presented now.
//
// Decisions recorded here:
// - registerLock is held only around the PSR 3 and PSR 6/7 accesses, not
//   across the reader and decoder calls: the presentation engine's callback
//   takes the lock for its location updates, and the jump of the
//   non-seamless change waits for stream control.
// - The restarted item fills the context slot of what the queue drop took
//   off the reader (nothing queued was read yet); when nothing was dropped
//   the slot still in use is kept and a new one is taken.
// - The context cut short, or the one whose successor is queued here, is
//   marked as followed, so that its own begin of stream queues nothing more.
// - An angle that does not fit the register is refused with a log line.
// - On a play item without angles PSR 3 takes the angle and event 8 is
//   raised, but the item is not re-entered: it reads the one clip it has.
#include <cstdio>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/avpres/pbc_avpres.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/scenario/pbc_pbscenario.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "dr/dr_base/dr.h"
#include "os/os.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr const char* kFn = "PbcAvPresAngleChange";
constexpr u32 kAnglePsr = 3;
constexpr u32 kPlaylistPsr = 6;
constexpr u32 kPlayItemPsr = 7;
constexpr int kNextChangePoint = 1;
constexpr u32 kSeamlessAngleChange = 7;
constexpr u32 kOwnConnection = 9;
constexpr u32 kSettleMsec = 500;

// Re-enters the item at the time presented now; the jump keeps the speed.
int NonSeamlessChange(tagPBC_HANDLE* handle, u16 playItem) {
    if (PEiStreamCtrlPause(handle->peHandle) != 0) AppLog("%s(): failed to pause PE\n", kFn);
    u32 pts = 0;
    u32 stc = 0;
    if (PEiStreamCtrlGetVidPTS(handle->peHandle, &pts, &stc, nullptr) != 0)
        AppLog("%s(): failed to get PTS from PE\n", kFn);
    u32 time = 0;
    if (PbcPLCtrlGetPlayListTime(handle, playItem, pts, &time) != 0) {
        AppLog("%s: no playlist time for PTS %u of play item %u, no jump\n", kFn, pts, playItem);
        return 0;
    }
    if (PbcPbScenarioLinkTime(handle, time, 0, 1) != 0) {
        AppLog("%s: Failed to link to time %u!", kFn, time);
        return -1;
    }
    return 0;
}

// The random or shuffle position of the item after `context`'s, or 255.
u8 NextShuffleIndex(const tagAPPINFOPLAYLIST_db& app, const tagPBC_STREAM_CONTEXT& context, u32 backward) {
    if (!pbcScenarioIsRandom(app)) return kPbcNotRandom;
    return static_cast<u8>(backward ? context.shuffleIndex - 1 : context.shuffleIndex + 1);
}

// Cuts the reading at the next angle change point and reads on from there
// in the clip of the angle now in PSR 3.
int SeamlessChange(tagPBC_HANDLE* handle, const tagPBC_STREAM_CONTEXT* current) {
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(current->playItem, &item) != 0 || !item) {
        AppLog("PbcAvPresAngleChange: Failed to get playitem!");
        return -1;
    }
    if (!item->is_multi_angle) return 0;
    tagAPPINFOPLAYLIST_db* app = nullptr;
    if (MPLSGetAppInfo(&app) != 0 || !app) {
        AppLog("PbcAvPresAngleChange: MPLSGetAppInfo() Failed!");
        return -1;
    }
    // The reader answers 0 when it gave back a queued play command: the
    // restart then takes that command's ring slot instead of a new one.
    const bool dropped = DRQueueControl(handle->drHandle, DR_STREAM_0, DR_QUEUE_DROP) == 0;
    const u32 advanceRing = dropped ? 0 : 1;
    u32 point = 0;
    void* concerned = nullptr;
    const i32 found = DRStopAtPoint(handle->drHandle, kNextChangePoint, &point, &concerned);
    auto* context = static_cast<tagPBC_STREAM_CONTEXT*>(concerned);
    if (found != 0 && found != -1) {
        AppLog("PbcAvPresAngleChange: DRStopAtPoint() FAILED (%d)!", found);
        return -1;
    }
    if (!context || context->playItem == kPbcNoPlayItem) return 0;

    const u32 backward = handle->playBackward.load();
    u16 target = context->playItem;
    u32 time = point;
    u32 connection = kSeamlessAngleChange;
    u8 shuffleIndex = context->shuffleIndex;
    if (found == 0) {
        context->endTime = point;
        context->nextQueued = 1;
        handle->abortPending = 1;
        char failure[128];
        std::snprintf(failure, sizeof failure,
                      "%s: PBCENGINE_MSGTYPE_ABORT_COMPLETE: pbcEngineSendMessage FAILED.  FIX ME!!\n", kFn);
        pbcScenarioPostAbortComplete(handle, failure);
    } else {
        const u32 direction = context->playRateParams.direction;
        target = PbcPLCtrlGetNextPlayitem(handle, context->playItem, direction);
        if (target == kPbcNoPlayItem) return 0;
        tagPLAYITEM_db* next = nullptr;
        if (MPLSGetPlayItem(target, &next) != 0 || !next) {
            AppLog("PbcAvPresAngleChange: Failed to get playitem!");
            return -1;
        }
        context->nextQueued = 1;
        time = direction ? next->OUT_time : next->IN_time;
        connection = kOwnConnection;
        shuffleIndex = NextShuffleIndex(*app, *context, direction);
    }
    if (PbcPLCtrlPlayPlayitem(handle, context->playItem, target, time, backward, handle->playRate.load(),
                              shuffleIndex, 0, advanceRing, connection, 0, 0) != 0) {
        AppLog("PbcAvPresAngleChange: Failed to play playitem!");
        return -1;
    }
    OS_TaskDelayMsec(kSettleMsec);
    return 0;
}

int RaiseAngle(tagPBC_HANDLE* handle, u32 angle) {
    (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_ANGLE_CHANGE, &angle);
    return 0;
}

}  // namespace

int PbcAvPresAngleChange(tagPBC_HANDLE* handle, PbcParam angleParam, PbcParam, PbcParam) {
    if (!handle) {
        AppLog("PbcAvPresAngleChange: NULL handle!");
        return -2;
    }
    const u32 state = handle->engineState.load();
    if (state == PBC_STATE_STOPPED || state == PBC_STATE_HELD) {
        u32 angle = static_cast<u32>(angleParam & 0xFF);
        {
            PbcRegisterLock lock(*handle);
            u32 psr3 = 0;
            (void)PbcRegGetPSR(kAnglePsr, &psr3);
            (void)PbcRegSetPSR(kAnglePsr, (psr3 & ~0xFFu) | angle);
        }
        return RaiseAngle(handle, angle);
    }
    if (angleParam == 0) {
        AppLog("PbcAvPresAngleChange: Invalid Param!");
        return -1;
    }
    if (static_cast<u64>(angleParam) > 0xFFFFFFFFull) {
        AppLog("PbcAvPresAngleChange: angle %llu out of range!", static_cast<unsigned long long>(angleParam));
        return -1;
    }
    u32 angle = static_cast<u32>(angleParam);

    int result = 0;
    {
        PbcAvPresQueueHold hold(handle, PBC_DR_STREAM_MAIN);
        tagPBC_STREAM_CONTEXT* current = nullptr;
        if (pbcAvPresGetContexts(handle, kFn, &current, nullptr) != 0) return -1;
        if (current->playlist != pbcAvPresReadPsr(handle, kPlaylistPsr)) {
            AppLog("%s: WRONG PLAYLIST!\n", kFn);
            return -1;
        }
        const u16 playItem = static_cast<u16>(pbcAvPresReadPsr(handle, kPlayItemPsr) & 0xFFFF);
        tagPLAYITEM_db* item = nullptr;
        if (MPLSGetPlayItem(playItem, &item) != 0 || !item) {
            AppLog("PbcAvPresAngleChange: Failed to get playitem!");
            return -1;
        }
        if (item->is_multi_angle && angle > item->number_of_angles) return 0;
        bool changed = false;
        {
            PbcRegisterLock lock(*handle);
            u32 old = 0;
            (void)PbcRegGetPSR(kAnglePsr, &old);
            changed = old != angle;
            (void)PbcRegSetPSR(kAnglePsr, angle);
        }
        if (!changed) return 0;
        // Without angles of its own the item reads the same clip whatever PSR 3 says.
        if (item->is_multi_angle)
            result = item->is_seamless_angle_change ? SeamlessChange(handle, current)
                                                    : NonSeamlessChange(handle, playItem);
    }
    return result == 0 ? RaiseAngle(handle, angle) : result;
}
