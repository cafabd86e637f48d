// Keeping next_cell on the cell the decoder is actually in: the take-over
// of the cell requested ahead from the reader, the cell an angle change
// lands in, the clock-reset bookkeeping of a new cell, and the re-match of
// a pack whose ids name another cell.
#include "core/dvd/vm/dvd_cmd_internal.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask_proc_internal.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "util/log.h"

namespace navpack_detail {

namespace {

using nav_cell::kNone;
constexpr u8 kFirstPackPending = 1;  // the new cell's first pack has not passed the clock step
constexpr u8 kRequestOwed = 4;       // a next-cell request is owed at that point
constexpr u8 kNewCell = kFirstPackPending | kRequestOwed;
constexpr u8 kStcDiscontinuity = 0x02;
constexpr u8 kBlockModeMask = 0xC0;
constexpr u8 kBlockModeFirst = 0x40;
constexpr u8 kRepeatTitle = 2;
constexpr u8 kRepeatChapter = 3;
constexpr int kReadAborted = 255;  // the drive went away while the PGC was read

// The cell that follows `cell` repeats it: same ids and playback time.
bool repeated_by_next(u32 cell) {
    return nav_cell::valid_cell(cell) && nav_cell::valid_cell(cell + 1) &&
           cell_is(cell + 1, c_posi[cell - 1].cell_id, c_posi[cell - 1].vob_id) &&
           c_pbi[cell].playback_time == c_pbi[cell - 1].playback_time;
}

// Moves a pending number into its register, when there is one.
void take_pending(u32& pending, u32 sprm_index) {
    if (pending == kNone) return;
    (void)set_sprm(sprm_index, pending);
    pending = kNone;
}

u16 first_cell_of_block(u32 cell) {
    for (u32 k = cell; k >= 1; --k)
        if ((cell_category(k, 0) & kBlockModeMask) == kBlockModeFirst) return static_cast<u16>(k);
    return 0;
}

// The pack entered next_cell_v1: its chapter, VTS title and title become
// current now, not when the reader was asked for the cell. True when a
// repeat restarted playback instead.
bool take_over(bool misaligned) {
    if (repeat_mode == kRepeatChapter && ptt_v1 != kNone) {
        ptt_v1 = kNone;
        vts_tt_v1 = kNone;
        (void)ptt_search(get_sprm(7));
        return true;
    }
    if (repeat_mode != kRepeatChapter) {
        take_pending(ptt_v1, 7);
        take_pending(vts_tt_v1, 5);
    }
    if (repeat_mode == kRepeatTitle && tt_v1 != kNone) {
        tt_v1 = kNone;
        const int result = title_play(get_sprm(4));
        if (result != 0) {
            pgc_mode = PGC_MODE_STOP;
            if (result != kReadAborted && parental_prohibit == 0) disc_error_flag = 1;
        }
        pgc_play();
        return true;
    }
    take_pending(tt_v1, 4);
    if (misaligned) AppLog("\n\n<<<<<------- proc_nvpck(): Recovered from Misaligned Navpack, OK now\n\n");
    next_cell = next_cell_v1;
    next_pgn = next_pgn_v1;
    reset_scr_flag |= kNewCell;
    return false;
}

// An angle change under way: the pack's ids name the cell it landed in, or,
// for the target angle's first pack, the target cell itself.
bool land_angle_change(const NVPCK& pack, bool pending) {
    const u8 c = pack.dsi.vobu_c_idn;
    const u16 v = pack.dsi.vobu_vob_idn;
    if (const u32 k = find_cell(c, v)) {
        next_cell = static_cast<u16>(k);
        if (in_angle_block(k)) reset_scr_flag |= kNewCell;
        return true;
    }
    if (!pending) return false;
    const u32 target = angle_cell_start - 1u + (angle_num_tt & 0x7F);
    last_vobu_c_idn = c;
    last_vobu_vob_idn = v;
    if (!nav_cell::valid_cell(target)) {
        AppLog("proc_nvpck(): angle cell %u is not in the PGC, %s, %d", target, kSourcePath, __LINE__);
        return false;
    }
    next_cell = static_cast<u16>(target);
    if (in_angle_block(target)) reset_scr_flag |= kNewCell;
    return false;
}

// True when a repeat restarted playback.
bool resynchronise(const NVPCK& pack, bool misaligned, bool pending) {
    reset_scr_flag &= static_cast<u8>(~kRequestOwed);
    if (misaligned) AppLog("\n\n------->>>>> proc_nvpck(): Misaligned Navpack on Cell Boundary !!!\n\n");
    bool changed = false;
    if ((angle_change & 1) == 0) {
        const u32 v1 = next_cell_v1;
        const bool entered = misaligned ? cell_holds(v1, pack.dsi.nv_pck_lbn)
                                        : cell_is(v1, pack.dsi.vobu_c_idn, pack.dsi.vobu_vob_idn);
        if (entered) {
            if (take_over(misaligned)) return true;
            changed = true;
        }
    } else {
        changed = land_angle_change(pack, pending);
    }
    if (changed && trick_rsm == 0 && in_angle_block(next_cell))
        angle_cell_start = first_cell_of_block(next_cell);
    return false;
}

}  // namespace

bool enter_cell(const NVPCK& pack) {
    const u8 c = pack.dsi.vobu_c_idn;
    const u16 v = pack.dsi.vobu_vob_idn;
    const u32 lbn = pack.dsi.nv_pck_lbn;
    const bool pending = (angle_change & 1) != 0 && (c != last_vobu_c_idn || v != last_vobu_vob_idn);
    const u32 n = next_cell;

    // A cell whose range holds the pack but whose ids are not the pack's.
    bool misaligned = false;
    for (u32 k = 1; k <= nav_cell::cells() && !misaligned; ++k)
        misaligned = cell_holds(k, lbn) && !cell_is(k, c, v);
    const bool inside = misaligned ? cell_holds(n, lbn) : cell_is(n, c, v);
    const bool resync = !inside || pending || (last_vobu_of_cell(pack) && repeated_by_next(n));
    if (!resync || (reset_scr_flag & kFirstPackPending) != 0) return false;
    return resynchronise(pack, misaligned, pending);
}

void settle_clock_reset(const NVPCK& pack) {
    const bool discontinuity = (cell_category(next_cell, 0) & kStcDiscontinuity) != 0;
    if ((reset_scr_flag & kFirstPackPending) != 0) {
        if (discontinuity || forcedly_reset_scr != 0) {
            ++reset_scr_count;
            forcedly_reset_scr = 0;
            change_hl_forbidden = 0;
        }
        if ((reset_scr_flag & kRequestOwed) != 0) send_another_cell_request = 1;
        reset_scr_flag = 0;
    }
    if (change_hl_forbidden != 0 && hli_end_ptm <= pack.pci.vobu_s_ptm) change_hl_forbidden = 0;
}

void follow_cell_ids(const NVPCK& pack) {
    const u8 c = pack.dsi.vobu_c_idn;
    const u16 v = pack.dsi.vobu_vob_idn;
    const u16 kept_cell = next_cell;
    if (cell_is(kept_cell, c, v)) return;
    const u8 kept_pgn = next_pgn;
    u32 k = find_cell(c, v);
    if (k == 0) {
        k = find_cell_id(c);
        if (k != 0 && k != kept_cell) send_another_cell_request = 1;
    }
    if (k != 0) next_cell = static_cast<u16>(k);

    const u32 programs = dvd_cmd_detail::number_of_programs();
    for (u32 p = 1; p <= programs; ++p) {
        const u32 entry = dvd_cmd_detail::entry_cell(p);
        const u32 following = p < programs ? dvd_cmd_detail::entry_cell(p + 1) : kMaxCells + 1;
        if (entry <= next_cell && following > next_cell) {
            next_pgn = static_cast<u8>(p);
            break;
        }
    }
    if (!cell_holds(next_cell, pack.dsi.nv_pck_lbn)) {
        next_cell = kept_cell;
        next_pgn = kept_pgn;
    }
}

}  // namespace navpack_detail
