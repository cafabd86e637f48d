// The pause and still-off keys, leaving zoom, and the repeat check made when
// playback crosses into a new chapter or title.
#include "core/dvd/uop/nav_keys.h"

#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/uop/nav_uop_shared.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

using namespace nav_uop_detail;

namespace {

constexpr u32 kNone = 0xFFFFFFFF;
constexpr u8 kRepeatTitle = 2;
constexpr u8 kRepeatChapter = 3;

// Still off passes the PGC's mask, and the VOBU's once the programs play.
bool still_off_allowed() { return !pgc_refuses(kUopStillOff) && !vobu_refuses_in_programs(kUopStillOff); }

// Moves a pending register value into its SPRM.
void take_pending(u32& pending, u32 index) {
    // kNone marks an empty slot: the SPRM then keeps its value, and a second call stores nothing.
    if (pending == kNone) return;
    set_sprm(index, pending);
    pending = kNone;
}

}  // namespace

// A toggle: a playing state goes to pause, and pause goes back to play. It is ignored while the
// navigator waits for its next command.
void pause_key() {
    if (WAIT_NEXT_CMD != 0) return;
    if (nav_uop_refused(kUopPause) ||
        in_state({NAV_STATE_RESUME_STOP, NAV_STATE_INVALID_DISC, NAV_STATE_STOPPED, NAV_STATE_STILL})) {
        refuse();
        return;
    }
    if (in_state({NAV_STATE_PLAY, NAV_STATE_SLOW_FORWARD, NAV_STATE_FAST_FORWARD, NAV_STATE_FAST_BACKWARD,
                  NAV_STATE_SLOW_BACKWARD, NAV_STATE_STARTING})) {
        // The command timer advances the counter that deadlines are compared with, so stopping it
        // freezes them: one that is 40 ticks away stays 40 ticks, or one second, away until play
        // resumes.
        DisableNavCmdTimer();
        nav_state = NAV_STATE_PAUSE;
        TMForwardPlay(0);
        player_state = PLAYER_STATE_PAUSE;
        report(USR_EVENT_PAUSED, 0, __LINE__);
        return;
    }
    if (nav_state == NAV_STATE_PAUSE) {
        AppLog("\nEnabling NavCmdTimer due to PAUSE, %s, %d\n\n", kFile, __LINE__);
        EnableNavCmdTimer();
        // Pausing does not keep the earlier speed, so a pause out of slow or fast play also ends
        // in normal play.
        nav_state = NAV_STATE_PLAY;
        normal_speed();
        player_state = PLAYER_STATE_NORMAL;
        report(USR_EVENT_PLAYING, 0, __LINE__);
        return;
    }
    log_state_not_handled(__LINE__);
}

// Ends one still per key press, tried in the order PGC, cell, VOBU; with none to end, the key is
// refused.
void still_off_key() {
    if (in_state({NAV_STATE_RESUME_STOP, NAV_STATE_INVALID_DISC, NAV_STATE_STOPPED})) {
        refuse();
        return;
    }
    // A cell still with buttons ends through a button.
    if (nav_state == NAV_STATE_STILL && highlight_has_buttons()) return;
    if (pgc_gi.still_time != 0) {
        if (!still_off_allowed()) return refuse();
        abort_drive_reset_channel();
        // Disarmed before the still is ended by hand, so that the timer does not later fire for it
        // as well.
        pgc_still_expire = kDeadlineDisarmed;
        pgc_still_expired();
        return;
    }
    if (nav_state == NAV_STATE_STILL && cell_still_time() != 0) {
        if (!still_off_allowed()) return refuse();
        abort_drive_reset_channel();
        cell_still_expire = kDeadlineDisarmed;
        cell_still_expired();
        return;
    }
    if (cell_vobu_still() && in_state({NAV_STATE_PAUSE, NAV_STATE_STILL})) {
        if (!still_off_allowed()) return refuse();
        vobu_still_off();
        return;
    }
    refuse();
}

int check_for_repeat() {
    // The pending chapter is dropped, not stored, so SPRM 7 still names the one just played: with
    // 3 in SPRM 7 and 4 pending, chapter 3 is searched again.
    if (repeat_mode == kRepeatChapter && ptt_v1 != kNone) {
        ptt_v1 = kNone;
        vts_tt_v1 = kNone;
        (void)ptt_search(get_sprm(7));
        return 1;
    }
    if (repeat_mode != kRepeatChapter) {
        take_pending(ptt_v1, 7);
        take_pending(vts_tt_v1, 5);
    }
    if (repeat_mode == kRepeatTitle) {
        if (tt_v1 == kNone) return 0;
        // Likewise SPRM 4 still names the finished title. The result is 1 even when that title
        // fails to load.
        tt_v1 = kNone;
        if (load_title(get_sprm(4)) == 0) pgc_play();
        return 1;
    }
    // Without title repeat the new title number takes effect and playback runs on.
    take_pending(tt_v1, 4);
    return 0;
}

void rsm_from_zoom() {
    zoom_on = 0;
    spu_disp_force_on();
}
