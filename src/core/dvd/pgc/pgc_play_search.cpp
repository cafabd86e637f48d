// Chapter and program searches: the host's chapter number within the
// title, and next, previous and restart of a program.
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/vm/dvd_cmd_internal.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/dvd_stream.h"
#include "core/dvd/uop/nav_keys.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/pgc/pgc_play_internal.h"
#include "core/dvd/trickmode/trickmode.h"
#include "util/log.h"

using namespace pgc_play_detail;
using dvd_cmd_detail::number_of_programs;

namespace {

constexpr u32 kPrevious = 0, kRestart = 1, kNext = 2, kNextTitle = 3;
constexpr int kActed = 0, kNotActed = 1;

// The title's own chapter count and the title set's table must both know the chapter. The order
// matters: a null title ends the chain before its count is read.
bool chapter_of_current_title(u32 pttn) {
    const TT_SRP* title = dvd_cmd_detail::title_srp(get_sprm(4));
    dvd_cmd_detail::Chapter chapter{};
    return pttn != 0 && title && pttn <= title->number_of_chapters &&
           dvd_cmd_detail::vts_chapter(get_sprm(5), pttn, &chapter);
}

// A PGC without programs also counts as being at its last one.
bool at_last_program() { return next_pgn >= number_of_programs(); }

int play_title(u32 ttn) {
    const int r = title_play(ttn);
    if (r == 0) {
        pgc_play();
        return kActed;
    }
    if (!parental_prohibit) disc_error_handle();
    return kNotActed;
}

// The last cell of the PGC ends as if it had played, so the post- and cell
// commands decide where playback goes.
int end_at_last_cell() {
    // With 5 cells next_cell becomes 5. A PGC of one cell or none keeps the value it has.
    if (pgc_gi.number_of_cells >= 2) next_cell = pgc_gi.number_of_cells;
    last_vobu_mode = 4;
    play_after_last_vobu();
    return kActed;
}

int play_from(u16 mode) {
    pgc_mode = mode;
    pgc_play();
    return kActed;
}

// Turns a link's result into playback. The play argument matters for the results that stay in the
// loaded PGC: nonzero starts through a program mode, zero calls cell_play(0) and leaves pgc_mode
// alone.
int follow_link(u16 r, u32 play) {
    switch (r & 0xFF00) {
        case NAV_RESULT_NEW_PGC:
        case NAV_RESULT_PREV_PGC:
            skip_expire = kDeadlineDisarmed;
            wait_first_nvpck = 1;
            return play_from(PGC_MODE_PRE_COMMANDS);
        case NAV_RESULT_BREAK:
        case NAV_RESULT_PLAY_FROM_CELL:
            if (play) return play_from(PGC_MODE_PROGRAMS);
            cell_play(0);
            reset_scr_flag = 0;
            return kActed;
        case NAV_RESULT_TOP_PG:
            if (!play) {
                cell_play(0);
                reset_scr_flag = 0;
                return kActed;
            }
            pgc_mode = PGC_MODE_SEQUENTIAL;
            vob_init();
            // When the cell is refused, request_next_cell() has already replaced the sequential
            // mode with post-commands, so pgc_play() then ends the PGC.
            if (!request_next_cell()) pgc_play();
            return kActed;
        case NAV_RESULT_POST: {
            skip_expire = kDeadlineDisarmed;
            // Under title repeat the post-commands may run only if the next PGC belongs to the
            // same title. With title 2 playing, a next PGC of title 3, or none (owner 0), leads
            // back to chapter 1.
            if (repeat_mode.load() == 2 && title_of_pgc(pgc_gi.next_pgcn) != get_sprm(4)) {
                (void)ptt_search(1);
                return kActed;
            }
            return play_from(PGC_MODE_POST_COMMANDS);
        }
        case NAV_RESULT_NEXT_RANDOM_PG:
            return play_from(PGC_MODE_NEXT_RANDOM);
        case NAV_RESULT_STOP:
            // The target PGC could not be loaded after the reader was reset.
            if (!parental_prohibit) disc_error_handle();
            return kNotActed;
        case NAV_RESULT_NONE:
            return kNotActed;
        default:
            // The error is compared with the whole value, not the masked one the switch used.
            return r == NAV_RESULT_ERROR ? kNotActed : kActed;
    }
}

int search_next(u32 direction, u32 play) {
    // While a further program or a next PGC exists, the link finds the target. The rest of the
    // function handles the end of a chain, where repeat, the next title or the PGC's commands must
    // decide.
    if (!at_last_program() || pgc_gi.next_pgcn != 0) {
        prepare_jump();
        clear_search = 1;
        return follow_link(link_next_pg(), play);
    }
    skip_expire = kDeadlineDisarmed;
    skip_flag = 0;
    prev_ptt_count = 0;
    if (repeat_mode.load() == 2) {
        WAIT_NEXT_CMD = 8;
        timeout_wait_next_cmd = 0;
        (void)ptt_search(1);
        return kActed;
    }
    const bool commands = has_post_or_cell_commands();
    if (get_sprm(4) < disc_titles()) {
        prepare_jump();
        // A plain next lets the PGC's commands choose the way on if it has any, and goes to the
        // following title only without them. A next-title request skips the commands.
        if (!commands || direction == kNextTitle) return play_title(get_sprm(4) + 1u);
        return end_at_last_cell();
    }
    // On the last title only the PGC's commands can lead anywhere, so without them the request is
    // refused before prepare_jump() disturbs what plays.
    if (!commands) {
        uop_prohibited_msg(0);
        return kNotActed;
    }
    prepare_jump();
    return end_at_last_cell();
}

int search_previous(u32 play) {
    // Only the first program of a PGC with no predecessor needs the previous title; program 1 of a
    // PGC with a predecessor still goes through the link. On title 1 the request is refused and
    // playback is not reset, but the search is still reported as done.
    if (next_pgn <= 1 && pgc_gi.prev_pgcn == 0) {
        prev_ptt_count = 0;
        skip_flag = 0;
        if (get_sprm(4) <= 1) {
            uop_prohibited_msg(0);
            if (prev_pg_prohibited) {
                prev_pg_prohibited = 0;
                skip_expire = kDeadlineDisarmed;
            }
            report(USR_EVENT_SEARCH_DONE, 0, __LINE__);
            return kNotActed;
        }
        skip_expire = kDeadlineDisarmed;
        prepare_jump();
        return play_title(get_sprm(4) - 1u);
    }
    prepare_jump();
    clear_search = 1;
    last_vobu_flag = 0;
    last_vobu_mode = 0;
    return follow_link(link_prev_pg(), play);
}

}  // namespace

int ptt_search(u32 pttn) {
    // Checked before prepare_jump(), since after the reset the old playback cannot simply go on. A
    // refused chapter therefore leaves the picture running.
    if (!chapter_of_current_title(pttn)) {
        uop_prohibited_msg(0);
        return kNotActed;
    }
    if (nav_state.load() != NAV_STATE_PLAY) report(USR_EVENT_PLAYING, 0, __LINE__);
    prepare_jump();
    during_search = 1;
    const u16 r = link_pttn(static_cast<u16>(pttn));
    // This is the only answer that counts as success; everything else ends in the stop below.
    if (r == NAV_RESULT_PLAY_FROM_CELL) {
        // In random play the chapter's program is started through the random mode instead of by a
        // direct request for its cell.
        if (dvd_cmd_detail::random_play()) {
            pgc_mode = PGC_MODE_NEXT_RANDOM;
            pgc_play();
        } else {
            vob_init();
            reset_scr_flag = 5;
            forcedly_reset_scr = 1;
            // On false the mode is already post-commands, so pgc_play() ends the PGC instead of
            // playing a bad cell.
            if (!request_next_cell()) pgc_play();
        }
    } else {
        // The reader was reset for the chapter: without it nothing plays.
        AppLog("%s, %d -- chapter %u cannot be entered: stop\n", kSourcePath, __LINE__, pttn);
        if (r == NAV_RESULT_STOP)
            stop_after_failed_load(1);
        else
            pgc_mode = PGC_MODE_STOP;
        // Carries out the stop mode chosen above; the caller gets not acted although playback has
        // changed.
        pgc_play();
        return kNotActed;
    }
    report(USR_EVENT_PLAYING, 0, __LINE__);
    return kActed;
}

int pg_search(u32 direction, u32 play) {
    switch (direction) {
        case kNext:
        case kNextTitle:
            return search_next(direction, play);
        case kRestart:
            // The last-VOBU state is cleared after the reset and before the link, so the restarted
            // program does not inherit it. The same order is used in search_previous().
            prepare_jump();
            last_vobu_mode = 0;
            last_vobu_flag = 0;
            return follow_link(link_top_pg(), play);
        case kPrevious:
            return search_previous(play);
        default:
            return kNotActed;
    }
}
