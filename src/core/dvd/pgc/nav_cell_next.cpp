// Which cell follows the one being read, and its request ahead of time so
// that the reader goes on without a gap; or, when that cannot be seamless,
// the mark that makes the navigator act at the cell's last VOBU.
#include "core/dvd/vm/dvd_cmd_internal.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/pgc/nav_cell_shared.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/readdir/readdir.h"
#include "core/dvd/trickmode/trickmode.h"
#include "util/log.h"

using namespace nav_cell;

namespace {

constexpr u16 kModePgcEnd = 4;
constexpr u16 kModePgcStart = 5;
constexpr u16 kModeCellEnd = 7;

void end_with(u16 mode) {
    last_vobu_flag = 1;
    last_vobu_mode = mode;
}

// The start of the PGC reached backwards; a pending mark of 3 or 5 stays.
void end_at_start() {
    if (last_vobu_flag != 3 && last_vobu_flag != 5) end_with(kModePgcStart);
}

// The chapter, VTS title and title that program q brings, made current when
// playback enters its first cell. Only the title domain has chapters: the
// chapter table of the loaded title set says nothing of a menu's programs.
void chapter_lookup(u32 q) {
    if (pgc_domain != DOMAIN_TITLE) return;
    const u32 current_chapter = sprm[7], current_vts_title = sprm[5];
    u32 vts_title = 0;
    const u32 titles = std::min<u32>(ptt_srpti.number_of_titles, kMaxTitles);
    for (u32 t = 1; t <= titles && vts_title == 0; ++t) {
        dvd_cmd_detail::Chapter chapter{};
        for (u32 c = 1; dvd_cmd_detail::vts_chapter(t, c, &chapter); ++c)
            if (chapter.pgcn == next_pgcn && chapter.pgn == q &&
                !(c == current_chapter && t == current_vts_title)) {
                ptt_v1 = c;
                vts_tt_v1 = t;
                vts_title = t;
                break;
            }
    }
    if (vts_title == 0) {
        if (time_info) time_info->seq_title_word = 0;
        vts_title = current_vts_title;
    }
    const u16 title = dvd_cmd_detail::find_title(next_vtsn, vts_title);
    if (title != 0 && title != sprm[4]) tt_v1 = title;
}

void enter_program(u32 pgn) {
    next_pgn_v1 = static_cast<u8>(pgn);
    chapter_lookup(pgn);
}

void backward(u32 n_cell, u32 pgn) {
    const u32 entry = entry_cell(pgn);
    if (!in_block(n_cell)) {
        if (n_cell == 1 || (n_cell == entry && pgn <= 1)) return end_at_start();
        if (n_cell == entry) enter_program(pgn - 1);
        next_cell_v1 = static_cast<u16>(n_cell - 1);
        if (in_block(next_cell_v1))
            next_cell_v1 = static_cast<u16>(block_start(next_cell_v1, entry_cell(next_pgn_v1)));
        (void)send_next_cell_request();
        return;
    }
    const u32 first = block_start(n_cell, entry);
    if (first == entry || first <= 1) {
        if (pgn <= 1 || first <= 1) return end_at_start();
        enter_program(pgn - 1);
    }
    const u32 before = first - 1;
    if (!in_angle_block(before)) {
        next_cell_v1 = static_cast<u16>(before);
    } else {
        const u32 floor = pgn > 1 ? entry_cell(pgn - 1) : 1;
        next_cell_v1 = static_cast<u16>(block_start(before, floor));
    }
    (void)send_next_cell_request();
}

// The layer change lies between the end of cell n and the start of cell n + 1.
bool layer_change_between(u32 n_cell) {
    if (!ReaddirIsDualLayer() || pgc_domain != DOMAIN_TITLE) return false;
    const u64 base = domain_base();
    const u64 layer = ReaddirGetLayerChangeLBA();
    return layer > base + c_pbi[n_cell - 1].last_vobu_end && layer <= base + c_pbi[n_cell].first_vobu_start;
}

void forward(u32 n_cell, u32 pgn) {
    const u32 n = cells(), np = programs();
    if (n_cell == n && (!interleaved(n_cell) || pgn >= np)) return end_with(kModePgcEnd);
    const u32 next_entry = pgn < np ? entry_cell(pgn + 1) : 0;
    if (interleaved_angle_cell(n_cell)) {
        const u32 last = next_entry > n_cell && next_entry <= n + 1 ? next_entry - 1 : n;
        u32 end = n_cell;
        while (end < last && block_mode(end) != 3) ++end;
        bool pgc_end = false;
        if (end >= last) {
            if (next_entry == 0 || pgn >= np) {
                pgc_end = true;
            } else {
                next_cell_v1 = static_cast<u16>(next_entry);
                enter_program(pgn + 1);
            }
        } else {
            next_cell_v1 = static_cast<u16>(end + 1);
        }
        if (has_still_or_command(n_cell) && player_state != PLAYER_STATE_FORWARD_TRICK)
            return end_with(kModeCellEnd);
        if (pgc_end) return end_with(kModePgcEnd);
        (void)send_next_cell_request();
        return;
    }
    if (n_cell >= n) return end_with(kModePgcEnd);
    const u32 following = n_cell + 1;
    next_cell_v1 = static_cast<u16>(following);
    if (following == next_entry) enter_program(pgn + 1);
    if (seamless_playback(following) && !has_still_or_command(n_cell)) {
        (void)send_next_cell_request();
    } else if (player_state == PLAYER_STATE_FORWARD_TRICK) {
        (void)send_next_cell_request();
    } else if (layer_change_between(n_cell)) {
        AppLog("\n\n\n get_next_cell:  layer change, attempting to play seamlessly\n\n\n");
        (void)send_next_cell_request();
    } else {
        end_with(kModeCellEnd);
    }
}

}  // namespace

void get_next_cell() {
    const u32 n_cell = next_cell, pgn = next_pgn;
    if (!valid_cell(n_cell)) {
        // Nothing can follow a cell the PGC does not hold: its end ends the PGC.
        AppLog("get_next_cell: cell %u outside the PGC\n", n_cell);
        return end_with(kModePgcEnd);
    }
    // A request within the program keeps its program.
    next_pgn_v1 = static_cast<u8>(pgn);
    if (player_state == PLAYER_STATE_BACKWARD_TRICK)
        backward(n_cell, pgn);
    else
        forward(n_cell, pgn);
}

int send_next_cell_request() {
    old_cell = next_cell_v1;
    last_vobu_flag = 0;
    last_vobu_mode = 0;
    const u32 angle = sprm[3];
    if (angle >= 2 && valid_cell(next_cell_v1) && in_block(next_cell_v1)) {
        const u32 target = angle_cell(next_cell_v1, angle);
        if (target != 0)
            next_cell_v1 = static_cast<u16>(target);
        else
            AppLog("send_next_cell_request: cell %u has no angle %u\n", static_cast<u32>(next_cell_v1),
                   angle);
    }
    if (pgc_domain == DOMAIN_FIRST_PLAY) return 1;
    if (!valid_cell(next_cell_v1)) {
        AppLog("send_next_cell_request: cell %u outside the PGC\n", static_cast<u32>(next_cell_v1));
        return kRefused;
    }
    const u32 cell = next_cell_v1;
    return send_request(cell_request(1, cell, c_pbi[cell - 1].last_vobu_start), false);
}
