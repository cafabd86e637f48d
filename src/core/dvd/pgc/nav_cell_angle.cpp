// Angle changes with the reader: seamless ones continue the interleaved block
// in the target angle without a stop, non-seamless ones restart the reader in
// the target angle's cell at the NAV pack's angle destination.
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
#include "util/log.h"

using namespace nav_cell;

namespace {

constexpr auto kStream0 = static_cast<_tagDR_STREAM>(0);
constexpr auto kQueueRelease = static_cast<tagDR_QUEUE_CMD>(0);
constexpr auto kQueueHold = static_cast<tagDR_QUEUE_CMD>(1);
constexpr auto kQueueDrop = static_cast<tagDR_QUEUE_CMD>(2);
constexpr auto kStatPosition = static_cast<_tagDR_STATCMD>(4);
constexpr u32 kFastRate = 2000;

u32 target_angle() { return angle_num_tt & 0x7F; }

void remember_nav_pack(const NVPCK& pack) {
    last_vobu_c_idn = pack.dsi.vobu_c_idn;
    last_vobu_vob_idn = pack.dsi.vobu_vob_idn;
}

// The first cell of the PGC with the reader's VOB id and cell id; 0 none.
u32 cell_at(uintptr_t position) {
    const u16 vob = static_cast<u16>(position >> 16 & 0xFFFF);
    const u8 id = static_cast<u8>(position & 0xFF);
    for (u32 c = 1; c <= cells(); ++c)
        if (c_posi[c - 1].vob_id == vob && c_posi[c - 1].cell_id == id) return c;
    return 0;
}

void left_the_block() {
    if (DRQueueControl(tDR, kStream0, kQueueDrop) != 0) return;
    send_another_cell_request = 0;
    get_next_cell();
    angle_change = 0;
}

void seamless_in_block(u32 cell) {
    const u32 target = angle_cell(angle_block_start(cell), target_angle());
    const C_PBI* c = target != 0 ? &c_pbi[target - 1] : nullptr;
    // A cell whose sectors leave the VOB set is no cell the reader can switch to.
    if (c == nullptr || !inside_vob_set(c->first_vobu_start, c->last_vobu_end)) {
        AppLog("send_seamless_angle_change: Failed to calculate new angle cell!");
        return;
    }
    const u32 base = domain_base();
    if (DRSetDVDAngle(tDR, target_angle(), base + c->first_vobu_start, base + c->last_vobu_end) != 0) {
        angle_change = 2;  // tried again at the next NAV pack
        return;
    }
    clear_loader_queue();
    remember_nav_pack(nav_pack());
    angle_change |= 1;
    fAngleReady = 0;
}

// A block without seamless angle change: the reader restarts at this NAV pack
// and reads on to the end of the target angle's cell.
void restart_in_block() {
    const u32 current = next_cell;
    const u32 first = valid_cell(current) && in_block(current) ? angle_block_start(current) : current;
    const u32 target = valid_cell(current) && in_block(current) ? angle_cell(first, target_angle()) : current;
    if (!valid_cell(target)) {
        AppLog("send_seamless_angle_change: Failed to calculate new angle cell!");
        return;
    }
    abort_drive_reset_channel();
    (void)play_ni();
    clear_loader_queue();
    reset_scr_flag = 5;
    const NVPCK pack = nav_pack();
    remember_nav_pack(pack);
    const C_PBI& c = c_pbi[target - 1];
    (void)send_request({2, target, pack.pci.nv_pck_lbn, c.last_vobu_end, c.last_vobu_start}, false);
}

}  // namespace

void send_seamless_angle_change() {
    if (DRQueueControl(tDR, kStream0, kQueueHold) != 0) {
        AppLog("send_seamless_angle_change: Failed to disable DR queue!");
        return;
    }
    uintptr_t position = 0;
    if (DRGetStatus(tDR, kStream0, kStatPosition, &position) != 0) {
        AppLog("send_seamless_angle_change: Failed to get DR status!");
    } else if (const u32 cell = cell_at(position); cell == 0) {
        AppLog("send_seamless_angle_change: Unknown cell position!");
    } else if (!in_angle_block(cell)) {
        left_the_block();
    } else if (seamless_angle(cell)) {
        seamless_in_block(cell);
    } else {
        restart_in_block();
    }
    if (DRQueueControl(tDR, kStream0, kQueueRelease) != 0)
        AppLog("send_seamless_angle_change: Failed to enable DR queue!");
}

void send_nonseamless_angle_change() {
    const u32 angle = target_angle();
    const u32 target = angle_cell(angle_cell_start, angle);
    if (target == 0) {
        // Checked before the reader is stopped, so a bad target leaves playback going.
        AppLog("send_nonseamless_angle_change: Failed to calculate new angle cell!");
        angle_change = 0;
        return;
    }
    _tagPE_ISTREAMCTRL_PLAYRATE rate{};
    const bool have_rate = PEiStreamCtrlGetRate(tPE, &rate) == 0;
    if (!have_rate) AppLog("send_nonseamless_angle_change: PEiStreamCtrlGetRate FAILED");
    const u32 saved_nav_state = nav_state;
    const u8 saved_player_state = player_state;
    abort_drive_reset_channel();
    (void)play_ni();
    clear_loader_queue();
    nav_state = saved_nav_state;
    player_state = saved_player_state;

    const NVPCK pack = nav_pack();
    remember_nav_pack(pack);
    angle_change |= 1;
    fAngleReady = 0;
    // A destination the pack lacks, or one outside the target cell, starts the cell.
    u32 position = c_pbi[target - 1].first_vobu_start;
    u32 moved = 0;
    if (move_by_destination(pack.pci.nv_pck_lbn, pack.pci.nsml_agli[angle - 1], &moved))
        position = clamp_to_cell(target, moved);
    if (have_rate && PEiStreamCtrlSetRate(tPE, &rate) != 0)
        AppLog("send_nonseamless_angle_change: PEiStreamCtrlSetRate FAILED");
    if (player_state == PLAYER_STATE_BACKWARD_TRICK ||
        (player_state == PLAYER_STATE_FORWARD_TRICK && rate.rate > kFastRate))
        if (DRSetDVDSpeed(tDR, TMCalcSkipVOBU(rate.skipCount, rate.direction), 1) != 0)
            AppLog("DRSetDVDSpeed FAILED");
    (void)send_request(cell_request(2, target, position), false);
}
