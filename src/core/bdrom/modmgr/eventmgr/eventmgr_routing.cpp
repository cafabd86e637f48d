// Routing of a user event on "ModMgrTask": in a BD-J title the keys the
// application holds (by its key-interest table, or by code) go to the BD-J
// module as key events; everything else becomes a user operation.
#include "bdmv/bdmv_common/bdmv_common.h"
#include "core/bdrom/hdmvmod/navcmd_semaphore.h"
#include "core/bdrom/modmgr/eventmgr/eventmgr.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "util/log.h"

namespace {

// The disc workaround under which an enter key is released at once.
constexpr int kMisauthoredEnterRelease = 18;
constexpr u32 kKeyEnter = 10;

bool IsKeyRelease(u32 code) {
    switch (code) {
        case MODMGR_UP_RELEASE:
        case MODMGR_DOWN_RELEASE:
        case MODMGR_LEFT_RELEASE:
        case MODMGR_RIGHT_RELEASE:
        case MODMGR_ACTIVATE_RELEASE:
        case MODMGR_COLOUR_KEY_RELEASE:
        case MODMGR_POPUP_RELEASE:
            return true;
        default:
            return false;
    }
}

// The key-interest bit of a playback key a BD-J application may claim
// (bit 31 the most significant); -1 for a code that is not one.
int KeyInterestBit(u32 code, uintptr_t parameter) {
    switch (code) {
        case MODMGR_PLAY:
            return 31;
        case MODMGR_STOP:
            return (parameter & 1) ? -1 : 30;  // a stop without UOP test is never the application's
        case MODMGR_FORWARD_PLAY:
            return 29;
        case MODMGR_BACKWARD_PLAY:
            return 28;
        case MODMGR_SKIP_TO_NEXT_POINT:
            return 27;
        case MODMGR_SKIP_TO_PREV_POINT:
        case MODMGR_RESTART_POINT:
            return 26;
        case MODMGR_PAUSE_ON:
        case MODMGR_PAUSE_OFF:
            return 25;
        case MODMGR_STILL_OFF:
            return 24;
        case MODMGR_SECONDARY_AUDIO_ENABLE:
            return 23;
        case MODMGR_SECONDARY_VIDEO_ENABLE:
            return 22;
        case MODMGR_PG_TEXTST_ENABLE:
            return 21;
        default:
            return -1;
    }
}

// Keys that always belong to a running BD-J application.
bool IsBDJOnlyKey(u32 code) {
    switch (code) {
        case MODMGR_MOVE_UP_SELECTED_BUTTON:
        case MODMGR_MOVE_DOWN_SELECTED_BUTTON:
        case MODMGR_MOVE_LEFT_SELECTED_BUTTON:
        case MODMGR_MOVE_RIGHT_SELECTED_BUTTON:
        case MODMGR_ACTIVATE_BUTTON:
        case MODMGR_SELECT_AND_ACTIVATE_BUTTON:
        case MODMGR_POPUP_ON:
        case MODMGR_POPUP_OFF:
        case MODMGR_COLOUR_KEY:
            return true;
        default:
            return IsKeyRelease(code);
    }
}

// Whether the BD-J application declared the key its own at this moment. A
// table that cannot be read claims nothing.
bool ApplicationHolds(int bit) {
    u32 mask = 0;
    if (BDJ_GetKeyInterestTable(bdj_handle, &mask) != 0) return false;
    return (mask >> bit & 1) != 0;
}

}  // namespace

extern "C" {

i32 eventmgrSendBDJUserEvent(u32 code, u32 parameter) {
    const u32 key = GetBDJEventType(static_cast<tagMODMGR_COMMAND>(code), parameter);
    if (IsKeyRelease(code)) {
        (void)BDJ_UserEvent(bdj_handle, key, 0);
        return 0;
    }
    (void)BDJ_UserEvent(bdj_handle, key, 1);
    if (key == kKeyEnter && bdmvMisauthored() == kMisauthoredEnterRelease)
        (void)BDJ_UserEvent(bdj_handle, kKeyEnter, 0);
    return 0;
}

i32 EventMgrProcessCmd(tagMODMGR_HANDLE* handle, u32 code, uintptr_t parameter) {
    if (!handle) {
        AppLog("EventMgrProcessCmd: NULL pointer!");
        return -2;
    }
    const u32 titleType = modmgr::Read(handle->titleType);
    if (!modmgr::IsBDJTitle(titleType)) {
        (void)navcmd::UnderPlayCtrlSemaphore(PlayCtrlResetUserTimeout);
        if (IsKeyRelease(code)) return 0;
        return eventmgrGenerateUO(handle, code, parameter);
    }
    const int bit = KeyInterestBit(code, parameter);
    if (bit >= 0) {
        if (titleType == MODMGR_TITLE_BDJ_INTERACTIVE && ApplicationHolds(bit))
            return eventmgrSendBDJUserEvent(code, static_cast<u32>(parameter));
        return eventmgrGenerateUO(handle, code, parameter);
    }
    if (IsBDJOnlyKey(code)) return eventmgrSendBDJUserEvent(code, static_cast<u32>(parameter));
    return eventmgrGenerateUO(handle, code, parameter);
}
}
