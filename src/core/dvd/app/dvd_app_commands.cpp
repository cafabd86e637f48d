// Host commands become messages for "NavTask": one row per command, with the
// message id and the word it carries; anything without a row is refused.
#include <algorithm>
#include <array>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/task/nav_task.h"
#include "os/os.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

constexpr u32 kFirstRefusedCommand = ZEBU_COMMAND_RANDOM;  // the table stops below it
constexpr uintptr_t kNormalRate = 1000;

using MessageOf = u32 (*)(uintptr_t parameter);
using WordOf = uintptr_t (*)(uintptr_t parameter);

template <u32 Id>
u32 Always(uintptr_t) {
    return Id;
}
uintptr_t Parameter(uintptr_t p) { return p; }
// The host counts streams from 1, the navigator from 0; the word is 32 bits
// wide whatever the pointer size, so 0 gives 0xFFFFFFFF.
uintptr_t ParameterMinusOne(uintptr_t p) { return static_cast<u32>(p - 1); }
template <uintptr_t Word>
uintptr_t Fixed(uintptr_t) {
    return Word;
}

struct HostCommand {
    u32 command;
    MessageOf message;
    WordOf p1 = Parameter;
    bool refreshVideoOutput = false;    // the output may have changed while stopped
    const char* zeroRefused = nullptr;  // the log line of a parameter 0 that is refused
};

constexpr std::array kHostCommands{
    HostCommand{ZEBU_COMMAND_POWER_TOGGLE, Always<NAV_MSG_STANDBY>},
    HostCommand{ZEBU_COMMAND_PAUSE_ON, Always<NAV_MSG_PAUSE>},
    HostCommand{ZEBU_COMMAND_PAUSE_OFF, Always<NAV_MSG_PAUSE>},
    HostCommand{ZEBU_COMMAND_PLAY, Always<NAV_MSG_PLAY>, Parameter, true},
    HostCommand{ZEBU_COMMAND_PLAY_LOCATION, Always<NAV_MSG_PLAY_LOCATION>, Parameter, true},
    HostCommand{ZEBU_COMMAND_STOP, Always<NAV_MSG_STOP>},
    HostCommand{ZEBU_COMMAND_NEXT_CHAPTER, Always<NAV_MSG_NEXT_CHAPTER>},
    HostCommand{ZEBU_COMMAND_PREV_CHAPTER, Always<NAV_MSG_PREV_CHAPTER>},
    HostCommand{ZEBU_COMMAND_RESTART_CHAPTER, Always<NAV_MSG_RESTART_CHAPTER>},
    HostCommand{ZEBU_COMMAND_FWD_PLAY,
                [](uintptr_t rate) -> u32 {
                    if (rate == kNormalRate) return NAV_MSG_PLAY;
                    return rate < kNormalRate ? NAV_MSG_SLOW_FORWARD : NAV_MSG_FAST_FORWARD;
                }},
    HostCommand{ZEBU_COMMAND_BWD_PLAY,
                [](uintptr_t rate) -> u32 {
                    return rate < kNormalRate ? NAV_MSG_SLOW_BACKWARD : NAV_MSG_FAST_BACKWARD;
                }},
    HostCommand{ZEBU_COMMAND_PAUSE_TOGGLE, Always<NAV_MSG_STEP_FORWARD>},
    HostCommand{ZEBU_COMMAND_STEP_BACKWARD, Always<NAV_MSG_STEP_BACKWARD>},
    HostCommand{
        ZEBU_COMMAND_REPEAT,
        [](uintptr_t mode) -> u32 { return mode == 5 || mode == 6 ? NAV_MSG_AB_REPEAT : NAV_MSG_REPEAT; }},
    HostCommand{ZEBU_COMMAND_ACTIVATE, Always<NAV_MSG_ENTER>},
    HostCommand{ZEBU_COMMAND_UP, Always<NAV_MSG_UP>},
    HostCommand{ZEBU_COMMAND_DOWN, Always<NAV_MSG_DOWN>},
    HostCommand{ZEBU_COMMAND_LEFT, Always<NAV_MSG_LEFT>},
    HostCommand{ZEBU_COMMAND_RIGHT, Always<NAV_MSG_RIGHT>},
    HostCommand{ZEBU_COMMAND_AUDIO_STREAM, Always<NAV_MSG_AUDIO_STREAM>, ParameterMinusOne},
    HostCommand{ZEBU_COMMAND_MENU, Always<NAV_MSG_ROOT_MENU>, Fixed<2>},
    HostCommand{ZEBU_COMMAND_TITLE_MENU, Always<NAV_MSG_TITLE_MENU>, Fixed<1>},
    HostCommand{ZEBU_COMMAND_ANGLE, Always<NAV_MSG_ANGLE>},
    HostCommand{ZEBU_COMMAND_STEP_FORWARD, Always<NAV_MSG_STEP_FORWARD>},
    HostCommand{ZEBU_COMMAND_GOTO_CHAPTER, Always<NAV_MSG_CHAPTER_PLAY>},
    HostCommand{ZEBU_COMMAND_GOTO_TITLE, Always<NAV_MSG_TITLE_PLAY>},
    HostCommand{ZEBU_COMMAND_GOTO_TIME, Always<NAV_MSG_TIME_SEARCH>},
    HostCommand{ZEBU_COMMAND_SUBTITLE_DISPLAY, Always<NAV_MSG_SUBPICTURE_DISPLAY>},
    HostCommand{ZEBU_COMMAND_SUBTITLE_STREAM, Always<NAV_MSG_SUBPICTURE_STREAM>, ParameterMinusOne, false,
                "DvdAppCommandHandler: Invalid subtitle stream number!"},
    HostCommand{ZEBU_COMMAND_PARENTAL_ANSWER, Always<NAV_MSG_PARENTAL_ANSWER>},
    HostCommand{ZEBU_COMMAND_ZOOM, Always<NAV_MSG_ZOOM>},
    HostCommand{ZEBU_COMMAND_RESUME, Always<NAV_MSG_GO_UP>},
    HostCommand{ZEBU_COMMAND_STILL_OFF, Always<NAV_MSG_STILL_OFF>},
    HostCommand{ZEBU_COMMAND_BUTTON_NUMBER, Always<NAV_MSG_BUTTON_NUMBER>},
};

void RefreshVideoOutput() {
    _tagPE_ICONFIGURE_VIDEO_FORMAT format{};
    if (PEiConfigureGetVideoOutput(tPE, &format) != 0)
        format = static_cast<_tagPE_ICONFIGURE_VIDEO_FORMAT>(9);
    DvdAppSetVideoFormat(static_cast<u8>(format & 0xFF));
    _tagPE_ICONFIGURE_ASPECT_RATIO aspect{};
    if (PEiConfigureGetAspectRatio(tPE, &aspect) != 0) aspect = PE_ICONFIGURE_ASPECT_RATIO_16X9;
    DvdAppSetAspectRatio(static_cast<u8>(aspect & 0xFF));
}

}  // namespace

extern "C" int DvdAppCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) {
    const auto row = std::ranges::find(kHostCommands, static_cast<u32>(command), &HostCommand::command);
    if (command >= kFirstRefusedCommand || row == kHostCommands.end()) {
        UsrSendProhibitedEvent(3, command);
        return 0;
    }
    if (row->zeroRefused && parameter == 0) {
        AppLog("%s", row->zeroRefused);
        UsrSendProhibitedEvent(3, command);
        return 0;
    }
    if (row->refreshVideoOutput) RefreshVideoOutput();
    const tagNAV_MSG message{row->message(parameter), row->p1(parameter), 0, 0};
    if (OS_MsgQSend(queue_nav, &message, sizeof message, OS_NO_WAIT, 0) != 0) {
        AppLog("DvdAppUIHandler: Send message to nav failed!");
        return -1;
    }
    return 0;
}
