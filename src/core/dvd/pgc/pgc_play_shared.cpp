/*
 * Holds the checks and state changes that the other parts of the PGC player build on. The checks
 * compare disc-supplied cell, program and PGC numbers with the loaded tables and answer 0 or false
 * for those out of range. The other functions mostly set pgc_mode and leave it to the caller to
 * run pgc_play(), so a call to one of them is not yet a change of playback.
 */
#include <algorithm>

#include "core/dvd/vm/dvd_cmd_internal.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/task/nav_event.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/task/nav_task_dispatch.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/pgc/pgc_play_internal.h"
#include "core/dvd/trickmode/trickmode.h"
#include "util/log.h"

namespace pgc_play_detail {

void report(u32 type, uintptr_t p1, int line) { NavReport({type, p1, 0, 0}, kSourcePath, line); }

u32 disc_titles() { return std::min<u32>(tt_srpti.number_of_titles, kMaxTitles); }

u16 playable_entry_cell(u32 pgn) {
    const u16 cell = dvd_cmd_detail::entry_cell(pgn);
    return cell_in_pgc(cell) ? cell : 0;
}

bool cell_in_pgc(u32 cell) { return cell >= 1 && cell <= pgc_gi.number_of_cells; }

// Also true for a PGC without cells, so callers that index c_pbi need cell_in_pgc() as well.
bool at_last_cell() { return next_cell.load() >= pgc_gi.number_of_cells; }

bool has_post_or_cell_commands() { return pgc_cmdti.post_count != 0 || pgc_cmdti.cell_count != 0; }

u32 vts_ttn_of_pgc(u16 pgcn) {
    if (!vts_pgci_srp || pgcn == 0 || pgcn > vts_pgciti.number_of_pgcs) return 0;
    // The low seven bits hold the title number: 0x83 gives 3, and 0x80 gives 0, which is read as
    // 1.
    const u32 vts_ttn = vts_pgci_srp[pgcn - 1].category[0] & 0x7F;
    return vts_ttn == 0 ? 1 : vts_ttn;
}

u16 title_of_pgc(u16 pgcn) {
    const u32 vts_ttn = vts_ttn_of_pgc(pgcn);
    if (pgc_domain.load() != DOMAIN_TITLE || vts_ttn == 0) return 0;
    return dvd_cmd_detail::find_title(next_vtsn, vts_ttn);
}

void start_loaded_pgc() {
    pgc_mode = PGC_MODE_PRE_COMMANDS;
    update_playback_mode();
    if (vmgi_mat.first_play_pgc != 0) return;
    pgc_mode = PGC_MODE_STOP;
    // Set bits forbid an operation, so zeroing allows it. Both the PGC's mask and that of the
    // current NAV pack are cleared, since either can forbid one.
    std::fill(std::begin(pgc_gi.uop), std::end(pgc_gi.uop), u8{0});
    (void)nav_read_nav_pack([] {
        std::fill(std::begin(nvpck.pci.vobu_uop_ctl), std::end(nvpck.pci.vobu_uop_ctl), u8{0});
        return 0;
    });
}

void stop_after_failed_load(int result) {
    if (result != 255 && !parental_prohibit) disc_error_flag = 1;
    pgc_mode = PGC_MODE_STOP;
}

void prepare_jump() {
    WAIT_NEXT_CMD = 8;
    timeout_wait_next_cmd = 0;
    abort_drive_reset_channel();
}

}  // namespace pgc_play_detail

bool request_next_cell(void (*start)(u32)) {
    const u32 cell = next_cell.load();
    if (!pgc_play_detail::cell_in_pgc(cell)) {
        AppLog("%s, %d -- cell %u is not in the PGC of %u cells: the PGC ends\n",
               pgc_play_detail::kSourcePath, __LINE__, cell, pgc_gi.number_of_cells);
        // Set before returning false, so the caller only has to run pgc_play() to end the PGC.
        pgc_mode = PGC_MODE_POST_COMMANDS;
        return false;
    }
    start(1);
    return true;
}
