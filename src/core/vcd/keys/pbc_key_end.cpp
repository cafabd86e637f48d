// The keys at a list's end (mode 5): the list waits, loops or times out.
#include "core/vcd/keys/pbc_key_common.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace vcd {
namespace {

// The engine is only paused here, behind a hidden video plane, so play can be resumed. MODE_HALTED
// hands the next keys to pbc_key_proc_halt(), where a second stop really ends play and sends the
// stopped event with 1 instead of 0.
void halt() {
    g_play_kind = KIND_HALTED;
    (void)PEiConfigureSetVideoPlaneVisible(tPE.load(), 1, 0);
    (void)PEiStreamCtrlPause(tPE.load());
    send_status(USR_EVENT_STOPPED, 0);
    pbc_mode = MODE_HALTED;
    pbc_waite_time_req(0, 0);
    (void)UsrSendSplashScreenEvent(3);
}

// Plays `link` with the timer stopped; false (refused) for none.
bool link_after_wait(u16 link) {
    // A refused key leaves the timer alone, so the list's own wait runs on.
    if (link == kNoLink) {
        uop_prohibited_msg();
        return false;
    }
    pbc_waite_time_req(0, 0);
    (void)pbc_link_play(link);
    return true;
}

void next_key() {
    key_clear_repeat();
    PLAY_LIST list;
    // Items count from 1 and noi is one past the last: with noi 3, item 1 goes on to item 2, and
    // at item 2 the list's next link is taken.
    if (key_current_play_list(list) && g_list_item + 1u < list.noi) {
        pbc_waite_time_req(0, 0);
        (void)key_play_list_item(list, g_list_item + 1u);
        return;
    }
    // The event goes out only when a link was taken. It counts video tracks from 1, so disc track
    // 2 is reported as 1.
    if (link_after_wait(pbc_next_check()))
        send_status(USR_EVENT_CHAPTER_CHANGE, 0, uintptr_t(g_track.load()) - 1);
}

void previous_key() {
    key_clear_repeat();
    PLAY_LIST list;
    // At item 1 the list's previous link is taken, not item 0.
    if (key_current_play_list(list) && g_list_item >= 2) {
        pbc_waite_time_req(0, 0);
        (void)key_play_list_item(list, g_list_item - 1u);
        return;
    }
    if (link_after_wait(pbc_prev_check()))
        send_status(USR_EVENT_CHAPTER_CHANGE, 1, uintptr_t(g_track.load()) - 1);
}

void return_key() {
    const u16 link = pbc_ret_check();
    // The link is looked up before anything changes: a refusal keeps the timer and the repeat
    // mode.
    if (link == kNoLink) {
        uop_prohibited_msg();
        return;
    }
    send_status(USR_EVENT_RETURN);
    pbc_waite_time_req(0, 0);
    key_clear_repeat();
    if (g_play_kind.load() != KIND_NORMAL) send_status(USR_EVENT_PLAYING);
    (void)pbc_link_play(link);
}

}  // namespace

void pbc_key_proc_end(tagNAV_COMMAND key, uintptr_t parameter, uintptr_t) {
    switch (key) {
        case KEY_PLAY: {
            const u16 link = pbc_default_check();
            // Without a default link the key does nothing, and no refusal is shown.
            if (link == kNoLink) return;
            send_status(USR_EVENT_PLAYING);
            pbc_waite_time_req(0, 0);
            (void)pbc_link_play(link);
            return;
        }
        case KEY_STOP:
            halt();
            return;
        case KEY_TRACK:
            // The parameter counts video tracks from 1, one below the disc's number: with last
            // track 5, 1 to 4 play tracks 2 to 5, and 5 is refused.
            if (parameter == 0 || parameter >= g_track_last.load() || pbc_is_on()) {
                uop_prohibited_msg();
                return;
            }
            send_status(USR_EVENT_PLAYING);
            g_track = u8(parameter + 1);
            (void)pbc_track_play(u16(parameter + 1), 0);
            return;
        case KEY_NEXT:
            next_key();
            return;
        case KEY_PREVIOUS:
            previous_key();
            return;
        case KEY_RETURN:
            return_key();
            return;
        case KEY_PBC:
            if (!key_pbc_switch_allowed()) {
                uop_prohibited_msg();
                return;
            }
            // The stop runs under the old setting; the play key is posted after the flip, to start
            // under the new one.
            pbc_stop_com();
            key_flip_pbc();
            send_status(USR_EVENT_RETURN);
            (void)post_key(KEY_PLAY);
            return;
        case KEY_NUMBER:
            // The selection is followed at once, because pbc_make_selection() holds it back only
            // in MODE_PLAYING.
            key_number(parameter);
            return;
        default:
            AppLog("pbc_key_proc_end: UNSUPPORTED");
            uop_prohibited_msg();
            return;
    }
}

}  // namespace vcd
