// The return to point A of an A-B repeat.
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/vm/dvd_cmd_internal.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/dvd_stream.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/pgc/nav_cell_shared.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "util/log.h"

using namespace nav_cell;

namespace {

// Point A's cell in an angle block gives the angle it was set in.
void angle_of_point_a(u32 cell) {
    if (pgc_domain != DOMAIN_TITLE || !valid_cell(cell) || !in_angle_block(cell)) return;
    const TT_SRP* title = dvd_cmd_detail::title_srp(sprm[4]);
    const u32 angles = title ? title->number_of_angles : 0;
    if (angles >= 2 && cell >= angle_cell_start && cell < angle_cell_start + angles)
        (void)set_sprm(3, cell - angle_cell_start + 1);
}

// Point A's title set, PGC and program made current; false when they cannot be.
bool enter_point_a() {
    bool reload = false;
    if (rsm_info.vtsn != next_vtsn) {
        next_vtsn = rsm_info.vtsn;
        next_vts_sa = rsm_info.vts_start;
        if (load_vtsi_with_fallback() != 0) {
            AppLog("repeat_A_B: title set %u of point A cannot be loaded\n", static_cast<u32>(next_vtsn));
            return false;
        }
        reload = true;
    }
    (void)set_sprm(4, rsm_info.ttn);
    (void)set_sprm(5, rsm_info.vts_ttn);
    (void)set_sprm(6, rsm_info.pgcn);
    (void)set_sprm(7, rsm_info.chapter);
    dvd_cmd_detail::Chapter chapter{};
    if (!dvd_cmd_detail::vts_chapter(sprm[5], sprm[7], &chapter)) {
        AppLog("repeat_A_B: chapter %u of VTS title %u is not on the disc\n", static_cast<u32>(sprm[7]),
               static_cast<u32>(sprm[5]));
        return false;
    }
    // Point A's cell is a cell of its own PGC: that PGC is the one whose table is read.
    u16 pgcn = chapter.pgcn;
    if ((reload || pgcn != next_pgcn) && parse_pgci(&pgcn) != 0) {
        AppLog("repeat_A_B: PGC %u of point A cannot be loaded\n", static_cast<u32>(pgcn));
        return false;
    }
    next_pgcn = pgcn;
    next_pgn = static_cast<u8>(chapter.pgn);
    return true;
}

// The request from point A of cell next_cell, which may only now be loaded.
void read_from_point_a(u32) {
    const u32 cell = next_cell;
    angle_of_point_a(cell);
    vob_init();
    clear_loader_queue();
    const u32 base = domain_base();
    // Point A lies in its cell; a stored sector outside it starts the cell.
    const u32 a = A_addr >= base ? clamp_to_cell(cell, A_addr - base) : c_pbi[cell - 1].first_vobu_start;
    ptt_v1 = tt_v1 = vts_tt_v1 = kNone;
    next_pgn_v1 = next_pgn;
    next_cell_v1 = static_cast<u16>(cell);
    (void)send_request({1, cell, a, c_pbi[cell - 1].last_vobu_end, c_pbi[cell - 1].last_vobu_start}, false);
    EnableNavCmdTimer();
    if (last_vobu_flag == 4) last_vobu_flag = 2;
}

}  // namespace

void repeat_A_B() {
    if (last_vobu_flag == 1) last_vobu_flag = 4;
    abort_drive_reset_channel();
    reset_scr_flag = 5;
    forcedly_reset_scr = 1;
    angle_num_tt = 0;
    fAngleReady = 1;
    angle_change = 0;

    // The reader is stopped from here: a point A that cannot be read again
    // stops playback, or ends its PGC when only its cell is missing.
    next_cell = static_cast<u16>(rsm_info.cell);
    if (!enter_point_a()) {
        pgc_mode = PGC_MODE_STOP;
        pgc_play();
        return;
    }
    if (!request_next_cell(read_from_point_a)) pgc_play();
}
