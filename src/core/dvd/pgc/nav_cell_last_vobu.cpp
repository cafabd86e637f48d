// What the navigator does when the reader has presented a cell's last VOBU:
// a cell still, an A-B repeat whose B is the PGC's end, a cell command, and
// then the next cell, the PGC's end or its still.

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/pgc/nav_cell_shared.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

using namespace nav_cell;

namespace {

constexpr const char* kFile = "src/core/dvd/nav_task";
// These three values have to match the constants of the same names in nav_cell_next.cpp, whose
// end_with stores them in last_vobu_mode.
constexpr u16 kModePgcEnd = 4;
constexpr u16 kModePgcStart = 5;
constexpr u16 kModeCellEnd = 7;
constexpr u8 kInfiniteStill = 255;
constexpr u32 kTicksPerSecond = 40;
constexpr i32 kEngineStopped = 3;

bool scanning() {
    return player_state == PLAYER_STATE_FORWARD_TRICK || player_state == PLAYER_STATE_BACKWARD_TRICK;
}

void normal_reading() {
    if (DRSetDVDSpeed(tDR, 20, 0) != 0) AppLog("DRSetDVDSpeed FAILED");
}

void back_to_normal_play() {
    player_state = PLAYER_STATE_NORMAL;
    nav_state = NAV_STATE_PLAY;
    report(USR_EVENT_PLAYING, 0, kFile, __LINE__);
}

// The start of the PGC reached while scanning backwards: play it forwards.
void pgc_start_reached() {
    WAIT_NEXT_CMD = 1;
    // Has to come before back_to_normal_play, which overwrites player_state. An angle_change of 2
    // is a change still to be tried again, and trick_rsm 2 lets cell_play carry it into the new
    // start.
    if (player_state == PLAYER_STATE_BACKWARD_TRICK && angle_change == 2) trick_rsm = 2;
    back_to_normal_play();
    reset_scr_flag = 5;
    normal_reading();
    pgc_mode = PGC_MODE_PROGRAMS;
    pgc_play();
}

// True means playback waits in the still and cell_end does nothing more. An infinite still sets no
// deadline. A still of 3 seconds gives 3 * 40 = 120 ticks, or 122 when nav_timer_counter is
// already nonzero.
bool cell_still(u32 cell, u16 mode) {
    const u8 still = c_pbi[cell - 1].still_time;
    if (still == 0 || scanning()) return false;
    if (mode == kModePgcEnd && (repeat_mode == 2 || repeat_mode == 3)) return false;
    report(USR_EVENT_CELL_STILL, 0, kFile, __LINE__);
    nav_state = NAV_STATE_STILL;
    adjust_nv_tmr = 0;
    if (still != kInfiniteStill) {
        const u32 ticks = still * kTicksPerSecond;
        cell_still_expire = nav_timer_counter == 0 ? nav_deadline_in(ticks) : nav_deadline_in(ticks + 2);
    }
    return true;
}

// The last program of the PGC as the A-B end point.
bool at_last_program() {
    const u32 pgn = next_pgn;
    if (pgn >= programs()) return true;
    const u32 next_entry = entry_cell(pgn + 1);
    // A next program that enters at the very last cell counts as the end too: with 12 cells,
    // program 3 of 4 qualifies when program 4 starts at cell 12.
    return next_entry == 0 || next_entry == cells();
}

// B at the end of the PGC: 0 when playback went back to A, 1 otherwise.
int ab_repeat_at_end() {
    if (A_B_count != 1 || !at_last_program()) return 1;
    // A_addr is an absolute sector, so the domain's base is added to the pack's relative one
    // before the two are compared. A B that is not beyond A cancels the repeat.
    B_addr = domain_base() + nav_pack().pci.nv_pck_lbn;
    if (A_addr >= B_addr) {
        A_B_count = 0;
        repeat_mode = 0;
        (void)UsrSendProhibitedEvent(2, 0);
        return 1;
    }
    repeat_mode = 4;
    A_B_count = 2;
    if (nav_state == NAV_STATE_PAUSE) EnableNavCmdTimer();
    nav_state = NAV_STATE_PLAY;
    TMForwardPlay(1000);
    player_state = PLAYER_STATE_NORMAL;
    report(USR_EVENT_PLAYING, 0, kFile, __LINE__);
    (void)UsrSendRepeatEvent(6);
    repeat_A_B();
    return 0;
}

// -1 when the cell has no command to run here, else the command's low byte
// (or 1 when the cell names a command the PGC does not have).
int cell_command(u32 cell) {
    // The test of repeat_mode also covers the 4 that ab_repeat_at_end has just stored, so a cell
    // command cannot break into a repeat that went back to A.
    if (repeat_mode != 0 || pgc_cmdti.cell_count == 0 || c_pbi[cell - 1].cell_cmd == 0 || scanning())
        return -1;
    if (!load_cell_command(old_cell)) {
        play_after_last_vobu();
        // Tells cell_end that playback has already moved on, so that it does not do so a second
        // time. The mask below keeps a command's own result from being negative.
        return -2;
    }
    return button_cell_cmd(1) & 0xFF;
}

int cell_end(u16 mode) {
    const u32 cell = next_cell;
    if (!valid_cell(cell)) {
        AppLog("last_vobu_reached: cell %u outside the PGC\n", cell);
        play_after_last_vobu();
        return 1;
    }
    if (vobu_still(cell) && (nav_state == NAV_STATE_PAUSE || nav_state == NAV_STATE_STILL)) return 0;
    if (cell_still(cell, mode)) return 0;
    int result = ab_repeat_at_end();
    const int command = cell_command(cell);
    if (command == -2) return 1;
    // A command that ran replaces the repeat's result. A 0 means the repeat or the command has
    // taken over; a nonzero result goes on to what follows the cell.
    if (command >= 0) result = command;
    if (result != 0) play_after_last_vobu();
    return result;
}

bool pgc_ends_here(u32 cell, u32 pgn) {
    // In an interleaved block the cell read need not be the PGC's last: in a closing block of
    // cells 5 to 7, angle 1 ends with cell 5, so the program number decides.
    return (cell == cells() && !interleaved(cell)) || (pgn >= programs() && interleaved(cell));
}

void play_pgc(u16 mode) {
    pgc_mode = mode;
    pgc_play();
}

void pgc_end() {
    if (playback_mode != 0 && pg_repeat_count != 0) return play_pgc(PGC_MODE_NEXT_RANDOM);
    const u8 still = pgc_gi.still_time;
    if (still == kInfiniteStill) return;
    if (still != 0) {
        pgc_still_expire = nav_deadline_in(still * kTicksPerSecond);
        return;
    }
    during_search = 1;
    // An A-B repeat does not outlive the PGC's end; clearing repeat_mode first leads to the post
    // commands instead of pgc_end_repeat.
    if (repeat_mode == 4 && A_B_count != 0) {
        A_B_count = 0;
        repeat_mode = 0;
        (void)UsrSendRepeatEvent(0);
    }
    if (repeat_mode != 0) return pgc_end_repeat();
    play_pgc(PGC_MODE_POST_COMMANDS);
}

void next_cell_plays() {
    if (repeat_mode == 3) {
        // chapter_lookup fills ptt_v1 when the next cell enters another chapter, so that is the
        // moment to search for the current one, SPRM 7, again.
        if (last_vobu_mode == kModeCellEnd && ptt_v1 != kNone) {
            ptt_v1 = kNone;
            vts_tt_v1 = kNone;
            (void)ptt_search(sprm[7]);
        }
        return;
    }
    if (!valid_cell(next_cell_v1)) {
        // No cell was requested to follow: the PGC has nothing left to play.
        AppLog("play_after_last_vobu: next cell %u outside the PGC\n", static_cast<u32>(next_cell_v1));
        return play_pgc(PGC_MODE_POST_COMMANDS);
    }
    // Takes over the cell and program that get_next_cell chose ahead; cell_play reads next_cell,
    // so this comes first.
    next_cell = next_cell_v1;
    next_pgn = next_pgn_v1;
    u32 vts_ttn = 0, pttn = 0;
    if (pgc_domain == DOMAIN_TITLE && chapter_of(next_pgcn, next_pgn, &vts_ttn, &pttn)) {
        (void)set_sprm(7, pttn);
        (void)set_sprm(5, vts_ttn);
    }
    if (PEiStreamCtrlResume(tPE) != 0) AppLog("play_after_last_vobu: PEiStreamCtrlResume FAILED");
    i32 state = 0;
    if (PEiStreamCtrlGetState(tPE, &state) == 0 && state == kEngineStopped) {
        if (PEiStreamCtrlStop(tPE, 1) != 0) AppLog("play_after_last_vobu: PEiStreamCtrlStop FAILED");
        if (PEiStreamCtrlPrefill(tPE, static_cast<_tagPE_ISTREAMCTRL_INPUT>(0), 0) != 0)
            AppLog("play_after_last_vobu: PEiStreamCtrlPrefill FAILED");
    }
    cell_play(1);
}

}  // namespace

int last_vobu_reached() {
    nav_pack_suspend = 1;
    if (nav_state == NAV_STATE_RESUME_STOP || nav_state == NAV_STATE_STOPPED) {
        track_buffer_empty = 1;
        return 0;
    }
    const u16 mode = last_vobu_mode;
    int result = 0;
    if (mode == kModePgcStart)
        pgc_start_reached();
    else if ((mode == kModePgcEnd || mode == kModeCellEnd) && button_sl_expire == kDeadlineDisarmed)
        result = cell_end(mode);
    // Cleared only after cell_end, because next_cell_plays still reads last_vobu_mode.
    last_vobu_mode = 0;
    return result;
}

void play_after_last_vobu() {
    continuous_skip_tt = sprm[4];
    const u8 state = player_state;
    if (state == PLAYER_STATE_FORWARD_TRICK || state == PLAYER_STATE_PAUSE ||
        state == PLAYER_STATE_BACKWARD_TRICK) {
        back_to_normal_play();
        normal_reading();
        if (DRStop(tDR) != 0) AppLog("play_after_last_vobu: DRStop FAILED");
    }
    const u32 cell = next_cell, pgn = next_pgn;
    // A program's end is seen by the next program entering at cell + 1: cell 6 ends its program
    // when the next one starts at cell 7.
    if (playback_mode != 0 && pgn < programs() && entry_cell(pgn + 1) == cell + 1)
        return play_pgc(PGC_MODE_NEXT_RANDOM);
    if (!valid_cell(cell) || pgc_ends_here(cell, pgn)) return pgc_end();
    next_cell_plays();
}
