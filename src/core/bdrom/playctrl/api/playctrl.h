// The exported interface of BD-ROM playback control: creation and deletion
// of the one engine instance, the callers' synchronization semaphore, and the
// command wrappers that post engine commands to "PbcEngineTask".
//
// Every function acts on the process-wide handle; without one it logs
// "<name>: playback control engine not created!" and fails. Commands that
// wait return their handler's result (a failure as -1; the playlist starters
// pass -5 through); the others return 0 once the command is queued.
#pragma once

#include "core/bdrom/playctrl/engine/pbc_handle.h"

extern "C" {

int PlayCtrlCreate(void* drHandle, void* peHandle, PBC_EVENT_CALLBACK eventCallback, void* eventContext);
int PlayCtrlDelete();
int PlayCtrlTakeSemaphore();
int PlayCtrlGiveSemaphore();

// ---- playback scenario -------------------------------------------------------------
int PlayCtrlPlayPLPlayItem(u32 playlist, u32 playItem);
int PlayCtrlLinkPlayItem(u32 playItem);
int PlayCtrlPlayPLMark(u32 playlist, u32 mark, u32 markKind);
int PlayCtrlLinkMark(u32 mark, u32 markKind);
int PlayCtrlPlayPLTimeInTicks(u32 playlist, u32 ticks, u32 timeSearch);
int PlayCtrlPlayPLTime(u32 playlist, u32 seconds, u32 timeSearch);
int PlayCtrlTimeSearchInTicks(u32 ticks, u32 timeSearch);
int PlayCtrlTimeSearch(u32 seconds, u32 timeSearch);
int PlayCtrlSuspend();
int PlayCtrlResume();
int PlayCtrlHold();
int PlayCtrlContinue();
// result may be null; markTypes is a mask of mark types (low byte).
int PlayCtrlSkipToNextPoint(u32* result, u32 markTypes);
int PlayCtrlSkipToPrevPoint(u32* result, u32 markTypes);
int PlayCtrlRestartPoint(u32* result, u32 markTypes);
int PlayCtrlSetRepeat(u32 mode);
int PlayCtrlStop();

// ---- AV presentation ---------------------------------------------------------------
int PlayCtrlPauseOn();
int PlayCtrlPauseOff();
int PlayCtrlStillOn();
int PlayCtrlStillOff();
int PlayCtrlForwardPlay(u32 speed);
int PlayCtrlBackwardPlay(u32 speed);
int PlayCtrlAudioChange(u32 stream);
int PlayCtrlSecondaryAudioChange(u32 stream);
int PlayCtrlSecondaryAudioEnableDisable(u32 on);
int PlayCtrlSecondaryVideoChange(u32 stream);
int PlayCtrlStartAsyncPiP();
int PlayCtrlStopAsyncPiP();
int PlayCtrlSecondaryVideoEnableDisable(u32 on);
int PlayCtrlSubtitleChange(u32 stream);
int PlayCtrlSubtitleDisplayOn();
int PlayCtrlSubtitleDisplayOff();
int PlayCtrlPIPSubtitleChange(u32 stream);
int PlayCtrlPIPSubtitleValid(u32 on);
int PlayCtrlSetAlignedSubtitle(u32 mode);
int PlayCtrlAngleChange(u32 angle);
int PlayCtrlIGChange(u32 stream);
int PlayCtrlTextSubtitleStyleChange(u32 style);
// The number of text-subtitle styles; 0 when the command failed, 65535
// without an engine.
u32 PlayCtrlGetNumberOfTextSubtitleStyles();
int PlayCtrlVPCSetStereoVideoBB(u32 on);

// ---- interactive graphics ----------------------------------------------------------
int PlayCtrlSelectButtonPage(u32 button, u32 page, u32 flags);
int PlayCtrlPopUpOn();
int PlayCtrlPopUpOff();
int PlayCtrlEnableButton(u32 button);
int PlayCtrlDisableButton(u32 button);
int PlayCtrlMoveUpSelectedButton();
int PlayCtrlMoveDownSelectedButton();
int PlayCtrlMoveLeftSelectedButton();
int PlayCtrlMoveRightSelectedButton();
int PlayCtrlSelectButtonNumber(u32 button);
int PlayCtrlActivateButton();
int PlayCtrlSelectAndActivateButtonNumber(u32 button);
int PlayCtrlActivateButtonComplete(void* activation);
int PlayCtrlResetUserTimeout();
int PlayCtrlWaitForSound(u32 soundId);
}
