// The key message's dispatch by playback mode.
#include "core/vcd/keys/pbc_key_common.h"
#include "util/log.h"

namespace vcd {

// The source path these log lines name, from src/ on: where the file lay
// before it moved into its subfolder, so that a search of older logs finds them.
constexpr const char* kSourceFile = "src/core/vcd/pbc_key_proc.cpp";

void pbc_key_proc(const VcdMessage& message) {
    auto key = static_cast<tagNAV_COMMAND>(message.word1);
    const u8 mode = pbc_mode.load();
    if (key == KEY_LOCATION) {
        // The slot is the navigator's own copy of the host's record; it goes
        // back whatever becomes of the key.
        auto* slot = reinterpret_cast<tagNAV_VCD_LOCATION*>(message.word2);
        if (mode == MODE_NOT_STARTED)
            uop_prohibited_msg();
        else if (!slot || slot->size < sizeof(tagNAV_VCD_LOCATION))
            AppLog("Invalid location handle or size, %s, %d\n", kSourceFile, __LINE__);
        else
            play_location(slot);
        location_slot_release(slot);
        return;
    }
    if (mode == MODE_NOT_STARTED) {
        uop_prohibited_msg();
        return;
    }
    if (g_pbc_on.load() == 0 && key == KEY_NUMBER) key = KEY_TRACK;
    switch (mode) {
        case MODE_PLAYING:
            pbc_key_proc_play(key, message.word2, message.word3);
            break;
        case MODE_STOPPED:
            pbc_key_proc_stop(key, message.word2, message.word3);
            break;
        case MODE_LIST_END:
            pbc_key_proc_end(key, message.word2, message.word3);
            break;
        case MODE_HALTED:
            pbc_key_proc_halt(key, message.word2, message.word3);
            break;
        default:
            AppLog("pbc_key_proc: UNKNOWN!!!!!");
            break;
    }
}

}  // namespace vcd
