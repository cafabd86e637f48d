// A user event as a user operation, on "ModMgrTask": what play means in the
// current play state, whether the title type admits the operation, the one
// operation of user-operation control or of the module manager it becomes,
// and the status event that tells the host the outcome.
#include "core/bdrom/modmgr/eventmgr/eventmgr.h"
#include "core/bdrom/modmgr/uoctrl/uoctrl.h"
#include "core/bdrom/modmgr/uoctrl/uoctrl_gate.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

// The internal mark of an operation that sends no status event: the first
// type the host interface refuses.
constexpr u32 kNoStatusEvent = USR_EVENT_TYPE_LIMIT;
// Speeds are in thousandths of normal, so 500 is half speed and 2000 double speed.
constexpr u32 kNormalSpeed = 1000;
// This is an operation number for uoctrl::Prohibits, not a command code: in the queue's codes 8 is
// MODMGR_PLAY and pause on is 11.
constexpr int kPauseOnUo = 8;
constexpr u32 kMenuCallPlaying = 24;  // p1 of the menu call's play event
// Play states of MogMgrGetPlayState.
constexpr u32 kPlaying = 2;
constexpr u32 kPaused = 3;
constexpr u32 kStill = 4;
constexpr u32 kTrickFirst = 5;
constexpr u32 kTrickLast = 8;
// Compared only with ModMgrGetRepeatMode; the equal value of kTrickFirst belongs to the play
// states, a separate numbering.
constexpr u32 kRepeatABSet = 5;  // ModMgrGetRepeatMode: A-B repeat running
// Host repeat values.
constexpr uintptr_t kRepeatOff = 0;
// Any parameter other than these two goes to UOCtrlRepeat as a mode of its own.
constexpr uintptr_t kRepeatTitle = 2;
// Play parameter bits.
constexpr uintptr_t kPlayActivatesButton = 1u << 0;
constexpr uintptr_t kPlayTogglesPause = 1u << 1;

// The result decides whether the event counts: eventmgrGenerateUO sends it only for result 0,
// reports a prohibition for 1 and drops it for anything else. An operation may therefore fill in
// its event before knowing whether it succeeded.
struct Outcome {
    i32 result;
    ZEBU_STATUS_EVENT event;
};

Outcome Quiet(i32 result) { return {result, {kNoStatusEvent, 0, 0, 0}}; }
Outcome Reporting(i32 result, u32 type, uintptr_t p1 = 0, uintptr_t p2 = 0) {
    return {result, {type, p1, p2, 0}};
}

// The mask is read under the playback-control semaphore, and the call's result is dropped because
// the initial 0 already covers a failed read.
bool PauseOnProhibited() {
    u64 mask = 0;  // a mask that cannot be read prohibits nothing
    (void)navcmd::UnderPlayCtrlSemaphore([&] { return PlayCtrlGetUOPMaskTable(&mask); });
    return uoctrl::Prohibits(mask, kPauseOnUo);
}

// Play means what the play state makes of it; codes other than play pass.
void RemapPlay(u32& code, uintptr_t& parameter) {
    // Both arguments are changed in place, so admission and execution see the new code. A play
    // state that no branch below names leaves the code at 8, which ends in ModMgrUOPPlay.
    if (code != MODMGR_PLAY) return;
    const u32 state = MogMgrGetPlayState();
    if (state == kStill) {
        // A running A-B repeat is ended before playback leaves the still; the pause branch does
        // the same.
        if (ModMgrGetRepeatMode() == kRepeatABSet) (void)UOCtrlRepeat(0);
        code = (ModMgrIsButtonSelected() == 1 && (parameter & kPlayActivatesButton)) ? MODMGR_ACTIVATE_BUTTON
                                                                                     : MODMGR_STILL_OFF;
    } else if (state >= kTrickFirst && state <= kTrickLast) {
        // Play during a trick state (5 to 8) means back to normal speed, not a fresh start of the
        // title.
        code = MODMGR_FORWARD_PLAY;
        parameter = kNormalSpeed;
    } else if (state == kPlaying) {
        // With a button selected, parameter 1 always activates it. Parameter 3 activates it in the
        // top menu or under a pop-up; elsewhere it pauses, unless the disc prohibits pause on, in
        // which case the button is activated after all.
        if (ModMgrIsButtonSelected() == 1 && (parameter & kPlayActivatesButton)) {
            if (!(parameter & kPlayTogglesPause) || ModMgrGetTitle() == kModMgrTopMenu ||
                ModMgrIsPopupOn() != 0)
                code = MODMGR_ACTIVATE_BUTTON;
            else
                code = PauseOnProhibited() ? MODMGR_ACTIVATE_BUTTON : MODMGR_PAUSE_ON;
        } else if (parameter & kPlayTogglesPause) {
            code = MODMGR_PAUSE_ON;
        } else {
            // Playing on at normal speed: ForwardPlay sends no status event if the rate is already
            // 1000.
            code = MODMGR_FORWARD_PLAY;
            parameter = kNormalSpeed;
        }
    } else if (state == kPaused) {
        if (ModMgrGetRepeatMode() == kRepeatABSet) (void)UOCtrlRepeat(0);
        code = MODMGR_PAUSE_OFF;
    }
}

bool InRange(u32 code, u32 first, u32 last) { return code >= first && code <= last; }

// The order of the tests matters: BD-J titles are decided before the stopped state is looked at,
// so that state narrows only the remaining types. The ranges are written in numbers of
// tagMODMGR_COMMAND and must follow any renumbering there.
bool Admitted(u32 code, u32 titleType, u32 state) {
    // Left out are play location (9), the button operations (17 to 28), the text subtitle style
    // (37) and the pop-up codes (39, 40).
    if (titleType == MODMGR_TITLE_BDJ_MOVIE)
        return InRange(code, 1, 8) || InRange(code, 10, 16) || InRange(code, 29, 36) || code == 38 ||
               code == 41;
    // As for a BD-J movie, but without chapter search (3), time search (4) and repeat (41).
    if (titleType == MODMGR_TITLE_BDJ_INTERACTIVE)
        return InRange(code, 1, 2) || InRange(code, 5, 8) || InRange(code, 10, 16) || InRange(code, 29, 36) ||
               code == 38;
    // This comes before the HDMV rules, so a stopped title takes only menu call, title search,
    // play, play location, stop and repeat, whichever HDMV type it has.
    if (state == MODMGR_STATE_STOPPED)
        return InRange(code, 1, 2) || code == 8 || code == 9 || code == 10 || code == 41;
    if (titleType == MODMGR_TITLE_HDMV_MOVIE) return true;
    if (titleType == MODMGR_TITLE_HDMV_INTERACTIVE) return code != 3 && code != 4 && code != 41;
    // Without a title of a known type only play and play location can start something.
    return code == 8 || code == 9;
}

Outcome Stop(const tagMODMGR_HANDLE& handle, u32 titleType, uintptr_t parameter) {
    const bool topMenu = ModMgrIsTopMenu() != 0;
    // Worked out before ModMgrUOPStop runs, because the stop may change the state it is read from.
    // It becomes p1 of the stopped event.
    const bool noResume =
        modmgr::IsBDJTitle(titleType) || modmgr::Read(handle.state) == MODMGR_STATE_STOPPED || topMenu;
    // In the top menu the host gets this notice ahead of the stop itself; a failure to send it is
    // logged and does not hold the stop back.
    if (topMenu && UsrSendProhibitedEvent(1, 0) != 0)
        AppLog("eventmgrGenerateUO: failed to send 'no resume' status event!");
    return Reporting(ModMgrUOPStop(static_cast<u32>(parameter)), USR_EVENT_STOPPED, noResume ? 1 : 0);
}

Outcome ForwardPlay(uintptr_t parameter) {
    const u32 speed = static_cast<u32>(parameter);
    // Two speeds are special: 0 pauses and 1 advances by a step. From 2 to 999 play is slow, above
    // 1000 fast, with the speed as p1: 500 gives a slow-forward event with 500.
    if (speed == 0) return Reporting(UOCtrlPauseOn(), USR_EVENT_PAUSED, 0);
    if (speed == 1) return Reporting(UOCtrlForwardPlay(1), USR_EVENT_STEP_FORWARD, 1);
    if (speed < kNormalSpeed) return Reporting(UOCtrlForwardPlay(speed), USR_EVENT_SLOW_FORWARD, speed);
    if (speed > kNormalSpeed) return Reporting(UOCtrlForwardPlay(speed), USR_EVENT_FAST_FORWARD, speed);
    // The rate has to be read before the command, which may itself set it to normal; the host is
    // told of playing only when the speed really changes.
    const bool alreadyNormal = PlayCtrlGetPlayRate() == static_cast<i32>(kNormalSpeed);
    const i32 result = UOCtrlForwardPlay(kNormalSpeed);
    return alreadyNormal ? Quiet(result) : Reporting(result, USR_EVENT_PLAYING, kNormalSpeed);
}

// Title repeat and the repeat of user-operation control exclude each other, so each branch
// switches off what it does not want. Results of switching off are ignored; only switching on can
// make the operation fail.
Outcome Repeat(uintptr_t parameter) {
    i32 result = 0;
    if (parameter == kRepeatOff) {
        (void)ModMgrUOPRepeatTitle(0);
        (void)UOCtrlRepeat(0);
    } else if (parameter == kRepeatTitle) {
        (void)UOCtrlRepeat(0);
        result = ModMgrUOPRepeatTitle(1);
    } else {
        (void)ModMgrUOPRepeatTitle(0);
        // Only the low byte selects the mode, while the event below carries the whole parameter
        // back to the host.
        result = UOCtrlRepeat(static_cast<u32>(parameter & 0xFF));
    }
    return Reporting(result, USR_EVENT_REPEAT, parameter);
}

Outcome Point(i32 (*operation)(u32*), uintptr_t direction) {
    u32 point = 0;
    const i32 result = operation(&point);
    // The point is counted from 0 and reported from 1: a skip that lands on point 4 sends p2 = 5.
    // Direction is 0 for next and 1 for previous or restart.
    return Reporting(result, USR_EVENT_CHAPTER_CHANGE, direction, static_cast<uintptr_t>(point) + 1);
}

// The operation of an admitted code; false for a code that has none.
bool Operate(const tagMODMGR_HANDLE& handle, u32 titleType, u32 code, uintptr_t parameter, Outcome& out) {
    // The narrowed value serves the plain numbers; play location must use the full parameter,
    // since a pointer would lose its upper half here on a 64-bit platform.
    const u32 value = static_cast<u32>(parameter);
    switch (code) {
        case MODMGR_MENU_CALL:
            out = Reporting(ModMgrUOPMenuCall(), USR_EVENT_PLAYING, kMenuCallPlaying);
            break;
        case MODMGR_TITLE_SEARCH:
            out = Reporting(ModMgrUOPTitleSearch(static_cast<i32>(value)), USR_EVENT_PLAYING);
            break;
        case MODMGR_CHAPTER_SEARCH:
            out = Reporting(UOCtrlChapterSearch(value), USR_EVENT_PLAYING);
            break;
        case MODMGR_TIME_SEARCH:
            out = Reporting(UOCtrlTimeSearch(value), USR_EVENT_PLAYING);
            break;
        case MODMGR_SKIP_TO_NEXT_POINT:
            out = Point(UOCtrlSkipToNextPoint, 0);
            break;
        case MODMGR_SKIP_TO_PREV_POINT:
            out = Point(UOCtrlSkipToPrevPoint, 1);
            break;
        case MODMGR_RESTART_POINT:
            out = Point(UOCtrlRestartPoint, 1);
            break;
        case MODMGR_PLAY:
            out = Reporting(ModMgrUOPPlay(), USR_EVENT_PLAYING);
            break;
        case MODMGR_PLAY_LOCATION:
            out = Reporting(ModMgrUOPPlayLocation(reinterpret_cast<tagMODMGR_LOCATION*>(parameter)),
                            USR_EVENT_PLAYING);
            break;
        case MODMGR_STOP:
            out = Stop(handle, titleType, parameter);
            break;
        case MODMGR_PAUSE_ON:
            out = Reporting(UOCtrlPauseOn(), USR_EVENT_PAUSED);
            break;
        case MODMGR_PAUSE_OFF:
            out = Reporting(UOCtrlPauseOff(), USR_EVENT_PLAYING);
            break;
        case MODMGR_STILL_OFF:
            out = Quiet(UOCtrlStillOff());
            break;
        case MODMGR_FORWARD_PLAY:
            out = ForwardPlay(parameter);
            break;
        case MODMGR_BACKWARD_PLAY:
            // Unlike forward play there is no special case for 0, 1 or 1000: exactly 1000
            // backwards is reported as fast.
            out = Reporting(UOCtrlBackwardPlay(value),
                            value < kNormalSpeed ? USR_EVENT_SLOW_BACKWARD : USR_EVENT_FAST_BACKWARD, value);
            break;
        case MODMGR_RESUME:
            out = Quiet(ModMgrUOPResume());
            break;
        case MODMGR_MOVE_UP_SELECTED_BUTTON:
            out = Quiet(UOCtrlMoveUpSelectedButton());
            break;
        case MODMGR_MOVE_DOWN_SELECTED_BUTTON:
            out = Quiet(UOCtrlMoveDownSelectedButton());
            break;
        case MODMGR_MOVE_LEFT_SELECTED_BUTTON:
            out = Quiet(UOCtrlMoveLeftSelectedButton());
            break;
        case MODMGR_MOVE_RIGHT_SELECTED_BUTTON:
            out = Quiet(UOCtrlMoveRightSelectedButton());
            break;
        case MODMGR_SELECT_BUTTON:
            out = Quiet(UOCtrlSelectButton(value));
            break;
        case MODMGR_ACTIVATE_BUTTON:
            out = Quiet(UOCtrlActivateButton());
            break;
        case MODMGR_SELECT_AND_ACTIVATE_BUTTON:
            out = Quiet(UOCtrlSelectAndActivateButton(value));
            break;
        case MODMGR_PRIMARY_AUDIO_CHANGE:
            out = Quiet(UOCtrlPrimaryAudioChange(value));
            break;
        case MODMGR_SECONDARY_AUDIO_CHANGE:
            out = Quiet(UOCtrlSecondaryAudioChange(value));
            break;
        case MODMGR_SECONDARY_AUDIO_ENABLE:
            out = Quiet(UOCtrlSecondaryAudioEnable(value));
            break;
        case MODMGR_SECONDARY_VIDEO_CHANGE:
            out = Quiet(UOCtrlSecondaryVideoChange(value));
            break;
        case MODMGR_SECONDARY_VIDEO_ENABLE:
            out = Quiet(UOCtrlSecondaryVideoEnable(value));
            break;
        case MODMGR_PG_TEXTST_CHANGE:
            out = Quiet(UOCtrlPGandSTChange(value));
            break;
        case MODMGR_PIP_PG_TEXTST_CHANGE:
            out = Quiet(UOCtrlPIPPGandSTChange(value));
            break;
        case MODMGR_PG_TEXTST_ENABLE:
            out = Quiet(UOCtrlPGandSTEnable(value));
            break;
        case MODMGR_TEXT_SUBTITLE_STYLE_CHANGE:
            out = Quiet(UOCtrlTextSubtitleStyleChange(value & 0xFF));
            break;
        case MODMGR_ANGLE_CHANGE:
            out = Quiet(UOCtrlAngleChange(value));
            break;
        case MODMGR_POPUP_ON:
            out = Quiet(UOCtrlPopUpOn());
            break;
        case MODMGR_POPUP_OFF:
            out = Quiet(UOCtrlPopUpOff());
            break;
        case MODMGR_REPEAT:
            out = Repeat(parameter);
            break;
        default:
            // `out` is left untouched, so the caller must not read it after false.
            return false;
    }
    return true;
}

}  // namespace

extern "C" {

i32 eventmgrGenerateUO(tagMODMGR_HANDLE* handle, u32 code, uintptr_t parameter) {
    if (!handle) {
        AppLog("eventmgrGenerateUO: NULL pointer!");
        return -1;
    }
    // Remapping has to precede admission, because the rules judge what play has become: play in a
    // paused title is tested as pause off (12), not as 8.
    RemapPlay(code, parameter);
    // Codes from 56 up are ignored quietly, with neither an event nor an error.
    if (code >= MODMGR_INVALID) return 0;
    const u32 titleType = modmgr::Read(handle->titleType);
    if (!Admitted(code, titleType, modmgr::Read(handle->state))) {
        (void)UsrSendProhibitedEvent(0, 0);
        return 0;
    }
    Outcome outcome{};
    if (!Operate(*handle, titleType, code, parameter, outcome)) {
        AppLog("eventmgrGenerateUO: failed to process UO %d!", static_cast<int>(code));
        return -1;
    }
    // A prohibition found while carrying out the operation is reported just like a refused
    // admission and also counts as done.
    if (outcome.result == 1) {
        (void)UsrSendProhibitedEvent(0, 0);
        return 0;
    }
    if (outcome.result != 0) {
        AppLog("eventmgrGenerateUO: failed to process UO %d!", static_cast<int>(code));
        return -1;
    }
    // The event follows a successful operation, so -1 from here means that the host was not told,
    // not that the operation was undone.
    if (outcome.event.type != kNoStatusEvent && UsrSendStatusEvent(outcome.event) != 0) {
        AppLog("eventmgrGenerateUO: failed to send status event!");
        return -1;
    }
    return 0;
}
}
