// A button's or a cell's command, run from button_cmd_buff, and where its
// result takes playback.
#include <algorithm>

#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/streams/dvd_stream.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/task/nav_task_dispatch.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/pgc/pgc_play_internal.h"
#include "core/dvd/trickmode/trickmode.h"
#include "util/log.h"

using namespace pgc_play_detail;

namespace {

// Callers test for 0, as cell_still_expired() does before it returns early, so 0 has to stay the
// value for moved playback.
constexpr int kMoved = 0, kStayed = 1;
constexpr u8 kInfiniteStill = 255;

int play_from(u16 mode) {
    pgc_mode = mode;
    pgc_play();
    return kMoved;
}

// A cell command that changed nothing at the cell's last VOBU ends the PGC.
int after_cell_command() {
    const u32 cell = next_cell.load();
    // cell_in_pgc() comes first: together the two tests pass only the cell equal to the cell
    // count, so c_pbi[cell - 1] below is a valid row. A PGC of no cells stops here.
    if (!cell_in_pgc(cell) || !at_last_cell()) return kStayed;
    const u32 sector = nav_read_nav_pack([] { return nvpck.dsi.nv_pck_lbn; });
    const C_PBI& c = c_pbi[cell - 1];
    if (sector < c.last_vobu_start || sector > c.last_vobu_end) return kStayed;
    return play_from(PGC_MODE_POST_COMMANDS);
}

// A button command that changed nothing ends an infinite cell still.
int after_button_command() {
    change_hl_forbidden = 1;
    const u32 cell = next_cell.load();
    if (nav_state.load() != NAV_STATE_STILL || !cell_in_pgc(cell) ||
        c_pbi[cell - 1].still_time != kInfiniteStill)
        return kStayed;
    if (at_last_cell()) return play_from(PGC_MODE_POST_COMMANDS);
    // The still ends here by a direct call and not by its deadline, so the deadline is disarmed
    // first. The call may run the cell's own command through button_cell_cmd(kCmdCell),
    // overwriting button_cmd_buff; that goes no deeper, since the cell context takes the
    // after_cell_command() branch.
    cell_still_expire = kDeadlineDisarmed;
    cell_still_expired();
    return kMoved;
}

}  // namespace

// Command numbers count from 1 and 0 means the cell has none: cell_cmd 3 copies c_cmd_buff[2]. On
// false button_cmd_buff keeps what it held, so the caller must not run it.
bool load_cell_command(u32 cell) {
    if (pgc_cmdti.cell_count == 0 || !cell_in_pgc(cell)) return false;
    const u32 k = c_pbi[cell - 1].cell_cmd;
    if (k == 0) return false;
    if (k > std::min<u32>(pgc_cmdti.cell_count, kMaxCommands)) {
        AppLog("%s, %d -- cell %u names command %u, the PGC has %u\n", kSourcePath, __LINE__, cell, k,
               pgc_cmdti.cell_count);
        return false;
    }
    std::copy_n(c_cmd_buff[k - 1], kCommandBytes, button_cmd_buff);
    return true;
}

// Runs the command already placed in button_cmd_buff. Only the high byte of the answer picks the
// case; the low byte is ignored here.
int button_cell_cmd(u32 context) {
    change_hl_forbidden = 0;
    switch (dvd_cmd(button_cmd_buff, context) & 0xFF00) {
        case NAV_RESULT_STOP:
            return play_from(PGC_MODE_STOP);
        case NAV_RESULT_PREV_PGC:
            // start_loaded_pgc() picks the mode itself, pre-commands or stop, so play_from() with
            // a fixed mode would overwrite its choice.
            start_loaded_pgc();
            pgc_play();
            return kMoved;
        case NAV_RESULT_NEW_PGC:
            return play_from(PGC_MODE_PRE_COMMANDS);
        case NAV_RESULT_TOP_PG:
            vob_init();
            return play_from(PGC_MODE_SEQUENTIAL);
        case NAV_RESULT_POST:
            return play_from(PGC_MODE_POST_COMMANDS);
        case NAV_RESULT_BREAK:
        case NAV_RESULT_PLAY_FROM_CELL:
            return play_from(PGC_MODE_PROGRAMS);
        case NAV_RESULT_NEXT_RANDOM_PG:
            return play_from(PGC_MODE_NEXT_RANDOM);
        case NAV_RESULT_PLAY_CELL:
            // Tested before vob_init(), so a cell number outside the PGC leaves the current
            // playback as it is.
            if (!cell_in_pgc(next_cell.load())) return kStayed;
            vob_init();
            cell_play(1);
            return kMoved;
        case NAV_RESULT_NONE:
            // The pending change is handed on once and cleared. After a result that moves playback
            // it stays pending.
            if (TV_Type_Changed.load()) {
                modify_video_mode = 1;
                TV_Type_Changed = 0;
            }
            return context == kCmdCell ? after_cell_command() : after_button_command();
        default:
            return kStayed;
    }
}
