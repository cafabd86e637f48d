// The interpreter's world reset between cases: registers, the loaded PGC's
// shape and the navigator's position, all written directly as a load would.
#pragma once

#include <array>
#include <cstring>
#include <vector>

#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "rigs/dvd_nav_state.h"

namespace dvdcmd_test {

using Command = std::array<u8, 8>;

// A PGC of five programs over nine cells, on cleared tables: programs start
// at cells 1, 3, 5, 6, 8.
inline void LoadFivePrograms() {
    pgc_gi.number_of_programs = 5;
    pgc_gi.number_of_cells = 9;
    const u8 entries[] = {1, 3, 5, 6, 8};
    std::memcpy(pgc_pgmap, entries, sizeof entries);
}

// Title 1 of one title set, playing program 1 of the five-program PGC.
inline void ResetWorld() {
    dvdstate::ResetNavigatorWithoutDisc();
    pgc_domain = DOMAIN_TITLE;
    nav_state = NAV_STATE_PLAY;
    pgc_mode = PGC_MODE_SEQUENTIAL;
    next_pgcn = 1;
    next_vtsn = 1;
    next_pgn = 1;
    next_cell = 1;
    dvd_system_params.audio_selected = 0;
    dvd_system_params.subpicture_selected = 0;
    tt_srpti.number_of_titles = 1;
    tt_srp[0].number_of_angles = 2;
    tt_srp[0].title_set_number = 1;
    tt_srp[0].vts_ttn = 1;
    LoadFivePrograms();
}

}  // namespace dvdcmd_test
