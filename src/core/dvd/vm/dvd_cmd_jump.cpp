// Jumps into a title and into the system space, and the call that saves the
// resume record first.
#include <algorithm>
#include <cstdlib>

#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/vm/dvd_cmd_internal.h"
#include "core/dvd/pgc/dvd_menu.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "util/env.h"
#include "util/log.h"

using namespace dvd_cmd_detail;

namespace {

enum : u32 {
    kJumpExit = 1,
    kJumpTitle = 2,
    kJumpVtsTitle = 3,
    kJumpVtsChapter = 5,
    kJumpSystem = 6,
    kCallSystem = 8
};
constexpr u32 kJumpFailed = 1;

// jump's 0 / 1 / no target as a navigation result.
u16 jump_result(u16 r) {
    if (r == NAV_RESULT_ERROR) return r;
    return r == 0 ? u16{NAV_RESULT_NEW_PGC} : u16{NAV_RESULT_STOP};
}

// The menu entry's answer as a navigation result.
u16 menu_result(int r) {
    if (r == kMenuNoTarget) return NAV_RESULT_ERROR;
    return r == 0 ? u16{NAV_RESULT_NEW_PGC} : u16{NAV_RESULT_STOP};
}

bool misauthored_33() {
    const auto value = EnvGet("MISAUTHORED");
    return value && std::atoi(value->c_str()) == 33;
}

u16 start_menu(int loaded) {
    const u16 r = menu_result(loaded);
    if (r != NAV_RESULT_NEW_PGC) return r;
    next_pgn = 1;
    next_cell = entry_cell(1);
    return r;
}

u16 enter_first_play() {
    // The first-play PGC is entered whatever its load answers.
    return load_first_play() == kNoTarget ? u16{NAV_RESULT_ERROR} : u16{NAV_RESULT_NEW_PGC};
}

u16 enter_title_menu(u16 pgcn) {
    set_time_words(0, 0);
    const int loaded = dvd_title_menu(&pgcn);
    if (loaded == 0) next_pgcn = pgcn;
    return start_menu(loaded);
}

void save_resume_record(u8 resume_cell) {
    rsm_info.vts_start = next_vts_sa;
    rsm_info.nv_pck_lbn = valid_lbn_for_rsm.load();
    for (u32 a = 0; a < kAngles; ++a) {
        rsm_info.nsml_agli[a] = nvpck.pci.nsml_agli[a];
        rsm_info.sml_agli[a] = {nvpck.dsi.sml_agli[a].address, nvpck.dsi.sml_agli[a].size};
    }
    // A resume cell of 0 resumes the cell being played.
    rsm_info.cell = resume_cell != 0 ? resume_cell : static_cast<u8>(next_cell.load());
    rsm_info.domain = static_cast<u8>(pgc_domain.load());
    rsm_info.vtsn = next_vtsn;
    if (nav_state.load() == NAV_STATE_STOPPED)
        rsm_info.kind = 0;
    else if (pgc_mode == PGC_MODE_PGC_END)
        rsm_info.kind = 3;
    else if (pgc_mode == PGC_MODE_PROGRAMS)
        rsm_info.kind = 2;
    else
        rsm_info.kind = 1;
    rsm_info.ttn = get_sprm(4);
    rsm_info.vts_ttn = get_sprm(5);
    rsm_info.pgcn = get_sprm(6);
    rsm_info.chapter = rsm_info.kind == 3 ? rsm_info.cell : get_sprm(7);
    rsm_info.button = get_sprm(8);
}

// The jump's tables were replaced and its target is not in them: no PGC
// is claimed loaded, and the jump fails.
u16 replaced_without_target(int line) {
    AppLog("dvd_cmd - LINE %d, FAILURE\n", line);
    next_pgcn = 0;
    return kJumpFailed;
}

}  // namespace

u16 jump_cmd(u32 o, const u8* bytes) {
    const u8 b2 = bytes[0], b3 = bytes[1], b4 = bytes[2], b5 = bytes[3];
    u16 r = NAV_RESULT_NONE;
    switch (o) {
        case kJumpExit:
            rsm_info.kind = 0;
            return NAV_RESULT_STOP;
        case kJumpTitle:
            r = jump_tt(b5 & 0x7F);
            break;
        case kJumpVtsTitle: {
            const u16 vts_ttn = b5 & 0x7F;
            const u16 ttn = find_title(next_vtsn, vts_ttn);
            Chapter first{};
            if (ttn == 0 || !vts_chapter(vts_ttn, 1, &first)) {
                r = NAV_RESULT_ERROR;
                break;
            }
            set_sprm(5, vts_ttn);
            set_sprm(4, ttn);
            set_sprm(7, 1);
            set_seq_title_word(ttn);
            r = jump_result(jump(1, vts_ttn, next_vtsn));
            break;
        }
        case kJumpVtsChapter:
            r = jump_vts_ptt(b5 & 0x7F, Be16At(branch_bytes(bytes), 0));
            break;
        case kJumpSystem:
            r = jump_ss(b5 >> 6, b5 & 0xF, b3 & 0x7F, b4 & 0x7F, static_cast<u16>((b2 & 0x7F) << 8 | b3));
            break;
        case kCallSystem:
            if (title_play_enter) return NAV_RESULT_NONE;
            r = call_ss(b5 >> 6, b5 & 0xF, b4 & 0x7F, static_cast<u16>((b2 & 0x7F) << 8 | b3));
            break;
        default:
            AppLog("UNKNOWN branch=%d, %s, %d\n", static_cast<int>(o), kSourcePath, __LINE__);
            return NAV_RESULT_NONE;
    }
    if (r == NAV_RESULT_ERROR) log_path_error(__LINE__);
    return r;
}

u16 jump_tt(u16 ttn) {
    const u32 titles = std::min<u32>(tt_srpti.number_of_titles, kMaxTitles);
    if (ttn == 0 || titles == 0) return NAV_RESULT_ERROR;
    ttn = static_cast<u16>(std::min<u32>(ttn, titles));
    const TT_SRP& title = tt_srp[ttn - 1];
    // What can be checked before the registers change or another title set
    // loads: the title's chapters, and in the loaded title set its chapter 1.
    Chapter first{};
    if (title.number_of_chapters == 0 ||
        (title.title_set_number == next_vtsn && !vts_chapter(title.vts_ttn, 1, &first)))
        return NAV_RESULT_ERROR;
    next_vts_sa = title.title_set_start;
    set_sprm(4, ttn);
    set_sprm(5, title.vts_ttn);
    set_sprm(7, 1);
    set_seq_title_word(ttn);
    return jump_result(jump(1, title.vts_ttn, title.title_set_number));
}

u16 jump_vts_ptt(u16 vts_ttn, u16 pttn) {
    Chapter chapter{};
    const u16 ttn = find_title(next_vtsn, vts_ttn);
    if (ttn == 0 || !vts_chapter(vts_ttn, pttn, &chapter)) return NAV_RESULT_ERROR;
    set_sprm(7, pttn);
    set_sprm(5, vts_ttn);
    set_sprm(4, ttn);
    set_seq_title_word(ttn);
    return jump_result(jump(pttn, vts_ttn, next_vtsn));
}

u16 jump(u16 pttn, u16 vts_ttn, u8 vtsn) {
    jump_tt_flag = 1;
    set_sprm(9, 0);
    rsm_info.kind = 0;
    Chapter chapter{};
    u16 pgcn = 0;
    // Once another title set or PGC is loaded, the running commands belong to
    // tables that are gone: a missing target then stops instead of going on.
    bool replaced = false;
    if (vtsn == next_vtsn) {
        if (!vts_chapter(vts_ttn, pttn, &chapter)) return NAV_RESULT_ERROR;
        pgcn = chapter.pgcn;
        if (pgc_domain.load() != DOMAIN_TITLE || next_pgcn != pgcn) {
            const int loaded = load_pgc(DOMAIN_TITLE, &pgcn);
            if (loaded == kNoTarget) return NAV_RESULT_ERROR;
            if (loaded != 0) {
                AppLog("dvd_cmd - LINE %d, FAILURE\n", __LINE__);
                return kJumpFailed;
            }
            replaced = true;
        }
    } else {
        if (load_vtsi_with_fallback() != 0) return replaced_without_target(__LINE__);
        next_vtsn = vtsn;
        replaced = true;
        pgcn = vts_chapter(vts_ttn, pttn, &chapter) ? chapter.pgcn : 0;
        if (pgcn == 0 || load_pgc(DOMAIN_TITLE, &pgcn) != 0) return replaced_without_target(__LINE__);
    }
    if (chapter.pgn == 0 || chapter.pgn > number_of_programs())
        return replaced ? replaced_without_target(__LINE__) : u16{NAV_RESULT_ERROR};
    next_pgcn = pgcn;
    next_pgn = chapter.pgn;
    next_cell = entry_cell(next_pgn);
    if (time_info) time_info->title_word = 1;
    set_sprm(6, pgcn);
    return 0;
}

u16 jump_ss(u8 domain, u8 menu, u16 vts_ttn, u8 vtsn, u16 pgcn) {
    cancel_ab_repeat();
    switch (domain) {
        case DOMAIN_FIRST_PLAY:
            return enter_first_play();
        case DOMAIN_VMG_MENU:
            return enter_title_menu(1);
        case DOMAIN_VTS_MENU: {
            if (misauthored_33() && vtsn == 0) vtsn = 1;
            const u16 r = start_menu(dvd_vts_menu(menu, vtsn, vts_ttn, 0));
            if (r != NAV_RESULT_NEW_PGC) return r;
            const u16 ttn = find_title(vtsn != 0 ? vtsn : next_vtsn, vts_ttn);
            if (ttn != 0) {
                set_sprm(5, vts_ttn);
                set_sprm(4, ttn);
            }
            return r;
        }
        case DOMAIN_TITLE:
            return enter_title_menu(pgcn);
        default:
            AppLog("UNKNOWN domain_id=%d, %s, %d\n", domain, kSourcePath, __LINE__);
            return NAV_RESULT_NEW_PGC;
    }
}

u16 call_ss(u8 domain, u8 menu, u8 resume_cell, u16 pgcn) {
    cancel_ab_repeat();
    const RSM_INFO before = rsm_info;
    save_resume_record(resume_cell);
    u16 r = NAV_RESULT_NEW_PGC;
    switch (domain) {
        case DOMAIN_VMG_MENU:
            r = enter_title_menu(1);
            break;
        case DOMAIN_FIRST_PLAY:
            r = enter_first_play();
            break;
        case DOMAIN_VTS_MENU:
            r = start_menu(dvd_vts_menu(menu, 0, 0, 0));
            break;
        case DOMAIN_TITLE:
            r = enter_title_menu(pgcn);
            break;
        default:
            AppLog("UNKNOWN domain_id=%d, %s, %d\n", domain, kSourcePath, __LINE__);
            break;
    }
    // A call that goes nowhere leaves nothing to resume.
    if (r == NAV_RESULT_ERROR) rsm_info = before;
    return r;
}
