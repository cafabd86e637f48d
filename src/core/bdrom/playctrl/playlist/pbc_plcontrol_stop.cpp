// Playlist stop and completion: everything a playlist started is stopped,
// the stale reader and decoder events it leaves are fenced off until the
// engine's abort-complete message, and the end is reported with its reason.
#include "core/bdrom/playctrl/avpres/pbc_avpres.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/engine/pbc_engine.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol_marks.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "dr/dr_base/dr.h"
#include "os/os.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr u32 kPsrChapter = 5;
constexpr u32 kPsrPlayItem = 7;
constexpr u32 kPsrTime = 8;
constexpr u32 kPsrSecondaryStreams = 14;

constexpr u32 kIgClosePopup = 1;
constexpr u8 kBBPopup = 1;

// Bits 8-15 of PSR 14 hold the secondary video stream; 0xFE is an
// asynchronous one chosen but not running, which a stop ends.
constexpr u32 kPendingSecondaryVideo = 0xFE;

// The display aspect ratio the output goes back to.
_tagPE_ICONFIGURE_ASPECT_RATIO AspectMode(u32 displayAspectRatio) {
    switch (displayAspectRatio) {
        case 0:
        case 1:
            return PE_ICONFIGURE_ASPECT_RATIO_4X3_LETTERBOX;
        case 2:
            return PE_ICONFIGURE_ASPECT_RATIO_4X3_LBOX_REMOVED;
        case 3:
            return PE_ICONFIGURE_ASPECT_RATIO_16X9;
        default:
            return PE_ICONFIGURE_ASPECT_RATIO_16X9_WINDOWBOX;
    }
}

// The pop-up menu closed; false when stream control refused the close.
bool ClosePopup(tagPBC_HANDLE* handle) {
    if (PEiStreamCtrlIsPopupOn(handle->peHandle) != 1) return true;
    const PEStreamCtrlIgCommand close{kIgClosePopup, 0, 0, 0};
    if (PEiStreamCtrlSendIGCmd(handle->peHandle, &close) != 0) return false;
    if (PlayCtrlGetOutputMode() != 0 && PbcAvPresVideoBB(handle, 0, kBBPopup, 0) != 0)
        AppLog("%s(): Failed to cofigure video-bb\n", "PbcPLCtrlStopPL");
    return true;
}

}  // namespace

int PbcPLCtrlStopPL(tagPBC_HANDLE* handle, u32) {
    if (!handle) {
        AppLog("PbcPLCtrlStopPL: NULL handle!");
        return -2;
    }
    handle->abortPending = 1;
    (void)DRStop(handle->drHandle);
    for (i32 input = 0; input < static_cast<i32>(kPbcInputs); ++input)
        (void)PEiStreamCtrlFlush(handle->peHandle, input);
    // A refused close still stops the rest: stopping half-way would leave
    // abortPending set with no abort-complete message to clear it, and every
    // later begin and end of stream would be dropped as stale.
    const bool popupClosed = ClosePopup(handle);
    for (i32 input = 0; input < 2; ++input) (void)PEiStreamCtrlResumeStream(handle->peHandle, input);
    for (i32 input = 0; input < 2; ++input) (void)PEiStreamCtrlResumeFromIdle(handle->peHandle, input);
    handle->pendingSubResumeItem = kPbcNoPlayItem;
    (void)PEiConfigureSetAspectRatio(handle->peHandle, AspectMode(handle->displayAspectRatio), 1);

    handle->currentPlayItem = kPbcNoPlayItem;
    handle->playRate = 0;
    handle->playBackward = 0;
    handle->engineState = PBC_STATE_STOPPED;
    handle->itemTransitionFlags = 0;
    handle->jumpInProgress = 0;

    // Under abortSafe, so that the engine task is never between taking a
    // stream message and judging it when the fence goes up. Only the engine
    // task takes abortSafe, and stops run on it: when it is held, the caller
    // is a begin or end handler that is failing the playlist before it gave
    // it back, and waiting would never end.
    const bool locked = OS_SemTakeTrack(handle->abortSafe, OS_NO_WAIT, __FILE__, __LINE__) == 0;
    if (pbcEngineSendMessage(PBCENGINE_MSGTYPE_ABORT_COMPLETE, handle, 0, 0, 0, 0) != 0)
        AppLog("PbcPLCtrlStopPL: PBCENGINE_MSGTYPE_ABORT_COMPLETE: pbcEngineSendMessage FAILED.");
    if (locked) (void)OS_SemGive(handle->abortSafe);

    handle->repeatJumpPending = 0;
    handle->repeatMode = 0;
    handle->repeatAItem = 0;
    handle->repeatBItem = 0;
    handle->repeatATime = 0;
    handle->repeatBTime = 0;
    for (auto& pending : handle->prefillPending) pending = 0;

    {
        PbcRegisterLock lock{*handle};
        u32 psr14 = 0;
        if (PbcRegGetPSR(kPsrSecondaryStreams, &psr14) == 0) {
            if ((psr14 >> 8 & 0xFF) == kPendingSecondaryVideo) psr14 |= 0xFF00;
            (void)PbcRegSetPSR(kPsrSecondaryStreams, psr14 | 0xFF);
        }
    }
    if (!popupClosed) return -1;
    return 0;
}

int PbcPLCtrlPlaylistComplete(tagPBC_HANDLE* handle, u32 reason, u16 playItem, u32 time) {
    if (handle->engineState != PBC_STATE_STOPPED) {
        if (PbcPLCtrlStopPL(handle, 0) != 0) AppLog("PbcPLCtrlPlaylistComplete: Failed to stop playlist");
        handle->engineState = PBC_STATE_STOPPED;
    }
    u32 playlistTime = 0;
    void* data = nullptr;
    if (reason == PLAYCTRL_EVENT_CLIP_UNAVAILABLE) {
        const tagPLAYLISTMARK_db& marks = PbcPLCtrlMarks("PbcPLCtrlPlaylistComplete");
        const i32 chapter = PbcPLCtrlCalculatePLMark(&marks, playItem, time, 1);
        if (PbcPLCtrlGetPlayListTime(handle, playItem, time, &playlistTime) != 0)
            AppLog("PbcPLCtrlPlaylistComplete: PbcPLCtrlGetPlayListTime() FAILED!");
        {
            PbcRegisterLock lock{*handle};
            (void)PbcRegSetPSR(kPsrPlayItem, playItem);
            (void)PbcRegSetPSR(kPsrChapter, static_cast<u32>(chapter + 1));
            (void)PbcRegSetPSR(kPsrTime, time);
        }
        data = &playlistTime;
    }
    (void)PbcRaiseEvent(handle, static_cast<PLAYCTRL_EVENT>(reason), data);
    return DRQueueControl(handle->drHandle, DR_STREAM_0, DR_QUEUE_DISABLE);
}
