// Host commands become messages for "NavTask": one row per command, with the
// message id and the word it carries; anything without a row is refused.
#include <array>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/task/nav_task.h"
#include "core/metanav/command_map/nav_command_map.h"
#include "os/os.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "util/log.h"

namespace {

using navcmd::Argument;
using navcmd::RateStep;

using MessageOf = u32 (*)(uintptr_t parameter);
using WordOf = uintptr_t (*)(uintptr_t parameter);

// Wraps a constant message id in a function of type MessageOf, so that rows with a fixed id and
// rows that choose by parameter fit the same table.
template <u32 Id>
u32 Always(uintptr_t) {
    return Id;
}
// Keeps the full pointer width, which the play-location record needs; a cast to 32 bits here would
// cut an address on a 64-bit platform.
uintptr_t Parameter(uintptr_t p) { return p; }
// The host counts streams from 1, the navigator from 0; the word is 32 bits
// wide whatever the pointer size, so 0 gives 0xFFFFFFFF.
uintptr_t ParameterMinusOne(uintptr_t p) { return static_cast<u32>(p - 1); }
// Drops the host's parameter and sends a constant, as the two menu rows do with 2 and 1.
template <uintptr_t Word>
uintptr_t Fixed(uintptr_t) {
    return Word;
}

// The id is a function because forward play, backward play and repeat choose it from the
// parameter. The defaults let a row name only its id: the parameter then travels unchanged and the
// video output is left alone.
struct NavMessage {
    MessageOf message;
    WordOf p1 = Parameter;
    bool refreshVideoOutput = false;  // the output may have changed while stopped
};
using Row = navcmd::NavCommand<NavMessage>;

// Subtitle numbers count from 1, and one outside the range is refused with this text instead of
// being posted. The audio row has no such rule, so its 0 does reach the task.
constexpr navcmd::ArgumentRule kSubtitleStream{Argument::StreamFromOne, navcmd::Outside::Refuse,
                                               "DvdAppCommandHandler: Invalid subtitle stream number!"};

// Commands are unique here but message ids are not: PAUSE_ON and PAUSE_OFF both post
// NAV_MSG_PAUSE, and PAUSE_TOGGLE posts the same message as STEP_FORWARD.
constexpr std::array kHostCommands{
    Row{ZEBU_COMMAND_POWER_TOGGLE, {Always<NAV_MSG_STANDBY>}},
    Row{ZEBU_COMMAND_PAUSE_ON, {Always<NAV_MSG_PAUSE>}},
    Row{ZEBU_COMMAND_PAUSE_OFF, {Always<NAV_MSG_PAUSE>}},
    Row{ZEBU_COMMAND_PLAY, {Always<NAV_MSG_PLAY>, Parameter, true}},
    Row{ZEBU_COMMAND_PLAY_LOCATION, {Always<NAV_MSG_PLAY_LOCATION>, Parameter, true}},
    Row{ZEBU_COMMAND_STOP, {Always<NAV_MSG_STOP>}},
    Row{ZEBU_COMMAND_NEXT_CHAPTER, {Always<NAV_MSG_NEXT_CHAPTER>}},
    Row{ZEBU_COMMAND_PREV_CHAPTER, {Always<NAV_MSG_PREV_CHAPTER>}},
    Row{ZEBU_COMMAND_RESTART_CHAPTER, {Always<NAV_MSG_RESTART_CHAPTER>}},
    Row{ZEBU_COMMAND_FWD_PLAY, {[](uintptr_t rate) -> u32 {
            // The rate chooses the message and also travels as its word, since the row keeps the
            // default p1. Normal speed becomes a plain play message, but without the output
            // refresh of the PLAY row.
            switch (navcmd::RateStepOf(rate)) {
                case RateStep::Normal:
                    return NAV_MSG_PLAY;
                case RateStep::Slow:
                    return NAV_MSG_SLOW_FORWARD;
                case RateStep::Fast:
                    break;
            }
            return NAV_MSG_FAST_FORWARD;
        }}},
    Row{ZEBU_COMMAND_BWD_PLAY, {[](uintptr_t rate) -> u32 {
            // Backward play has no message for normal speed, so whatever is not slow goes out as
            // fast backward.
            return navcmd::RateStepOf(rate) == RateStep::Slow ? NAV_MSG_SLOW_BACKWARD : NAV_MSG_FAST_BACKWARD;
        }}},
    Row{ZEBU_COMMAND_PAUSE_TOGGLE, {Always<NAV_MSG_STEP_FORWARD>}},
    Row{ZEBU_COMMAND_STEP_BACKWARD, {Always<NAV_MSG_STEP_BACKWARD>}},
    Row{ZEBU_COMMAND_REPEAT, {[](uintptr_t mode) -> u32 {
            // A-B repeat has a message of its own; the other modes share NAV_MSG_REPEAT and are
            // told apart by the word.
            return navcmd::RepeatModeOf(mode) == navcmd::RepeatMode::AbPoints ? NAV_MSG_AB_REPEAT
                                                                              : NAV_MSG_REPEAT;
        }}},
    Row{ZEBU_COMMAND_ACTIVATE, {Always<NAV_MSG_ENTER>}},
    Row{ZEBU_COMMAND_UP, {Always<NAV_MSG_UP>}},
    Row{ZEBU_COMMAND_DOWN, {Always<NAV_MSG_DOWN>}},
    Row{ZEBU_COMMAND_LEFT, {Always<NAV_MSG_LEFT>}},
    Row{ZEBU_COMMAND_RIGHT, {Always<NAV_MSG_RIGHT>}},
    // Stream 0 goes on as 0xFFFFFFFF, a stream the task does not have.
    Row{ZEBU_COMMAND_AUDIO_STREAM, {Always<NAV_MSG_AUDIO_STREAM>, ParameterMinusOne}},
    Row{ZEBU_COMMAND_MENU, {Always<NAV_MSG_ROOT_MENU>, Fixed<2>}},
    Row{ZEBU_COMMAND_TITLE_MENU, {Always<NAV_MSG_TITLE_MENU>, Fixed<1>}},
    Row{ZEBU_COMMAND_ANGLE, {Always<NAV_MSG_ANGLE>}},
    Row{ZEBU_COMMAND_STEP_FORWARD, {Always<NAV_MSG_STEP_FORWARD>}},
    Row{ZEBU_COMMAND_GOTO_CHAPTER, {Always<NAV_MSG_CHAPTER_PLAY>}},
    Row{ZEBU_COMMAND_GOTO_TITLE, {Always<NAV_MSG_TITLE_PLAY>}},
    Row{ZEBU_COMMAND_GOTO_TIME, {Always<NAV_MSG_TIME_SEARCH>}},
    Row{ZEBU_COMMAND_SUBTITLE_DISPLAY, {Always<NAV_MSG_SUBPICTURE_DISPLAY>}},
    Row{ZEBU_COMMAND_SUBTITLE_STREAM,
        {Always<NAV_MSG_SUBPICTURE_STREAM>, ParameterMinusOne},
        kSubtitleStream},
    Row{ZEBU_COMMAND_PARENTAL_ANSWER, {Always<NAV_MSG_PARENTAL_ANSWER>}},
    Row{ZEBU_COMMAND_ZOOM, {Always<NAV_MSG_ZOOM>}},
    Row{ZEBU_COMMAND_RESUME, {Always<NAV_MSG_GO_UP>}},
    Row{ZEBU_COMMAND_STILL_OFF, {Always<NAV_MSG_STILL_OFF>}},
    Row{ZEBU_COMMAND_BUTTON_NUMBER, {Always<NAV_MSG_BUTTON_NUMBER>}},
};
// A second row for the same command stops the build, so no row can hide another.
static_assert(navcmd::EachCommandOnce<NavMessage>(kHostCommands));

constexpr navcmd::NavCommandMap<NavMessage> kCommandMap{kHostCommands, navcmd::kProhibitedCommand};

// Copies the engine's present output format and aspect ratio into the navigator's preferences.
void RefreshVideoOutput() {
    _tagPE_ICONFIGURE_VIDEO_FORMAT format{};
    // If the engine cannot answer, a default is set all the same, so the preference does not keep
    // a value from an earlier playback. The aspect ratio below falls back to 16:9 in the same way.
    if (PEiConfigureGetVideoOutput(tPE, &format) != 0)
        format = static_cast<_tagPE_ICONFIGURE_VIDEO_FORMAT>(9);
    DvdAppSetVideoFormat(static_cast<u8>(format & 0xFF));
    _tagPE_ICONFIGURE_ASPECT_RATIO aspect{};
    if (PEiConfigureGetAspectRatio(tPE, &aspect) != 0) aspect = PE_ICONFIGURE_ASPECT_RATIO_16X9;
    DvdAppSetAspectRatio(static_cast<u8>(aspect & 0xFF));
}

int Post(const NavMessage& row, uintptr_t parameter) {
    // The refresh runs before the send, so the preferences are in place when "NavTask" takes the
    // play message.
    if (row.refreshVideoOutput) RefreshVideoOutput();
    const tagNAV_MSG message{row.message(parameter), row.p1(parameter), 0, 0};
    // The host's thread does not wait for room: a full queue loses the command and returns -1,
    // while a refresh already made stays in effect.
    if (OS_MsgQSend(queue_nav, &message, sizeof message, OS_NO_WAIT, 0) != 0) {
        AppLog("DvdAppUIHandler: Send message to nav failed!");
        return -1;
    }
    return 0;
}

}  // namespace

// Post is handed over as the callback that receives the matching row, so a new command needs a row
// in kHostCommands and no change here.
extern "C" int DvdAppCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) {
    return navcmd::NavCommandDispatch(kCommandMap, command, parameter, Post);
}
