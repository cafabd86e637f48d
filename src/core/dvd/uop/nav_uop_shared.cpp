#include "core/dvd/uop/nav_uop_shared.h"

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_cmd_internal.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/task/nav_event.h"
#include "core/dvd/uop/nav_keys.h"
#include "core/dvd/task/nav_task_dispatch.h"
#include "core/dvd/uop/nav_uop.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "dr/dr_base/dr.h"
#include "os/os.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace nav_uop_detail {

namespace {

constexpr u32 kReaderNormalSkip = 20;

bool mask_bit(const u8 (&bytes)[4], u32 uop) {
    const u32 mask = static_cast<u32>(bytes[0]) << 24 | static_cast<u32>(bytes[1]) << 16 |
                     static_cast<u32>(bytes[2]) << 8 | bytes[3];
    return (mask >> uop & 1) != 0;
}

}  // namespace

bool in_state(std::initializer_list<u32> states) {
    const u32 now = nav_state;
    for (u32 s : states)
        if (s == now) return true;
    return false;
}

void report(u32 type, uintptr_t p1, int line, uintptr_t p2) { NavReport({type, p1, p2, 0}, kFile, line); }

void refuse() { uop_prohibited_msg(0); }

void refuse_value(const char* what, u32 value, int line) {
    AppLog("nav_task: %s %u refused, it lies outside the disc's tables, %s, %d\n", what, value, kFile, line);
    refuse();
}

bool pgc_refuses(u32 uop) { return mask_bit(pgc_gi.uop, uop); }

bool vobu_refuses(u32 uop) {
    return nav_read_nav_pack([&] { return mask_bit(nvpck.pci.vobu_uop_ctl, uop); });
}

bool vobu_refuses_in_programs(u32 uop) { return pgc_mode >= PGC_MODE_SEQUENTIAL && vobu_refuses(uop); }

void timer_first() {
    if (in_state({NAV_STATE_RESUME_STOP, NAV_STATE_STOPPED, NAV_STATE_PAUSE})) EnableNavCmdTimer();
}

void normal_speed() { TMForwardPlay(kNormalRate); }

const C_PBI* current_cell() {
    const u32 cell = next_cell;
    if (cell < 1 || cell > pgc_gi.number_of_cells || cell > kMaxCells) return nullptr;
    return &c_pbi[cell - 1];
}

bool cell_restricted() {
    const C_PBI* cell = current_cell();
    return cell && (cell->category[1] & kCellRestricted) != 0;
}

bool cell_vobu_still() {
    const C_PBI* cell = current_cell();
    return cell && (cell->category[1] & kCellVobuStill) != 0;
}

u8 cell_still_time() {
    const C_PBI* cell = current_cell();
    return cell ? cell->still_time : 0;
}

bool highlight_has_buttons() {
    return nav_read_nav_pack([] { return nvpck.pci.hli_ss != 0 && nvpck.pci.btn_ns != 0; });
}

u32 next_video_pointer() {
    return nav_read_nav_pack([] { return nvpck.dsi.vobu_srch[0]; });
}

u32 next_vobu_pointer() {
    return nav_read_nav_pack([] { return nvpck.dsi.vobu_srch[kVobuSearchNext]; });
}

const TT_SRP* current_title() { return dvd_cmd_detail::title_srp(get_sprm(4)); }

void dr_stop(int line) {
    if (DRStop(tDR) != 0) AppLog("%s,%d: DRStop FAILED\n", kFile, line);
}

void stop_reader() {
    stop_spu_decode();
    if (last_vobu_flag == 1) last_vobu_flag = 2;
    clear_loader_queue();
    if (DRSetDVDSpeed(tDR, kReaderNormalSkip, 0) != 0)
        AppLog("%s,%d: DRSetDVDSpeed FAILED\n", kFile, __LINE__);
    dr_stop(__LINE__);
}

void end_zoom() {
    if (!zoom_on) return;
    rsm_from_zoom();
    zoom_on = 0;
    report(USR_EVENT_ZOOM_OFF, 0, __LINE__);
}

void end_repeat() {
    A_B_count = 0;
    repeat_count = 0;
    repeat_ttn = 0;
    repeat_mode = 0;
    if (UsrSendRepeatEvent(0) != 0) AppLog("\nUsrEventHandler FAILURE, %s, %d\n\n", kFile, __LINE__);
}

void log_state_not_handled(int line) {
    AppLog("State not handled %d, %s, %d\n", static_cast<int>(nav_state.load()), kFile, line);
}

void post_self(u32 id, int line) {
    const tagNAV_MSG msg{id, 0, 0, 0};
    if (OS_MsgQSend(queue_nav, &msg, sizeof msg, OS_NO_WAIT, 0) != 0)
        AppLog("\nOS_MsgQSend FAILURE, %s, %d\n\n", kFile, line);
}

bool disc_playable(u8 type) {
    tmp_disc_type = type;
    if (type == 2) {
        disc_error_handle();
        return false;
    }
    return check_invalid_disc(type) != 1;
}

int load_title(u32 ttn) {
    const int result = title_play(ttn);
    if (result == 0) return 0;
    if (result != 255 && parental_prohibit == 0) disc_error_flag = 1;
    pgc_mode = PGC_MODE_STOP;
    pgc_play();
    return result;
}

}  // namespace nav_uop_detail
