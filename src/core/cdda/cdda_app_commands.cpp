// Host commands of the audio CD navigator: each becomes one task message or
// is refused with a prohibited event; the caller never waits for the task.
#include "core/cdda/cdda_app_nav.h"
#include "os/os.h"
#include "usrapi/usrapi.h"

namespace {

constexpr u32 kNormalRate = 1000;
constexpr u32 kPauseToggle = 14;  // the host's pause key

// The message for a host command; false when the command is refused.
bool MessageFor(ZEBU_COMMAND command, u32 parameter, tagCDDAAPPMESSAGE& m) {
    const tagCDDAAPPCONTROL& c = CddaAppControl;
    switch (u32(command)) {
        case ZEBU_COMMAND_PAUSE_ON:
        case kPauseToggle:
            m.command = CDDA_CMD_PAUSE_TOGGLE;
            return true;
        case ZEBU_COMMAND_PAUSE_OFF:
        case ZEBU_COMMAND_PLAY:
            m.command = CDDA_CMD_PLAY;
            m.track = u8(parameter);
            return true;
        case ZEBU_COMMAND_STOP:
            m.command = CDDA_CMD_STOP;
            return true;
        case ZEBU_COMMAND_NEXT_CHAPTER:
            m.command = CDDA_CMD_NEXT;
            m.stopFirst = 1;
            return true;
        case ZEBU_COMMAND_PREV_CHAPTER:
            m.command = CDDA_CMD_PREVIOUS;
            return true;
        case ZEBU_COMMAND_RESTART_CHAPTER:
            m.command = CDDA_CMD_PLAY_TRACK;
            m.track = c.currentTrack;
            return true;
        case ZEBU_COMMAND_FWD_PLAY:
            if (parameter < kNormalRate) return false;
            m.track = c.currentTrack;
            if (parameter == kNormalRate) {
                m.command = CDDA_CMD_PLAY;
            } else {
                m.command = CDDA_CMD_FAST_FORWARD;
                m.speed = i16(parameter / kNormalRate);
            }
            return true;
        case ZEBU_COMMAND_BWD_PLAY:
            // Below normal rate the speed would be 0, which keeps the current
            // forward speed: backward play would read forward.
            if (parameter < kNormalRate) return false;
            m.command = CDDA_CMD_FAST_BACKWARD;
            m.track = c.currentTrack;
            m.speed = i16(-i32(parameter / kNormalRate));
            return true;
        case ZEBU_COMMAND_REPEAT:
            switch (parameter) {
                case 5:
                case 6:
                    m.command = CDDA_CMD_AB;
                    return true;
                case 4:
                    m.command = CDDA_CMD_REPEAT_TRACK;
                    return true;
                case 1:
                case 2:
                    m.command = CDDA_CMD_REPEAT_ALL;
                    return true;
                case 0:
                    m.command = CDDA_CMD_REPEAT_OFF;
                    return true;
                default:
                    return false;
            }
        case ZEBU_COMMAND_GOTO_CHAPTER:
            m.command = CDDA_CMD_PLAY_TRACK;
            m.track = parameter > c.toc.lastTrack ? u8(c.toc.lastTrack + 1) : u8(parameter);
            return true;
        case ZEBU_COMMAND_RANDOM:
            m.command = CDDA_CMD_RANDOM_TOGGLE;
            return true;
        default:
            return false;
    }
}

}  // namespace

extern "C" i32 CddaAppCommandHandler(ZEBU_COMMAND command, u32 parameter) {
    tagCDDAAPPMESSAGE m{};
    m.speed = 1;
    if (!MessageFor(command, parameter, m)) {
        UsrSendProhibitedEvent(3, command);
        return 0;
    }
    (void)cddaPost(__func__, m, OS_NO_WAIT);
    return 0;
}
