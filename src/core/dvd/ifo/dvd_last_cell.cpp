/*
 * Finds the cell that follows a given one in the current play direction, stepping over the other
 * angles of an angle block, and decides whether playback should treat the given cell as the last.
 * The neighbour comes from the categories in c_pbi, the decision from next_cell's still and the
 * c_posi entries of both cells. Cell numbers count from 1, table entries from 0.
 */
#include "core/dvd/app/dvd_app.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/pgc/pgc_play.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr u32 kSprmAngle = 3;
constexpr u32 kSprmTitle = 4;
constexpr u8 kBlockNone = 0;
constexpr u8 kBlockFirst = 1;
constexpr u8 kBlockLast = 3;
constexpr u8 kBlockTypeAngle = 1;
constexpr u8 kVobuStill = 0x40;

// The top two bits are the mode, the next two the type: 0x90 gives mode 2, type 1.
u8 block_mode(u32 cell) { return c_pbi[cell - 1].category[0] >> 6; }
bool in_angle_block(u32 cell) {
    return block_mode(cell) != kBlockNone && (c_pbi[cell - 1].category[0] >> 4 & 3) == kBlockTypeAngle;
}

bool playing_backward() {
    // A failed rate query counts as forward play.
    _tagPE_ISTREAMCTRL_PLAYRATE rate{};
    return PEiStreamCtrlGetRate(tPE, &rate) == 0 && rate.direction != 0;
}

u32 title_angles() {
    const u32 title = sprm[kSprmTitle];
    if (title < 1 || title > std::min<u32>(tt_srpti.number_of_titles, kMaxTitles)) return 0;
    return tt_srp[title - 1].number_of_angles;
}

// The cell read after `cell` going forward; 0 none.
i64 forward_neighbour(u32 cell, u32 cells, u32 angle) {
    if (cell >= cells) return 0;
    const u32 following = cell + 1;
    if (!in_angle_block(following)) return following;
    // With cell 4, a block starting at 5 and angle 2, this gives 4 + 2 = 6.
    if (block_mode(following) == kBlockFirst) return static_cast<i64>(cell) + angle;
    // The cell is itself inside a block, so its remaining angles are skipped up to the first cell
    // outside or the next block's start.
    for (u32 c = following; c <= cells; ++c) {
        if (!in_angle_block(c)) return c;
        if (block_mode(c) == kBlockFirst) return static_cast<i64>(c) + angle - 1;
    }
    return 0;
}

// The cell read after `cell` going backward; 0 none.
i64 backward_neighbour(u32 cell, u32 angle) {
    if (cell <= 1) return 0;
    const u32 preceding = cell - 1;
    if (!in_angle_block(preceding)) return preceding;
    u32 last = 0;
    for (u32 c = preceding; c >= 1 && !last; --c) {
        if (!in_angle_block(c)) return c;
        if (block_mode(c) == kBlockLast) last = c;
    }
    if (!last) return 0;
    // Counted back from the block's end: last 7, angle 2 of 3 gives 7 + 2 - 3 = 6.
    return static_cast<i64>(last) + angle - title_angles();
}

bool still_at_next_cell() {
    const u32 next = next_cell;
    if (next < 1 || next > kMaxCells) return false;
    return c_pbi[next - 1].still_time != 0 || (c_pbi[next - 1].category[1] & kVobuStill);
}

}  // namespace

void is_last_cell(u32 cell, u32* no_neighbour, u32* last_cell) {
    // Both refusals return with the outputs unwritten, so the caller's earlier values remain.
    if (!no_neighbour || !last_cell) {
        AppLog("is_last_cell(): NULL pointer!");
        return;
    }
    const u32 cells = pgc_gi.number_of_cells;
    if (cell == 0 || cell > cells) {
        AppLog("is_last_cell(): invalid cell number");
        return;
    }
    const u32 angle = sprm[kSprmAngle];
    const i64 found =
        playing_backward() ? backward_neighbour(cell, angle) : forward_neighbour(cell, cells, angle);
    // A neighbour that the angle arithmetic puts outside the PGC is none.
    const u32 neighbour = found >= 1 && found <= cells ? static_cast<u32>(found) : 0;
    *no_neighbour = neighbour == 0;
    // This test comes first, so a still at next_cell gives 0 even when there is no neighbour.
    if (still_at_next_cell()) {
        *last_cell = 0;
        return;
    }
    if (*no_neighbour) {
        *last_cell = 1;
        return;
    }
    // With equal cell ids, going from VOB 3 to 5 counts as last, but 3 to 4 does not.
    const C_POSI& own = c_posi[cell - 1];
    const C_POSI& next = c_posi[neighbour - 1];
    *last_cell = own.vob_id != next.vob_id && next.vob_id != own.vob_id + 1 && own.cell_id == next.cell_id;
}
