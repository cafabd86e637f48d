// End of stream: the presentation engine has presented the last of a main-
// path stream context. Between items nothing is left to do (the begin of
// stream already started the next one); a still, the end of the playlist
// and, in backward play, its beginning are answered "not yet" once and
// handled when the message comes again: the still starts counting, the
// playlist completes or repeats, or backward play restarts forward.
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/engine/pbc_engine.h"
#include "core/bdrom/playctrl/engine/pbc_engine_pe_internal.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol_stream.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "os/os.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

// The source path these log lines name, from src/ on: where the file lay
// before it moved into its subfolder, so that a search of older logs finds them.
constexpr const char* kSourceFile = "src/core/bdrom/playctrl/pbc_plcontrol_end_stream.cpp";

constexpr const char* kFn = "PbcPLCtrlEndStream";
constexpr int kNotDueYet = -4;
constexpr u32 kNormalRate = 1000;
constexpr u32 kStillRate = 1;
constexpr u8 kVideoBBForStereoTrick = 0x2;

void RaiseRate(tagPBC_HANDLE* handle, u32 rate) { (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_RATE_CHANGE, &rate); }

bool RandomOrder(const tagAPPINFOPLAYLIST_db* app) {
    return app->PlayList_playback_type == 2 || app->PlayList_playback_type == 3;
}

// Whether the item is the first in play order, where backward play ends.
bool FirstInPlayOrder(const tagPBC_STREAM_CONTEXT* c, const tagAPPINFOPLAYLIST_db* app) {
    return RandomOrder(app) ? c->shuffleIndex == 0 : c->playItem == 0;
}

bool ReadItem(u16 playItem, tagPLAYITEM_db** item, tagAPPINFOPLAYLIST_db** app) {
    if (MPLSGetPlayItem(playItem, item) != 0) {
        AppLog("PbcPLCtrlEndStream: Failed to get playitem!");
        return false;
    }
    if (MPLSGetAppInfo(app) != 0) {
        AppLog("PbcPLCtrlEndStream: MPLSGetAppInfo() Failed!");
        return false;
    }
    return true;
}

// The jump back to point A of a repeat, when one is set and not yet under
// way. 1 started, 0 none applies, -1 failed (the playlist was ended).
int StartRepeatJump(tagPBC_HANDLE* handle) {
    if (handle->repeatMode == 0 || handle->repeatJumpPending != 0) return 0;
    handle->repeatJumpPending = 1;
    if (PbcEngineProcessCmd(handle, PBC_CMD_LINK_MARK, 0, 0, 1, false) == 0) return 1;
    AppLog("%s: pbc engine failed to process link!\n", kFn);
    pbcplctrlFailPlaylist(handle);
    return -1;
}

// The first delivery: only the end of an item that needs handling waits.
// A stale context (after a stop, before its abort-complete message) is
// dropped now: re-posted, it would come back after that message and end the
// playlist that was stopped or has started again.
int FirstDelivery(tagPBC_HANDLE* handle, const tagPBC_STREAM_CONTEXT* c) {
    if (handle->abortPending == 1) {
        (void)OS_SemGive(handle->abortSafe);
        return 0;
    }
    tagPLAYITEM_db* item = nullptr;
    tagAPPINFOPLAYLIST_db* app = nullptr;
    if (!ReadItem(c->playItem, &item, &app)) return -1;
    const u32 backward = c->playRateParams.direction;
    const bool hasNext = PbcPLCtrlGetNextPlayitem(handle, c->playItem, backward) != kPbcNoPlayItem;
    if (pbcplctrlIsStillItem(item)) return kNotDueYet;
    const bool done = backward ? !FirstInPlayOrder(c, app) : hasNext;
    if (!done) return kNotDueYet;
    (void)OS_SemGive(handle->abortSafe);
    return 0;
}

// Backward play reached the first item: the playlist plays again from it,
// forward at normal speed.
int RestartForward(tagPBC_HANDLE* handle, u16 playItem) {
    if (handle->engineState != PBC_STATE_STOPPED) {
        if (PbcPLCtrlStopPL(handle, 1) != 0) {
            AppLog("%s: Failed to stop playlist\n", kFn);
            pbcplctrlFailPlaylist(handle);
            return -1;
        }
        handle->engineState = PBC_STATE_STOPPED;
    }
    if (PlayCtrlGetOutputMode() == 1 && (handle->videoBBFlags & kVideoBBForStereoTrick) &&
        PbcPLCtrlSelectVideo(handle, playItem, 0) != 0) {
        AppLog("%s(): Failed to select video stream\n", kFn);
        pbcplctrlFailPlaylist(handle);
        return -1;
    }
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(playItem, &item) != 0) {
        AppLog("%s:%u - MPLSGetPlayItem: Failed to get playitem!\n", kSourceFile, __LINE__);
        pbcplctrlFailPlaylist(handle);
        return -1;
    }
    u32 playlist = 0;
    if (PlayCtrlGetPSR(6, &playlist) != 0 || PbcPLCtrlStartPL(handle, playlist, playItem, item->IN_time, 0, 0) != 0) {
        AppLog("PbcPLCtrlEndStream: PbcPLCtrlStartPL() FAILED!");
        return -1;
    }
    handle->engineState = PBC_STATE_PLAYING;
    return 0;
}

// The second delivery, once the presentation has really reached the end.
int SecondDelivery(tagPBC_HANDLE* handle, const tagPBC_STREAM_CONTEXT* c) {
    if (handle->abortPending == 1) {
        (void)OS_SemGive(handle->abortSafe);
        return 0;
    }
    if (handle->itemTransitionFlags & kPbcPEEndBeforeDecodeDone) return kNotDueYet;
    (void)OS_SemGive(handle->abortSafe);
    tagPLAYITEM_db* item = nullptr;
    tagAPPINFOPLAYLIST_db* app = nullptr;
    if (!ReadItem(c->playItem, &item, &app)) return -1;
    const bool still = pbcplctrlIsStillItem(item);
    if (item->still_mode == 1) handle->stillCountdown = item->still_time;
    if (item->still_mode == 2) handle->stillCountdown = kPbcInfiniteStill;
    const u32 backward = c->playRateParams.direction;
    const bool hasNext = PbcPLCtrlGetNextPlayitem(handle, c->playItem, backward) != kPbcNoPlayItem;

    if (backward) {
        if (!FirstInPlayOrder(c, app)) return 0;
        const int repeat = StartRepeatJump(handle);
        if (repeat != 0) return repeat > 0 ? 0 : -1;
        return RestartForward(handle, c->playItem);
    }
    if (still) {
        handle->playRate = kStillRate;
        handle->playBackward = 0;
        RaiseRate(handle, kStillRate);
    }
    if (hasNext) {
        if (still) return 0;  // the navigation tick ends the still
        (void)PEiStreamCtrlStillOff(handle->peHandle);
        handle->playRate = kNormalRate;
        handle->playBackward = 0;
        RaiseRate(handle, kNormalRate);
        return 0;
    }
    const int repeat = StartRepeatJump(handle);
    if (repeat != 0) return repeat > 0 ? 0 : -1;
    if (still)
        handle->stillEndsPlaylist = 1;
    else
        (void)PbcPLCtrlPlaylistComplete(handle, PLAYCTRL_EVENT_PLAYLIST_COMPLETE, c->playItem, c->endTime);
    return 0;
}

}  // namespace

int PbcPLCtrlEndStream(tagPBC_HANDLE* handle, tagPBC_STREAM_CONTEXT* context, u32 input, u32 retry) {
    if (!handle || !context) {
        AppLog("PbcPLCtrlEndStream: NULL pointer!");
        return -2;
    }
    u32 playlist = 0;
    if (PlayCtrlGetPSR(6, &playlist) != 0 || context->playlist != playlist) {
        AppLog("PbcPLCtrlEndStream: WRONG PLAYLIST!");
        return -1;
    }
    if (input != 0) {
        (void)OS_SemGive(handle->abortSafe);
        return 0;
    }
    PbcPLCtrlSetLastNotifiedRate(handle->playRate);
    return retry == 0 ? FirstDelivery(handle, context) : SecondDelivery(handle, context);
}
