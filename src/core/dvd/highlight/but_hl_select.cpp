// Choosing the highlighted button: a new highlight's group and first
// button, the arrow keys' neighbours, a button chosen by number, and the
// selection itself, which runs an auto-action button's command.
#include "core/dvd/highlight/but_hl.h"
#include "core/dvd/highlight/but_hl_internal.h"
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/dvd_stream.h"
#include "core/dvd/task/nav_event.h"
#include "core/dvd/uop/nav_keys.h"
#include "core/dvd/startup/nav_startup.h"
#include "core/dvd/pgc/pgc_play.h"
#include "sys/sys.h"
#include "util/log.h"

using namespace but_hl_detail;

namespace {

enum Neighbour : u32 { kUpper = 0, kLower = 1, kLeft = 2, kRight = 3 };
constexpr u32 kGroups = 3;
constexpr u32 kSprm8ButtonShift = 10;

// Where each group's buttons begin in the table; group 2's start depends on
// whether the PCI has two groups or three.
u8 group_start(const NV_PCI& pci, u32 group_index) {
    switch (group_index) {
        case 1:
            return pci.btngr_ns == 2 ? 18 : 12;
        case 2:
            return 24;
        default:
            return 0;
    }
}

// The group whose display type suits the sub-picture variant in use.
void choose_group(const NV_PCI& pci) {
    if (which_sp == 0) {
        button_offset = 0;
        return;
    }
    if (which_sp > kGroups) return;
    const u8 types[kGroups] = {pci.btngr1_dsp_ty, pci.btngr2_dsp_ty, pci.btngr3_dsp_ty};
    for (u32 g = 0; g < kGroups; ++g) {
        if ((types[g] >> (which_sp - 1) & 1) != 0) {
            button_offset = group_start(pci, g);
            return;
        }
    }
}

void choose_first_button(const NV_PCI& pci) {
    const u32 forced = pci.fosl_btnn;
    if (forced >= 1 && forced <= kMaxButtons) {
        if (make_current(pci, static_cast<i64>(forced) + button_offset - 1)) set_hl_btnn_sprm(forced);
        return;
    }
    if (forced != 0) return;
    u32 kept = get_sprm(8) >> kSprm8ButtonShift;
    if (pci.btn_ns < kept) {
        kept = pci.btn_ns;
        set_hl_btnn_sprm(kept);
    }
    (void)make_current(pci, static_cast<i64>(kept) + button_offset - 1);
}

void move_to(Neighbour side) {
    const NV_PCI pci = current_pci();
    const u32 n = pci.btn_neighbour[button_num < kMaxButtons ? button_num : 0][side];
    // No neighbour on that side, or one outside the group: the button stays.
    if (n == 0 || !make_current(pci, static_cast<i64>(n) + button_offset - 1)) return;
    (void)select_or_active_button();
}

}  // namespace

u32 enable_spu() {
    const NV_PCI pci = current_pci();
    if (pci.btn_ns != 0) {
        zoom_on = 0;
        rsm_from_zoom();
        NavReport({USR_EVENT_ZOOM_OFF, 0, 0, 0}, kSourcePath, __LINE__);
    }
    choose_group(pci);
    choose_first_button(pci);
    return show_button(pci, Colours::kSelection);
}

int select_or_active_button() {
    if (QAPrint(1, 1) == 0) AppLog("Position: %d\n", button_num + 1);
    const NV_PCI pci = current_pci();
    const bool auto_action = button_look(pci, button_num).auto_action;
    hli_end_ptm = pci.hli_e_ptm;
    (void)show_button(pci, auto_action ? Colours::kAction : Colours::kSelection);
    set_hl_btnn_sprm(button_num + 1u - button_offset);
    if (!auto_action) return 0;

    load_button_command(pci);
    if (IsBranchCommand(button_cmd_buff)) {
        abort_drive_reset_channel();
        (void)normalize();
        reset_scr_flag = 5;
        during_search = 1;
        vobu_button_hl = 0;
        num_of_times = 0;
        clear_button_count();
    }
    stop_nv_tmr();
    (void)run_loaded_command();
    return 1;
}

void right_button() { move_to(kRight); }
void left_button() { move_to(kLeft); }
void upper_button() { move_to(kUpper); }
void lower_button() { move_to(kLower); }

void change_button_num(u32 n) {
    const NV_PCI pci = current_pci();
    (void)make_current(pci, static_cast<i64>(n) + button_offset - 1 - pci.btn_ofn);
}
