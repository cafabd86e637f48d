// The handlers of playback scenario, AV presentation, interactive-graphics
// control and playlist control that come with their own modules: until then
// each says so in the log and answers -1, which the engine returns to the
// command's caller.
#include "core/bdrom/playctrl/pbc_commands.h"
#include "core/bdrom/playctrl/pbc_plcontrol_config.h"
#include "util/not_built.h"

int PbcPbScenarioPlayPLPI(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioPlayPLPI", -1);
}
int PbcPbScenarioLinkPI(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioLinkPI", -1);
}
int PbcPbScenarioPlayPLMark(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioPlayPLMark", -1);
}
int PbcPbScenarioLinkMark(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioLinkMark", -1);
}
int PbcPbScenarioPlayPLTime(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioPlayPLTime", -1);
}
int PbcPbScenarioLinkTime(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioLinkTime", -1);
}
int PbcPbScenarioSuspend(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioSuspend", -1);
}
int PbcPbScenarioResume(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioResume", -1);
}
int PbcPbScenarioHold(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioHold", -1);
}
int PbcPbScenarioContinue(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioContinue", -1);
}
int PbcPbScenarioSkipNext(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioSkipNext", -1);
}
int PbcPbScenarioSkipPrev(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioSkipPrev", -1);
}
int PbcPbScenarioRestartPoint(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioRestartPoint", -1);
}
int PbcPbScenarioRepeat(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioRepeat", -1);
}
int PbcPbScenarioStop(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioStop", -1);
}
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
int PbcAvPresGetNumTextSTStyles(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresGetNumTextSTStyles", -1);
}
int PbcAvPresVideoBB(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcAvPresVideoBB", -1);
}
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
int PbcIGSelectButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGSelectButton", -1);
}
int PbcIGActivateButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGActivateButton", -1);
}
int PbcIGSelectAndActivateButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGSelectAndActivateButton", -1);
}
int PbcIGActivateButtonComplete(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGActivateButtonComplete", -1);
}
int PbcIGResetUserTimeout(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGResetUserTimeout", -1);
}
int PbcIGAnimateActiveButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcIGAnimateActiveButton", -1);
}
int PbcPLCtrlBegStream(tagPBC_HANDLE*, tagPBC_STREAM_CONTEXT*, u32, u32) {
    return NotBuiltYet("PbcPLCtrlBegStream", -1);
}
int PbcPLCtrlEndStream(tagPBC_HANDLE*, tagPBC_STREAM_CONTEXT*, u32, u32) {
    return NotBuiltYet("PbcPLCtrlEndStream", -1);
}
int PbcPLCtrlPlaylistComplete(tagPBC_HANDLE*, u32, u16, u32) {
    return NotBuiltYet("PbcPLCtrlPlaylistComplete", -1);
}
int PbcPLCtrlPrefillComplete(tagPBC_HANDLE*, u32) { return NotBuiltYet("PbcPLCtrlPrefillComplete", -1); }
u32 PbcEnginePEiStrmCtrlCallback(void*, u64, void*) {
    return NotBuiltYet("PbcEnginePEiStrmCtrlCallback", static_cast<u32>(-1));
}

int PbcPLCtrlConfigSSOutputMode(tagPBC_HANDLE*, u8, u8) {
    return NotBuiltYet("PbcPLCtrlConfigSSOutputMode", -1);
}
int pbcplctrlConfigVideo(tagPBC_HANDLE*, u32, u16, u32) { return NotBuiltYet("pbcplctrlConfigVideo", -1); }
