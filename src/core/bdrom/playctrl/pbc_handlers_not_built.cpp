// The handlers of playback scenario, AV presentation, interactive-graphics
// control and playlist control that come with their own modules: until then
// each says so in the log and answers -1, which the engine returns to the
// command's caller.
#include "core/bdrom/playctrl/pbc_commands.h"
#include "util/not_built.h"

// Answers commands with a log entry and -1, doing no playback work. Each function has the engine's
// handler signature, so it can be called through the command table or directly by name, and
// RunCommand passes the -1 on unchanged as the message's result. The handlers share no state and
// need no order of calls. Their parameters are unnamed and unread, so a null handle or a stopped
// engine gets the same answer as a running one.
int PbcAvPresPauseOn(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresPauseOn", -1);
}
int PbcAvPresPauseOff(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresPauseOff", -1);
}
int PbcAvPresStillOn(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresStillOn", -1);
}
int PbcAvPresStillOff(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresStillOff", -1);
}
// The name in the log is a literal typed by hand, so renaming a handler means changing its string
// as well.
int PbcAvPresForwardPlay(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresForwardPlay", -1);
}
int PbcAvPresBackwardPlay(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresBackwardPlay", -1);
}
int PbcAvPresAudioChange(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresAudioChange", -1);
}
int PbcAvPresSecondaryAudioChange(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresSecondaryAudioChange", -1);
}
int PbcAvPresSecondaryAudioEnable(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresSecondaryAudioEnable", -1);
}
int PbcAvPresSecondaryVideoChange(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresSecondaryVideoChange", -1);
}
int PbcAvPresSecondaryVideoDisplay(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresSecondaryVideoDisplay", -1);
}
// Pop-up handling calls this by name as well. On a fixed-offset item with a stereoscopic subtitle,
// -1 makes EnterFixedOffset switch the base view off again and PbcIGPopUpOn return -1 before any
// menu command is sent.
int PbcAvPresSubtitleChange(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresSubtitleChange", -1);
}
int PbcAvPresSubtitleDisplay(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresSubtitleDisplay", -1);
}
int PbcAvPresPIPSubtitleChange(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresPIPSubtitleChange", -1);
}
int PbcAvPresPIPSubtitleValid(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresPIPSubtitleValid", -1);
}
int PbcAvPresSetAlignedSubtitle(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresSetAlignedSubtitle", -1);
}
int PbcAvPresAngleChange(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresAngleChange", -1);
}
int PbcAvPresIGChange(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresIGChange", -1);
}
int PbcAvPresTextSTStyleChange(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresTextSTStyleChange", -1);
}
// The -1 is a failure and not a number of styles, so a caller has to test for it before using the
// result as a count.
int PbcAvPresGetNumTextSTStyles(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresGetNumTextSTStyles", -1);
}
// No button or page register is written, even while the engine is stopped, so the choice is not
// carried to a later menu.
int PbcIGSelectButtonPage(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGSelectButtonPage", -1);
}
// Nothing is switched before the -1, so there is no base view or subtitle setting for the caller
// to put back.
int PbcIGPopUpOn(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) { return NotBuiltYet("PbcIGPopUpOn", -1); }
int PbcIGPopUpOff(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) { return NotBuiltYet("PbcIGPopUpOff", -1); }
int PbcIGEnableButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGEnableButton", -1);
}
int PbcIGDisableButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGDisableButton", -1);
}
// The -1 differs from a move refused through pbcIGProhibited, which sends the host an event and
// answers 0; here the host gets no such event.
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
// The kind argument is not looked at, so a numeric selection (kind 0) fails just like any other.
int PbcIGSelectButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGSelectButton", -1);
}
int PbcIGActivateButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGActivateButton", -1);
}
int PbcIGSelectAndActivateButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGSelectAndActivateButton", -1);
}
// The activation argument is dropped, so the decoder is not told that the activation has finished.
int PbcIGActivateButtonComplete(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGActivateButtonComplete", -1);
}
int PbcIGResetUserTimeout(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGResetUserTimeout", -1);
}
// A handler's name and parameter types must match its declaration exactly, and a program can link
// only one definition of it, so an entry here has to go when its module's own definition is linked
// in.
int PbcIGAnimateActiveButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGAnimateActiveButton", -1);
}

