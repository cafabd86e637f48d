// The translation tables between the module manager's command codes and the
// BD-J module's codes: a user key to the key code of the BD-J key event
// model, and a BD-J callback event to the command the module manager posts.
// Pure lookups: GetModMgrEventType runs on the BD-J module's thread.
#include "core/bdrom/modmgr/eventmgr/eventmgr.h"

namespace {

// The platform's standard key codes, HAVi remote-control codes and BD-J's own.
constexpr u32 kKeyEnter = 10;
constexpr u32 kKeyPause = 19;
constexpr u32 kKeyLeft = 37;
constexpr u32 kKeyUp = 38;
constexpr u32 kKeyRight = 39;
constexpr u32 kKeyDown = 40;
constexpr u32 kKeyDigit0 = 48;
constexpr u32 kKeyDigit9 = 57;
constexpr u32 kKeyColour0 = 403;  // 403-406: the four coloured keys
constexpr u32 kKeyRewind = 412;
constexpr u32 kKeyStop = 413;
constexpr u32 kKeyPlay = 415;
constexpr u32 kKeyFastForward = 417;
constexpr u32 kKeyTrackPrev = 424;
constexpr u32 kKeyTrackNext = 425;
constexpr u32 kKeyPopUpMenu = 461;
constexpr u32 kKeyStillOff = 462;
constexpr u32 kKeySecondaryAudio = 463;
constexpr u32 kKeySecondaryVideo = 464;
constexpr u32 kKeyPGTextST = 465;
constexpr u32 kColourKeys = 4;

}  // namespace

extern "C" {

u32 MapToBDJNumericKey(int digit) {
    if (digit < 0) return kKeyDigit0;  // only digits 0-9 exist; a negative one is none of them
    return digit >= 9 ? kKeyDigit9 : kKeyDigit0 + static_cast<u32>(digit);
}

u32 GetBDJEventType(tagMODMGR_COMMAND code, u32 parameter) {
    switch (code) {
        case MODMGR_SKIP_TO_NEXT_POINT:
            return kKeyTrackNext;
        case MODMGR_SKIP_TO_PREV_POINT:
        case MODMGR_RESTART_POINT:
            return kKeyTrackPrev;
        case MODMGR_PLAY:
            return kKeyPlay;
        case MODMGR_STOP:
            return kKeyStop;
        case MODMGR_PAUSE_ON:
        case MODMGR_PAUSE_OFF:
            return kKeyPause;
        case MODMGR_STILL_OFF:
            return kKeyStillOff;
        case MODMGR_FORWARD_PLAY:
            return kKeyFastForward;
        case MODMGR_BACKWARD_PLAY:
            return kKeyRewind;
        case MODMGR_MOVE_UP_SELECTED_BUTTON:
        case MODMGR_UP_RELEASE:
            return kKeyUp;
        case MODMGR_MOVE_DOWN_SELECTED_BUTTON:
        case MODMGR_DOWN_RELEASE:
            return kKeyDown;
        case MODMGR_MOVE_LEFT_SELECTED_BUTTON:
        case MODMGR_LEFT_RELEASE:
            return kKeyLeft;
        case MODMGR_MOVE_RIGHT_SELECTED_BUTTON:
        case MODMGR_RIGHT_RELEASE:
            return kKeyRight;
        case MODMGR_ACTIVATE_BUTTON:
        case MODMGR_ACTIVATE_RELEASE:
            return kKeyEnter;
        case MODMGR_SELECT_AND_ACTIVATE_BUTTON:
            return MapToBDJNumericKey(static_cast<int>(parameter % 10));
        case MODMGR_SECONDARY_AUDIO_ENABLE:
            return kKeySecondaryAudio;
        case MODMGR_SECONDARY_VIDEO_ENABLE:
            return kKeySecondaryVideo;
        case MODMGR_PG_TEXTST_ENABLE:
            return kKeyPGTextST;
        case MODMGR_POPUP_ON:
        case MODMGR_POPUP_OFF:
        case MODMGR_POPUP_RELEASE:
            return kKeyPopUpMenu;
        case MODMGR_COLOUR_KEY:
        case MODMGR_COLOUR_KEY_RELEASE:
            return parameter < kColourKeys ? kKeyColour0 + parameter : 0;
        default:
            return 0;
    }
}

tagMODMGR_COMMAND GetModMgrEventType(BDJ_CallbackEvent event) {
    switch (event) {
        case BDJ_CB_TITLE_CHANGE:
            return MODMGR_BDJ_TITLECHANGE;
        case BDJ_CB_TITLE_END:
            return MODMGR_BDJ_TITLE_END;
        case BDJ_CB_SPLASH:
            return MODMGR_BDJ_SPLASH;
        default:
            return MODMGR_INVALID;
    }
}
}
