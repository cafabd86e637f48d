// Not built yet: interactive-graphics control.
// Each stub logs "<name>: not built yet" and answers -1; the module that
// builds a function deletes its stub here (and this file with the last).
#include "core/bdrom/playctrl/pbc_avpres.h"
#include "core/bdrom/playctrl/pbc_commands.h"
#include "core/bdrom/playctrl/pbc_ig.h"
#include "util/not_built.h"

// Answers every interactive-graphics command with one log line and -1, having done no work. The
// parameters are left unnamed because no body reads them, so neither the handle nor a PbcParam can
// change the result. The button and pop-up commands share one signature, the handle and three
// PbcParam values. Since no state is kept, the calls need no order and none affects the next.
int PbcIGSelectButtonPage(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGSelectButtonPage", -1);
}
int PbcIGPopUpOn(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) { return NotBuiltYet("PbcIGPopUpOn", -1); }
int PbcIGPopUpOff(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) { return NotBuiltYet("PbcIGPopUpOff", -1); }
int PbcIGEnableButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGEnableButton", -1);
}
int PbcIGDisableButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGDisableButton", -1);
}
int PbcIGMoveUpSelectedButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGMoveUpSelectedButton", -1);
}
int PbcIGMoveDownSelectedButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGMoveDownSelectedButton", -1);
}
int PbcIGMoveLeftSelectedButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGMoveLeftSelectedButton", -1);
}
int PbcIGMoveRightSelectedButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGMoveRightSelectedButton", -1);
}
// The result does not depend on the arguments: PbcIGSelectButton(handle, 3, 0, 0) and the same
// call with a null handle both log the name and return -1.
int PbcIGSelectButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGSelectButton", -1);
}
int PbcIGActivateButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGActivateButton", -1);
}
int PbcIGSelectAndActivateButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGSelectAndActivateButton", -1);
}
// Keeps no record of an earlier PbcIGActivateButton, so it answers -1 whether or not an activation
// came before it.
int PbcIGActivateButtonComplete(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGActivateButtonComplete", -1);
}
int PbcIGResetUserTimeout(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGResetUserTimeout", -1);
}
int PbcIGAnimateActiveButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGAnimateActiveButton", -1);
}
int PbcIGPopUpRestoreSSSettings(tagPBC_HANDLE*) { return NotBuiltYet("PbcIGPopUpRestoreSSSettings", -1); }
