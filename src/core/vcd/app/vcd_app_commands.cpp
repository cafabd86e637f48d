// Host commands turned into key messages for "VCDTask". The caller never
// waits: a key that finds the queue full is lost, and the answer is 0 either
// way; a command without a key is dropped without a word to the host.
#include <array>

#include "core/metanav/command_map/nav_command_map.h"
#include "core/vcd/app/vcd_app.h"
#include "util/log.h"

namespace vcd {
namespace {

constexpr u32 kPreviousTrack = 1;
constexpr u32 kRestartTrack = 0;

using PostKey = void (*)(uintptr_t parameter);
using Row = navcmd::NavCommand<PostKey>;

template <u32 Key>
void Plain(uintptr_t) {
    (void)post_key(Key);
}
// The key with the host's word, cut to 32 bits.
template <u32 Key>
void WithWord(uintptr_t parameter) {
    (void)post_key(Key, u32(parameter));
}

void PauseOrResume(uintptr_t) { (void)post_key(ulPlaySpeed.load() != 0 ? KEY_PAUSE : KEY_RESUME); }

// The record is copied now; a key that cannot be queued gives its slot back.
void PostLocation(uintptr_t host) {
    tagNAV_VCD_LOCATION* slot = location_slot_take(reinterpret_cast<const tagNAV_VCD_LOCATION*>(host));
    if (post_key(KEY_LOCATION, reinterpret_cast<uintptr_t>(slot)) != 0) location_slot_release(slot);
}

constexpr std::array kHostCommands{
    Row{ZEBU_COMMAND_PAUSE_ON, PauseOrResume},
    Row{ZEBU_COMMAND_PAUSE_OFF, PauseOrResume},
    Row{ZEBU_COMMAND_PLAY, Plain<KEY_PLAY>},
    Row{ZEBU_COMMAND_PLAY_LOCATION, PostLocation},
    Row{ZEBU_COMMAND_STOP, Plain<KEY_STOP>},
    Row{ZEBU_COMMAND_NEXT_CHAPTER,
        [](uintptr_t) {
            pbc_end_flag = 0;
            (void)post_key(KEY_NEXT, 0);
        }},
    Row{ZEBU_COMMAND_PREV_CHAPTER, [](uintptr_t) { (void)post_key(KEY_PREVIOUS, kPreviousTrack); }},
    Row{ZEBU_COMMAND_RESTART_CHAPTER, [](uintptr_t) { (void)post_key(KEY_PREVIOUS, kRestartTrack); }},
    Row{ZEBU_COMMAND_FWD_PLAY, WithWord<KEY_FORWARD>},
    Row{ZEBU_COMMAND_BWD_PLAY, WithWord<KEY_BACKWARD>},
    Row{ZEBU_COMMAND_PAUSE_TOGGLE, Plain<KEY_STEP>},
    Row{ZEBU_COMMAND_REPEAT,
        [](uintptr_t mode) {
            const bool ab = navcmd::RepeatModeOf(mode) == navcmd::RepeatMode::AbPoints;
            (void)post_key(ab ? KEY_A_B : KEY_REPEAT, u32(mode));
        }},
    Row{ZEBU_COMMAND_NUMBER,
        [](uintptr_t number) {
            AppLog("\n\nprocessIrRemoteKeys: ZEBU_COMMAND_NUMBER %u\n", u32(number));
            (void)post_key(KEY_NUMBER, u32(number));
        }},
    Row{ZEBU_COMMAND_AUDIO_STREAM, WithWord<KEY_AUDIO>},
    Row{ZEBU_COMMAND_MENU, Plain<KEY_PBC>},
    Row{ZEBU_COMMAND_TITLE_MENU, Plain<KEY_PBC>},
    Row{ZEBU_COMMAND_GOTO_CHAPTER, WithWord<KEY_TRACK>},
    Row{ZEBU_COMMAND_GOTO_TITLE, WithWord<KEY_TRACK>},
    Row{ZEBU_COMMAND_GOTO_TIME, WithWord<KEY_TIME_SEARCH>},
    Row{ZEBU_COMMAND_RESUME, Plain<KEY_RETURN>},
    Row{ZEBU_COMMAND_RANDOM, WithWord<KEY_RANDOM>},
};
static_assert(navcmd::EachCommandOnce<PostKey>(kHostCommands));

constexpr navcmd::NavCommandMap<PostKey> kCommandMap{kHostCommands, navcmd::kSilentlyDropped};

}  // namespace
}  // namespace vcd

extern "C" i32 VcdAppCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) {
    return navcmd::NavCommandDispatch(vcd::kCommandMap, command, parameter,
                                      [](vcd::PostKey post, uintptr_t p) {
                                          post(p);
                                          return 0;
                                      });
}
