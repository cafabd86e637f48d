// Angles at a NAV pack: finishing a change once the target angle's cell
// plays, telling the host whether an angle block plays, ending a change at
// the end of an angle cell, and starting a change that waits for a pack.
#include "core/dvd/vm/dvd_cmd_internal.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask_proc_internal.h"
#include "core/dvd/pgc/pgc_play.h"
#include "usrapi/usrapi.h"

namespace navpack_detail {

namespace {

constexpr u8 kInterleaved = 0x04;
constexpr u8 kSeamlessAngle = 0x01;
constexpr u8 kAngleUopBit = 0x40;  // user operation 22, second byte of a mask
// Serves as both mask and marker: bit 31 is ignored, so 0x7FFFFFFF and 0xFFFFFFFF both read as no
// destination.
constexpr u32 kNoDestination = 0x7FFFFFFF;
constexpr u32 kStopAngle = 10;
constexpr u8 kChangeAtNextPack = 2;

u32 target_angle() { return angle_num_tt & 0x7F; }

// Angles 1-9, and none beyond the current title's count.
bool angle_in_title(u32 angle) {
    if (angle < 1 || angle >= kStopAngle) return false;
    const TT_SRP* title = dvd_cmd_detail::title_srp(get_sprm(4));
    return !title || angle <= title->number_of_angles;
}

// The range check must come first, since it keeps angle - 1 within 0 to 8 for the table lookup.
bool seamless_destination(const NVPCK& pack, u32 angle) {
    return angle_in_title(angle) && (pack.dsi.sml_agli[angle - 1].address & kNoDestination) != kNoDestination;
}

bool nonseamless_destination(const NVPCK& pack, u32 angle) {
    return angle_in_title(angle) && (pack.pci.nsml_agli[angle - 1] & kNoDestination) != kNoDestination;
}

bool changing_angle_forbidden(const NVPCK& pack) {
    return (pgc_gi.uop[1] & kAngleUopBit) != 0 || (pack.pci.vobu_uop_ctl[1] & kAngleUopBit) != 0;
}

}  // namespace

void complete_angle_change() {
    const u32 n = next_cell;
    if ((angle_change & 1) == 0 || (cell_category(n, 0) & kInterleaved) == 0 || fAngleReady != 0) return;
    // Angle cells follow one another from angle_cell_start: with a block starting at cell 5 and
    // target angle 3, only cell 7 completes the change.
    if (!angle_in_title(target_angle()) || n != angle_cell_start - 1u + target_angle()) return;
    (void)set_sprm(3, target_angle());
    angle_num_tt = 0;
    fAngleReady = 1;
    angle_change = 0;
}

// angle_flag holds what the host was last told, so an event goes out only when availability
// changes, not at each pack.
void report_angle_block(const NVPCK& pack) {
    const TT_SRP* title = dvd_cmd_detail::title_srp(get_sprm(4));
    const bool block = in_angle_block(next_cell) && pgc_domain == DOMAIN_TITLE && title &&
                       title->number_of_angles >= 2 && !changing_angle_forbidden(pack) &&
                       pgc_mode >= PGC_MODE_SEQUENTIAL;
    if (block) {
        if (angle_flag != 0) return;
        angle_flag = 1;
        report(USR_EVENT_ANGLE_AVAILABLE, get_sprm(3), __LINE__);
    } else if (angle_flag != 0) {
        angle_flag = 0;
        report(USR_EVENT_ANGLE_UNAVAILABLE, 0, __LINE__);
    }
}

// Runs before change_angle_at_pack, so a change still waiting at the last VOBU of an angle cell is
// dropped and the next cell requested; SPRM 3 keeps its value. In backward trick play a waiting
// change survives.
void end_angle_change_at_cell_end(const NVPCK& pack) {
    if (!last_vobu_of_cell(pack)) return;
    if (player_state == PLAYER_STATE_BACKWARD_TRICK && (angle_change & 1) == 0) return;
    if (!in_angle_block(next_cell) || (angle_change & 0x0F) == 0) return;
    fAngleReady = 1;
    send_another_cell_request = 1;
    angle_num_tt = 0;
    angle_change = 0;
}

bool change_angle_at_pack(const NVPCK& pack) {
    if (angle_change != kChangeAtNextPack) return false;
    const u32 n = next_cell;
    u32 a = target_angle();
    const u32 g = goto_angle & 0x0F;
    if (!in_angle_block(n)) {
        angle_change = 0;
        return false;
    }
    if ((cell_category(n, 0) & kSeamlessAngle) != 0) {
        // angle_change stays at 2 here, so the next pack tries again; the non-seamless branch
        // below gives the change up instead.
        if (!seamless_destination(pack, a)) return false;
        const u32 chosen = g != 0 ? g : a;
        if (seamless_destination(pack, chosen) && pack.dsi.sml_agli[chosen - 1].size != 0) {
            angle_num_tt = static_cast<u16>(chosen);
            goto_angle = 0;
            send_seamless_angle_change();
            // Withdraws a next-cell request raised earlier for this same pack, which proc_nvpck
            // would otherwise send after the angle change.
            send_another_cell_request = 0;
        }
        return false;
    }
    if (!nonseamless_destination(pack, a)) {
        angle_change = 0;
        return false;
    }
    if (g != 0) {
        if (nonseamless_destination(pack, g)) angle_num_tt = static_cast<u16>(g);
        goto_angle = 0;
        // Lets a goto_angle of 10 reach the stop test: angle_in_title refuses 10, so angle_num_tt
        // is left alone and the change is cancelled.
        a = g;
    }
    if (a == kStopAngle) {
        angle_change = 0;
        return false;
    }
    send_nonseamless_angle_change();
    return true;
}

}  // namespace navpack_detail
