// User-operation control: the gate between a user's request and playback
// control. Each member reads the user-operation mask under the
// playback-control semaphore, refuses what the disc prohibits (telling a
// running BD-J application which operation it was) and otherwise makes one
// playback-control call. Runs on "ModMgrTask".
//
// Results: 0 carried out, 1 prohibited, -1 failure.
#pragma once

#include "util/types.h"

extern "C" {

i32 UOCtrlChapterSearch(u32 chapter);
i32 UOCtrlTimeSearch(u32 seconds);
i32 UOCtrlSkipToNextPoint(u32* point);
i32 UOCtrlSkipToPrevPoint(u32* point);
i32 UOCtrlRestartPoint(u32* point);
i32 UOCtrlStop(void);
i32 UOCtrlPauseOn(void);
i32 UOCtrlPauseOff(void);
i32 UOCtrlStillOff(void);
i32 UOCtrlForwardPlay(u32 speed);
i32 UOCtrlBackwardPlay(u32 speed);
i32 UOCtrlMoveUpSelectedButton(void);
i32 UOCtrlMoveDownSelectedButton(void);
i32 UOCtrlMoveLeftSelectedButton(void);
i32 UOCtrlMoveRightSelectedButton(void);
i32 UOCtrlSelectButton(u32 button);
i32 UOCtrlActivateButton(void);
i32 UOCtrlSelectAndActivateButton(u32 button);
i32 UOCtrlPrimaryAudioChange(u32 stream);
i32 UOCtrlAngleChange(u32 angle);
i32 UOCtrlPopUpOn(void);
i32 UOCtrlPopUpOff(void);
i32 UOCtrlPGandSTEnable(u32 on);
i32 UOCtrlPGandSTChange(u32 stream);
i32 UOCtrlSecondaryVideoEnable(u32 on);
i32 UOCtrlSecondaryVideoChange(u32 stream);
i32 UOCtrlSecondaryAudioEnable(u32 on);
i32 UOCtrlSecondaryAudioChange(u32 stream);
i32 UOCtrlPIPPGandSTChange(u32 entry);
i32 UOCtrlTextSubtitleStyleChange(u32 style);
i32 UOCtrlRepeat(u32 value);
}
