// The navigator's one timer: list waits and the auto-pause, and what its
// expiry does on the task.
#include "core/vcd/pbc/pbc_lists_internal.h"
#include "os/os.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace vcd {

// Turns list wait codes into seconds, arms the one timer with them, and acts on its expiry. The
// expiry means one of two things, told apart by pbc_mode: at a list's end it moves on to the next
// item or link, and during an auto-pause it resumes play.
u32 pbc_get_waite_time(u8 code) {
    if (code <= 60) return code;
    // Continues from 60 in steps of ten: 61 gives 610 - 540 = 70 and 254 gives 2000. Code 255
    // falls through to the endless wait.
    if (code < 255) return 10u * code - 540u;
    return kWaitForever;
}

void pbc_waite_time_req(u8 start, u32 seconds) {
    if (apause_timer == 0) return;  // without a timer every wait lasts until a key
    if (start == 0) {
        (void)OS_TimerStop(apause_timer);
        return;
    }
    ulPauseTime = seconds;
    (void)OS_TimerSetMsec(apause_timer, seconds * 1000);
}

void pbc_timeout_proc() {
    PLAY_LIST play;
    SELECT_LIST select;
    const u8 mode = pbc_mode;
    if (mode == MODE_LIST_END) {
        switch (pbc_current_list(play, select)) {
            case kPlayListType:
                // Steps before it tests: with noi 3, items 1 and 2 play after item 0, and index 3
                // follows the next link instead.
                if (++g_list_item < play.noi)
                    (void)pbc_play_item(play.items[g_list_item], play.playingTime);
                else if (play.next != kNoLink)
                    (void)pbc_link_play(play.next);
                return;
            case kSelectListType:
                if (select.timeout != kNoLink)
                    (void)pbc_link_play(select.timeout);
                else
                    pbc_random_choice();
                return;
            default:
                return;
        }
    }
    // An expiry that finds play already resumed or stopped fails this test and changes nothing.
    if (mode == MODE_PLAYING && pbc_apause_tim != 0 && g_play_kind == KIND_PAUSED) {
        g_play_kind = KIND_NORMAL;
        ulPlaySpeed = 1000;
        (void)PEiStreamCtrlResume(tPE.load());
        send_status(USR_EVENT_PLAYING);
    }
}

}  // namespace vcd
