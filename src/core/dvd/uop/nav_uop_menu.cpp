// The title and root menu keys (with the same key again resuming the title)
// and the go-up key.
#include "core/dvd/highlight/but_hl.h"
#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/uop/nav_keys.h"
#include "core/dvd/startup/nav_startup.h"
#include "core/dvd/uop/nav_uop.h"
#include "core/dvd/uop/nav_uop_shared.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

using namespace nav_uop_detail;

namespace {

constexpr u8 kDvdVideo = 4;
constexpr u8 kRsmAtNavPack = 1;

// The menu a key opens: 1 the title menu, 2 the root menu.
u32 menu_of(u32 id) { return id == NAV_MSG_TITLE_MENU ? 1 : 2; }

// Playback from the programs of the PGC now loaded, with a fresh clock
// reference and no button highlight carried over.
void play_programs_afresh() {
    reset_scr_flag = 5;
    vobu_button_hl = 0;
    num_of_times = 0;
    end_zoom();
    pgc_mode = PGC_MODE_PROGRAMS;
    pgc_play();
}

void menu_shown(u32 id) {
    clear_button_count();
    prev_menu_key = id;
}

// The same key inside the menu it opened returns to the title.
void back_from_menu() {
    if (pgc_refuses(kUopResume) || vobu_refuses_in_programs(kUopResume)) {
        refuse();
        return;
    }
    abort_drive_reset_channel();
    during_search = 1;
    clear_button_count();
    // A record the tables no longer hold leaves nothing loaded to play on.
    if (const u16 r = resume(); r != NAV_RESULT_PLAY_FROM_CELL) {
        AppLog("nav_task: the title cannot be resumed from the menu (%u): stop, %s, %d\n", r, kFile,
               __LINE__);
        pgc_mode = PGC_MODE_STOP;
        pgc_play();
        uop_prohibited_msg(1);
        return;
    }
    next_pgn = pre_menu_next_pgn;
    play_programs_afresh();
}

bool menu_has_vobs(u32 id) {
    if (id == NAV_MSG_TITLE_MENU || next_vtsn == 0) return vmgi_mat.vmgm_vobs != 0;
    return vtsi_mat.vtsm_vobs != 0;
}

void menu_from_stopped(u32 id) {
    if (!menu_has_vobs(id)) {
        refuse();
        return;
    }
    const u16 sprm2 = get_sprm(2);
    const u8 type = init_nav();
    sprm_init();
    gprm_init();
    if (sprm2 & kSprmDisplayBit) (void)modify_sprm(2, 0xFFFF, kSprmDisplayBit);
    if (!disc_playable(type)) return;
    if (menu_play(menu_of(id), 1) == 0) {
        dr_stop(__LINE__);
        return;
    }
    nav_state = NAV_STATE_PLAY;
    menu_shown(id);
    player_state = PLAYER_STATE_NORMAL;
    report(USR_EVENT_PLAYING, 0, __LINE__);
}

void menu_from_resume_stop(u32 id) {
    if (PEiStreamCtrlStop(tPE, 0) != 0) AppLog("nav_task() -- PEiStreamCtrlStop FAILED");
    if (menu_play(menu_of(id), 0) == 0) {
        dr_stop(__LINE__);
        return;
    }
    report(USR_EVENT_PLAYING, 0, __LINE__);
    nav_state = NAV_STATE_PLAY;
    player_state = PLAYER_STATE_NORMAL;
    menu_shown(id);
}

void menu_while_playing(u32 id) {
    const bool fresh = rsm_info.kind == 0;
    if (fresh) pre_menu_next_pgn = next_pgn;
    if (menu_play(menu_of(id), 0) == 0) return;
    menu_shown(id);
    if (fresh) {
        nav_state = NAV_STATE_PLAY;
        player_state = PLAYER_STATE_NORMAL;
    }
}

void menu_key(u32 id) {
    if ((nv_pck_ready == 0 && nav_state != NAV_STATE_STOPPED) || WAIT_NEXT_CMD != 0) return;
    if ((id == NAV_MSG_TITLE_MENU && parental_prohibit == DOMAIN_VMG_MENU) ||
        (id == NAV_MSG_ROOT_MENU && parental_prohibit == DOMAIN_VTS_MENU)) {
        AppLog("!!!! nav_task - parental prohibit !!!!");
        report(USR_EVENT_PARENTAL_REFUSED, 8, __LINE__);
        parental_location.resumable = 0;
        return;
    }
    if (disc_type != kDvdVideo) {
        refuse();
        return;
    }
    const bool stopped = in_state({NAV_STATE_RESUME_STOP, NAV_STATE_STOPPED});
    timer_first();
    track_buffer_empty = 0;
    if (rsm_info.kind == 0 && !stopped &&
        nav_uop_refused(id == NAV_MSG_TITLE_MENU ? kUopTitleMenu : kUopRootMenu)) {
        refuse();
        return;
    }
    if (cell_vobu_still() && !stopped) AppLog("Active button in vobu still, release navi pause");
    cell_still_expire = kDeadlineDisarmed;
    if (highlight_has_buttons() && pgc_domain != DOMAIN_TITLE && prev_menu_key == id &&
        rsm_info.kind == kRsmAtNavPack) {
        back_from_menu();
        return;
    }
    if (nav_state == NAV_STATE_STOPPED)
        menu_from_stopped(id);
    else if (nav_state == NAV_STATE_RESUME_STOP)
        menu_from_resume_stop(id);
    else
        menu_while_playing(id);
}

}  // namespace

void nav_title_menu(const tagNAV_MSG&) { menu_key(NAV_MSG_TITLE_MENU); }
void nav_root_menu(const tagNAV_MSG&) { menu_key(NAV_MSG_ROOT_MENU); }

void nav_go_up(const tagNAV_MSG&) {
    if (vobu_refuses(kUopGoUp) || nav_state == NAV_STATE_STOPPED) {
        refuse();
        return;
    }
    if (WAIT_NEXT_CMD != 0) return;
    if (pgc_gi.goup_pgcn == 0) {
        refuse();
        return;
    }
    abort_drive_reset_channel();
    during_search = 1;
    if (go_up_pgc() == NAV_RESULT_STOP) {
        pgc_mode = PGC_MODE_STOP;
        pgc_play();
        uop_prohibited_msg(1);
        return;
    }
    play_programs_afresh();
}
