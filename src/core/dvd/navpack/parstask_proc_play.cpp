// What a NAV pack means for playback itself: the point a trick mode resumes
// at, the navigation timer running on the disc's elapsed time, A-B repeat,
// scans that reach a restricted cell, and VOBU stills.
#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask_proc_internal.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "os/os.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace navpack_detail {

namespace {

constexpr u32 kNoPreviousVobu = 0x3FFFFFFF;
constexpr u32 kDistanceMask = 0x3FFFFFFF;
constexpr u8 kRestricted = 0x20;  // second category byte
constexpr u8 kVobuStill = 0x40;
constexpr u8 kRepeatAB = 4;
constexpr u32 kUnitsPerSecond = 150;
constexpr u32 kTimerSlack = 12;  // units of 1/150 s
constexpr u32 kNormalRate = 1000;

constexpr u32 kPtmPerUnit = 600;  // 90 kHz presentation time per 1/150 s

// The navigation timer counts playback, which goes on across cells while each
// cell's elapsed time starts again: the time played in the cells left behind
// (each to the end of its last VOBU seen) is carried over.
struct TimerRun {
    u32 start;      // elapsed time in the current cell where counting began
    u32 carried;    // played in the cells before
    u32 played_to;  // end of the last VOBU seen, in the current cell's time
    u16 vob;
    u8 cell;
};
TimerRun timer{};

// Elapsed time at the end of the pack's VOBU, in the cell's own time.
u32 vobu_end_units(const NVPCK& pack, u32 elapsed) {
    const u32 length =
        pack.pci.vobu_e_ptm >= pack.pci.vobu_s_ptm ? pack.pci.vobu_e_ptm - pack.pci.vobu_s_ptm : 0;
    return elapsed + length / kPtmPerUnit;
}

bool scanning() {
    return player_state == PLAYER_STATE_FORWARD_TRICK || player_state == PLAYER_STATE_BACKWARD_TRICK;
}

u32 absolute_sector(const NVPCK& pack) { return next_vts_sa + vtsi_mat.vtstt_vobs + pack.pci.nv_pck_lbn; }

}  // namespace

void mark_trick_resume(const NVPCK& pack) {
    const u32 lbn = pack.pci.nv_pck_lbn;
    const u32 previous = pack.dsi.vobu_srch[kVobuSearchPrev];
    trick_rsm_cell = static_cast<u8>(next_cell);
    trick_resume_offset = lbn;
    // A distance back past the start of the VOB set points at its start.
    const u32 back = previous == kNoPreviousVobu ? 0 : previous & kDistanceMask;
    trick_resume_offset_rewind = back <= lbn ? lbn - back : 0;
}

void run_navigation_timer(const NVPCK& pack) {
    const u32 elapsed = time_to_bin(pack.pci.c_eltm);
    const bool same_cell = pack.dsi.vobu_vob_idn == timer.vob && pack.dsi.vobu_c_idn == timer.cell;
    if (nv_tmr_100 != 0) {
        (void)set_sprm(9, nv_tmr_set);
        timer = {elapsed, 0, elapsed, pack.dsi.vobu_vob_idn, pack.dsi.vobu_c_idn};
        nv_tmr_100 = 0;
    } else if (!same_cell || elapsed < timer.start) {
        if (timer.played_to > timer.start) timer.carried += timer.played_to - timer.start;
        timer = {elapsed, timer.carried, elapsed, pack.dsi.vobu_vob_idn, pack.dsi.vobu_c_idn};
    }
    timer.played_to = vobu_end_units(pack, elapsed);
    if (adjust_nv_tmr != 1) return;
    u32 run = timer.carried + (elapsed - timer.start);
    if (run > kTimerSlack) run -= kTimerSlack;
    if (run / kUnitsPerSecond < nv_tmr_set) return;
    AppLog(">>> We used to freeze decode here <<<");
    const tagNAV_MSG expired{NAV_MSG_NAV_TIMER, 0, 0, 0};
    if (OS_MsgQSend(queue_nav, &expired, sizeof expired, OS_NO_WAIT, 0) != 0)
        AppLog("\nOS_MsgQSend FAILURE, %s, %d\n\n", kSourcePath, __LINE__);
    adjust_nv_tmr = 0;
    if (get_sprm(9) != 0) (void)set_sprm(9, 0);
}

bool run_ab_repeat(const NVPCK& pack) {
    if (repeat_mode != kRepeatAB) return false;
    const u32 position = absolute_sector(pack);
    const bool backward = player_state == PLAYER_STATE_BACKWARD_TRICK;
    if (A_B_count == 2 && backward) {
        if (position > A_addr) return false;
        if (nav_state != NAV_STATE_PLAY) {
            nav_state = NAV_STATE_PLAY;
            report(USR_EVENT_PLAYING, 0, __LINE__);
        }
        player_state = PLAYER_STATE_NORMAL;
        mark_trick_resume(pack);
        TMForwardPlay(kNormalRate);
        return true;
    }
    if (A_B_count == 2) {
        if (position < B_addr) return false;
        if (nav_state != NAV_STATE_PLAY) report(USR_EVENT_PLAYING, 0, __LINE__);
        repeat_A_B();
        return true;
    }
    if (A_B_count == 1 && backward && position <= A_addr) {
        repeat_mode = 0;
        A_B_count = 0;
        if (UsrSendRepeatEvent(0) != 0)
            AppLog("\nUsrEventHandler FAILURE, %s, %d\n\n", kSourcePath, __LINE__);
    }
    return false;
}

void leave_restricted_scan() {
    if (!scanning() || (cell_category(next_cell, 1) & kRestricted) == 0) return;
    nav_state = NAV_STATE_PLAY;
    player_state = PLAYER_STATE_NORMAL;
    report(USR_EVENT_PLAYING, 0, __LINE__);
    TMForwardPlay(kNormalRate);
}

bool hold_vobu_still() {
    if ((cell_category(next_cell, 1) & kVobuStill) == 0 || scanning()) return false;
    nav_state = NAV_STATE_PAUSE;  // 6: the VOBU still
    adjust_nv_tmr = 0;
    return true;
}

}  // namespace navpack_detail
