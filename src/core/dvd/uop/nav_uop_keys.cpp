// The cursor keys (button moves, or panning while zoomed), enter, zoom and
// the selection of a button by its number.
#include "core/dvd/highlight/but_hl.h"
#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/uop/nav_keys.h"
#include "core/dvd/startup/nav_startup.h"
#include "core/dvd/task/nav_task_dispatch.h"
#include "core/dvd/uop/nav_uop.h"
#include "core/dvd/uop/nav_uop_shared.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "os/os.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

using namespace nav_uop_detail;

namespace {

enum : u8 { kPanNone = 0, kPanLeft = 1, kPanRight = 2, kPanUp = 3, kPanDown = 4 };

struct CursorRow {
    u32 id;
    u8 pan;
    void (*move)();
};
constexpr CursorRow kCursorRows[] = {
    {NAV_MSG_UP, kPanUp, upper_button},
    {NAV_MSG_DOWN, kPanDown, lower_button},
    {NAV_MSG_LEFT, kPanLeft, left_button},
    {NAV_MSG_RIGHT, kPanRight, right_button},
};

bool at_edge(u8 pan) {
    switch (pan) {
        case kPanUp:
            return LY <= 0;
        case kPanLeft:
            return LX <= 0;
        case kPanDown:
            return LY >= P_V_SIZE / 2;
        default:
            return LX >= P_H_SIZE / 2;
    }
}

void pan(u8 direction) {
    zoom_cursor_flg =
        zoom_cursor_flg == direction || at_edge(direction) ? static_cast<u8>(kPanNone) : direction;
}

void move_highlight(void (*move)()) {
    if (disc_type == 0 || nv_pck_ready == 0 || pgc_refuses(kUopButton)) {
        refuse();
        return;
    }
    if (!highlight_has_buttons() || change_hl_forbidden != 0 || WAIT_NEXT_CMD != 0) return;
    if (nav_state == NAV_STATE_PAUSE) {
        refuse();
        return;
    }
    timer_first();
    move();
}

// The button is only selected: activate it and run its command.
void activate_numbered_button() {
    // The command of the pack the button was activated from, in button_cmd_buff.
    const u8* command = activate_selected_button();
    OS_TaskDelay(OS_GetTickRate() / 4);
    const PEStreamCtrlDvdButton off{};
    if (PEiStreamCtrlSendDVDButtonCmd(tPE, &off) != 0)
        AppLog("nav_task() -- PEiStreamCtrlSendDVDButtonCmd FAILED");
    if (IsBranchCommand(command) == 1) prepare_button_branch();
    if (button_cell_cmd(0) == 0) {
        if (pgc_domain == DOMAIN_TITLE) {
            rsm_info.kind = 0;
            if (!(get_sprm(2) & kSprmDisplayBit)) spu_disp_off();
        }
        return;
    }
    if (load_cell_command(next_cell)) (void)button_cell_cmd(1);
}

}  // namespace

void nav_cursor(const tagNAV_MSG& msg) {
    for (const CursorRow& row : kCursorRows) {
        if (row.id != msg.id) continue;
        if (zoom_on)
            pan(row.pan);
        else
            move_highlight(row.move);
        return;
    }
}

void nav_enter(const tagNAV_MSG&) {
    if (nav_state == NAV_STATE_PAUSE) {
        refuse();
        return;
    }
    enter_key();
}

void nav_zoom(const tagNAV_MSG&) {
    if (zoom_on) {
        rsm_from_zoom();
        zoom_on = 0;
        report(USR_EVENT_ZOOM_OFF, 0, __LINE__);
        return;
    }
    if (!in_state({NAV_STATE_PLAY, NAV_STATE_SLOW_FORWARD, NAV_STATE_FAST_FORWARD, NAV_STATE_PAUSE,
                   NAV_STATE_FAST_BACKWARD, NAV_STATE_SLOW_BACKWARD, NAV_STATE_STILL})) {
        refuse();
        return;
    }
    LX = P_H_SIZE / 4;
    LY = P_V_SIZE / 4;
    zoom_cursor_flg = kPanNone;
    spu_disp_force_off();
    report(USR_EVENT_ZOOM_ON, 0, __LINE__);
    zoom_on = 1;
}

void nav_button_number(const tagNAV_MSG& msg) {
    if (in_state({NAV_STATE_RESUME_STOP, NAV_STATE_STOPPED, NAV_STATE_INVALID_DISC, NAV_STATE_PAUSE}) ||
        nv_pck_ready == 0 || pgc_refuses(kUopButton)) {
        refuse();
        return;
    }
    struct Numbers {
        u32 offset, selectable, count;
    };
    const Numbers hli = nav_read_nav_pack([] {
        return Numbers{nvpck.pci.btn_ofn, nvpck.pci.nsl_btn_ns, nvpck.pci.btn_ns};
    });
    if (msg.p1 <= hli.offset || msg.p1 > hli.offset + hli.selectable) {
        refuse();
        return;
    }
    const u32 n = static_cast<u32>(msg.p1);
    // The table entry it names must exist in this pack.
    const u32 index = button_offset + n - 1 - hli.offset;
    if (index >= kMaxButtons || index >= button_offset + hli.count)
        return refuse_value("button number", n, __LINE__);
    change_button_num(n);
    if (select_or_active_button() == 0) activate_numbered_button();
}
