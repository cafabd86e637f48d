// The keys while halted (mode 7): the first stop press paused the engine and
// showed the logo; play resumes where it halted, stop stops.
#include "core/vcd/keys/pbc_key_common.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"

namespace vcd {
namespace {

// Takes back what halt() did to the engine, the video plane and the splash screen, then catches up
// on events held during the halt. MODE_PLAYING is set before the catching up, which may move the
// mode on again.
void resume() {
    g_play_kind = KIND_NORMAL;
    send_status(USR_EVENT_PLAYING);
    (void)PEiStreamCtrlResume(tPE.load());
    (void)PEiConfigureSetVideoPlaneVisible(tPE.load(), 1, 1);
    ulPlaySpeed = 1000;
    pbc_mode = MODE_PLAYING;
    (void)UsrSendSplashScreenEvent(0);
    // What came while halted is taken up now: the held end of play, then the
    // wait that was running, for its full length.
    const u32 wait = ulPauseTime.load();
    // The wait was copied before this, so whatever pbc_play_end() does to ulPauseTime cannot
    // change the wait restarted below. The flag is cleared before the call, so one held end is
    // handled once.
    if (pbc_play_end_msg != 0) {
        pbc_play_end_msg = 0;
        pbc_play_end();
    }
    if (wait != 0) {
        pbc_waite_time_req(1, wait);
        // A running wait belongs to a list's end, so this overrides MODE_PLAYING and the next keys
        // go to pbc_key_proc_end().
        pbc_mode = MODE_LIST_END;
    }
}

// True means refused, with the message already sent, so callers just return.
bool refused_unless(bool allowed) {
    if (!allowed) uop_prohibited_msg();
    return !allowed;
}

void next_key() {
    // Track play leaves here before the repeat mode is cleared, since the track order depends on
    // it.
    if (!pbc_is_on()) {
        key_next_track();
        return;
    }
    key_clear_repeat();
    PLAY_LIST list;
    // The next item is tried first; an index past the list's end gives false, and the next link is
    // tried instead. If that is missing too, key_link_play() has refused the key and no chapter
    // event is sent.
    if (!(key_current_play_list(list) && key_play_list_item(list, g_list_item + 1u)) &&
        !key_link_play(pbc_next_check()))
        return;
    send_status(USR_EVENT_CHAPTER_CHANGE, 0, uintptr_t(g_track.load()) - 1);
}

// The step matters only in track play, where 0 restarts the current track and 1 goes back one. A-B
// repeat is dropped in both cases, while the other repeat modes survive in track play.
void previous_key(uintptr_t step) {
    if (g_repeat_mode.load() == REPEAT_AB) key_clear_ab();
    if (!pbc_is_on()) {
        key_prev_track(u8(step));
        return;
    }
    key_clear_repeat();
    PLAY_LIST list;
    // The test for 0 comes before the subtraction, which is unsigned and would wrap to a huge
    // index.
    if (!(key_current_play_list(list) && g_list_item > 0 && key_play_list_item(list, g_list_item - 1u)) &&
        !key_link_play(pbc_prev_check()))
        return;
    send_status(USR_EVENT_CHAPTER_CHANGE, 1, uintptr_t(g_track.load()) - 1);
}

void return_key() {
    // Track play has no return link, so it takes the same refusal as a list without one.
    const u16 link = pbc_is_on() ? pbc_ret_check() : kNoLink;
    if (refused_unless(link != kNoLink)) return;
    send_status(USR_EVENT_RETURN);
    pbc_waite_time_req(0, 0);
    key_clear_repeat();
    if (g_play_kind.load() != KIND_NORMAL) send_status(USR_EVENT_PLAYING);
    (void)pbc_link_play(link);
}

void pbc_key() {
    if (refused_unless(key_pbc_switch_allowed())) return;
    pbc_stop_com();
    // The shuffle order applies only to track play, so it is not carried across the switch.
    g_random_mode = 0;
    key_clear_repeat();
    (void)post_key(KEY_PLAY);
    key_flip_pbc();
    send_status(USR_EVENT_RETURN);
}

}  // namespace

// Keys pass two switches: the first drops the held end of play and wait, the second acts. Play
// returns before the drop because resume() needs both. A new key must be added to both switches,
// or the first refuses it.
void pbc_key_proc_halt(tagNAV_COMMAND key, uintptr_t parameter, uintptr_t) {
    switch (key) {
        case KEY_PLAY:
            resume();
            return;
        case KEY_STOP:
        case KEY_TRACK:
        case KEY_TIME_SEARCH:
        case KEY_RANDOM:
        case KEY_REPEAT:
        case KEY_NEXT:
        case KEY_PREVIOUS:
        case KEY_RETURN:
        case KEY_PBC:
        case KEY_NUMBER:
            // These start something else or stop: what was held for the
            // resume no longer applies, even when the key is refused.
            pbc_play_end_msg = 0;
            ulPauseTime = 0;
            break;
        default:
            // An unsupported key keeps what was held, so a later play still resumes fully.
            uop_prohibited_msg();
            return;
    }
    switch (key) {
        case KEY_STOP:
            g_random_mode = 0;
            send_status(USR_EVENT_STOPPED, 1);
            logo_display();
            pbc_stop_com();
            return;
        case KEY_TRACK:
            // The upper bound also keeps parameter + 1 within the last track, so the cast to a
            // byte below loses nothing.
            if (refused_unless(parameter != 0 && parameter < g_track_last.load() && !pbc_is_on())) return;
            g_track = u8(parameter + 1);
            send_status(USR_EVENT_PLAYING);
            (void)pbc_track_play(u16(parameter + 1), 0);
            return;
        case KEY_TIME_SEARCH:
            if (refused_unless(!pbc_is_on())) return;
            // The host's seconds are doubled on SVCD and HQ-VCD: 60 searches for 120 on the disc.
            pbc_timesearch(0, u32(parameter));
            return;
        case KEY_RANDOM:
            if (refused_unless(!pbc_is_on())) return;
            // This toggles the order without starting play, so the disc stays halted; the event
            // carries the new mode.
            pbc_shuffle();
            send_status(USR_EVENT_RANDOM, g_random_mode.load());
            return;
        case KEY_REPEAT:
            key_set_repeat(parameter);
            return;
        case KEY_NEXT:
            next_key();
            return;
        case KEY_PREVIOUS:
            previous_key(parameter);
            return;
        case KEY_RETURN:
            return_key();
            return;
        case KEY_PBC:
            pbc_key();
            return;
        default:  // KEY_NUMBER
            key_number(parameter);
            return;
    }
}

}  // namespace vcd
