// The PlayCtrl wrappers of the interactive-graphics commands (codes 37 to
// 50) and the button-sound wait (code 51). The button commands only queue:
// the graphics decoder's user never waits for the engine.
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/api/playctrl_command.h"

extern "C" {

// Posts each interactive-graphics request to the engine as one command, its arguments packed as
// plain numbers. Except for PlayCtrlPopUpOn and PlayCtrlWaitForSound, the calls return once the
// command is queued, so their 0 means that it was accepted, not that the button or page has
// changed. A missing engine or a refused post gives -1.
int PlayCtrlSelectButtonPage(u32 button, u32 page, u32 flags) {
    return PlayCtrlQueued(__func__, PBC_CMD_SELECT_BUTTON_PAGE, button, page, flags & 0xFF);
}

int PlayCtrlPopUpOn() { return PlayCtrlWaited(__func__, PBC_CMD_POPUP_ON); }
int PlayCtrlPopUpOff() { return PlayCtrlQueued(__func__, PBC_CMD_POPUP_OFF); }
int PlayCtrlEnableButton(u32 button) { return PlayCtrlQueued(__func__, PBC_CMD_ENABLE_BUTTON, button); }
int PlayCtrlDisableButton(u32 button) { return PlayCtrlQueued(__func__, PBC_CMD_DISABLE_BUTTON, button); }
int PlayCtrlMoveUpSelectedButton() { return PlayCtrlQueued(__func__, PBC_CMD_MOVE_UP); }
int PlayCtrlMoveDownSelectedButton() { return PlayCtrlQueued(__func__, PBC_CMD_MOVE_DOWN); }
int PlayCtrlMoveLeftSelectedButton() { return PlayCtrlQueued(__func__, PBC_CMD_MOVE_LEFT); }
int PlayCtrlMoveRightSelectedButton() { return PlayCtrlQueued(__func__, PBC_CMD_MOVE_RIGHT); }
int PlayCtrlSelectButtonNumber(u32 button) { return PlayCtrlQueued(__func__, PBC_CMD_SELECT_BUTTON, button); }
int PlayCtrlActivateButton() { return PlayCtrlQueued(__func__, PBC_CMD_ACTIVATE_BUTTON); }

int PlayCtrlSelectAndActivateButtonNumber(u32 button) {
    return PlayCtrlQueued(__func__, PBC_CMD_SELECT_AND_ACTIVATE_BUTTON, button);
}

int PlayCtrlActivateButtonComplete(void* activation) {
    // The activation travels as a bare address and the call can return before the handler runs, so
    // the object must outlive this call.
    return PlayCtrlQueued(__func__, PBC_CMD_ACTIVATE_BUTTON_COMPLETE, PlayCtrlPointerParam(activation));
}

int PlayCtrlResetUserTimeout() { return PlayCtrlQueued(__func__, PBC_CMD_RESET_USER_TIMEOUT); }

int PlayCtrlWaitForSound(u32 soundId) {
    // The sound number is cut to its low byte, so 0x105 waits for sound 5.
    return PlayCtrlWaited(__func__, PBC_CMD_WAIT_FOR_SOUND, soundId & 0xFF);
}
}
