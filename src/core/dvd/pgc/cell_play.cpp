// Starting the cell `next_cell`: the cell of the current angle, its sectors
// for the domain, and where in it the reader starts after a trick play, an
// angle change or a resume.
#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/pgc/nav_cell_shared.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "dr/dr_base/dr.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

using namespace nav_cell;

namespace {

constexpr const char* kFile = "src/core/dvd/pgc_play";

// Cells count from 1 while c_pbi counts from 0, hence cell - 1. The cell must already have passed
// valid_cell, as send_cell_address ensures before it chooses a start.
Request plain_start(u32 cell) { return cell_request(1, cell, c_pbi[cell - 1].last_vobu_start); }

// The stored cell replaces the requested one only when the PGC holds it. With a resume position of
// 9100 and a stored cell 4 that ends at 9000, a forward scan goes on in cell 5, at most one cell
// further, and clamp_to_cell then fits the position to that cell.
Request trick_resume(u32 cell) {
    const u32 position = trick_resume_offset;
    if (valid_cell(trick_rsm_cell)) cell = trick_rsm_cell;
    // Scanning forwards past the cell's end: the position lies in the next one.
    if (c_pbi[cell - 1].last_vobu_end < position && player_state == PLAYER_STATE_FORWARD_TRICK &&
        cell < cells())
        ++cell;
    return cell_request(2, cell, clamp_to_cell(cell, position));
}

Request angle_resume(u32 cell) {
    const u32 angle = angle_num_tt & 0x7F;
    const u32 target = angle_cell(angle_cell_start, angle);
    if (target == 0) {
        AppLog("send_cell_address: angle %u of the block at cell %u is not in the PGC\n", angle,
               static_cast<u32>(angle_cell_start));
        angle_change = 0;
        fAngleReady = 1;
        return plain_start(cell);
    }
    const NVPCK pack = nav_pack();
    u32 position = c_pbi[target - 1].first_vobu_start;
    if (seamless_angle(cell)) {
        // The seamless destination is an offset from this NAV pack, held in the low 31 bits:
        // 0x80000120 at pack 5000 gives 5000 + 288 = 5288. The 64-bit sum keeps an overflow from
        // wrapping round to a low sector.
        const u32 address = pack.dsi.sml_agli[angle - 1].address & 0x7FFFFFFF;
        const u64 at = static_cast<u64>(address) + pack.dsi.nv_pck_lbn;
        if (address != kNoAngleDestination && at <= 0xFFFFFFFFu)
            position = clamp_to_cell(target, static_cast<u32>(at));
    } else if (u32 moved = 0;
               move_by_destination(pack.pci.nv_pck_lbn, pack.pci.nsml_agli[angle - 1], &moved)) {
        position = clamp_to_cell(target, moved);
    }
    // Overrides the 5 that send_cell_address has already stored, so it has to come after that
    // assignment.
    reset_scr_flag = 4;
    angle_change |= 1;
    fAngleReady = 0;
    return cell_request(2, target, position);
}

// The cell of the current angle in the block that holds `cell`; `cell` itself
// outside an angle block.
u32 resume_angle_cell(u32 cell) {
    const u32 target = angle_cell(angle_block_start(cell), sprm[3]);
    return target != 0 ? target : cell;
}

// A nonzero non-seamless destination wins over the seamless one. With neither, the stored sector
// is used and the cell is not exchanged for another angle's. The flag is cleared at once, so one
// menu return gives one resume.
Request menu_resume(u32 cell) {
    menu_rsm = 0;
    u32 position = rsm_nv_pck_lbn;
    if ((rsm_nsml_agli & 0x7FFFFFFF) != 0) {
        cell = resume_angle_cell(cell);
        (void)move_by_destination(position, rsm_nsml_agli, &position);
    } else if (const u32 address = rsm_sml_agli.address & 0x7FFFFFFF; address != 0) {
        cell = resume_angle_cell(cell);
        if (address != kNoAngleDestination && static_cast<u64>(position) + address <= 0xFFFFFFFFu)
            position += address;
    }
    return cell_request(2, cell, clamp_to_cell(cell, position));
}

// The trick resumes go first. Neither trick_resume nor angle_resume clears menu_rsm, so a menu
// resume passed over here stays pending.
Request title_start(u32 cell) {
    if (trick_rsm == 1) return trick_resume(cell);
    if (trick_rsm == 2) return angle_resume(cell);
    if (menu_rsm == 1) return menu_resume(cell);
    return plain_start(cell);
}

Request menu_start(u32 cell) {
    if (trick_rsm != 0) return trick_resume(cell);
    if (menu_rsm == 1) {
        menu_rsm = 0;
        return cell_request(2, cell, clamp_to_cell(cell, rsm_nv_pck_lbn));
    }
    return plain_start(cell);
}

void reader_speed_for_state() {
    switch (nav_state.load()) {
        case NAV_STATE_FAST_FORWARD:
            (void)DRSetDVDSpeed(tDR, 20, 1);
            break;
        case NAV_STATE_FAST_BACKWARD:
            (void)DRSetDVDSpeed(tDR, 21, 1);
            break;
        case NAV_STATE_SLOW_BACKWARD:
            (void)DRSetDVDSpeed(tDR, 21, 0);
            break;
        default:
            break;
    }
}

}  // namespace

void cell_play(u32 send) {
    // A trick_rsm of 2 announces an angle resume, which carries the pending change on; any other
    // start drops it.
    if (trick_rsm != 2) {
        angle_change = 0;
        goto_angle = 0;
    }
    send_cell_address(send);
}

void send_cell_address(u32 send) {
    clear_loader_queue();
    ptt_v1 = tt_v1 = vts_tt_v1 = kNone;
    u32 cell = next_cell;
    // Taken before the angle switch below, so old_cell keeps the requested cell while next_cell
    // may move to another angle's cell.
    old_cell = static_cast<u16>(cell);
    forcedly_reset_scr = 1;
    reset_scr_flag = 5;
    hli_count = 0;
    const u16 domain = pgc_domain;
    if (domain == DOMAIN_FIRST_PLAY) {
        next_cell_v1 = static_cast<u16>(cell);
        next_pgn_v1 = next_pgn;
        jump_tt_flag = 0;
        return;
    }
    if (!valid_cell(cell)) {
        AppLog("send_cell_address: cell %u outside the PGC\n", cell);
        return;
    }
    const bool resume_pending = trick_rsm != 0 || menu_rsm != 0;
    // On a resume angle_cell_start stays as stored, because angle_resume finds its target from it.
    if (interleaved(cell) && !resume_pending)
        if (const u32 start = angle_block_start(cell); start != 0) angle_cell_start = static_cast<u16>(start);
    if (trick_rsm != 2) angle_num_tt = 0;
    // Only a block's first cell is exchanged for the current angle's; a cell further in is taken
    // as already chosen. A block starting at cell 3 with SPRM 3 at 2 plays cell 4.
    if (sprm[3] >= 2 && interleaved(cell) && !resume_pending && angle_block_start(cell) == cell) {
        if (const u32 target = angle_cell(cell, sprm[3]); target != 0) {
            cell = target;
            next_cell = static_cast<u16>(cell);
        } else {
            AppLog("send_cell_address: cell %u has no angle %u\n", cell, static_cast<u32>(sprm[3]));
        }
    }
    const Request request = domain == DOMAIN_TITLE ? title_start(cell)
                            : domain == DOMAIN_VTS_MENU || domain == DOMAIN_VMG_MENU
                                ? menu_start(cell)
                                : Request{1, cell, 0, 0, 0};
    // With send at 0 the request is worked out but not sent, while the flags and the next_cell_v1
    // state still change.
    if (send) (void)send_request(request, true);
    const u8 state = player_state;
    if ((state == PLAYER_STATE_FORWARD_TRICK || state == PLAYER_STATE_BACKWARD_TRICK) && restricted(cell)) {
        nav_state = NAV_STATE_PLAY;
        player_state = PLAYER_STATE_NORMAL;
        report(USR_EVENT_PLAYING, 0, kFile, __LINE__);
        TMForwardPlay(1000);
    } else if (trick_rsm == 0) {
        reader_speed_for_state();
    } else {
        // Spent only now, after title_start or menu_start has read it. The reader's speed is left
        // alone on this path.
        trick_rsm = 0;
    }
    next_cell_v1 = next_cell;
    next_pgn_v1 = next_pgn;
    jump_tt_flag = 0;
}
