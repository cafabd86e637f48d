// STOP: a resumable stop in a sequential title, a full stop otherwise or at
// the second press, each leaving the decoder paused and the state recorded
// for PLAY.
#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/dvd_stream.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/uop/nav_keys.h"
#include "core/dvd/startup/nav_startup.h"
#include "core/dvd/uop/nav_uop.h"
#include "core/dvd/uop/nav_uop_shared.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/readdir/readdir.h"
#include "core/dvd/trickmode/trickmode.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

using namespace nav_uop_detail;

namespace {

// The test for 1 compares the whole of p1, while 2 is tested as a bit: p1 = 3 saves at once and
// still obeys the stop mask.
constexpr uintptr_t kStopWithoutUopTest = 1;
constexpr uintptr_t kStopSaveNow = 2;

// The second STOP: from a resumable stop to the full stop.
void stop_again() {
    // In resume_stop the flag is set only on the path that has already stopped the reader and
    // shown the logo, so those steps are needed here only when it is clear.
    if (!stop_location.resumable) {
        // The first STOP left the reader and the timers running for PLAY.
        clear_nav_timers();
        nav_timer_counter = 0;
        prev_menu_key = 0;
        A_B_count = 0;
        repeat_count = 0;
        if (repeat_mode != 0) {
            repeat_mode = 0;
            if (UsrSendRepeatEvent(0) != 0) AppLog("\nUsrEventHandler FAILURE, %s, %d\n\n", kFile, __LINE__);
        }
        stop_reader();
        logo_display();
    }
    nav_state = NAV_STATE_STOPPED;
    pgc_domain = DOMAIN_FIRST_PLAY;
    report(USR_EVENT_STOPPED, 1, __LINE__);
    rsm_info.kind = 0;
    stop_location.resumable = 0;
    fParental_Play = 0;
    angle_flag = 0;
}

// The stop can be resumed only in the title domain, when the masks allow a pause and the PGC plays
// its programs in sequence (mode 0).
bool resumable_here() {
    return pgc_domain == DOMAIN_TITLE && !nav_uop_refused(kUopPause) && pgc_gi.playback_mode == 0;
}

void resume_stop(uintptr_t p1) {
    report(USR_EVENT_STOPPED, 0, __LINE__);
    resume_prev_state = nav_state;
    nav_state = NAV_STATE_RESUME_STOP;
    // The flag stays 0 unless a location is taken below. It is raised before save_location_file,
    // so the structure handed over already carries it.
    stop_location.resumable = 0;
    if (p1 & kStopSaveNow) {
        set_location(&stop_location);
        stop_location.resumable = 1;
        save_location_file(&stop_location);
        stop_reader();
        logo_display();
    }
    if (UsrSendSplashScreenEvent(2) != 0) AppLog("\nUsrEventHandler FAILURE, %s, %d\n\n", kFile, __LINE__);
    if (PEiConfigureSetVideoPlaneVisible(tPE, 1, 0) != 0)
        AppLog("nav_task() -- PEiConfigureSetVideoPlaneVisible FAILED");
}

void full_stop() {
    clear_nav_timers();
    wait_for_button_hl = 0;
    nav_timer_counter = 0;
    disable_venc_cc();
    modify_video_mode = 0;
    stop_reader();
    power_on_flag = 0;
    logo_display();
    uop_prohibited_msg(1);
    // Copied before nav_state is overwritten, since the state that STOP interrupted is lost after
    // the next line.
    resume_prev_state = nav_state;
    nav_state = NAV_STATE_STOPPED;
    report(USR_EVENT_STOPPED, 1, __LINE__);
    fParental_Play = 0;
    stop_location.resumable = 0;
    rsm_info.kind = 0;
}

}  // namespace

void nav_stop(const tagNAV_MSG& msg) {
    const uintptr_t p1 = msg.p1;
    if ((p1 != kStopWithoutUopTest && nav_uop_refused(kUopStop)) ||
        in_state({NAV_STATE_STOPPED, NAV_STATE_INVALID_DISC})) {
        refuse();
        return;
    }
    // Dropped without an event while a command or a read is pending or no NAV pack is ready; only
    // the guard above answers with the prohibited event.
    if (WAIT_NEXT_CMD != 0 || read_in_progress != 0 || nv_pck_ready == 0) return;
    if (skip_flag) update_timedisp(0);
    DisableNavCmdTimer();
    zoom_on = 0;
    rsm_from_zoom();
    report(USR_EVENT_ZOOM_OFF, 0, __LINE__);
    prev_apstb = 0xFF;
    adjust_nv_tmr = 0;
    during_search = 0;
    // The second press returns before the lines at the end, so astn_in_pre_stop and
    // pre_stop_pgc_mode keep what the first press recorded.
    if (nav_state == NAV_STATE_RESUME_STOP) {
        stop_again();
        return;
    }
    if (!(p1 & kStopSaveNow) && in_state({NAV_STATE_PLAY, NAV_STATE_SLOW_FORWARD, NAV_STATE_FAST_FORWARD,
                                          NAV_STATE_FAST_BACKWARD, NAV_STATE_SLOW_BACKWARD}))
        TMForwardPlay(0);
    spu_disp_force_off();
    if (resumable_here())
        resume_stop(p1);
    else
        full_stop();
    // The audio stream and the PGC mode are saved first, because pgc_mode becomes PGC_MODE_STOP
    // two lines down.
    astn_in_pre_stop = get_sprm(1);
    pre_stop_pgc_mode = pgc_mode;
    pgc_mode = PGC_MODE_STOP;
    pause_scr();
    player_state = PLAYER_STATE_STOPPED;
}
