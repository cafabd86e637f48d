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
        case 3:
        case 4:
            (void)post_key(ulPlaySpeed.load() != 0 ? KEY_PAUSE : KEY_RESUME);
            break;
        case 5:
            (void)post_key(KEY_PLAY);
            break;
        case 6:
            PostLocation(parameter);
            break;
        case 7:
            (void)post_key(KEY_STOP);
            break;
        case 9:
            pbc_end_flag = 0;
            (void)post_key(KEY_NEXT, 0);
            break;
        case 10:
            (void)post_key(KEY_PREVIOUS, kPreviousTrack);
            break;
        case 11:
            (void)post_key(KEY_PREVIOUS, kRestartTrack);
            break;
        case 12:
            (void)post_key(KEY_FORWARD, word);
            break;
        case 13:
            (void)post_key(KEY_BACKWARD, word);
            break;
        case 14:
            (void)post_key(KEY_STEP);
            break;
        case 16:
            (void)post_key(word == kHostRepeatAbPointA || word == kHostRepeatAbBoth ? KEY_A_B : KEY_REPEAT,
                           word);
            break;
        case 22:
            AppLog("\n\nprocessIrRemoteKeys: ZEBU_COMMAND_NUMBER %u\n", word);
            (void)post_key(KEY_NUMBER, word);
            break;
        case 23:
            (void)post_key(KEY_AUDIO, word);
            break;
        case 24:
        case 25:
            (void)post_key(KEY_PBC);
            break;
        case 29:
        case 30:
            (void)post_key(KEY_TRACK, word);
            break;
        case 31:
            (void)post_key(KEY_TIME_SEARCH, word);
            break;
        case 46:
            (void)post_key(KEY_RETURN);
            break;
        case 53:
            (void)post_key(KEY_RANDOM, word);
            break;
        default:
            break;
    }
    return 0;
}
