// PLAY: the start-up of a disc, its first start, the resume from a stop and
// the return to normal speed from a trick, a pause or a still.
#include "core/dvd/highlight/but_hl.h"
#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/dvd_stream.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/uop/nav_keys.h"
#include "core/dvd/startup/nav_startup.h"
#include "core/dvd/uop/nav_uop.h"
#include "core/dvd/uop/nav_uop_shared.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

using namespace nav_uop_detail;

namespace {

constexpr u32 kSprmTitle = 4;
constexpr u32 kSprmParental = 13;
constexpr u8 kStartupUnplayable = 255;
constexpr u8 kDvdVideo = 4;

bool has_first_play_pgc() { return vmgi_mat.first_play_pgc != 0; }

void splash_off() {
    if (UsrSendSplashScreenEvent(0) != 0) AppLog("\nUsrEventHandler FAILURE, %s, %d\n\n", kFile, __LINE__);
}

void video_plane(u32 visible) {
    if (PEiConfigureSetVideoPlaneVisible(tPE, 1, visible) != 0)
        AppLog("nav_task() -- PEiConfigureSetVideoPlaneVisible FAILED");
}

// The reset of a start: false when the disc cannot be played.
bool restart_disc() {
    const u8 type = init_nav();
    sprm_init();
    gprm_init();
    if (fParental_Play == 1) set_sprm(kSprmParental, kParentalOff);
    return disc_playable(type);
}

// A title started from the stopped state: the decoder is set up before the
// chain plays.
void start_title(u32 ttn) {
    nav_state = NAV_STATE_PLAY;
    if (load_title(ttn) != 0) return;
    setup_video_playback();
    power_on_flag = 0;
    pgc_play();
}

void start_up() {
    EnableNavTimer();
    const u16 sprm2 = get_sprm(2);
    const u32 before = nav_state;
    nav_state = NAV_STATE_STARTING;
    if (!restart_disc()) return;
    next_vtsn = 0;
    nav_state = NAV_STATE_PLAY;
    pgc_domain = DOMAIN_FIRST_PLAY;
    vobu_button_hl = 0;
    reset_scr_count = 0;
    num_of_times = 0;
    if (tmp_disc_type == kStartupUnplayable || disc_type != kDvdVideo) return;
    player_state = PLAYER_STATE_NORMAL;
    if (has_first_play_pgc() && before == NAV_STATE_IDLE) {
        // The first start runs first play from the next PLAY.
        nav_state = NAV_STATE_STARTING;
        post_self(NAV_MSG_PLAY, __LINE__);
        return;
    }
    if (sprm2 & kSprmDisplayBit) (void)modify_sprm(2, 0xFFFF, kSprmDisplayBit);
    report(USR_EVENT_PLAYING, 0, __LINE__);
    splash_off();
    if (load_title(1) == 0) pgc_play();
}

void first_start() {
    if (pgc_domain != DOMAIN_FIRST_PLAY) {
        if (load_title(get_sprm(kSprmTitle)) == 0) pgc_play();
        return;
    }
    vobu_button_hl = 0;
    num_of_times = 0;
    reset_scr_count = 0;
    power_on_flag = 0;
    if (has_first_play_pgc()) {
        setup_video_playback();
        nav_state = NAV_STATE_PLAY;
        first_play();
        return;
    }
    AppLog("Navigator stopped!   Press 'PLAY' to start...");
    video_plane(0);
    nav_state = NAV_STATE_RESUME_STOP;
    pause_scr();
    report(USR_EVENT_STOPPED, 0, __LINE__);
}

// A still that ran before the stop holds again instead of playing on.
bool still_before_stop() {
    const bool vobu_or_pgc_still = pgc_gi.still_time != 0 || cell_vobu_still();
    return (vobu_or_pgc_still && resume_prev_state == NAV_STATE_PAUSE) ||
           (cell_still_time() != 0 && resume_prev_state == NAV_STATE_STILL);
}

void resume_title() {
    check_spu_changed();
    if (!zoom_on) spu_disp_force_on();
    check_audio_changed();
    if (TV_Type_Changed.exchange(0) != 0) change_video_mode();
    pgc_mode = pre_stop_pgc_mode;
    EnableNavCmdTimer();  // the stop had ended the command timer
    if (still_before_stop())
        nav_state = resume_prev_state;
    else
        normal_speed();
    splash_off();
    video_plane(1);
    if (dvd_system_params.parental_changed) {
        pgc_domain = DOMAIN_VMG_MENU;
        dvd_system_params.parental_changed = 0;
        (void)menu_play(1, 0);
    } else if (stop_location.resumable) {
        play_location(&stop_location);
        stop_location.resumable = 0;
    } else if (track_buffer_empty) {
        post_self(NAV_MSG_LAST_VOBU, __LINE__);
        track_buffer_empty = 0;
    }
    player_state = PLAYER_STATE_NORMAL;
}

void resume() {
    if (fParental_Play == 1) {
        set_sprm(kSprmParental, kParentalOff);
        fParental_Play = 0;
    }
    if (get_sprm(kSprmParental) != kParentalOff && check_parental(&next_pgcn) == kParentalRefused) {
        if (stop_location.resumable) {
            report(USR_EVENT_PARENTAL_REFUSED, 0, __LINE__);
            return;
        }
        nav_state = NAV_STATE_STOPPED;
        pgc_domain = DOMAIN_FIRST_PLAY;
        report(USR_EVENT_STOPPED, 1, __LINE__);
        dr_stop(__LINE__);
        return;
    }
    nav_state = NAV_STATE_PLAY;
    if (pgc_domain == DOMAIN_TITLE) {
        resume_title();
        return;
    }
    forcedly_reset_scr = 1;
    reset_scr_flag = 5;
    abort_drive_reset_channel();
    if (pgc_domain != DOMAIN_FIRST_PLAY && !highlight_has_buttons()) {
        pgc_mode = PGC_MODE_POST_COMMANDS;
        pgc_play();
        return;
    }
    set_sprm(kSprmTitle, 1);
    start_title(1);
}

// A highlight with buttons: PLAY acts on the button, or on the pause that
// holds it. True when PLAY ends here.
bool play_on_buttons(uintptr_t p1) {
    const bool menu = pgc_domain == DOMAIN_VMG_MENU || pgc_domain == DOMAIN_VTS_MENU;
    if (!(menu || nav_state == NAV_STATE_STILL) || !highlight_has_buttons()) return false;
    if (in_state({NAV_STATE_RESUME_STOP, NAV_STATE_STOPPED})) return false;
    if (p1 & 1)
        enter_key();
    else if (nav_state == NAV_STATE_PAUSE && player_state == PLAYER_STATE_PAUSE)
        pause_key();
    else
        refuse();
    return true;
}

bool still_held() {
    return pgc_gi.still_time != 0 || (cell_still_time() != 0 && nav_state == NAV_STATE_STILL) ||
           (cell_vobu_still() && in_state({NAV_STATE_PAUSE, NAV_STATE_STILL}));
}

}  // namespace

void nav_play(const tagNAV_MSG& msg) {
    if (WAIT_NEXT_CMD != 0 && !in_state({NAV_STATE_RESUME_STOP, NAV_STATE_STOPPED})) return;
    if (nav_state == NAV_STATE_INVALID_DISC) {
        uop_prohibited_msg(2);
        return;
    }
    save_rsm_on_exit = 0;
    if (resume_location.resumable && in_state({NAV_STATE_IDLE, NAV_STATE_STARTING})) {
        play_location(&resume_location);
        report(USR_EVENT_PLAYING, 0, __LINE__);
        return;
    }
    if (play_on_buttons(msg.p1)) return;
    if (nav_state == NAV_STATE_PLAY && player_state == PLAYER_STATE_NORMAL && (msg.p1 & 2)) {
        pause_key();
        return;
    }
    timer_first();
    prev_apstb = 0xFF;
    if (in_state({NAV_STATE_IDLE, NAV_STATE_STOPPED})) {
        start_up();
        return;
    }
    if (nav_state != NAV_STATE_PLAY) report(USR_EVENT_PLAYING, 0, __LINE__);
    if (still_held()) {
        still_off_key();
        player_state = PLAYER_STATE_NORMAL;
        return;
    }
    switch (nav_state) {
        case NAV_STATE_RESUME_STOP:
            resume();
            break;
        case NAV_STATE_SLOW_FORWARD:
        case NAV_STATE_PAUSE:
        case NAV_STATE_STILL:
            nav_state = NAV_STATE_PLAY;
            normal_speed();
            break;
        case NAV_STATE_FAST_FORWARD:
        case NAV_STATE_FAST_BACKWARD:
        case NAV_STATE_SLOW_BACKWARD:
            nav_state = NAV_STATE_PLAY;
            normal_speed();
            if (last_vobu_flag == 1) last_vobu_flag = 4;
            break;
        case NAV_STATE_STARTING:
            first_start();
            break;
        default:
            break;
    }
    player_state = PLAYER_STATE_NORMAL;
}
