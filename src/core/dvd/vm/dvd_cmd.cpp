/*
 * Converts between titles, chapters, programs and cells using the loaded disc tables, and loads
 * and enters PGCs for the command interpreter. Entering one runs load_pgc, which checks the number
 * against pgcs_of before parse_pgci, and then start_pgc, which sets the first program, its chapter
 * and its cell. The title, chapter and entry-cell lookups check numbers against the table limits
 * and answer 0, false or null outside them. Positions pass through shared globals and SPRMs, so
 * next_pgcn must be set before start_pgc reads it.
 */
#include "core/dvd/vm/dvd_cmd.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "core/dvd/vm/dvd_cmd_internal.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

RSM_INFO rsm_info{};
u8 jump_tt_flag = 0;
u8 settmppml_on = 0;
u8 temp_pml = 0;
u16 suspending_nav_cmd = 0;
u32 nv_tmr_100 = 0;
u32 nv_tmr_set = 0;
u32 rsm_nv_pck_lbn = 0;
u32 rsm_nsml_agli = 0;
RSM_SML_AGL rsm_sml_agli{};

void stop_nv_tmr() { set_sprm(9, 0); }

namespace dvd_cmd_detail {

// Bit 7 is not part of the count: 0x83 gives 3. The cap keeps loops over pgc_pgmap inside the
// table.
u32 number_of_programs() { return std::min<u32>(pgc_gi.number_of_programs & 0x7F, kMaxPrograms); }

u16 entry_cell(u32 pgn) { return pgn >= 1 && pgn <= number_of_programs() ? pgc_pgmap[pgn - 1] : 0; }

// Takes the last program whose entry cell is not beyond the given cell: with entries 1, 4 and 7,
// cell 5 belongs to program 2. Zero entries are skipped, and program 1 is the answer when nothing
// matches.
u8 program_of_cell(u32 cell) {
    const u32 programs = number_of_programs();
    u32 pgn = 1;
    for (u32 p = 1; p <= programs; ++p)
        if (pgc_pgmap[p - 1] != 0 && pgc_pgmap[p - 1] <= cell) pgn = p;
    return static_cast<u8>(pgn);
}

// The chapter's own program wins when the chapter lies in this PGC and names an existing program;
// otherwise the cell decides.
u8 program_of_chapter_or_cell(u32 vts_ttn, u32 pttn, u16 pgcn, u32 cell) {
    Chapter chapter{};
    if (vts_chapter(vts_ttn, pttn, &chapter) && chapter.pgcn == pgcn && chapter.pgn >= 1 &&
        chapter.pgn <= number_of_programs())
        return chapter.pgn;
    return program_of_cell(cell);
}

bool random_play() { return playback_mode != 0; }

static u32 vts_titles() { return std::min<u32>(ptt_srpti.number_of_titles, kMaxTitles); }

// Writes out only on success. The title is checked first, because the chapter count and pointer
// are both indexed by it.
bool vts_chapter(u32 vts_ttn, u32 pttn, Chapter* out) {
    if (vts_ttn == 0 || vts_ttn > vts_titles() || pttn == 0) return false;
    const PTT_SRP* chapters = ptt_srp[vts_ttn - 1];
    if (!chapters || pttn > ttu_srp_num[vts_ttn - 1]) return false;
    // A count that runs past the shared entry buffer names no chapter.
    const std::size_t at = static_cast<std::size_t>(chapters - ptt_srp_buf) + pttn - 1;
    if (at >= std::size(ptt_srp_buf)) return false;
    *out = {chapters[pttn - 1].pgcn, chapters[pttn - 1].pgn};
    return true;
}

const TT_SRP* title_srp(u32 ttn) {
    const u32 titles = std::min<u32>(tt_srpti.number_of_titles, kMaxTitles);
    return ttn >= 1 && ttn <= titles ? &tt_srp[ttn - 1] : nullptr;
}

u16 find_title(u32 vtsn, u32 vts_ttn) {
    // title_srp returns null past the last title, which ends the loop; 0 then means that no title
    // matches, since titles count from 1.
    for (u32 t = 1; const TT_SRP* title = title_srp(t); ++t)
        if (title->title_set_number == vtsn && title->vts_ttn == vts_ttn) return static_cast<u16>(t);
    return 0;
}

static bool sequential_title(u32 ttn) {
    const TT_SRP* title = title_srp(ttn);
    return title && (title->playback_type & 0x40) == 0;
}

void set_seq_title_word(u32 ttn) {
    if (time_info) time_info->seq_title_word = sequential_title(ttn) ? 1 : 0;
}

void set_time_words(u32 title, u32 seq_title) {
    if (!time_info) return;
    time_info->title_word = title;
    time_info->seq_title_word = seq_title;
}

// Searches the titles of the title set for the chapter that starts at next_pgcn and next_pgn, and
// puts the first match in SPRM 7. Without a match SPRM 7 keeps its value and seq_title_word
// becomes 0.
void chapter_lookup() {
    if (pgc_domain.load() != DOMAIN_TITLE) return;
    bool found = false;
    for (u32 t = 1; t <= vts_titles() && !found; ++t) {
        const PTT_SRP* chapters = ptt_srp[t - 1];
        Chapter chapter{};
        for (u32 c = 1; chapters && vts_chapter(t, c, &chapter); ++c) {
            if (chapter.pgcn == next_pgcn && chapter.pgn == next_pgn) {
                set_sprm(7, c);
                found = true;
                break;
            }
        }
    }
    if (time_info) time_info->seq_title_word = found && sequential_title(get_sprm(4)) ? 1 : 0;
}

// A table that is not loaded, or a language unit outside it, counts as 0 PGCs, which makes
// load_pgc reject every number.
u32 pgcs_of(u16 domain) {
    const u32 unit = lang_index;
    switch (domain) {
        case DOMAIN_FIRST_PLAY:
            return vmgi_mat.first_play_pgc != 0 ? 1 : 0;
        case DOMAIN_VMG_MENU:
            return unit < kMaxLangUnits && unit < vmgm_pgci_uti.number_of_lang_units && vmgm_pgci_srp[unit]
                       ? vmgm_lui[unit].number_of_pgcs
                       : 0;
        case DOMAIN_VTS_MENU:
            return unit < kMaxLangUnits && unit < vtsm_pgci_uti.number_of_lang_units && vtsm_pgci_srp[unit]
                       ? vtsm_lui[unit].number_of_pgcs
                       : 0;
        case DOMAIN_TITLE:
            return vts_pgci_srp ? vts_pgciti.number_of_pgcs : 0;
        default:
            return 0;
    }
}

int load_pgc(u16 domain, u16* pgcn) {
    // The first-play PGC is entered through load_first_play only.
    if (domain == DOMAIN_FIRST_PLAY || *pgcn == 0 || *pgcn > pgcs_of(domain)) {
        AppLog("%s, %d -- PGC %u of domain %u is not in the table\n", kSourcePath, __LINE__, *pgcn, domain);
        return kNoTarget;
    }
    // Set only after the check, so a rejected number leaves the current domain unchanged.
    pgc_domain = domain;
    return parse_pgci(pgcn);
}

int load_first_play() {
    if (vmgi_mat.first_play_pgc == 0) {
        AppLog("%s, %d -- the disc has no first-play PGC\n", kSourcePath, __LINE__);
        return kNoTarget;
    }
    pgc_domain = DOMAIN_FIRST_PLAY;
    u16 pgcn = 1;
    return parse_pgci(&pgcn);
}

void start_pgc() {
    next_pgn = 1;
    if (pgc_domain.load() == DOMAIN_TITLE) {
        set_sprm(6, next_pgcn);
        // chapter_lookup reads next_pgn, so the program must be reset to 1 before this call.
        chapter_lookup();
    }
    next_cell = entry_cell(1);
}

// Gives ok back once the PGC is loaded and started. A number not in the table becomes an error and
// a failed parse a stop; in both cases next_pgcn and the position stay as they were.
u16 enter_pgc(u16 pgcn, u16 ok) {
    const int loaded = load_pgc(pgc_domain.load(), &pgcn);
    if (loaded == kNoTarget) return NAV_RESULT_ERROR;
    if (loaded != 0) return NAV_RESULT_STOP;
    next_pgcn = pgcn;
    start_pgc();
    return ok;
}

void cancel_ab_repeat() {
    if (A_B_count.load() == 0) return;
    repeat_mode = 0;
    A_B_count = 0;
    UsrSendProhibitedEvent(0, 0);
}

void log_path_error(int line) { AppLog("Execution Path ERROR, %s, %d\n", kSourcePath, line); }

}  // namespace dvd_cmd_detail
