// Host commands of the audio CD navigator: each becomes one task message or
// is refused with a prohibited event; the caller never waits for the task.
#include <array>

#include "core/cdda/cdda_app_nav.h"
#include "core/metanav/command_map/nav_command_map.h"
#include "os/os.h"

namespace {

using navcmd::Argument;
using navcmd::RepeatMode;

// Fills in the message of a command whose parameter its row's rule took.
using MessageFor = void (*)(uintptr_t parameter, tagCDDAAPPMESSAGE& m);
using Row = navcmd::NavCommand<MessageFor>;

// Below normal rate the speed would be 0, which keeps the current forward
// speed: slow play forward is not a CD's, and backward play would read forward.
constexpr navcmd::ArgumentRule kRate{Argument::RateFromNormal};
constexpr navcmd::ArgumentRule kRepeatMode{Argument::KnownRepeatMode};
constexpr navcmd::ArgumentRule kTrack{Argument::TrackOnDisc, navcmd::Outside::PastLast};

void PauseToggle(uintptr_t, tagCDDAAPPMESSAGE& m) { m.command = CDDA_CMD_PAUSE_TOGGLE; }
// PAUSE_OFF and PLAY share this because the task picks the action from its own play state: stopped
// starts the whole current track, paused or winding goes on from the last position, and playing
// only resets the speed to 1.
void Play(uintptr_t track, tagCDDAAPPMESSAGE& m) {
    m.command = CDDA_CMD_PLAY;
    m.track = u8(track);
}

// The captureless lambdas convert to MessageFor pointers, which lets the table be built at compile
// time. A row ends with its parameter rule where the command's parameter needs one.
constexpr std::array kHostCommands{
    Row{ZEBU_COMMAND_PAUSE_ON, PauseToggle},
    Row{ZEBU_COMMAND_PAUSE_TOGGLE, PauseToggle},  // the host's pause key
    Row{ZEBU_COMMAND_PAUSE_OFF, Play},
    Row{ZEBU_COMMAND_PLAY, Play},
    Row{ZEBU_COMMAND_STOP, [](uintptr_t, tagCDDAAPPMESSAGE& m) { m.command = CDDA_CMD_STOP; }},
    Row{ZEBU_COMMAND_NEXT_CHAPTER,
        [](uintptr_t, tagCDDAAPPMESSAGE& m) {
            m.command = CDDA_CMD_NEXT;
            // Makes the task stop reader and engine even while playing. The NEXT posted at the end
            // of a track leaves this 0, so that playback runs on into the next track.
            m.stopFirst = 1;
        }},
    Row{ZEBU_COMMAND_PREV_CHAPTER, [](uintptr_t, tagCDDAAPPMESSAGE& m) { m.command = CDDA_CMD_PREVIOUS; }},
    Row{ZEBU_COMMAND_RESTART_CHAPTER,
        [](uintptr_t, tagCDDAAPPMESSAGE& m) {
            m.command = CDDA_CMD_PLAY_TRACK;
            // Read on the host's thread, so the message names the track that was current when the
            // command came in, even if playback moves on before the task handles it.
            m.track = CddaAppControl.currentTrack;
        }},
    Row{ZEBU_COMMAND_FWD_PLAY,
        [](uintptr_t rate, tagCDDAAPPMESSAGE& m) {
            m.track = CddaAppControl.currentTrack;
            if (navcmd::RateStepOf(rate) == navcmd::RateStep::Normal) {
                m.command = CDDA_CMD_PLAY;
            } else {
                m.command = CDDA_CMD_FAST_FORWARD;
                // Integer division keeps whole multiples only: two and a half times normal gives
                // 2, which the task passes to the engine as 2000.
                m.speed = i16(rate / navcmd::kNormalRate);
            }
        },
        kRate},
    Row{ZEBU_COMMAND_BWD_PLAY,
        [](uintptr_t rate, tagCDDAAPPMESSAGE& m) {
            m.command = CDDA_CMD_FAST_BACKWARD;
            m.track = CddaAppControl.currentTrack;
            // The quotient is unsigned, hence the cast before the minus sign. Twice normal gives
            // -2: the reader gets the sign, while the engine gets 2000 and a direction.
            m.speed = i16(-i32(rate / navcmd::kNormalRate));
        },
        kRate},
    Row{ZEBU_COMMAND_REPEAT,
        [](uintptr_t mode, tagCDDAAPPMESSAGE& m) {
            switch (navcmd::RepeatModeOf(mode)) {
                case RepeatMode::AbPoints:
                    // One command serves each press: the task's A-B state decides whether it sets
                    // point A or point B.
                    m.command = CDDA_CMD_AB;
                    break;
                case RepeatMode::Track:
                    m.command = CDDA_CMD_REPEAT_TRACK;
                    break;
                case RepeatMode::All:
                    m.command = CDDA_CMD_REPEAT_ALL;
                    break;
                case RepeatMode::Off:
                case RepeatMode::Other:  // refused by the rule
                    m.command = CDDA_CMD_REPEAT_OFF;
                    break;
            }
        },
        kRepeatMode},
    Row{ZEBU_COMMAND_GOTO_CHAPTER,
        [](uintptr_t track, tagCDDAAPPMESSAGE& m) {
            m.command = CDDA_CMD_PLAY_TRACK;
            m.track = u8(track);
        },
        kTrack},
    Row{ZEBU_COMMAND_RANDOM, [](uintptr_t, tagCDDAAPPMESSAGE& m) { m.command = CDDA_CMD_RANDOM_TOGGLE; }},
};
static_assert(navcmd::EachCommandOnce<MessageFor>(kHostCommands));

constexpr navcmd::NavCommandMap<MessageFor> kCommandMap{kHostCommands, navcmd::kProhibitedCommand};

}  // namespace

extern "C" i32 CddaAppCommandHandler(ZEBU_COMMAND command, u32 parameter) {
    const navcmd::NavLimits disc{CddaAppControl.toc.lastTrack};
    return navcmd::NavCommandDispatch(
        kCommandMap, command, parameter,
        [](MessageFor fill, uintptr_t p) -> i32 {
            tagCDDAAPPMESSAGE m{};
            // Everything else stays zero: with queued 0 the reader does not keep its queue, and
            // with keepAB 0 a NEXT clears the A-B state.
            m.speed = 1;
            fill(p, m);
            (void)cddaPost("CddaAppCommandHandler", m, OS_NO_WAIT);
            // A full queue loses the command after cddaPost has logged it; the host still gets 0.
            return 0;
        },
        disc);
}
