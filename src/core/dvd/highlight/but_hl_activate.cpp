// Activating buttons: drawing the highlighted button in its action colours,
// the forced activation at the end of the button-selection period, and the
// enter key. Each shows the action colours for a quarter of a second before
// the highlight goes and the command runs.
#include "core/dvd/highlight/but_hl.h"
#include "core/dvd/highlight/but_hl_internal.h"
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/task/nav_event.h"
#include "core/dvd/uop/nav_keys.h"
#include "core/dvd/startup/nav_startup.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "os/os.h"

using namespace but_hl_detail;

namespace {

constexpr u8 kActivateHighlighted = 63;
constexpr u8 kUopButtonBit = 0x02;  // user operation 17, second byte of the PGC's mask
constexpr u16 kDisplayBit = 0x40;   // SPRM 2
constexpr u32 kActionShownMsec = 250;

bool enter_allowed(const NV_PCI& pci) {
    return disc_type != 0 && nv_pck_ready != 0 && (pgc_gi.uop[1] & kUopButtonBit) == 0 && pci.btn_ns != 0;
}

// After a button command that did not move playback, the current cell's
// own command runs, when the PGC has one for it.
void run_cell_command() {
    if (load_cell_command(next_cell)) (void)button_cell_cmd(kCmdCell);
}

}  // namespace

u8* activate_selected_button() {
    const NV_PCI pci = current_pci();
    hli_end_ptm = pci.hli_e_ptm;
    (void)show_button(pci, Colours::kAction, true);
    load_button_command(pci);
    return button_cmd_buff;
}

void forcedly_activate_button() {
    const NV_PCI pci = current_pci();
    const u32 forced = pci.foac_btnn;
    if (forced >= 1 && forced < kActivateHighlighted)
        (void)make_current(pci, static_cast<i64>(forced) + button_offset - 1);
    hli_end_ptm = pci.hli_e_ptm;
    (void)show_button(pci, Colours::kAction);
    set_hl_btnn_sprm(button_num + 1u - button_offset);
    (void)OS_TaskDelay(OS_GetTickRate() / 4);
    (void)remove_highlight();
    load_button_command(pci);
    if (IsBranchCommand(button_cmd_buff)) abort_drive_reset_channel();
    (void)run_loaded_command();
}

void prepare_button_branch() {
    (void)normalize();
    send_another_cell_request = 0;
    abort_drive_reset_channel();
    during_search = 1;
    reset_scr_flag = 5;
    vobu_button_hl = 0;
    num_of_times = 0;
    clear_button_count();
}

void enter_key() {
    if (player_state == PLAYER_STATE_FORWARD_TRICK || player_state == PLAYER_STATE_BACKWARD_TRICK) return;
    if (nav_state == NAV_STATE_RESUME_STOP || nav_state == NAV_STATE_STOPPED) return;
    const NV_PCI pci = current_pci();
    if (!enter_allowed(pci)) {
        uop_prohibited_msg(0);
        return;
    }
    if (nav_state == NAV_STATE_PAUSE) EnableNavCmdTimer();  // a VOBU still holds the timer
    (void)activate_selected_button();
    (void)OS_TaskDelayMsec(kActionShownMsec);
    (void)remove_highlight();
    if (IsBranchCommand(button_cmd_buff)) prepare_button_branch();
    if (run_loaded_command() == 0) {
        if ((get_sprm(2) & kDisplayBit) == 0) spu_disp_off();
    } else {
        run_cell_command();
    }
    if (zoom_on != 0) {
        rsm_from_zoom();
        NavReport({USR_EVENT_ZOOM_OFF, 0, 0, 0}, kSourcePath, __LINE__);
    }
}
