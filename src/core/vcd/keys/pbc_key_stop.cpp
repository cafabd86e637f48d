// The keys while stopped (mode 1).
#include "core/vcd/keys/pbc_key_common.h"
#include "message/task_loop.h"
#include "os/os.h"

namespace vcd {
namespace {

void play_key() {
    send_status(USR_EVENT_PLAYING);
    pbc_mode = MODE_PLAYING;
    if (!pbc_is_on()) {
        // With random on this draws a new shuffle order and starts its first
        // entry: the stop left no track to start from.
        g_track = cd_start_tno_get(KEY_PLAY);
        g_play_kind = KIND_NORMAL;
        ulPlaySpeed = 1000;
        g_time = 0;
        (void)pbc_track_play(g_track.load(), 0);
    } else if (pbc_scene_play() != 0) {
        stop_on_error();
        return;
    }
    logo_hide();
}

// Empties the task's queue; a location key dropped so gives its slot back
// (the exit message needs none: the task also ends on fKillVCDTask).
void drop_queued_messages() {
    (void)TaskLoop<VcdMessage>(queue_vcd.load(), {.name = "pbc_main"}).Drain([](const VcdMessage& message) {
        if (message.id == VCD_MSG_KEY && message.word1 == KEY_LOCATION)
            location_slot_release(reinterpret_cast<tagNAV_VCD_LOCATION*>(message.word2));
    });
}

}  // namespace

void pbc_key_proc_stop(tagNAV_COMMAND key, uintptr_t parameter, uintptr_t) {
    switch (key) {
        case KEY_PLAY:
            play_key();
            return;
        case KEY_STOP:
            drop_queued_messages();
            return;
        case KEY_TRACK:
            if (parameter == 0 || parameter >= g_track_last.load()) break;
            send_status(USR_EVENT_PLAYING);
            g_track = u8(parameter + 1);
            g_pbc_on = 0;
            (void)pbc_track_play(u16(parameter + 1), 0);
            return;
        case KEY_RANDOM:
            if (pbc_is_on()) break;
            pbc_shuffle();
            send_status(USR_EVENT_RANDOM, g_random_mode.load());
            return;
        case KEY_PBC:
            if (!key_pbc_switch_allowed()) break;
            g_random_mode = 0;
            g_pbc_on = g_pbc_on.load() != 0 ? 0 : 1;
            return;
        default:
            break;
    }
    uop_prohibited_msg();
}

}  // namespace vcd
