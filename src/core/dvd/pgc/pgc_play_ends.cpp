// Where the timers and stills hand playback back: the navigation timer, the
// ends of cell, PGC and VOBU stills, and the end of a PGC under repeat.
#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/vm/dvd_cmd_internal.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/dvd_stream.h"
#include "core/dvd/uop/nav_keys.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/task/nav_task_dispatch.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/pgc/pgc_play_internal.h"
#include "core/dvd/trickmode/trickmode.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

using namespace pgc_play_detail;

namespace {

constexpr u8 kRepeatAll = 1, kRepeatTitle = 2, kRepeatChapter = 3;
constexpr u8 kInfiniteStill = 255;

// A failed resume is only logged; the callers carry on with the state they have already set.
void resume_engine() {
    if (PEiStreamCtrlResume(tPE) != 0)
        AppLog("%s, %d -- PEiStreamCtrlResume FAILED\n", kSourcePath, __LINE__);
}

// The cell the sequencing chose to follow the still: checked, since it may
// come from an angle block or a cell link of the disc.
bool take_following_cell() {
    // next_pgn and next_cell are replaced together and only after the check, so on false both
    // still describe the cell that was playing.
    const u16 cell = next_cell_v1;
    if (!cell_in_pgc(cell)) {
        AppLog("%s, %d -- the cell after the still, %u, is not in the PGC of %u cells\n", kSourcePath,
               __LINE__, cell, pgc_gi.number_of_cells);
        return false;
    }
    next_pgn = next_pgn_v1;
    next_cell = cell;
    return true;
}

// Either outcome leaves pgc_mode set, to pre-commands by title_play() or to stop after a failure,
// so the caller follows with one pgc_play() for both.
void replay_title_or_stop() {
    const int r = title_play(get_sprm(4));
    if (r != 0) stop_after_failed_load(r);
}

bool cell_is_still_cell(u32 cell) {
    return cell_in_pgc(cell) &&
           ((c_pbi[cell - 1].category[1] & 0x40) != 0 || c_pbi[cell - 1].still_time == kInfiniteStill);
}

// The chapter repeat restarts the chapter when the next PGC begins a
// chapter of the same VTS title other than the one playing.
void repeat_chapter_before(u16 next, u32 vts_ttn) {
    // The walk over the chapters ends when vts_chapter() finds no chapter c. With chapter 3
    // playing and PGC 5 next, a chapter 4 that starts at program 1 of PGC 5 sends playback back to
    // chapter 3.
    dvd_cmd_detail::Chapter chapter{};
    for (u32 c = 1; dvd_cmd_detail::vts_chapter(vts_ttn, c, &chapter); ++c) {
        if (chapter.pgcn == next && chapter.pgn == 1 && c != get_sprm(7)) {
            (void)ptt_search(get_sprm(7));
            return;
        }
    }
}

}  // namespace

void nv_tmr_expired() {
    cell_still_expire = kDeadlineDisarmed;
    abort_drive_reset_channel();
    // get_pgc() takes no argument, so the target from SPRM 10 has to be in next_pgcn before the
    // call.
    next_pgcn = get_sprm(10);
    if (get_pgc() != NAV_RESULT_NEW_PGC) return;
    pgc_mode = PGC_MODE_PRE_COMMANDS;
    pgc_play();
}

// The order decides who wins: the cell's command first, then random play, then the end of the PGC,
// then repeat, and last the cell chosen to follow. Each step that moves playback returns at once,
// so that a later one cannot move it again.
void cell_still_expired() {
    nav_state = NAV_STATE_PLAY;
    const u8 state = player_state.load();
    // During forward or backward trick play the cell command is not run and the player state is
    // kept.
    if (state != PLAYER_STATE_FORWARD_TRICK && state != PLAYER_STATE_BACKWARD_TRICK) {
        player_state = PLAYER_STATE_NORMAL;
        if (load_cell_command(next_cell.load()) && button_cell_cmd(kCmdCell) == 0) {
            AppLog("\n cell_still_expired()...return 1");
            return;
        }
    }
    // Read only now, after the cell command has run, and not carried over from before it.
    const u32 cell = next_cell.load();
    if (dvd_cmd_detail::random_play()) {
        // The program ends where the next one begins: if program 3 enters at cell 8, cell 7 is the
        // last of program 2. The last cell of the PGC ends its program too. When the program ends,
        // take_following_cell() is not called, so next_pgn and next_cell stay unchanged for the
        // random choice.
        const bool program_ends = dvd_cmd_detail::entry_cell(next_pgn + 1u) == cell + 1 || at_last_cell();
        if (program_ends || !take_following_cell()) {
            pgc_mode = PGC_MODE_NEXT_RANDOM;
            vob_init();
            pgc_play();
            return;
        }
        vob_init();
        cell_play(1);
        return;
    }
    if (at_last_cell()) {
        pgc_mode = PGC_MODE_POST_COMMANDS;
        pgc_play();
        return;
    }
    // A repeat that restarted a chapter or title has moved playback itself.
    if (check_for_repeat() != 0) return;
    // A following cell outside the PGC is treated like the end of the PGC: its post-commands
    // decide what comes next.
    if (!take_following_cell()) {
        pgc_mode = PGC_MODE_POST_COMMANDS;
        pgc_play();
        return;
    }
    vob_init();
    cell_play(1);
}

void pgc_still_expired() {
    // Under any repeat mode the function returns before it touches the still or the player state.
    if (repeat_mode.load() != 0) return;
    nav_state = NAV_STATE_PLAY;
    player_state = PLAYER_STATE_NORMAL;
    const bool forced_button = nav_read_nav_pack([] { return nvpck.pci.foac_btnn != 0; });
    if (forced_button) {
        pgc_end_repeat();
        return;
    }
    resume_engine();
    pgc_mode = dvd_cmd_detail::random_play() ? PGC_MODE_NEXT_RANDOM : PGC_MODE_POST_COMMANDS;
    pgc_play();
}

// A VOBU still lies inside a cell, so no cell or mode is chosen and pgc_play() is not called;
// resuming the engine is enough.
void vobu_still_off() {
    nav_state = NAV_STATE_PLAY;
    player_state = PLAYER_STATE_NORMAL;
    during_search = 0;
    resume_engine();
}

// Works in two halves. When the next PGC passes the test below, the first switch decides between
// going on to it and repeating. Otherwise the second switch restarts the title or chapter, or
// moves on to the next title of the disc. With repeat off both halves do nothing.
void pgc_end_repeat() {
    const bool buttons = nav_read_nav_pack([] { return nvpck.pci.btn_ns != 0; });
    // A title whose menu-like cell waits for a button is not repeated.
    if (nv_pck_ready.load() && buttons && repeat_mode.load() == kRepeatTitle &&
        pgc_domain.load() == DOMAIN_TITLE && cell_is_still_cell(next_cell.load()))
        repeat_mode = 0;
    const u8 mode = repeat_mode.load();
    const u16 next = pgc_gi.next_pgcn;
    const u32 vts_ttn = vts_ttn_of_pgc(next);
    if (next != 0 && next != next_pgcn && vts_ttn != 0 && next != vts_pgciti.number_of_pgcs) {
        switch (mode) {
            case kRepeatTitle: {
                // The title goes on only if the next PGC belongs to it. With title 2 playing, a
                // next PGC of title 2 is reached through the post-commands, while one of title 3
                // makes title 2 start again.
                const u16 owner = dvd_cmd_detail::find_title(next_vtsn, vts_ttn);
                if (owner != 0 && owner == get_sprm(4)) {
                    pgc_mode = PGC_MODE_POST_COMMANDS;
                } else {
                    replay_title_or_stop();
                }
                pgc_play();
                return;
            }
            case kRepeatChapter:
                repeat_chapter_before(next, vts_ttn);
                return;
            case kRepeatAll:
                pgc_mode = dvd_cmd_detail::random_play() && pg_repeat_count != 0 ? PGC_MODE_NEXT_RANDOM
                                                                                 : PGC_MODE_POST_COMMANDS;
                pgc_play();
                return;
            default:
                return;
        }
    }
    switch (mode) {
        case kRepeatTitle:
            // On success ptt_search(1) starts playback itself, so pgc_play() is called here only
            // after a failure, to carry out the stop mode just set.
            if (const int r = title_play(get_sprm(4)); r != 0) {
                stop_after_failed_load(r);
                pgc_play();
                return;
            }
            (void)ptt_search(1);
            return;
        case kRepeatChapter:
            (void)ptt_search(get_sprm(7));
            return;
        case kRepeatAll: {
            // Wraps at the end of the disc: with 5 titles, title 3 is followed by 4 and title 5 by
            // 1.
            const u32 ttn = get_sprm(4) >= disc_titles() ? 1 : get_sprm(4) + 1u;
            // title_play() writes SPRM 4 only once a title has passed its checks, so setting it
            // here makes the new number stand even if the load fails.
            set_sprm(4, ttn);
            // Stays raised across both title_play() and pgc_play(), and is cleared only after
            // playback has been started.
            title_play_enter = 1;
            const int r = title_play(ttn);
            if (r != 0) stop_after_failed_load(r);
            pgc_play();
            title_play_enter = 0;
            return;
        }
        default:
            return;
    }
}
