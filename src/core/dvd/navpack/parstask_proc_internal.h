// What the jobs of the per-VOBU step share: the loaded PGC's cells looked
// up with their numbers checked, and one entry per job. Every job reads the
// copy of the NAV pack that proc_nvpck took under nvpck_sem; what other
// parts read from the pack afterwards (button count, user-operation masks)
// stays in nvpck.
#pragma once

#include "core/dvd/pgc/nav_cell_shared.h"
#include "core/dvd/navpack/parstask.h"
#include "util/types.h"

namespace navpack_detail {

inline constexpr const char* kSourcePath = "src/core/dvd/parstask";

// Cells of the loaded PGC, numbered from 1 (nav_cell::valid_cell). A number
// outside the PGC is no cell: it holds no sector, has no ids and every
// category bit reads 0.
bool cell_holds(u32 cell, u32 lbn);
bool cell_is(u32 cell, u8 cell_id, u16 vob_id);
u8 cell_category(u32 cell, u32 byte);
bool in_angle_block(u32 cell);
// The first cell with both ids, or with the cell id alone; 0 for none.
u32 find_cell(u8 cell_id, u16 vob_id);
u32 find_cell_id(u8 cell_id);

bool last_vobu_of_cell(const NVPCK& pack);
void report(u32 type, u32 p1, int line);

// The jobs, in the order proc_nvpck runs them; those that return bool end
// the pack's processing when they return true.
bool enter_cell(const NVPCK& pack);
void switch_subpicture_display(const NVPCK& pack);
void complete_angle_change();
void report_angle_block(const NVPCK& pack);
void settle_clock_reset(const NVPCK& pack);
void end_angle_change_at_cell_end(const NVPCK& pack);
void mark_trick_resume(const NVPCK& pack);
void follow_cell_ids(const NVPCK& pack);
void run_navigation_timer(const NVPCK& pack);
bool change_angle_at_pack(const NVPCK& pack);
bool run_ab_repeat(const NVPCK& pack);
void leave_restricted_scan();
bool hold_vobu_still();
void arm_highlight(const NVPCK& pack);

}  // namespace navpack_detail
