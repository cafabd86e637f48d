// The engine command codes (0 to 52) and the handlers the engine task runs
// for them, with the stream, playlist and prefill handlers of playlist
// control. Every handler runs on "PbcEngineTask" as handler(handle, p1, p2,
// p3); parameters are pointer-sized, for the commands that pass a pointer.
#pragma once

#include <cstdint>

#include "core/bdrom/playctrl/engine/pbc_handle.h"

using PbcParam = uintptr_t;
using PBC_COMMAND_HANDLER = int (*)(tagPBC_HANDLE* handle, PbcParam p1, PbcParam p2, PbcParam p3);

inline constexpr u32 kPbcCommandCount = 53;

enum PBC_COMMAND : u32 {
    PBC_CMD_PLAY_PL_PLAYITEM = 0,
    PBC_CMD_LINK_PLAYITEM = 1,
    PBC_CMD_PLAY_PL_MARK = 2,
    PBC_CMD_LINK_MARK = 3,
    PBC_CMD_PLAY_PL_TIME = 4,
    PBC_CMD_TIME_SEARCH = 5,
    PBC_CMD_SUSPEND = 6,
    PBC_CMD_RESUME = 7,
    PBC_CMD_HOLD = 8,
    PBC_CMD_CONTINUE = 9,
    PBC_CMD_SKIP_NEXT = 10,
    PBC_CMD_SKIP_PREV = 11,
    PBC_CMD_RESTART_POINT = 12,
    PBC_CMD_SET_REPEAT = 13,
    PBC_CMD_NONE = 14,
    PBC_CMD_STOP = 15,
    PBC_CMD_PAUSE_ON = 16,
    PBC_CMD_PAUSE_OFF = 17,
    PBC_CMD_STILL_ON = 18,
    PBC_CMD_STILL_OFF = 19,
    PBC_CMD_FORWARD_PLAY = 20,
    PBC_CMD_BACKWARD_PLAY = 21,
    PBC_CMD_AUDIO_CHANGE = 22,
    PBC_CMD_SECONDARY_AUDIO_CHANGE = 23,
    PBC_CMD_SECONDARY_AUDIO_ENABLE = 24,
    PBC_CMD_SECONDARY_VIDEO_CHANGE = 25,
    PBC_CMD_SECONDARY_VIDEO_DISPLAY = 26,
    PBC_CMD_SUBTITLE_CHANGE = 27,
    PBC_CMD_SUBTITLE_DISPLAY = 28,
    PBC_CMD_PIP_SUBTITLE_CHANGE = 29,
    PBC_CMD_PIP_SUBTITLE_VALID = 30,
    PBC_CMD_SET_ALIGNED_SUBTITLE = 31,
    PBC_CMD_ANGLE_CHANGE = 32,
    PBC_CMD_IG_CHANGE = 33,
    PBC_CMD_TEXTST_STYLE_CHANGE = 34,
    PBC_CMD_GET_NUM_TEXTST_STYLES = 35,
    PBC_CMD_VIDEO_BB = 36,
    PBC_CMD_SELECT_BUTTON_PAGE = 37,
    PBC_CMD_POPUP_ON = 38,
    PBC_CMD_POPUP_OFF = 39,
    PBC_CMD_ENABLE_BUTTON = 40,
    PBC_CMD_DISABLE_BUTTON = 41,
    PBC_CMD_MOVE_UP = 42,
    PBC_CMD_MOVE_DOWN = 43,
    PBC_CMD_MOVE_LEFT = 44,
    PBC_CMD_MOVE_RIGHT = 45,
    PBC_CMD_SELECT_BUTTON = 46,
    PBC_CMD_ACTIVATE_BUTTON = 47,
    PBC_CMD_SELECT_AND_ACTIVATE_BUTTON = 48,
    PBC_CMD_ACTIVATE_BUTTON_COMPLETE = 49,
    PBC_CMD_RESET_USER_TIMEOUT = 50,
    PBC_CMD_WAIT_FOR_SOUND = 51,
    PBC_CMD_ANIMATE_ACTIVE_BUTTON = 52,
};

// ---- command handlers of the playback scenario, AV presentation and IG control --------

int PbcPbScenarioPlayPLPI(tagPBC_HANDLE*, PbcParam playlist, PbcParam playItem, PbcParam);
int PbcPbScenarioLinkPI(tagPBC_HANDLE*, PbcParam playItem, PbcParam, PbcParam);
int PbcPbScenarioPlayPLMark(tagPBC_HANDLE*, PbcParam playlist, PbcParam mark, PbcParam markKind);
int PbcPbScenarioLinkMark(tagPBC_HANDLE*, PbcParam mark, PbcParam markKind, PbcParam repeatJump);
int PbcPbScenarioPlayPLTime(tagPBC_HANDLE*, PbcParam playlist, PbcParam ticks, PbcParam timeSearch);
int PbcPbScenarioLinkTime(tagPBC_HANDLE*, PbcParam ticks, PbcParam timeSearch, PbcParam);
int PbcPbScenarioSuspend(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam);
int PbcPbScenarioResume(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam);
int PbcPbScenarioHold(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam);
int PbcPbScenarioContinue(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam);
int PbcPbScenarioSkipNext(tagPBC_HANDLE*, PbcParam result, PbcParam markTypes, PbcParam);
int PbcPbScenarioSkipPrev(tagPBC_HANDLE*, PbcParam result, PbcParam markTypes, PbcParam);
int PbcPbScenarioRestartPoint(tagPBC_HANDLE*, PbcParam result, PbcParam markTypes, PbcParam);
int PbcPbScenarioRepeat(tagPBC_HANDLE*, PbcParam mode, PbcParam, PbcParam);
int PbcPbScenarioStop(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam);
int PbcAvPresPauseOn(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam);
int PbcAvPresPauseOff(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam);
int PbcAvPresStillOn(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam);
int PbcAvPresStillOff(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam);
int PbcAvPresForwardPlay(tagPBC_HANDLE*, PbcParam speed, PbcParam, PbcParam);
int PbcAvPresBackwardPlay(tagPBC_HANDLE*, PbcParam speed, PbcParam, PbcParam);
int PbcAvPresAudioChange(tagPBC_HANDLE*, PbcParam stream, PbcParam, PbcParam);
int PbcAvPresSecondaryAudioChange(tagPBC_HANDLE*, PbcParam stream, PbcParam, PbcParam);
int PbcAvPresSecondaryAudioEnable(tagPBC_HANDLE*, PbcParam on, PbcParam, PbcParam);
int PbcAvPresSecondaryVideoChange(tagPBC_HANDLE*, PbcParam stream, PbcParam asynchronous, PbcParam);
int PbcAvPresSecondaryVideoDisplay(tagPBC_HANDLE*, PbcParam on, PbcParam, PbcParam);
int PbcAvPresSubtitleChange(tagPBC_HANDLE*, PbcParam stream, PbcParam alignment, PbcParam force);
int PbcAvPresSubtitleDisplay(tagPBC_HANDLE*, PbcParam on, PbcParam, PbcParam);
int PbcAvPresPIPSubtitleChange(tagPBC_HANDLE*, PbcParam stream, PbcParam, PbcParam);
int PbcAvPresPIPSubtitleValid(tagPBC_HANDLE*, PbcParam on, PbcParam, PbcParam);
int PbcAvPresSetAlignedSubtitle(tagPBC_HANDLE*, PbcParam mode, PbcParam, PbcParam);
int PbcAvPresAngleChange(tagPBC_HANDLE*, PbcParam angle, PbcParam, PbcParam);
int PbcAvPresIGChange(tagPBC_HANDLE*, PbcParam stream, PbcParam, PbcParam);
int PbcAvPresTextSTStyleChange(tagPBC_HANDLE*, PbcParam style, PbcParam, PbcParam);
int PbcAvPresGetNumTextSTStyles(tagPBC_HANDLE*, PbcParam answer, PbcParam, PbcParam);
int PbcAvPresVideoBB(tagPBC_HANDLE*, PbcParam on, PbcParam requester, PbcParam);
int PbcIGSelectButtonPage(tagPBC_HANDLE*, PbcParam button, PbcParam page, PbcParam flags);
int PbcIGPopUpOn(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam);
int PbcIGPopUpOff(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam);
int PbcIGEnableButton(tagPBC_HANDLE*, PbcParam button, PbcParam, PbcParam);
int PbcIGDisableButton(tagPBC_HANDLE*, PbcParam button, PbcParam, PbcParam);
int PbcIGMoveUpSelectedButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam);
int PbcIGMoveDownSelectedButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam);
int PbcIGMoveLeftSelectedButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam);
int PbcIGMoveRightSelectedButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam);
int PbcIGSelectButton(tagPBC_HANDLE*, PbcParam button, PbcParam, PbcParam);
int PbcIGActivateButton(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam);
int PbcIGSelectAndActivateButton(tagPBC_HANDLE*, PbcParam button, PbcParam, PbcParam);
int PbcIGActivateButtonComplete(tagPBC_HANDLE*, PbcParam activation, PbcParam, PbcParam);
int PbcIGResetUserTimeout(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam);
int PbcIGAnimateActiveButton(tagPBC_HANDLE*, PbcParam activation, PbcParam, PbcParam);

// ---- playlist control: stream messages, playlist end and prefill ----------------------

int PbcPLCtrlBegStream(tagPBC_HANDLE*, tagPBC_STREAM_CONTEXT* context, u32 input, u32 retry);
int PbcPLCtrlEndStream(tagPBC_HANDLE*, tagPBC_STREAM_CONTEXT* context, u32 input, u32 retry);
int PbcPLCtrlPlaylistComplete(tagPBC_HANDLE*, u32 reason, u16 playItem, u32 time);
int PbcPLCtrlPrefillComplete(tagPBC_HANDLE*, u32 input);

// The presentation engine's event callback, registered by the engine in the
// shape the presentation engine calls (context, event, data). It runs on the
// presentation engine's tasks and never waits for room in the engine queue.
//
// Decisions recorded here:
// - An event code means what its raiser says it means; where this callback's
//   action was written for another meaning, the action stays with the code.
//   0x100 (the graphics composition became invalid) ends the page's
//   user-operation mask; 0x2000 (the button selection timed out) restores the
//   stereoscopic settings as a closed pop-up does; 0x80000 (a repeated
//   presentation start) marks the secondary video as presenting when its
//   flag is set; 0x400000 (a sound stopped) is reported as the sound-start
//   event and 0x800000 (a sound closed) as the sound-end event.
// - The event data are the raisers' records, read by their fields. The
//   decode-done and presentation-start records carry the clip's stream
//   context beside the decoder's word, which cannot hold a pointer here.
u32 PbcEnginePEiStrmCtrlCallback(void* handle, u64 event, void* data);
