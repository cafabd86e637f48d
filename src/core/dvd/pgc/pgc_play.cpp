// The program chain player's state machine: the stop, the pre- and
// post-command lists, the choice of sequential, random or shuffle play and
// the step from the end of one PGC to the next PGC or title.
#include "core/dvd/pgc/pgc_play.h"

#include <algorithm>
#include <cstdlib>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/vm/dvd_cmd_internal.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/dvd_stream.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/uop/nav_keys.h"
#include "core/dvd/startup/nav_startup.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/task/nav_task_dispatch.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play_internal.h"
#include "core/dvd/trickmode/trickmode.h"
#include "dr/dr_base/dr.h"
#include "util/log.h"

using namespace pgc_play_detail;
using dvd_cmd_detail::number_of_programs;

namespace {

// A disc can author a goto loop; a list that runs this many commands without
// leaving is stopped instead of holding the navigation task for ever.
constexpr u32 kMaxCommandsPerList = 65536;
// Likewise a chain of PGCs without cells (links, next PGCs) that never
// reaches a cell to play.
constexpr u32 kMaxPgcStartsPerRun = 4096;

u32 run_depth = 0;
u32 pgc_starts = 0;

void stop_playback() {
    if (zoom_on) {
        zoom_on = 0;
        rsm_from_zoom();
        report(USR_EVENT_ZOOM_OFF, 0, __LINE__);
    }
    nav_state = NAV_STATE_STOPPED;
    during_search = 0;
    DisableNavCmdTimer();
    if (repeat_mode.load() != 0) {
        A_B_count = 0;
        repeat_count = 0;
        repeat_mode = 0;
        (void)UsrSendRepeatEvent(0);
    }
    pause_scr();
    player_state = PLAYER_STATE_STOPPED;
    pgc_domain = DOMAIN_FIRST_PLAY;
    if (!disc_error_flag.load()) report(USR_EVENT_STOPPED, 1, __LINE__);
    stop_spu();
    spu_disp_force_off();
    if (DRStop(tDR) != 0) AppLog("%s, %d -- DRStop FAILED\n", kSourcePath, __LINE__);
    logo_display();
    (void)nav_read_nav_pack([] {
        nvpck.pci.hli_ss = 0;
        nvpck.pci.btn_ns = 0;
        return 0;
    });
    if (disc_error_flag.load() == 1) disc_error_handle();
}

// Acts on the navigation result of command i of the running list; false
// when the list is left (pgc_mode says where to), true to go on at *i.
bool follow_result(u16 r, bool pre, u32* i) {
    switch (r & 0xFF00) {
        case NAV_RESULT_STOP:
            pgc_mode = PGC_MODE_STOP;
            return false;
        case NAV_RESULT_PREV_PGC:
            start_loaded_pgc();
            return false;
        case NAV_RESULT_NEW_PGC:
            pgc_mode = PGC_MODE_PRE_COMMANDS;
            return false;
        case NAV_RESULT_POST:
            pgc_mode = PGC_MODE_POST_COMMANDS;
            return false;
        case NAV_RESULT_NEXT_RANDOM_PG:
            pgc_mode = PGC_MODE_NEXT_RANDOM;
            return false;
        case NAV_RESULT_PLAY_FROM_CELL:
        case NAV_RESULT_PLAY_CELL:
            pgc_mode = PGC_MODE_PROGRAMS;
            return false;
        case NAV_RESULT_BREAK:
            return false;
        case NAV_RESULT_GOTO: {
            const u32 line = r & 0xFF;
            // Lines count from 1: line 0 lies before the list.
            if (line == 0) {
                AppLog("%s, %d -- goto line 0 ends the %s-commands\n", kSourcePath, __LINE__,
                       pre ? "pre" : "post");
                return false;
            }
            *i = line - 1;
            return true;
        }
        case NAV_RESULT_TMP_PARENTAL:
            nav_suspend_flag = 1;
            pgc_mode = pre ? PGC_MODE_PRE_COMMANDS : PGC_MODE_POST_COMMANDS;
            suspending_cmd_index = static_cast<u16>(*i + 1);
            return false;
        default:
            ++*i;
            return true;
    }
}

// Runs the pre- (pre) or post-command list of the loaded PGC. False when the
// player must return (a kill request or a suspended list).
bool run_command_list(bool pre) {
    if (pre) {
        pgc_mode = PGC_MODE_PROGRAMS;
    } else {
        change_hl_forbidden = 0;
        pgc_mode = PGC_MODE_PGC_END;
    }
    const u32 count = std::min<u32>(pre ? pgc_cmdti.pre_count : pgc_cmdti.post_count, kMaxCommands);
    const u8(*list)[kCommandBytes] = pre ? pre_cmd_buff : post_cmd_buff;
    u32 i = 0;
    if (nav_suspend_flag) {
        i = resume_cmd_index;
        nav_suspend_flag = 0;
    }
    // The navigation queue may fill while a long list runs; its messages
    // (host commands, the decoder's events) wait for the task and are never
    // dropped here.
    for (u32 executed = 0; i < count; ++executed) {
        if (fKillNavTasks.load() == 1) return false;
        if (executed == kMaxCommandsPerList) {
            AppLog("%s, %d -- the %s-commands ran %u commands without leaving: stop\n", kSourcePath, __LINE__,
                   pre ? "pre" : "post", kMaxCommandsPerList);
            pgc_mode = PGC_MODE_STOP;
            return true;
        }
        const u16 r = dvd_cmd(list[i], pre ? kCmdPre : kCmdPost);
        if (!follow_result(r, pre, &i)) return (r & 0xFF00) != NAV_RESULT_TMP_PARENTAL;
    }
    return true;
}

void seed_random_play() {
    const i16 seed = static_cast<i16>(nav_timer_counter.load() >> 4);
    srand(static_cast<unsigned>(seed));
}

// State 3: the programs of the loaded PGC start. False when a title played
// through a nested run (the caller returns).
bool start_programs() {
    if (number_of_programs() == 0) {
        pgc_mode = PGC_MODE_POST_COMMANDS;
        return true;
    }
    if (power_on_flag == 2) {
        setup_video_playback();
        power_on_flag = 0;
    }
    if (repeat_mode.load() == 2 && get_sprm(4) != repeat_ttn) {
        const int r = title_play(repeat_ttn);
        if (r != 0) stop_after_failed_load(r);
        pgc_play();
        return false;
    }
    if (continuous_skip_tt != get_sprm(4) && search_on) {
        search_on = 0;
        search_mode = 0;
        report(USR_EVENT_TIME_SEARCH, 0, __LINE__);
    }
    if (continuous_skip_tt != 0 && continuous_skip_tt != get_sprm(4)) block_continuous_skip = 1;
    vob_init();
    const u8 m = pgc_gi.playback_mode;
    if (m == 0) {
        playback_mode = 0;
        pgc_mode = PGC_MODE_SEQUENTIAL;
        return true;
    }
    if (m & 0x80) {
        playback_mode = 2;
        std::fill_n(shuffle_list, number_of_programs(), u8{0});
        num_of_sh_stored = 0;
    } else {
        playback_mode = 1;
    }
    pg_repeat_count = static_cast<u8>((m & 0x7F) + 1);
    seed_random_play();
    pgc_mode = PGC_MODE_NEXT_RANDOM;
    return true;
}

u8 draw_program() { return static_cast<u8>(static_cast<u32>(rand()) % number_of_programs() + 1); }

bool already_shuffled(u8 pgn) {
    return std::find(shuffle_list, shuffle_list + num_of_sh_stored, pgn) != shuffle_list + num_of_sh_stored;
}

// State 5. True when a program was handed to the reader.
bool play_next_random_program() {
    change_hl_forbidden = 0;
    --pg_repeat_count;
    if (pg_repeat_count == 255 || number_of_programs() == 0 || pgc_gi.number_of_cells == 0) {
        pgc_mode = PGC_MODE_POST_COMMANDS;
        return false;
    }
    // An entry that names no cell of the PGC plays from the first cell.
    if (playback_mode.load() == 1) {
        const u8 pgn = draw_program();
        next_pgn = pgn;
        const u16 cell = playable_entry_cell(pgn);
        next_cell = cell != 0 ? cell : u16{1};
        reset_scr_flag = 5;
        vob_init();
        cell_play(1);
        return true;
    }
    u8 pgn = draw_program();
    while (num_of_sh_stored != 0 && already_shuffled(pgn)) pgn = draw_program();
    const u16 cell = playable_entry_cell(pgn);
    next_cell = cell != 0 ? cell : u16{1};
    reset_scr_flag = 5;
    next_pgn = pgn;
    shuffle_list[num_of_sh_stored++] = pgn;
    cell_play(1);
    if (num_of_sh_stored >= number_of_programs()) {
        std::fill_n(shuffle_list, number_of_programs(), u8{0});
        num_of_sh_stored = 0;
    }
    return true;
}

// The title-domain registers of next PGC pgcn, just loaded.
void enter_next_title_pgc(u16 pgcn) {
    const u32 vts_ttn = vts_ttn_of_pgc(pgcn);
    const u16 ttn = disc_titles() == 0 ? u16{1} : title_of_pgc(pgcn);
    if (ttn != 0)
        set_sprm(4, ttn);
    else
        AppLog("%s, %d -- no title of title set %u holds PGC %u\n", kSourcePath, __LINE__, next_vtsn, pgcn);
    next_pgn = dvd_cmd_detail::program_of_chapter_or_cell(vts_ttn, 1, pgcn, dvd_cmd_detail::entry_cell(1));
    next_cell = playable_entry_cell(next_pgn);
    set_sprm(6, pgcn);
    set_sprm(5, vts_ttn);
    dvd_cmd_detail::chapter_lookup();
}

// State 8: the next PGC of the chain, or the next title.
void end_pgc() {
    const u16 next = pgc_gi.next_pgcn;
    if (next == 0) {
        if (get_sprm(4) >= disc_titles()) {
            pgc_mode = PGC_MODE_STOP;
            return;
        }
        prepare_jump();
        const int r = title_play(get_sprm(4) + 1u);
        if (r != 0) stop_after_failed_load(r);
        return;
    }
    u16 pgcn = next;
    const int r = dvd_cmd_detail::load_pgc(pgc_domain.load(), &pgcn);
    if (r != 0) {
        stop_after_failed_load(r == dvd_cmd_detail::kNoTarget ? 1 : r);
        return;
    }
    next_pgcn = pgcn;
    if (pgc_domain.load() == DOMAIN_TITLE) {
        enter_next_title_pgc(pgcn);
    } else {
        next_pgn = 1;
        next_cell = playable_entry_cell(1);
    }
    start_loaded_pgc();
}

// One step of the machine; false when the player returns.
bool step() {
    switch (pgc_mode) {
        case PGC_MODE_STOP:
            stop_playback();
            return false;
        case PGC_MODE_PRE_COMMANDS:
            if (++pgc_starts > kMaxPgcStartsPerRun) {
                AppLog("%s, %d -- %u PGCs entered without a cell to play: stop\n", kSourcePath, __LINE__,
                       kMaxPgcStartsPerRun);
                pgc_mode = PGC_MODE_STOP;
                return true;
            }
            return run_command_list(true);
        case PGC_MODE_PROGRAMS:
            return start_programs();
        case PGC_MODE_SEQUENTIAL:
            if (!request_next_cell()) return true;
            pgc_mode = PGC_MODE_POST_COMMANDS;
            return false;
        case PGC_MODE_NEXT_RANDOM:
            return !play_next_random_program();
        case PGC_MODE_POST_COMMANDS:
            return run_command_list(false);
        case PGC_MODE_PGC_END:
            end_pgc();
            return true;
        default:
            // Hold, and the states nothing sets: wait for the next event.
            return false;
    }
}

}  // namespace

void pgc_play() {
    if (run_depth++ == 0) pgc_starts = 0;
    while (fKillNavTasks.load() == 0 && step()) {
    }
    --run_depth;
}
