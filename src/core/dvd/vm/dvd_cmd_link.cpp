// Links inside the domain: to a PGC, a chapter, a program or a cell, the
// sub-instructions, and the resume of a call.
#include <algorithm>
#include <cstdlib>

#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/vm/dvd_cmd_internal.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "util/log.h"

using namespace dvd_cmd_detail;

namespace {

enum : u32 { kLinkSub = 1, kLinkPgcn = 4, kLinkPttn = 5, kLinkPgn = 6, kLinkCell = 7 };

u16 link_program(u32 pgn) {
    if (random_play() || pgn == 0 || number_of_programs() == 0) return NAV_RESULT_ERROR;
    next_pgn = static_cast<u8>(std::min(pgn, number_of_programs()));
    chapter_lookup();
    next_cell = entry_cell(next_pgn);
    return NAV_RESULT_PLAY_FROM_CELL;
}

u16 link_cell(u32 cell) {
    if (random_play() || cell == 0 || cell > pgc_gi.number_of_cells) return NAV_RESULT_ERROR;
    next_cell = static_cast<u16>(cell);
    next_pgn = program_of_cell(cell);
    chapter_lookup();
    return NAV_RESULT_PLAY_CELL;
}

bool in_last_program() { return next_pgn >= number_of_programs(); }

u16 next_cell_link() {
    const u32 cell = next_cell.load();
    const bool stays = in_last_program() ? cell >= pgc_gi.number_of_cells : cell == entry_cell(next_pgn + 1u);
    if (!stays && cell < pgc_gi.number_of_cells) next_cell = static_cast<u16>(cell + 1);
    return NAV_RESULT_PLAY_CELL;
}

u16 previous_cell_link() {
    const u32 cell = next_cell.load();
    if (cell <= 1) return NAV_RESULT_PLAY_CELL;
    const bool stays = !in_last_program() && next_pgn > 1 && cell - 1 == entry_cell(next_pgn - 1u);
    if (!stays) next_cell = static_cast<u16>(cell - 1);
    return NAV_RESULT_PLAY_CELL;
}

// Resume as a sub-instruction or go-up answers only a resumed playback.
u16 resume_or_stop() {
    return resume() == NAV_RESULT_PLAY_FROM_CELL ? u16{NAV_RESULT_PLAY_FROM_CELL} : u16{NAV_RESULT_STOP};
}

}  // namespace

u16 link_cmd(u32 o, const u8* bytes) {
    const u8 b6 = bytes[4], b7 = bytes[5];
    u16 r = NAV_RESULT_ERROR;
    switch (o) {
        case kLinkSub:
            r = link_sins_cmd(bytes);
            break;
        case kLinkPgcn:
            r = enter_pgc(Be16At(branch_bytes(bytes), 4) & 0x7FFF, NAV_RESULT_NEW_PGC);
            if (r == NAV_RESULT_ERROR) log_path_error(__LINE__);
            return r;
        case kLinkPttn:
            r = link_pttn(static_cast<u16>((b6 & 3) * 256 + b7));
            break;
        case kLinkPgn:
            r = link_program(b7 & 0x7F);
            break;
        case kLinkCell:
            r = link_cell(b7);
            break;
        default:
            AppLog("UNKNOWN link_opt=%d, %s, %d\n", static_cast<int>(o), kSourcePath, __LINE__);
            break;
    }
    if (r == NAV_RESULT_ERROR) {
        log_path_error(__LINE__);
        return r;
    }
    const u32 button = b6 / 4u;
    if (button >= 1 && button <= kMaxButtons) set_sprm(8, button * 1024);
    return r;
}

u16 link_sins_cmd(const u8* bytes) {
    switch (bytes[5]) {
        case 1:
            return NAV_RESULT_PLAY_CELL;
        case 2:
            return next_cell_link();
        case 3:
            return previous_cell_link();
        case 5:
            return link_top_pg();
        case 6:
            return link_next_pg();
        case 7:
            return link_prev_pg();
        case 9:
            next_pgn = 1;
            next_cell = entry_cell(1);
            return NAV_RESULT_NEW_PGC;
        case 10:
        case 11: {
            const u16 pgcn = (bytes[5] == 10 ? pgc_gi.next_pgcn : pgc_gi.prev_pgcn) & 0x7FFF;
            return pgcn == 0 ? u16{NAV_RESULT_STOP} : enter_pgc(pgcn, NAV_RESULT_NEW_PGC);
        }
        case 12:
            return go_up_pgc();
        case 13:
            return NAV_RESULT_POST;
        case 16:
            return resume_or_stop();
        default:
            return NAV_RESULT_NONE;
    }
}

u16 link_top_pg() {
    if (entry_cell(next_pgn) == 0) return NAV_RESULT_ERROR;
    next_cell = entry_cell(next_pgn);
    return NAV_RESULT_TOP_PG;
}

u16 link_next_pg() {
    if (random_play()) {
        if (pg_repeat_count != 0) return NAV_RESULT_NEXT_RANDOM_PG;
        if (pgc_gi.next_pgcn != 0) return NAV_RESULT_POST;
        log_path_error(__LINE__);
        return NAV_RESULT_ERROR;
    }
    if (in_last_program()) return pgc_gi.next_pgcn != 0 ? u16{NAV_RESULT_POST} : u16{NAV_RESULT_NONE};
    ++next_pgn;
    next_cell = entry_cell(next_pgn);
    chapter_lookup();
    return NAV_RESULT_PLAY_FROM_CELL;
}

u16 link_prev_pg() {
    if (!random_play() && next_pgn > 1) {
        next_cell = entry_cell(next_pgn - 1u);
        --next_pgn;
        chapter_lookup();
        return NAV_RESULT_PLAY_FROM_CELL;
    }
    const u16 pgcn = pgc_gi.prev_pgcn & 0x7FFF;
    return pgcn == 0 ? u16{NAV_RESULT_NONE} : enter_pgc(pgcn, NAV_RESULT_PREV_PGC);
}

u16 link_pttn(u16 pttn) {
    // Chapters are the title domain's: a menu PGC has no chapter numbers.
    if (pgc_domain.load() != DOMAIN_TITLE) return NAV_RESULT_ERROR;
    Chapter chapter{};
    if (!vts_chapter(get_sprm(5), pttn, &chapter) || chapter.pgn == 0) return NAV_RESULT_ERROR;
    if (chapter.pgcn != next_pgcn) {
        u16 pgcn = chapter.pgcn;
        const int loaded = load_pgc(pgc_domain.load(), &pgcn);
        if (loaded == kNoTarget) return NAV_RESULT_ERROR;
        if (loaded != 0) return NAV_RESULT_STOP;
        next_pgcn = pgcn;
        set_sprm(6, pgcn);
    }
    set_sprm(7, pttn);
    const u32 programs = number_of_programs();
    if (programs == 0) return NAV_RESULT_ERROR;
    if (random_play())
        next_pgn = static_cast<u8>(static_cast<u32>(rand()) % programs + 1);
    else
        next_pgn = static_cast<u8>(std::min<u32>(chapter.pgn, programs));
    next_cell = entry_cell(next_pgn);
    return NAV_RESULT_PLAY_FROM_CELL;
}

u16 get_pgc() { return enter_pgc(next_pgcn, NAV_RESULT_NEW_PGC); }

u16 go_up_pgc() {
    if (pgc_gi.goup_pgcn == 0xFFFF) return resume_or_stop();
    const u16 pgcn = pgc_gi.goup_pgcn & 0x7FFF;
    if (pgcn == 0) return NAV_RESULT_STOP;
    return enter_pgc(pgcn, NAV_RESULT_NEW_PGC);
}

u16 resume() {
    if (rsm_info.kind == 0) return NAV_RESULT_NONE;
    // What the loaded tables can tell is checked before any state changes.
    const bool same_set = rsm_info.vtsn == next_vtsn && rsm_info.vts_start == next_vts_sa;
    if (rsm_info.pgcn == 0 || rsm_info.cell == 0 || rsm_info.domain == DOMAIN_FIRST_PLAY ||
        rsm_info.domain > DOMAIN_TITLE || (same_set && rsm_info.pgcn > pgcs_of(rsm_info.domain))) {
        log_path_error(__LINE__);
        return NAV_RESULT_ERROR;
    }
    if (rsm_info.kind == 1) menu_rsm = 1;
    next_vts_sa = rsm_info.vts_start;
    rsm_nv_pck_lbn = rsm_info.nv_pck_lbn;
    next_vtsn = rsm_info.vtsn;
    rsm_info.kind = 0;
    const u32 angle = get_sprm(3);
    if (angle >= 1 && angle <= kAngles) {
        rsm_nsml_agli = rsm_info.nsml_agli[angle - 1];
        rsm_sml_agli = rsm_info.sml_agli[angle - 1];
    }
    set_sprm(4, rsm_info.ttn);
    set_sprm(5, rsm_info.vts_ttn);
    set_sprm(6, rsm_info.pgcn);
    set_sprm(7, rsm_info.chapter);
    set_sprm(8, rsm_info.button);
    set_seq_title_word(rsm_info.ttn);
    pgc_domain = rsm_info.domain;
    if (rsm_info.domain == DOMAIN_TITLE && time_info) time_info->title_word = 1;
    // From here the title set is the record's: on any failure no PGC of the
    // replaced tables is claimed loaded.
    // A failed load stops, as every other resume that cannot be played does:
    // a code without a branch in its high byte would let the caller go on.
    if (load_vtsi_with_fallback() != 0) {
        next_pgcn = 0;
        return NAV_RESULT_STOP;
    }
    u16 pgcn = rsm_info.pgcn;
    const int loaded = load_pgc(rsm_info.domain, &pgcn);
    if (loaded != 0 && loaded != kNoTarget) {
        next_pgcn = 0;
        return NAV_RESULT_STOP;
    }
    // The registers and the title set are the record's now: a target that
    // is not there stops playback.
    if (loaded == kNoTarget || rsm_info.cell > pgc_gi.number_of_cells) {
        AppLog("%s, %d -- resume target PGC %u cell %u is not on the disc\n", kSourcePath, __LINE__,
               rsm_info.pgcn, rsm_info.cell);
        next_pgcn = 0;
        return NAV_RESULT_STOP;
    }
    next_pgcn = pgcn;
    next_pgn = rsm_info.domain == DOMAIN_TITLE
                   ? program_of_chapter_or_cell(rsm_info.vts_ttn, rsm_info.chapter, pgcn, rsm_info.cell)
                   : program_of_cell(rsm_info.cell);
    next_cell = rsm_info.cell;
    return NAV_RESULT_PLAY_FROM_CELL;
}
