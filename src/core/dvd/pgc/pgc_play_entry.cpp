// Entering the disc: first play, a title at its first chapter, a chapter of
// any title, and the title and root menus.
#include <cstdlib>

#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/vm/dvd_cmd_internal.h"
#include "core/dvd/pgc/dvd_menu.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/uop/nav_keys.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/pgc/pgc_play_internal.h"
#include "core/dvd/trickmode/trickmode.h"
#include "util/env.h"
#include "util/log.h"

using namespace pgc_play_detail;
using dvd_cmd_detail::Chapter;

namespace {

constexpr int kTitleFailed = 1;

// Loads the title set of `title` unless it is the one loaded.
int load_title_set(const TT_SRP& title) {
    // The loader takes no argument, so the start sector is stored before it runs. next_vtsn is
    // changed to the new number only after success; a failure leaves 0, which menu_play() reads as
    // no title set loaded.
    next_vts_sa = title.title_set_start;
    if (title.title_set_number == next_vtsn) return 0;
    if (load_vtsi_with_fallback() != 0) {
        // The tables of the set loaded before are gone.
        next_vtsn = 0;
        next_pgcn = 0;
        AppLog("%s, %d -- title set %u cannot be loaded\n", kSourcePath, __LINE__, title.title_set_number);
        return kTitleFailed;
    }
    next_vtsn = title.title_set_number;
    return 0;
}

// Turns the answer of jump() into a navigation result: an error passes through, 0 becomes a new
// PGC, and any other value becomes a stop.
u16 jump_answer(u16 r) {
    if (r == NAV_RESULT_ERROR) return r;
    return r == 0 ? u16{NAV_RESULT_NEW_PGC} : u16{NAV_RESULT_STOP};
}

// The first PGC of the VMG menu's language unit in use that is the title
// menu (an entry PGC of menu id 2); the unit's PGC count when none is.
u32 title_menu_index() {
    const u32 unit = lang_index;
    // An unusable language unit gives 0, the same answer as a match on the first PGC. enter_menu()
    // can treat both alike, because it names a PGC only for an index other than 0 and the count.
    if (unit >= kMaxLangUnits || unit >= vmgm_pgci_uti.number_of_lang_units || !vmgm_pgci_srp[unit]) return 0;
    const u32 count = vmgm_lui[unit].number_of_pgcs;
    for (u32 p = 0; p < count; ++p) {
        const u8 category = vmgm_pgci_srp[unit][p].category[0];
        if ((category & 0x80) && (category & 0x02)) return p;
    }
    return count;
}

// From a title the call form is used, which takes the current cell as the place to resume; from
// any other domain it is a plain jump with nothing to return to.
u16 enter_menu(bool title_menu) {
    const u8 domain = title_menu ? DOMAIN_VMG_MENU : DOMAIN_VTS_MENU;
    const u8 menu_id = title_menu ? 2 : kMenuRoot;
    if (pgc_domain.load() != DOMAIN_TITLE) {
        const TT_SRP* title = dvd_cmd_detail::title_srp(get_sprm(4));
        // A title number that is not on the disc gives a null pointer, and the jump is then made
        // with title and title set 0.
        return jump_ss(domain, menu_id, title ? title->vts_ttn : 0, title ? title->title_set_number : 0, 0);
    }
    const u8 cell = static_cast<u8>(next_cell.load());
    if (!title_menu) return call_ss(domain, menu_id, cell, 0);
    const u32 index = title_menu_index();
    const u32 count = lang_index < kMaxLangUnits ? vmgm_lui[lang_index].number_of_pgcs : 0;
    // PGC numbers count from 1 while the index counts from 0: index 2 calls PGC 3. Index 0 or the
    // count calls the VMG menu without a PGC number.
    if (index != 0 && index != count)
        return call_ss(DOMAIN_TITLE, menu_id, cell, static_cast<u16>(index + 1));
    return call_ss(DOMAIN_VMG_MENU, menu_id, cell, 0);
}

}  // namespace

// Loads a title and prepares its first cell but does not start it. After 0 the caller has to start
// playback, with pgc_play() or a chapter search. After any other value it has to handle the
// failure, since the title set, the domain and the PGC may already have been replaced.
int title_play(u32 ttn) {
    during_search = 1;
    pgc_mode = PGC_MODE_PRE_COMMANDS;
    const TT_SRP* found = dvd_cmd_detail::title_srp(ttn);
    if (!found) {
        AppLog("%s, %d -- title %u is not on the disc\n", kSourcePath, __LINE__, ttn);
        return kTitleFailed;
    }
    // Copied before the loads below, so the later steps do not depend on a pointer into the title
    // table.
    const TT_SRP title = *found;
    if (load_title_set(title) != 0) return kTitleFailed;
    dvd_cmd_detail::set_time_words(1, 0);
    dvd_cmd_detail::set_seq_title_word(ttn);
    rsm_info.kind = 0;
    pgc_domain = DOMAIN_TITLE;
    Chapter first{};
    if (!dvd_cmd_detail::vts_chapter(title.vts_ttn, 1, &first)) {
        AppLog("%s, %d -- title %u has no chapter 1 in title set %u\n", kSourcePath, __LINE__, ttn,
               next_vtsn);
        return kTitleFailed;
    }
    u16 pgcn = first.pgcn;
    const int loaded = dvd_cmd_detail::load_pgc(DOMAIN_TITLE, &pgcn);
    // A missing target becomes the general failure 1, while other codes pass unchanged, so
    // stop_after_failed_load() can still tell 255 from a disc error.
    if (loaded != 0) return loaded == dvd_cmd_detail::kNoTarget ? kTitleFailed : loaded;
    // load_pgc() receives the number by address, so next_pgcn is taken from it after the call.
    next_pgcn = pgcn;
    // A PGC without programs runs only its commands; one with programs
    // starts at a cell of its own.
    const bool programs = dvd_cmd_detail::number_of_programs() != 0;
    if (programs && playable_entry_cell(first.pgn) == 0) {
        AppLog("%s, %d -- chapter 1 of title %u names program %u, not a cell of PGC %u\n", kSourcePath,
               __LINE__, ttn, first.pgn, pgcn);
        return kTitleFailed;
    }
    next_pgn = programs ? first.pgn : 1;
    next_cell = playable_entry_cell(next_pgn);
    // The registers are written only after every check has passed, so a failed title leaves them
    // naming the old one.
    set_sprm(4, ttn);
    set_sprm(5, title.vts_ttn);
    set_sprm(6, pgcn);
    set_sprm(7, 1);
    // Under title repeat the general registers are kept, so what the disc's commands stored there
    // survives the replay.
    if (repeat_mode.load() != 2) gprm_init();
    return 0;
}

u16 ptt_play(u32 ttn, u32 pttn) {
    const TT_SRP* found = dvd_cmd_detail::title_srp(ttn);
    if (!found || pttn == 0 || pttn > found->number_of_chapters) {
        AppLog("%s, %d -- chapter %u of title %u is not on the disc\n", kSourcePath, __LINE__, pttn, ttn);
        return NAV_RESULT_ERROR;
    }
    const TT_SRP title = *found;
    Chapter chapter{};
    // The chapter can be looked up early only if its title set is the loaded one. For another set
    // the tables in memory belong to different titles, so the check is left to the jump.
    if (title.title_set_number == next_vtsn && !dvd_cmd_detail::vts_chapter(title.vts_ttn, pttn, &chapter))
        return NAV_RESULT_ERROR;
    next_vts_sa = title.title_set_start;
    gprm_init();
    // The chapter jump made for the title's own set, which it loads first
    // when another set is loaded.
    set_sprm(7, pttn);
    set_sprm(5, title.vts_ttn);
    set_sprm(4, ttn);
    dvd_cmd_detail::set_seq_title_word(ttn);
    const u16 r = jump_answer(jump(static_cast<u16>(pttn), title.vts_ttn, title.title_set_number));
    // Playback starts only for a new PGC; a stop or an error goes back to the caller, which has to
    // act on it.
    if (r != NAV_RESULT_NEW_PGC) return r;
    pgc_mode = PGC_MODE_PRE_COMMANDS;
    pgc_play();
    return r;
}

// Menu 1 is the title menu and every other number the root menu. Returns 1 only if playback is
// still running after the menu was entered, and 0 for a refused, failed or stopped one.
int menu_play(u32 menu, u32 power_on) {
    const bool title_menu = menu == 1;
    if (!title_menu) {
        // The root menu belongs to a title set, so when none is loaded the set of title 1 is
        // brought in. If that fails too, the player is marked as stopped.
        if (next_vtsn == 0) {
            const TT_SRP* first = dvd_cmd_detail::title_srp(1);
            if (!first || load_title_set(*first) != 0) {
                nav_state = NAV_STATE_STOPPED;
                return 0;
            }
        }
        // A zero offset means the title set has no menu table. The request is refused here, before
        // the drive, the repeat mode or the navigation state is touched.
        if (vtsi_mat.vtsm_pgci_ut == 0) {
            uop_prohibited_msg(0);
            return 0;
        }
    } else if (vmgi_mat.vmgm_pgci_ut == 0) {
        uop_prohibited_msg(0);
        return 0;
    }
    modify_video_mode = 0;
    abort_drive_reset_channel();
    if (power_on == 1) power_on_flag = 2;
    nav_state = NAV_STATE_PLAY;
    if (repeat_mode.load() != 0) {
        repeat_mode = 0;
        A_B_count = 0;
        repeat_count = 0;
        (void)UsrSendRepeatEvent(0);
    }
    const u16 r = enter_menu(title_menu);
    if (r == NAV_RESULT_NEW_PGC) {
        pgc_mode = PGC_MODE_PRE_COMMANDS;
        pgc_play();
        // Read again after pgc_play(), because the menu's own commands may already have stopped
        // playback.
        const u32 state = nav_state.load();
        return state == NAV_STATE_RESUME_STOP || state == NAV_STATE_STOPPED ? 0 : 1;
    }
    if (r == NAV_RESULT_STOP) {
        pgc_mode = PGC_MODE_STOP;
        pgc_play();
    }
    return 0;
}

// Expects the PGC to be loaded already and only starts it. The registers are reset first, so the
// disc's first commands find their initial values.
void first_play() {
    sprm_init();
    gprm_init();
    const auto value = EnvGet("MISAUTHORED");
    // Parsed as a decimal number: "2" gives 2, while an unset variable or text without leading
    // digits gives 0.
    misauthored_dvd = value ? static_cast<u32>(std::strtoul(value->c_str(), nullptr, 10)) : 0;
    start_loaded_pgc();
    pgc_play();
}
