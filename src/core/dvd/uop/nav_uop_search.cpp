// Searches: a title, a chapter or a time of the current title, and the next,
// previous and current chapter.
#include <cstdint>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_cmd_internal.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/startup/nav_startup.h"
#include "core/dvd/uop/nav_uop.h"
#include "core/dvd/uop/nav_uop_shared.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

using namespace nav_uop_detail;

namespace {

constexpr u32 kSprmTitle = 4;
constexpr u32 kSprmChapter = 7;
constexpr u32 kSprmParental = 13;
constexpr u8 kTitleNoChapterSearch = 0x02;
constexpr u8 kTitleNoTimeSearch = 0x01;
constexpr u8 kTitleNotSequential = 0x40;
// The most a BCD playback time holds (99:59:59).
constexpr uintptr_t kMaxSearchSeconds = 99 * 3600 + 59 * 60 + 59;

bool title_type(u8 bits) {
    const TT_SRP* title = current_title();
    return title && (title->playback_type & bits) != 0;
}

// The shared guards of the chapter keys: false when the key goes no further.
bool chapter_key_passes(u32 uop) {
    if (nav_uop_refused(uop) ||
        in_state({NAV_STATE_RESUME_STOP, NAV_STATE_STOPPED, NAV_STATE_INVALID_DISC})) {
        refuse();
        return false;
    }
    if (nav_state == NAV_STATE_PAUSE) timer_first();
    if (wait_first_nvpck) return false;
    continuous_skip_tt = get_sprm(kSprmTitle);
    cell_still_expire = kDeadlineDisarmed;
    return true;
}

void back_to_chapter(u32 direction) {
    reset_scr_flag = 0;
    send_another_cell_request = 0;
    if (pg_search(direction, 1) != 0) return;
    prev_pg_prohibited = 0;
    report(USR_EVENT_CHAPTER_CHANGE, 1, __LINE__, get_sprm(kSprmChapter));
}

}  // namespace

void nav_title_play(const tagNAV_MSG& msg) {
    if (!in_state({NAV_STATE_RESUME_STOP, NAV_STATE_STOPPED}) && pgc_refuses(kUopTitlePlay)) {
        refuse();
        return;
    }
    if (msg.p1 == 0 || msg.p1 > UINT16_MAX || !dvd_cmd_detail::title_srp(static_cast<u32>(msg.p1))) {
        refuse();
        return;
    }
    const u32 ttn = static_cast<u32>(msg.p1);
    if (repeat_mode != 0 || repeat_count != 0 || A_B_count != 0) end_repeat();
    const u32 from = nav_state;
    if (in_state({NAV_STATE_RESUME_STOP, NAV_STATE_STOPPED, NAV_STATE_PAUSE})) timer_first();
    if (in_state({NAV_STATE_RESUME_STOP, NAV_STATE_STOPPED})) during_search = 1;
    track_buffer_empty = 0;
    if (from == NAV_STATE_STOPPED) {
        nav_state = NAV_STATE_STARTING;
        const u8 type = init_nav();
        set_sprm(kSprmParental, dvd_system_params.parental_level);
        gprm_init();
        if (!disc_playable(type)) return;
    }
    abort_drive_reset_channel();
    if (from == NAV_STATE_RESUME_STOP && PEiStreamCtrlStop(tPE, 0) != 0)
        AppLog("nav_task() -- PEiStreamCtrlStop FAILED");
    if (load_title(ttn) != 0) return;
    if (from == NAV_STATE_RESUME_STOP || from == NAV_STATE_STOPPED) {
        setup_video_playback();
        power_on_flag = 0;
    }
    nav_state = NAV_STATE_PLAY;
    pgc_play();
    report(USR_EVENT_PLAYING, 0, __LINE__);
}

void nav_chapter_play(const tagNAV_MSG& msg) {
    if (title_type(kTitleNoChapterSearch) || pgc_refuses(kUopChapterSearch) ||
        pgc_refuses(kUopTimeOrChapterSearch) || pgc_domain != DOMAIN_TITLE ||
        vobu_refuses_in_programs(kUopTimeOrChapterSearch) || nav_state == NAV_STATE_STOPPED) {
        refuse();
        return;
    }
    const TT_SRP* title = current_title();
    if (!title) return refuse_value("title", get_sprm(kSprmTitle), __LINE__);
    if (msg.p1 == 0 || msg.p1 > title->number_of_chapters)
        return refuse_value("chapter", static_cast<u32>(msg.p1 > UINT32_MAX ? UINT32_MAX : msg.p1), __LINE__);
    if (in_state({NAV_STATE_RESUME_STOP, NAV_STATE_PAUSE})) timer_first();
    track_buffer_empty = 0;
    (void)ptt_search(static_cast<u32>(msg.p1));
}

void nav_time_search(const tagNAV_MSG& msg) {
    if (title_type(kTitleNoTimeSearch | kTitleNotSequential) || pgc_refuses(kUopTimeSearch) ||
        pgc_refuses(kUopTimeOrChapterSearch) || pgc_domain != DOMAIN_TITLE ||
        vobu_refuses_in_programs(kUopTimeOrChapterSearch)) {
        refuse();
        return;
    }
    if (msg.p1 > kMaxSearchSeconds)
        return refuse_value("time", static_cast<u32>(msg.p1 > UINT32_MAX ? UINT32_MAX : msg.p1), __LINE__);
    if (in_state({NAV_STATE_RESUME_STOP, NAV_STATE_STOPPED, NAV_STATE_PAUSE})) {
        timer_first();
        during_search = 1;
    }
    track_buffer_empty = 0;
    time_search(static_cast<u32>(msg.p1));
}

void nav_next_chapter(const tagNAV_MSG& msg) {
    if (WAIT_NEXT_CMD == 2 || WAIT_NEXT_CMD == 3) return;
    if (!chapter_key_passes(kUopNextProgram)) return;
    if (pg_search(msg.p1 == 1 ? 3 : 2, 1) != 0) return;
    if (A_B_count != 0 || repeat_mode == 4) {
        repeat_mode = 0;
        A_B_count = 0;
        if (UsrSendRepeatEvent(0) != 0) AppLog("\nUsrEventHandler FAILURE, %s, %d\n\n", kFile, __LINE__);
    }
    report(USR_EVENT_CHAPTER_CHANGE, 0, __LINE__, get_sprm(kSprmChapter));
}

void nav_prev_chapter(const tagNAV_MSG&) {
    const u8 wait = WAIT_NEXT_CMD;
    if (wait == 1 || wait == 2 || wait == 3 || wait == 8) return;
    if (!chapter_key_passes(kUopPrevProgram)) return;
    back_to_chapter(0);
}

void nav_restart_chapter(const tagNAV_MSG&) {
    if (WAIT_NEXT_CMD == 2 || WAIT_NEXT_CMD == 3) return;
    if (!chapter_key_passes(kUopPrevProgram)) return;
    back_to_chapter(1);
}
