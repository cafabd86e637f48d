// The DVD navigator's state as the process starts it (dvd_nav_state.h).
#include "rigs/dvd_nav_state.h"

#include "core/dvd/highlight/but_hl.h"
#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/dvd_stream.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/uop/nav_uop.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/readdir/readdir.h"
#include "core/dvd/trickmode/trickmode.h"

namespace dvdstate {
namespace {

// Domain and mode are set as a pair: first play, but stopped. The next_* targets all go back to
// zero, so no jump chosen by an earlier test is still pending.
void ResetPosition() {
    nav_state = NAV_STATE_IDLE;
    player_state = 0;
    pgc_domain = DOMAIN_FIRST_PLAY;
    pgc_mode = PGC_MODE_STOP;
    next_vtsn = 0;
    next_vts_sa = 0;
    next_pgcn = 0;
    next_pgn = 0;
    next_cell = 0;
    next_pgn_v1 = 0;
    next_cell_v1 = 0;
    // All ones instead of the zero used for the other position fields; the three must stay equal
    // to each other here.
    ptt_v1 = tt_v1 = vts_tt_v1 = 0xFFFFFFFF;
    last_sector_address = 0;
    last_start_address = 0;
    title_play_enter = 0;
    lang_index = 0;
}

// As the navigator sets them when a disc starts, the parental level as the
// host's default leaves it.
void ResetRegisters() {
    // Cleared before sprm_init, so that a register the init leaves alone holds zero and not a
    // value from the run before.
    for (auto& r : sprm) r = 0;
    sprm_init();
    gprm_init();
    // Has to follow sprm_init, so that this level stands whatever the init wrote there.
    sprm[13] = kParentalOff;
    settmppml_on = 0;
    temp_pml = 0;
    suspending_nav_cmd = 0;
    nv_tmr_100 = 0;
}

void ResetResume() {
    rsm_info = {};
    rsm_nv_pck_lbn = 0;
    rsm_nsml_agli = 0;
    rsm_sml_agli = {};
    menu_rsm = 0;
    stop_location = {};
    parental_location = {};
    resume_location = {};
    // Ends the string at its first character: the path reads as empty, though the later bytes of
    // the buffer keep their old content.
    rsm_file_path[0] = '\0';
    save_rsm_on_exit = 0;
    fParental_Play = 0;
    fWaiting_Parental_Play = 0;
    parental_prohibit = 0;
}

void ResetPlayModes() {
    repeat_mode = 0;
    repeat_count = 0;
    A_B_count = 0;
    A_addr = B_addr = 0;
    zoom_on = 0;
    zoom_cursor_flg = 0;
    search_on = 0;
    during_search = 0;
    skip_flag = 0;
    continuous_skip_tt = 0;
    prev_pg_prohibited = 0;
    nav_suspend_flag = 0;
    prev_menu_key = 0;
    misauthored_dvd = 0;
    trick_rsm = 0;
    trick_rsm_cell = 0;
    trick_resume_offset = 0;
}

void ResetTaskFlags() {
    fKillNavTasks = 0;
    WAIT_NEXT_CMD = 0;
    disc_type = 0;
    disc_error_flag = 0;
    disc_error_count = 0;
    read_in_progress = 0;
    power_on_flag = 0;
    wait_decode_done = 0;
    wait_for_button_hl = 0;
}

void ResetNavPack() {
    nvpck = {};
    nv_pck_ready = 0;
    wait_first_nvpck = 0;
    nav_pack_abort = 0;
    nav_pack_suspend = 0;
    adjust_nv_tmr = 0;
    prev_ptt_count = 0;
    prev_eltm = 0;
    last_vobu_flag = 0;
    last_vobu_mode = 0;
    send_another_cell_request = 0;
    num_of_times = vobu_button_hl = hli_count = 0;
    reset_scr_flag = forcedly_reset_scr = 0;
    angle_change = goto_angle = 0;
    angle_num_tt = 0;
    // One, not zero like the angle fields around it.
    angle_cell_start = 1;
    angle_flag = 0;
    fAngleReady = 0;
    button_num = button_offset = 0;
}

// time_info is written through, so it must already point at storage when this runs, and so for
// both public navigator resets.
void ResetClock() {
    nav_timer_counter = 0;
    clear_all_timers();
    *time_info = {};
}

// Before the registers, which read the title table.
void ResetDiscTables() {
    vmgi_mat = {};
    tt_srpti = {};
    for (auto& t : tt_srp) t = {};
    vtsi_mat = {};
    pgc_gi = {};
    pgc_cmdti = {};
    for (auto& p : pgc_pgmap) p = 0;
    for (auto& c : c_pbi) c = {};
    for (auto& c : c_posi) c = {};
    playback_mode = 0;
    pg_repeat_count = 0;
}

}  // namespace

// Can be called alone, to reset the decoder side and leave position, registers and resume data as
// they are.
void ResetDecoderModes() {
    which_sp = 0;
    gSPUSubStreamID = 0;
    gSPUStateInfo = 0;
    a_drc_fs = 0;
    astn_in_pre_stop = 0;
    audio_mode[0] = audio_mode[1] = 0xFF;
    // Only entry 0 gets 0xFF; entry 1 is zero, unlike audio_mode, where both get 0xFF. The temp
    // copy is kept equal to video_mode.
    video_mode[0] = temp_video_mode[0] = 0xFF;
    video_mode[1] = temp_video_mode[1] = 0;
    modify_video_mode = 0;
    TV_Type_Changed = 0;
}

// Leaves the disc tables as they are, so tables a test has filled in beforehand survive and the
// register init works from them.
void ResetNavigatorState() {
    ResetPosition();
    ResetRegisters();
    ResetResume();
    ResetPlayModes();
    ResetTaskFlags();
    ResetNavPack();
    ResetDecoderModes();
    ResetClock();
}

// In the reverse order the registers would be set up from the previous disc's title table.
void ResetNavigatorWithoutDisc() {
    ResetDiscTables();
    ResetNavigatorState();
}

}  // namespace dvdstate
