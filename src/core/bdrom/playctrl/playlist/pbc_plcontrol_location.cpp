// The play location as the presentation reports it: PSR 7 (play item), PSR 8
// (presentation time) and PSR 5 (chapter) kept current, the location, mark,
// play-item and user-operation-mask events, the A-B and chapter repeat
// points, and the report of a return to normal speed.
//
// Event data: 6 and 26 a u32, 9 the mark index as a u32 (0xFFFFFFFF before
// the first mark), 10 the play item as a u32, 11 the u64 mask.
#include <atomic>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/engine/pbc_engine.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "usrapi/usrapi.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "util/log.h"

namespace {

constexpr u32 kPsrChapter = 5;
constexpr u32 kPsrPlayItem = 7;
constexpr u32 kPsrPresentationTime = 8;
constexpr u32 kNormalRate = 1000;
constexpr u32 kRepeatChapter = 4;
constexpr u32 kRepeatAB = 6;

// What survives playlists: the time last taken into PSR 8, the mask last
// reported, and the rate last reported as a return to normal speed.
std::atomic<u32> g_lastTime{0};
std::atomic<u64> g_lastMask{0};
std::atomic<u32> g_lastNotifiedRate{kNormalRate};

u16 Psr16(u32 n) {
    u32 value = 0;
    (void)PbcRegGetPSR(n, &value);
    return static_cast<u16>(value);
}

// A periodic report that goes back against the direction of play is stale.
bool IsStale(const tagPBC_HANDLE& handle, u32 time) {
    const u32 last = g_lastTime.load();
    return handle.playBackward.load() ? time > last : time < last;
}

bool RepeatDue(const tagPBC_HANDLE& handle, u16 item, u32 time) {
    if (handle.playBackward.load())
        return item < handle.repeatAItem || (item == handle.repeatAItem && time <= handle.repeatATime);
    return item > handle.repeatBItem || (item == handle.repeatBItem && time >= handle.repeatBTime);
}

void JumpBackForRepeat(tagPBC_HANDLE* handle) {
    handle->repeatJumpPending = 1;
    if (PEiStreamCtrlPause(handle->peHandle) != 0) AppLog("PbcPLCtrlUpdateLocation: failed to pause pe!\n");
    g_lastNotifiedRate = handle->playRate.load();
    // The repeat jump: a link to the repeat's start, without waiting.
    if (pbcEngineSendMessage(PBCENGINE_MSGTYPE_COMMAND, handle, PBC_CMD_LINK_MARK, 0, 0, 1) != 0)
        AppLog("PbcPLCtrlUpdateLocation: pbc engine failed to process link!\n");
}

}  // namespace

u32 PbcPLCtrlUpdateLocation(tagPBC_HANDLE* handle, u32 time, u32, u32 itemBegin) {
    if (!handle) {
        AppLog("PbcPLCtrlUpdateLocation: NULL pointer!\n");
        return kPbcNoTime;
    }
    const u16 psrItem = Psr16(kPsrPlayItem);
    const u16 psrChapter = Psr16(kPsrChapter);
    tagPLAYLISTMARK_db* marks = nullptr;
    if (MPLSGetPlayMark(&marks) != 0 || !marks) {
        AppLog("PbcPLCtrlUpdateLocation: failed to get playlist mark info!\n");
        marks = nullptr;
    }
    const bool begin = itemBegin != 0;
    bool hasTime = time != 0 && time != kPbcNoTime;
    const u16 item = begin ? handle->currentPlayItem : psrItem;
    if (hasTime && !begin && IsStale(*handle, time)) hasTime = false;

    bool markChanged = false;
    i32 mark = 0;
    if (hasTime && marks) {
        mark = PbcPLCtrlCalculatePLMark(marks, item, time, 3);
        markChanged = static_cast<u16>(mark) != handle->lastMarkIndex;
        handle->lastMarkIndex = static_cast<u16>(mark);
    }
    bool chapterChanged = false;
    u16 chapter = 0;
    if (handle->interactiveTitle == 0 && marks && (begin || markChanged)) {
        chapter = static_cast<u16>(PbcPLCtrlCalculatePLMark(marks, item, time, 1) + 1);
        chapterChanged = chapter != psrChapter;
    }

    if (hasTime && handle->engineState.load() == PBC_STATE_PLAYING) {
        pbcplctrlNotifySecondaryAudioVideo(handle, item, time);
        if (!begin) pbcplctrlDisplaySecondaryAudioVideo(handle, item, time, 1);
    }
    if (!begin && handle->activeWindowUpdate) pbcplctrlConfigActiveVideoWindow(handle);

    bool itemChanged = false;
    {
        PbcRegisterLock lock{*handle};
        if (begin) {
            itemChanged = psrItem != item || handle->reportItemAtStart;
            handle->reportItemAtStart = 0;
        }
        if (hasTime) {
            (void)PbcRegSetPSR(kPsrPresentationTime, time);
            g_lastTime = time;
        }
        if (chapterChanged) (void)PbcRegSetPSR(kPsrChapter, chapter);
        if (itemChanged) (void)PbcRegSetPSR(kPsrPlayItem, item);
    }

    const u32 playlistTime = hasTime ? PlayCtrlGetCurrentPlayListTime() : kPbcNoTime;
    if (hasTime && !begin) {
        u32 data = playlistTime;
        (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_TIME_UPDATE, &data);
    }
    if (markChanged) {
        u32 data = static_cast<u32>(mark);
        (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_MARK, &data);
    }
    if (itemChanged) {
        u32 data = item;
        (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_PLAYITEM_CHANGE, &data);
        u64 mask = 0;
        if (PlayCtrlGetUOPMaskTable(&mask) == 0 && mask != g_lastMask.load()) {
            g_lastMask = mask;
            (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_UOP_MASK_CHANGE, &mask);
        }
    }

    if ((handle->repeatMode == kRepeatChapter || handle->repeatMode == kRepeatAB) && hasTime &&
        handle->repeatJumpPending == 0 && RepeatDue(*handle, item, time))
        JumpBackForRepeat(handle);
    return playlistTime;
}

void PbcPLCtrlNotifyPlayRateChange(tagPBC_HANDLE* handle, u32 rate) {
    if (!handle) {
        AppLog("PbcPLCtrlNotifyPlayRateChange: NULL pointer!\n");
        return;
    }
    if (rate == g_lastNotifiedRate.load()) return;
    UsrSendStatusEvent(USR_EVENT_PLAYING);
    g_lastNotifiedRate = kNormalRate;
    u32 data = handle->playRate.load();
    (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_RATE_CHANGE, &data);
}

void PbcPLCtrlSetLastNotifiedRate(u32 rate) { g_lastNotifiedRate = rate; }
