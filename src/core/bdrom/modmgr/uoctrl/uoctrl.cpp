// The user-operation members: each is its row (operation number, failure
// line) and its playback-control call run through the common sequence.
#include "core/bdrom/modmgr/uoctrl/uoctrl.h"

#include "core/bdrom/modmgr/uoctrl/uoctrl_gate.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "util/log.h"

namespace {

using uoctrl::DoneIf;
using uoctrl::Operation;
using uoctrl::Outcome;
using uoctrl::Run;

constexpr u32 kEntryMarks = 1;  // the mark-type mask of chapters
constexpr u32 kTicksPerSecond = 45000;
constexpr u8 kBrowsableSlideShow = 3;
constexpr u32 kNormalSpeed = 1000;
constexpr u32 kRepeatAB = 6;

constexpr Operation kChapterSearch{"UOCtrlChapterSearch", 2, "Failed to link playmark!"};
constexpr Operation kTimeSearch{"UOCtrlTimeSearch", 3, "Failed to play time!"};
constexpr Operation kSkipToNextPoint{"UOCtrlSkipToNextPoint", 4, nullptr};
constexpr Operation kSkipToPrevPoint{"UOCtrlSkipToPrevPoint", 5, nullptr};
constexpr Operation kRestartPoint{"UOCtrlRestartPoint", 5, nullptr};
constexpr Operation kStop{"UOCtrlStop", 7, "Failed to stop playback!"};
constexpr Operation kPauseOn{"UOCtrlPauseOn", 8, "Failed to pause!"};
constexpr Operation kPauseOff{"UOCtrlPauseOff", uoctrl::kNoMask, "Failed to unpause!"};
constexpr Operation kStillOff{"UOCtrlStillOff", 10, "Failed to still off!"};
constexpr Operation kForwardPlay{"UOCtrlForwardPlay", 11, "Failed to play forward!"};
constexpr Operation kBackwardPlay{"UOCtrlBackwardPlay", 12, "Failed to play backward!"};
constexpr Operation kMoveUp{"UOCtrlMoveUpSelectedButton", 14, "Failed to move to above button!"};
constexpr Operation kMoveDown{"UOCtrlMoveDownSelectedButton", 15, "Failed to move to below button!"};
constexpr Operation kMoveLeft{"UOCtrlMoveLeftSelectedButton", 16, "Failed to move to left button!"};
constexpr Operation kMoveRight{"UOCtrlMoveRightSelectedButton", 17, "Failed to move to right button!"};
constexpr Operation kSelectButton{"UOCtrlSelectButton", 18, "Failed to select button!"};
constexpr Operation kActivateButton{"UOCtrlActivateButton", 19, "Failed to activate button!"};
constexpr Operation kSelectAndActivate{"UOCtrlSelectAndActivateButton", 20, "Failed to select button!"};
constexpr Operation kPrimaryAudioChange{"UOCtrlPrimaryAudioChange", 21, "Failed to change audio stream!"};
constexpr Operation kAngleChange{"UOCtrlAngleChange", 23, "Failed to change angle!"};
constexpr Operation kPopUpOn{"UOCtrlPopUpOn", 24, "Failed to display pop up!"};
constexpr Operation kPopUpOff{"UOCtrlPopUpOff", 25, "Failed to clear pop up!"};
constexpr Operation kPGandSTEnable{"UOCtrlPGandSTEnable", 26, nullptr};
constexpr Operation kPGandSTChange{"UOCtrlPGandSTChange", 27, "Failed to change subtitle stream!"};
constexpr Operation kSecondaryVideoEnable{"UOCtrlSecondaryVideoEnable", 28,
                                          "Failed to enable/disable secondary video!"};
constexpr Operation kSecondaryVideoChange{"UOCtrlSecondaryVideoChange", 29,
                                          "Failed to change secondary video stream!"};
constexpr Operation kSecondaryAudioEnable{"UOCtrlSecondaryAudioEnable", 30,
                                          "Failed to enable/disable secondary audio!"};
constexpr Operation kSecondaryAudioChange{"UOCtrlSecondaryAudioChange", 31,
                                          "Failed to change secondary audio stream!"};
constexpr Operation kTextSubtitleStyleChange{"UOCtrlTextSubtitleStyleChange", uoctrl::kNoMask,
                                             "Failed to change user style!"};

// A member that is its one call.
template <class... Args>
i32 Call(const Operation& op, int (*call)(Args...), Args... args) {
    return Run(op, [&] { return DoneIf(call(args...)); });
}

}  // namespace

extern "C" {

i32 UOCtrlChapterSearch(u32 chapter) {
    return Run(
        kChapterSearch, [&] { return chapter == 0 || chapter > PlayCtrlGetNumberOfMarks(kEntryMarks); },
        [&] { return DoneIf(PlayCtrlLinkMark(chapter, kEntryMarks)); });
}

i32 UOCtrlTimeSearch(u32 seconds) {
    return Run(
        kTimeSearch, [&] { return seconds >= PlayCtrlGetPlayListDuration() / kTicksPerSecond; },
        [&] {
            u32 playlist = 0;
            if (PlayCtrlGetPSR(6, &playlist) != 0) {
                AppLog("UOCtrlTimeSearch: Failed to get current playlist id!\n");
                return Outcome::FailedQuietly;
            }
            return DoneIf(PlayCtrlTimeSearch(seconds, 1));
        });
}

i32 UOCtrlSkipToNextPoint(u32* point) {
    return Call(kSkipToNextPoint, PlayCtrlSkipToNextPoint, point, kEntryMarks);
}
i32 UOCtrlSkipToPrevPoint(u32* point) {
    return Call(kSkipToPrevPoint, PlayCtrlSkipToPrevPoint, point, kEntryMarks);
}
i32 UOCtrlRestartPoint(u32* point) { return Call(kRestartPoint, PlayCtrlRestartPoint, point, kEntryMarks); }
i32 UOCtrlStop(void) { return Call(kStop, PlayCtrlStop); }
i32 UOCtrlPauseOn(void) { return Call(kPauseOn, PlayCtrlPauseOn); }
i32 UOCtrlPauseOff(void) { return Call(kPauseOff, PlayCtrlPauseOff); }
i32 UOCtrlStillOff(void) { return Call(kStillOff, PlayCtrlStillOff); }

// Only normal speed moves through a browsable slide show: its slides have no
// timeline to scan.
i32 UOCtrlForwardPlay(u32 speed) {
    return Run(
        kForwardPlay,
        [&] { return PlayCtrlGetCurrentApplicationType() == kBrowsableSlideShow && speed != kNormalSpeed; },
        [&] { return DoneIf(PlayCtrlForwardPlay(speed)); });
}

i32 UOCtrlBackwardPlay(u32 speed) {
    return Run(
        kBackwardPlay, [] { return PlayCtrlGetCurrentApplicationType() == kBrowsableSlideShow; },
        [&] { return DoneIf(PlayCtrlBackwardPlay(speed)); });
}

i32 UOCtrlMoveUpSelectedButton(void) { return Call(kMoveUp, PlayCtrlMoveUpSelectedButton); }
i32 UOCtrlMoveDownSelectedButton(void) { return Call(kMoveDown, PlayCtrlMoveDownSelectedButton); }
i32 UOCtrlMoveLeftSelectedButton(void) { return Call(kMoveLeft, PlayCtrlMoveLeftSelectedButton); }
i32 UOCtrlMoveRightSelectedButton(void) { return Call(kMoveRight, PlayCtrlMoveRightSelectedButton); }
i32 UOCtrlSelectButton(u32 button) { return Call(kSelectButton, PlayCtrlSelectButtonNumber, button); }
i32 UOCtrlActivateButton(void) { return Call(kActivateButton, PlayCtrlActivateButton); }
i32 UOCtrlSelectAndActivateButton(u32 button) {
    return Call(kSelectAndActivate, PlayCtrlSelectAndActivateButtonNumber, button);
}
i32 UOCtrlPrimaryAudioChange(u32 stream) { return Call(kPrimaryAudioChange, PlayCtrlAudioChange, stream); }

// An angle change would move the A-B points to another clip: refused before
// the mask is read, and the BD-J module is not told.
i32 UOCtrlAngleChange(u32 angle) {
    if (PlayCtrlGetRepeatMode() == kRepeatAB) return uoctrl::kProhibited;
    return Call(kAngleChange, PlayCtrlAngleChange, angle);
}

i32 UOCtrlPopUpOn(void) { return Call(kPopUpOn, PlayCtrlPopUpOn); }
i32 UOCtrlPopUpOff(void) { return Call(kPopUpOff, PlayCtrlPopUpOff); }

i32 UOCtrlPGandSTEnable(u32 on) {
    return Run(kPGandSTEnable, [&] {
        (void)(on ? PlayCtrlSubtitleDisplayOn() : PlayCtrlSubtitleDisplayOff());
        return Outcome::Done;
    });
}

// Stream 0 is the host's "subtitles off": the stream stays as it was.
i32 UOCtrlPGandSTChange(u32 stream) {
    return Run(kPGandSTChange, [&] {
        if (stream == 0) {
            (void)PlayCtrlSubtitleDisplayOff();
            return Outcome::Done;
        }
        if (PlayCtrlSubtitleChange(stream) != 0) return Outcome::Failed;
        (void)PlayCtrlSubtitleDisplayOn();
        return Outcome::Done;
    });
}

i32 UOCtrlSecondaryVideoEnable(u32 on) {
    return Call(kSecondaryVideoEnable, PlayCtrlSecondaryVideoEnableDisable, on);
}
i32 UOCtrlSecondaryVideoChange(u32 stream) {
    return Call(kSecondaryVideoChange, PlayCtrlSecondaryVideoChange, stream);
}
i32 UOCtrlSecondaryAudioEnable(u32 on) {
    return Call(kSecondaryAudioEnable, PlayCtrlSecondaryAudioEnableDisable, on);
}
i32 UOCtrlSecondaryAudioChange(u32 stream) {
    return Call(kSecondaryAudioChange, PlayCtrlSecondaryAudioChange, stream);
}
i32 UOCtrlTextSubtitleStyleChange(u32 style) {
    return Call(kTextSubtitleStyleChange, PlayCtrlTextSubtitleStyleChange, style & 0xFFu);
}
}
