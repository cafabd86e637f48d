// Entry points of the module manager whose own module is not built yet.
#include "core/bdrom/modmgr/uoctrl.h"
#include "util/not_built.h"

extern "C" {
// Every user operation on playback, menu buttons and stream selection gets -1 through NotBuiltYet,
// together with the name of the function called. Arguments are not read or range-checked, so a
// valid chapter and an impossible one get the same answer. No function calls another and no state
// is kept, so a refused operation leaves nothing to undo.
i32 UOCtrlChapterSearch(u32) { return NotBuiltYet<i32>("UOCtrlChapterSearch", -1); }
i32 UOCtrlTimeSearch(u32) { return NotBuiltYet<i32>("UOCtrlTimeSearch", -1); }
// The u32 behind the pointer is not written, so a caller must test the result before using it.
// This also holds for UOCtrlSkipToPrevPoint and UOCtrlRestartPoint.
i32 UOCtrlSkipToNextPoint(u32*) { return NotBuiltYet<i32>("UOCtrlSkipToNextPoint", -1); }
i32 UOCtrlSkipToPrevPoint(u32*) { return NotBuiltYet<i32>("UOCtrlSkipToPrevPoint", -1); }
i32 UOCtrlRestartPoint(u32*) { return NotBuiltYet<i32>("UOCtrlRestartPoint", -1); }
i32 UOCtrlStop(void) { return NotBuiltYet<i32>("UOCtrlStop", -1); }
// On and off are separate functions here, as with the pop-up menu below, while the Enable
// functions carry the choice in their u32.
i32 UOCtrlPauseOn(void) { return NotBuiltYet<i32>("UOCtrlPauseOn", -1); }
i32 UOCtrlPauseOff(void) { return NotBuiltYet<i32>("UOCtrlPauseOff", -1); }
i32 UOCtrlStillOff(void) { return NotBuiltYet<i32>("UOCtrlStillOff", -1); }
i32 UOCtrlForwardPlay(u32) { return NotBuiltYet<i32>("UOCtrlForwardPlay", -1); }
i32 UOCtrlBackwardPlay(u32) { return NotBuiltYet<i32>("UOCtrlBackwardPlay", -1); }
i32 UOCtrlMoveUpSelectedButton(void) { return NotBuiltYet<i32>("UOCtrlMoveUpSelectedButton", -1); }
i32 UOCtrlMoveDownSelectedButton(void) { return NotBuiltYet<i32>("UOCtrlMoveDownSelectedButton", -1); }
i32 UOCtrlMoveLeftSelectedButton(void) { return NotBuiltYet<i32>("UOCtrlMoveLeftSelectedButton", -1); }
i32 UOCtrlMoveRightSelectedButton(void) { return NotBuiltYet<i32>("UOCtrlMoveRightSelectedButton", -1); }
i32 UOCtrlSelectButton(u32) { return NotBuiltYet<i32>("UOCtrlSelectButton", -1); }
i32 UOCtrlActivateButton(void) { return NotBuiltYet<i32>("UOCtrlActivateButton", -1); }
// Does not go through UOCtrlSelectButton and UOCtrlActivateButton, so one call gives one refusal
// under its own name and never a selection without its activation.
i32 UOCtrlSelectAndActivateButton(u32) { return NotBuiltYet<i32>("UOCtrlSelectAndActivateButton", -1); }
i32 UOCtrlPrimaryAudioChange(u32) { return NotBuiltYet<i32>("UOCtrlPrimaryAudioChange", -1); }
i32 UOCtrlAngleChange(u32) { return NotBuiltYet<i32>("UOCtrlAngleChange", -1); }
i32 UOCtrlPopUpOn(void) { return NotBuiltYet<i32>("UOCtrlPopUpOn", -1); }
i32 UOCtrlPopUpOff(void) { return NotBuiltYet<i32>("UOCtrlPopUpOff", -1); }
// Switching off is answered with -1 just like switching on, so a caller cannot take the value it
// asked for as the new state. The same goes for the secondary video and secondary audio switches.
i32 UOCtrlPGandSTEnable(u32) { return NotBuiltYet<i32>("UOCtrlPGandSTEnable", -1); }
i32 UOCtrlPGandSTChange(u32) { return NotBuiltYet<i32>("UOCtrlPGandSTChange", -1); }
i32 UOCtrlSecondaryVideoEnable(u32) { return NotBuiltYet<i32>("UOCtrlSecondaryVideoEnable", -1); }
i32 UOCtrlSecondaryVideoChange(u32) { return NotBuiltYet<i32>("UOCtrlSecondaryVideoChange", -1); }
i32 UOCtrlSecondaryAudioEnable(u32) { return NotBuiltYet<i32>("UOCtrlSecondaryAudioEnable", -1); }
i32 UOCtrlSecondaryAudioChange(u32) { return NotBuiltYet<i32>("UOCtrlSecondaryAudioChange", -1); }
i32 UOCtrlPIPPGandSTChange(u32) { return NotBuiltYet<i32>("UOCtrlPIPPGandSTChange", -1); }
i32 UOCtrlTextSubtitleStyleChange(u32) { return NotBuiltYet<i32>("UOCtrlTextSubtitleStyleChange", -1); }
i32 UOCtrlRepeat(u32) { return NotBuiltYet<i32>("UOCtrlRepeat", -1); }
}
