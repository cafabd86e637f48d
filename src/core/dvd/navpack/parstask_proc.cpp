// The per-VOBU step: every NAV pack the engine hands over moves the
// navigator's cell, angle, timer and highlight state on, in a fixed order.
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/task/nav_event.h"
#include "core/dvd/navpack/parstask_proc_internal.h"
#include "core/dvd/pgc/pgc_play.h"

namespace navpack_detail {

namespace {

constexpr u32 kNoNextVobu = 0x3FFFFFFF;
// Bit 30 is cleared before the compare, so 0x3FFFFFFF and 0x7FFFFFFF both mean no next VOBU; bit
// 31 stays and still counts.
constexpr u32 kNextVobuMask = 0xBFFFFFFF;  // bit 30 only says whether video follows

const C_PBI* playback(u32 cell) { return nav_cell::valid_cell(cell) ? &c_pbi[cell - 1] : nullptr; }

}  // namespace

bool cell_holds(u32 cell, u32 lbn) {
    const C_PBI* p = playback(cell);
    return p && lbn >= p->first_vobu_start && lbn <= p->last_vobu_end;
}

bool cell_is(u32 cell, u8 cell_id, u16 vob_id) {
    return nav_cell::valid_cell(cell) && c_posi[cell - 1].cell_id == cell_id &&
           c_posi[cell - 1].vob_id == vob_id;
}

u8 cell_category(u32 cell, u32 byte) {
    const C_PBI* p = playback(cell);
    return p && byte < 2 ? p->category[byte] : 0;
}

bool in_angle_block(u32 cell) { return nav_cell::valid_cell(cell) && nav_cell::in_angle_block(cell); }

// The scan starts at cell 1, so the lowest number wins when ids repeat. 0 is free to mean "not
// found" because cells count from 1.
u32 find_cell(u8 cell_id, u16 vob_id) {
    for (u32 k = 1; k <= nav_cell::cells(); ++k)
        if (cell_is(k, cell_id, vob_id)) return k;
    return 0;
}

u32 find_cell_id(u8 cell_id) {
    for (u32 k = 1; k <= nav_cell::cells(); ++k)
        if (c_posi[k - 1].cell_id == cell_id) return k;
    return 0;
}

bool last_vobu_of_cell(const NVPCK& pack) {
    return (pack.dsi.vobu_srch[kVobuSearchNext] & kNextVobuMask) == kNoNextVobu;
}

void report(u32 type, u32 p1, int line) { NavReport({type, p1, 0, 0}, kSourcePath, line); }

}  // namespace navpack_detail

// The order matters: enter_cell settles next_cell first, and the angle, clock and still steps then
// judge the pack by that cell.
int proc_nvpck() {
    using namespace navpack_detail;
    // A copy: the engine's callback may parse the next pack meanwhile.
    const NVPCK pack = nav_cell::nav_pack();
    ++num_of_times;
    // Several steps may raise this flag for one pack; it is served once, further down, so they
    // lead to a single get_next_cell call.
    send_another_cell_request = 0;
    if (last_vobu_flag == 2) last_vobu_flag = 1;

    // True means a repeat has restarted playback, so the rest of this pack belongs to a position
    // already left.
    if (enter_cell(pack)) return 0;
    switch_subpicture_display(pack);
    complete_angle_change();
    report_angle_block(pack);
    settle_clock_reset(pack);
    end_angle_change_at_cell_end(pack);
    mark_trick_resume(pack);
    follow_cell_ids(pack);
    run_navigation_timer(pack);
    if (change_angle_at_pack(pack)) return 0;
    if (run_ab_repeat(pack)) return 0;
    leave_restricted_scan();
    if (send_another_cell_request) {
        send_another_cell_request = 0;
        get_next_cell();
    }
    // The next-cell request goes out before the hold, so a still does not delay it.
    if (hold_vobu_still()) return 1;
    arm_highlight(pack);
    return 0;
}
