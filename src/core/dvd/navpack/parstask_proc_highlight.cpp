// A NAV pack's highlight: the sub-picture display it needs, and the
// deadlines on the command timer at which its highlight starts and its
// button-selection period ends.
#include <cstdlib>

#include "core/dvd/highlight/but_hl.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask_proc_internal.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"

namespace navpack_detail {

namespace {

constexpr u16 kDisplayBit = 0x40;  // SPRM 2
constexpr u8 kHighlightSame = 2;
constexpr u8 kActivateHighlighted = 63;
constexpr u32 kNoPtm = 0xFFFFFFFF;
constexpr u32 kPtsPerTick = 2250;  // 90 kHz presentation time per 25 ms tick

bool has_buttons(const NV_PCI& pci) { return pci.hli_ss != 0 && pci.btn_ns != 0; }

u32 ticks_from_scr(u32 ptm, u32 scr) { return (ptm - scr) / kPtsPerTick; }

// The highlight starts at its start time, or at once when it ends before it
// starts as seen from this pack's clock.
u32 highlight_delay(const NVPCK& pack) {
    const u32 start = ticks_from_scr(pack.pci.hli_s_ptm, pack.dsi.nv_pck_scr);
    const u32 end = ticks_from_scr(pack.pci.hli_e_ptm, pack.dsi.nv_pck_scr);
    const u32 delay = end < start ? 1 : start;
    return delay < 1 ? 1 : delay;
}

bool forced_activation_given(const NV_PCI& pci) {
    const u8 a = pci.foac_btnn;
    return a != 0 && (a <= pci.btn_ns || a == kActivateHighlighted) && pci.btn_sl_e_ptm != 0 &&
           pci.btn_sl_e_ptm != kNoPtm;
}

void arm_button_selection_end(const NVPCK& pack) {
    const NV_PCI& pci = pack.pci;
    const i32 until =
        static_cast<i32>(pci.btn_sl_e_ptm - pack.dsi.nv_pck_scr) / static_cast<i32>(kPtsPerTick);
    const u32 delay = until < 1 ? 1 : static_cast<u32>(until);
    const bool ends_in_this_vobu = pci.btn_sl_e_ptm >= pci.vobu_s_ptm && pci.btn_sl_e_ptm <= pci.vobu_e_ptm;
    if (ends_in_this_vobu && last_vobu_of_cell(pack))
        forcedly_activate_button();
    else
        button_sl_expire = nav_deadline_in(delay);
}

}  // namespace

void switch_subpicture_display(const NVPCK& pack) {
    const bool display = (get_sprm(2) & kDisplayBit) != 0;
    if (zoom_on == 0 && nav_state != NAV_STATE_RESUME_STOP) {
        spu_disp_force_on();
        if (display || has_buttons(pack.pci))
            spu_disp_on();
        else
            spu_disp_off();
        return;
    }
    spu_disp_force_off();
    if (!display && pack.pci.hli_ss == 0) spu_disp_off();
}

void arm_highlight(const NVPCK& pack) {
    const NV_PCI& pci = pack.pci;
    if (pci.hli_ss == 0) {
        highlight_expire = kDeadlineDisarmed;
        button_sl_expire = kDeadlineDisarmed;
        return;
    }
    if (player_state == PLAYER_STATE_NORMAL) {
        ++vobu_button_hl;
        if (pci.btn_ns == 0) return;
        if (hli_count != 0 && pci.hli_ss == kHighlightSame) return;
    }
    ++hli_count;
    wait_for_button_hl = 1;
    highlight_expire = nav_deadline_in(highlight_delay(pack));
    if (std::abs(static_cast<int>(num_of_times) - static_cast<int>(vobu_button_hl)) < 2 &&
        forced_activation_given(pci))
        arm_button_selection_end(pack);
}

}  // namespace navpack_detail
