// The navigator's small state operations kept beside the decoder set-up,
// and the hardware hooks that have nothing to do on this platform.
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/readdir/readdir.h"

namespace {
u8 cc_state = 0;  // the closed-caption state the task keeps
}  // namespace

u32 get_nav_state() { return nav_state; }

// The drive needs no start here: it is the reader's.
int start_drive(u32) {
    read_in_progress = 0;
    return 0;
}

u32 compare_cell(u32 cell_a, u32 cell_b) {
    const u32 cells = pgc_gi.number_of_cells;
    if (cell_a == 0 || cell_b == 0 || cell_a > cells || cell_b > cells) return 0;
    const C_POSI& a = c_posi[cell_a - 1];
    const C_POSI& b = c_posi[cell_b - 1];
    return a.vob_id == b.vob_id && a.cell_id == b.cell_id &&
                   c_pbi[cell_a - 1].playback_time == c_pbi[cell_b - 1].playback_time
               ? 1
               : 0;
}

u8 get_cc_state() { return cc_state; }
void set_cc_state(u8 state) { cc_state = state; }
u8 get_program_transfer() { return program_transfer; }
void set_program_transfer(u8 value) { program_transfer = value; }

void pause_scr() {}
void start_scr() {}
void reset_scr() {}
void get_n_spu() {}
void get_c_spu() {}
void disable_venc_cc() {}
void enable_venc_cc() {}
