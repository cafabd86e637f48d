// Hold and continue: playback stopped where it is, with its item, time and
// state kept, and started again from there.
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/engine/pbc_engine.h"
#include "core/bdrom/playctrl/scenario/pbc_pbscenario.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "dr/dr_base/dr.h"
#include "util/log.h"

int PbcPbScenarioHold(tagPBC_HANDLE* handle, PbcParam, PbcParam, PbcParam) {
    if (!handle) {
        AppLog("PbcPbScenarioHold: NULL handle!");
        return -2;
    }
    const u32 state = handle->engineState;
    // Only these two states can be held. A second hold is refused here, so it cannot overwrite the
    // saved position and state.
    if (state != PBC_STATE_PAUSED && state != PBC_STATE_PLAYING) {
        AppLog("PbcPbScenarioHold: not playing!");
        return -1;
    }
    (void)PbcEngineClearCmdQueue(handle);
    // Cleared before the abort-complete message is posted further down; clearing afterwards could
    // throw that message away.
    u16 item = 0;
    u32 time = 0;
    (void)pbcScenarioPosition(handle, &item, &time);
    // The position is saved before the reader and decoders are stopped, so it is the point where
    // playback was interrupted.
    handle->heldPlayItem = item;
    handle->heldTime = time;
    handle->heldState = state;
    // Before the reader stops: its stop waits for the prefetcher's command,
    // which waits for a clip to be enabled until an abort is pending.
    handle->abortPending = 1;
    if (DRStop(handle->drHandle) != 0) AppLog("PbcPbScenarioHold: DRStop failed");
    // Every decoder input is flushed, unlike a jump inside the playlist, which flushes only chosen
    // ones.
    for (u32 input = 0; input < kPbcInputs; ++input) (void)PEiStreamCtrlFlush(handle->peHandle, input);
    (void)PEiStreamCtrlResumeStream(handle->peHandle, 0);
    (void)PEiStreamCtrlResumeStream(handle->peHandle, 1);
    handle->currentPlayItem = kPbcNoPlayItem;
    handle->stillCountdown = 0;
    handle->stillEndsPlaylist = 0;
    handle->itemTransitionFlags = 0;
    handle->jumpInProgress = 0;
    pbcScenarioPostAbortComplete(
        handle,
        "PbcPbScenarioHold: PBCENGINE_MSGTYPE_ABORT_COMPLETE: pbcEngineSendMessage FAILED.  FIX ME!!");
    handle->engineState = PBC_STATE_HELD;
    return 0;
}

int PbcPbScenarioContinue(tagPBC_HANDLE* handle, PbcParam, PbcParam, PbcParam) {
    if (!handle) {
        AppLog("PbcPbScenarioContinue: playback control engine not created!");
        return -2;
    }
    if (handle->engineState != PBC_STATE_HELD) {
        AppLog("PbcPbScenarioContinue: not in hold state!");
        return -1;
    }
    tagAPPINFOPLAYLIST_db* app = nullptr;
    if (MPLSGetAppInfo(&app) != 0 || !app) {
        AppLog("PbcPbScenarioContinue: Failed to get playlist info!");
        return -1;
    }
    const u8 index = pbcScenarioIsRandom(*app) ? PbcPLCtrlGetRandomShuffleIndex(handle) : kPbcNotRandom;
    const u16 item = static_cast<u16>(handle->heldPlayItem);
    // The held item is passed both as the item being left and as the one to start. Direction and
    // rate come straight from the handle, since hold does not change them.
    if (PbcPLCtrlPlayPlayitem(handle, item, item, handle->heldTime, handle->playBackward, handle->playRate,
                              index, 0, 1, 0, 0, 1) != 0) {
        AppLog("PbcPbScenarioContinue: Failed to play playitem");
        return -1;
    }
    // Restores playing or paused, whichever was held. The failure returns above leave the state at
    // held, so continue can be called again.
    handle->engineState = handle->heldState;
    return 0;
}
