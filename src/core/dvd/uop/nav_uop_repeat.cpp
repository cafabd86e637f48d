// Repeat of a title or a chapter, and A-B repeat between two NAV packs.
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/task/nav_task_dispatch.h"
#include "core/dvd/uop/nav_uop.h"
#include "core/dvd/uop/nav_uop_shared.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

using namespace nav_uop_detail;

namespace {

// The host's repeat choices and the modes they set.
enum : u8 { kRepeatOff = 0, kRepeatTitle = 2, kRepeatChapter = 3, kRepeatAB = 4 };
enum : uintptr_t { kChoiceOff = 0, kChoiceTitle = 2, kChoiceChapter = 4, kPointA = 5, kPointB = 6 };

void repeat_off() {
    repeat_count = 0;
    repeat_mode = kRepeatOff;
    report(USR_EVENT_REPEAT, 0, __LINE__);
}

void repeat_title() {
    repeat_count = kRepeatTitle;
    repeat_mode = kRepeatTitle;
    repeat_ttn = get_sprm(4);
    report(USR_EVENT_REPEAT, kChoiceTitle, __LINE__);
}

// Chapter repeat needs the title's time information.
void repeat_chapter() {
    repeat_count = kRepeatChapter;
    if (!time_info || time_info->seq_title_word == 0) return repeat_off();
    repeat_mode = kRepeatChapter;
    report(USR_EVENT_REPEAT, kChoiceChapter, __LINE__);
}

bool repeat_refused(uintptr_t choice) {
    const bool menu = pgc_domain == DOMAIN_VMG_MENU || pgc_domain == DOMAIN_VTS_MENU;
    if (menu && nav_state != NAV_STATE_STOPPED) return true;
    if (in_state({NAV_STATE_INVALID_DISC, NAV_STATE_IDLE})) return true;
    if (nv_pck_ready == 0 || !highlight_has_buttons() || pgc_domain != DOMAIN_TITLE) return false;
    if (choice == kChoiceTitle && (cell_vobu_still() || cell_still_time() == kStillInfinite)) return true;
    return pgc_gi.goup_pgcn != 0 && choice != kChoiceOff;
}

void send_repeat_event(u32 mode) {
    if (UsrSendRepeatEvent(mode) != 0) AppLog("\nUsrEventHandler FAILURE, %s, %d\n\n", kFile, __LINE__);
}

u32 nav_pack_sector() {
    return next_vts_sa + vtsi_mat.vtstt_vobs + nav_read_nav_pack([] { return nvpck.pci.nv_pck_lbn; });
}

void set_point_a() {
    A_addr = nav_pack_sector();
    A_B_count = 1;
    rsm_info.vts_start = next_vts_sa;
    rsm_info.cell = static_cast<u8>(next_cell.load());
    rsm_info.vtsn = next_vtsn;
    rsm_info.kind = 0;
    rsm_info.ttn = get_sprm(4);
    rsm_info.vts_ttn = get_sprm(5);
    rsm_info.pgcn = get_sprm(6);
    rsm_info.chapter = get_sprm(7);
    if (repeat_mode == kRepeatAB) B_addr = 0xFFFFFFFF;
    send_repeat_event(kPointA);
    repeat_mode = kRepeatAB;
}

void set_point_b() {
    if (A_B_count != 1) {
        AppLog("nav_task: Attempting to set repeat b point, but a point wasn't set!");
        return;
    }
    B_addr = nav_pack_sector();
    A_B_count = 2;
    if (A_addr >= B_addr) {
        if (UsrSendProhibitedEvent(2, 0) != 0)
            AppLog("\nUsrEventHandler FAILURE, %s, %d\n\n", kFile, __LINE__);
        A_B_count = 1;
        return;
    }
    repeat_mode = kRepeatAB;
    if (nav_state == NAV_STATE_PAUSE) {
        timer_first();
        nav_state = NAV_STATE_PLAY;
        normal_speed();
        player_state = PLAYER_STATE_NORMAL;
        report(USR_EVENT_PLAYING, 0, __LINE__);
    }
    send_repeat_event(kPointB);
}

}  // namespace

void nav_repeat(const tagNAV_MSG& msg) {
    if (repeat_refused(msg.p1)) {
        refuse();
        return;
    }
    A_B_count = 0;
    switch (msg.p1) {
        case kChoiceOff:
            return repeat_off();
        case kChoiceTitle:
            return repeat_title();
        case kChoiceChapter:
            return repeat_chapter();
        default:
            // Any other choice repeats the one in force.
            if (repeat_count == kRepeatTitle) return repeat_title();
            if (repeat_count == kRepeatChapter) return repeat_chapter();
            report(USR_EVENT_REPEAT, 0, __LINE__);
    }
}

void nav_ab_repeat(const tagNAV_MSG& msg) {
    if (pgc_domain != DOMAIN_TITLE || in_state({NAV_STATE_RESUME_STOP, NAV_STATE_STOPPED, NAV_STATE_IDLE}) ||
        player_state == PLAYER_STATE_BACKWARD_TRICK || during_search != 0 || skip_flag != 0) {
        refuse();
        return;
    }
    repeat_count = 0;
    if (msg.p1 == kPointA)
        set_point_a();
    else if (msg.p1 == kPointB)
        set_point_b();
}
