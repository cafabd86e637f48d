// Host commands turned into key messages for "VCDTask". The caller never
// waits: a key that finds the queue full is lost, and the answer is 0 either
// way.
#include "core/vcd/app/vcd_app.h"
#include "util/log.h"

namespace vcd {
namespace {

constexpr u32 kPreviousTrack = 1;
constexpr u32 kRestartTrack = 0;
constexpr u32 kHostRepeatAbPointA = 5;
constexpr u32 kHostRepeatAbBoth = 6;

// The record is copied now; a key that cannot be queued gives its slot back.
void PostLocation(uintptr_t host) {
    tagNAV_VCD_LOCATION* slot = location_slot_take(reinterpret_cast<const tagNAV_VCD_LOCATION*>(host));
    if (post_key(KEY_LOCATION, reinterpret_cast<uintptr_t>(slot)) != 0) location_slot_release(slot);
}

}  // namespace
}  // namespace vcd

extern "C" i32 VcdAppCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) {
    using namespace vcd;
    const u32 word = u32(parameter);
    switch (u32(command)) {
        case ZEBU_COMMAND_PAUSE_ON:
        case ZEBU_COMMAND_PAUSE_OFF:
            (void)post_key(ulPlaySpeed.load() != 0 ? KEY_PAUSE : KEY_RESUME);
            break;
        case ZEBU_COMMAND_PLAY:
            (void)post_key(KEY_PLAY);
            break;
        case ZEBU_COMMAND_PLAY_LOCATION:
            PostLocation(parameter);
            break;
        case ZEBU_COMMAND_STOP:
            (void)post_key(KEY_STOP);
            break;
        case ZEBU_COMMAND_NEXT_CHAPTER:
            pbc_end_flag = 0;
            (void)post_key(KEY_NEXT, 0);
            break;
        case ZEBU_COMMAND_PREV_CHAPTER:
            (void)post_key(KEY_PREVIOUS, kPreviousTrack);
            break;
        case ZEBU_COMMAND_RESTART_CHAPTER:
            (void)post_key(KEY_PREVIOUS, kRestartTrack);
            break;
        case ZEBU_COMMAND_FWD_PLAY:
            (void)post_key(KEY_FORWARD, word);
            break;
        case ZEBU_COMMAND_BWD_PLAY:
            (void)post_key(KEY_BACKWARD, word);
            break;
        case ZEBU_COMMAND_PAUSE_TOGGLE:
            (void)post_key(KEY_STEP);
            break;
        case ZEBU_COMMAND_REPEAT:
            (void)post_key(word == kHostRepeatAbPointA || word == kHostRepeatAbBoth ? KEY_A_B : KEY_REPEAT,
                           word);
            break;
        case ZEBU_COMMAND_NUMBER:
            AppLog("\n\nprocessIrRemoteKeys: ZEBU_COMMAND_NUMBER %u\n", word);
            (void)post_key(KEY_NUMBER, word);
            break;
        case ZEBU_COMMAND_AUDIO_STREAM:
            (void)post_key(KEY_AUDIO, word);
            break;
        case ZEBU_COMMAND_MENU:
        case ZEBU_COMMAND_TITLE_MENU:
            (void)post_key(KEY_PBC);
            break;
        case ZEBU_COMMAND_GOTO_CHAPTER:
        case ZEBU_COMMAND_GOTO_TITLE:
            (void)post_key(KEY_TRACK, word);
            break;
        case ZEBU_COMMAND_GOTO_TIME:
            (void)post_key(KEY_TIME_SEARCH, word);
            break;
        case ZEBU_COMMAND_RESUME:
            (void)post_key(KEY_RETURN);
            break;
        case ZEBU_COMMAND_RANDOM:
            (void)post_key(KEY_RANDOM, word);
            break;
        default:
            break;
    }
    return 0;
}
