// The button commands of interactive-graphics control: selection moves,
// selection by number or with a page, activation and its completion,
// enabling and disabling buttons, the user time-out and the animation of the
// activated button, each under the engine state's rules.
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/ig/pbc_ig_send.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "util/log.h"

namespace {

constexpr u32 kPsrButton = 10;
constexpr u32 kPsrPage = 11;

bool Null(const tagPBC_HANDLE* handle, const char* fn) {
    if (handle) return false;
    AppLog("%s: NULL handle!\n", fn);
    return true;
}

// Selection and activation need a running presentation.
bool Navigable(const tagPBC_HANDLE* handle) {
    const u32 state = handle->engineState;
    return state == PBC_STATE_PLAYING || state == PBC_STATE_HELD;
}

int Navigate(tagPBC_HANDLE* handle, const char* fn, u32 command, uintptr_t argument = 0) {
    if (Null(handle, fn)) return -2;
    if (!Navigable(handle)) return pbcIGProhibited();
    return pbcIGSend(handle, fn, command, argument);
}

// Enabling and disabling change the menu, not the presentation: only a
// stopped engine has no menu to change.
int SetButtonEnabled(tagPBC_HANDLE* handle, const char* fn, u32 command, PbcParam button) {
    if (Null(handle, fn)) return -2;
    if (handle->engineState == PBC_STATE_STOPPED) {
        AppLog("%s: refused while stopped\n", fn);
        return -1;
    }
    return pbcIGSend(handle, fn, command, button);
}

int SendAlways(tagPBC_HANDLE* handle, const char* fn, u32 command, uintptr_t argument = 0) {
    if (Null(handle, fn)) return -2;
    return pbcIGSend(handle, fn, command, argument);
}

}  // namespace

int PbcIGSelectButtonPage(tagPBC_HANDLE* handle, PbcParam button, PbcParam page, PbcParam flags) {
    if (Null(handle, __func__)) return -2;
    if (handle->engineState == PBC_STATE_STOPPED) {
        // No decoder runs: the registers carry the choice to the next menu.
        PbcRegisterLock lock{*handle};
        (void)PbcRegSetPSR(kPsrButton, static_cast<u32>(button) & 0xFFFF);
        (void)PbcRegSetPSR(kPsrPage, static_cast<u32>(page) & 0xFF);
        return 0;
    }
    return pbcIGSend(handle, __func__, PBC_IG_SELECT_BUTTON_PAGE, button, static_cast<u32>(page),
                     static_cast<u8>(flags));
}

int PbcIGEnableButton(tagPBC_HANDLE* handle, PbcParam button, PbcParam, PbcParam) {
    return SetButtonEnabled(handle, __func__, PBC_IG_ENABLE_BUTTON, button);
}

int PbcIGDisableButton(tagPBC_HANDLE* handle, PbcParam button, PbcParam, PbcParam) {
    return SetButtonEnabled(handle, __func__, PBC_IG_DISABLE_BUTTON, button);
}

int PbcIGMoveUpSelectedButton(tagPBC_HANDLE* handle, PbcParam, PbcParam, PbcParam) {
    return Navigate(handle, __func__, PBC_IG_MOVE_UP);
}

int PbcIGMoveDownSelectedButton(tagPBC_HANDLE* handle, PbcParam, PbcParam, PbcParam) {
    return Navigate(handle, __func__, PBC_IG_MOVE_DOWN);
}

int PbcIGMoveLeftSelectedButton(tagPBC_HANDLE* handle, PbcParam, PbcParam, PbcParam) {
    return Navigate(handle, __func__, PBC_IG_MOVE_LEFT);
}

int PbcIGMoveRightSelectedButton(tagPBC_HANDLE* handle, PbcParam, PbcParam, PbcParam) {
    return Navigate(handle, __func__, PBC_IG_MOVE_RIGHT);
}

int PbcIGSelectButton(tagPBC_HANDLE* handle, PbcParam button, PbcParam kind, PbcParam) {
    if (Null(handle, __func__)) return -2;
    if (!Navigable(handle)) return pbcIGProhibited();
    // The decoder selects by the button's numeric value only.
    if (kind != 0) {
        AppLog("%s: Error in Numeric selection of button\n", __func__);
        return -1;
    }
    return pbcIGSend(handle, __func__, PBC_IG_SELECT_BUTTON, button);
}

int PbcIGActivateButton(tagPBC_HANDLE* handle, PbcParam, PbcParam, PbcParam) {
    return Navigate(handle, __func__, PBC_IG_ACTIVATE);
}

int PbcIGSelectAndActivateButton(tagPBC_HANDLE* handle, PbcParam button, PbcParam, PbcParam) {
    return Navigate(handle, __func__, PBC_IG_SELECT_AND_ACTIVATE, button);
}

// The activation record goes back to the decoder as the pointer it handed out.
int PbcIGActivateButtonComplete(tagPBC_HANDLE* handle, PbcParam activation, PbcParam, PbcParam) {
    return SendAlways(handle, __func__, PBC_IG_ACTIVATE_COMPLETE, activation);
}

int PbcIGResetUserTimeout(tagPBC_HANDLE* handle, PbcParam, PbcParam, PbcParam) {
    return SendAlways(handle, __func__, PBC_IG_RESET_USER_TIMEOUT);
}

int PbcIGAnimateActiveButton(tagPBC_HANDLE* handle, PbcParam activation, PbcParam, PbcParam) {
    return SendAlways(handle, __func__, PBC_IG_ANIMATE_ACTIVE_BUTTON, activation);
}
