// The navigation task's own messages: the engine's events, the exit with the
// resume record, standby, NAV packs, read errors and the end of the
// previous-chapter window.
#include <unistd.h>

#include <tuple>

#include "core/dvd/highlight/but_hl.h"
#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/task/nav_event.h"
#include "core/dvd/uop/nav_keys.h"
#include "core/dvd/startup/nav_startup.h"
#include "core/dvd/task/nav_task_dispatch.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr const char* kFile = "src/core/dvd/nav_task";
constexpr u32 kUopPrevProgramSearch = 6;
constexpr u32 kLastVobuModePostCommands = 7;
constexpr u32 kDiscErrorRetries = 5;

void ShowVideo() {
    if (PEiConfigureSetVideoPlaneVisible(tPE, 1, 1) != 0)
        AppLog("nav_task() -- PEiConfigureSetVideoPlaneVisible FAILED");
}

// Bit 0: the reader's output has drained; bit 1: a command is still queued.
bool ReaderDrained() {
    uintptr_t status = 0;
    if (DRGetStatus(tDR, static_cast<_tagDR_STREAM>(0), DR_STAT_QUEUES, &status) != 0) {
        AppLog("nav_task() -- DRGetStatus FAILED");
        return false;
    }
    return (status & 1) != 0 && (status & 2) == 0;
}

// Reading resumes a little further on at each error in a row; the fifth
// skips to the next program.
void RetryPastReadError() {
    (void)DRStop(tDR);
    abort_drive_reset_channel();
    (void)play_ni();
    // The count and the buffer it indexes are read together: the engine's
    // callback changes both under the NAV-pack lock.
    const auto [count, here, further] = nav_read_nav_pack([] {
        const u32 n = disc_error_count;
        if (n >= kDiscErrorRetries) return std::tuple{n, u32{0}, u32{0}};
        return std::tuple{n, nv_pck_buf[n], n + 1 < kDiscErrorRetries ? nv_pck_buf[n + 1] : u32{0}};
    });
    if (count < kDiscErrorRetries) {
        rsm_nv_pck_lbn = here;
        menu_rsm = 1;
        if (!request_next_cell(send_cell_address)) {
            menu_rsm = 0;
            pgc_play();
            return;
        }
        const bool last = count + 1 == kDiscErrorRetries || further == here;
        // A NAV pack past the error clears the count meanwhile: that clear wins.
        u32 expected = count;
        disc_error_count.compare_exchange_strong(expected, last ? kDiscErrorRetries : count + 1);
    } else if (count == kDiscErrorRetries) {
        (void)pg_search(2, 1);
    }
}

}  // namespace

void nav_decoder_idle_end(const tagNAV_MSG&) {
    nav_pack_abort = 0;
    nav_pack_suspend = 0;
    if (modify_video_mode == 1) {
        change_video_mode();
        modify_video_mode = 0;
    }
    ShowVideo();
    if (PEiStreamCtrlResumeFromIdle(tPE, static_cast<_tagPE_ISTREAMCTRL_INPUT>(0)) != 0)
        AppLog("nav_task() -- PEiStreamCtrlResumeFromIdle FAILED");
}

void nav_last_data(const tagNAV_MSG& msg) {
    wait_decode_done = 0;
    if ((last_vobu_mode == kLastVobuModePostCommands || msg.p1 != 0) && ReaderDrained()) {
        wait_decode_done = 1;
        if (PEiStreamCtrlRequestDecodeDoneEvent(tPE, static_cast<_tagPE_ISTREAMCTRL_INPUT>(0)) != 0)
            AppLog("nav_task() -- PEiStreamCtrlRequestDecodeDoneEvent FAILED");
    }
    if (nav_state != NAV_STATE_RESUME_STOP) ShowVideo();
}

void nav_decode_done(const tagNAV_MSG&) {
    if (wait_decode_done != 1) return;
    wait_decode_done = 0;
    (void)last_vobu_reached();
}

void nav_task_exit(const tagNAV_MSG&) {
    AppLog("nav_task() -- NAV_TASK_EXIT");
    stop_spu_decode();
    nav_state = NAV_STATE_IDLE;
    if (save_rsm_on_exit) {
        tagNAV_DVD_LOCATION location{};
        set_location(&location);
        location.resumable = pgc_domain == DOMAIN_VMG_MENU || pgc_domain == DOMAIN_VTS_MENU ? 0 : 1;
        save_location_file(&location);
        save_rsm_on_exit = 0;
    } else if (rsm_file_path[0] != '\0') {
        (void)unlink(rsm_file_path);
    }
}

void nav_standby(const tagNAV_MSG&) {
    AppLog("Entering standby");
    save_rsm_on_exit = 1;
}

void nav_nav_pack(const tagNAV_MSG&) {
    if (nav_pack_abort == 1) return;
    if (nv_pck_ready == 0) nv_pck_ready = 1;
    (void)proc_nvpck();
    const u32 elapsed = nav_read_nav_pack([] { return nvpck.pci.c_eltm; });
    // A jump's reader reset drops the packs of what played before it, so the
    // first pack to come is the chosen cell's own and its time counts at once:
    // left for the next pack, the display kept the cell jumped from for a VOBU.
    during_search = 0;
    if (wait_first_nvpck) wait_first_nvpck = 0;
    const bool valid = nv_pck_ready != 0 && nav_pack_abort == 0;
    if (valid && adjust_nv_tmr != 1 && nav_pack_suspend != 1) prev_eltm = elapsed;
    update_timedisp(elapsed);
}

void nav_read_error(const tagNAV_MSG& msg) {
    switch (msg.p1) {
        case 17:
        case 19:
        case 20:
            RetryPastReadError();
            return;
        case 33:
        case 34:
        case 35:
        case 36:
        case 37:
        case 48:
            disc_error_handle();
            return;
        default:
            return;
    }
}

void nav_prev_chapter_window_end(const tagNAV_MSG&) {
    prev_ptt_count = 0;
    if (nav_uop_refused(kUopPrevProgramSearch)) {
        uop_prohibited_msg(0);
        return;
    }
    NavReport({USR_EVENT_SEARCH_DONE, 0, 0, 0}, kFile, __LINE__);
}

void nav_pause_key(const tagNAV_MSG&) { pause_key(); }
void nav_still_off_key(const tagNAV_MSG&) { still_off_key(); }
void nav_timer_expired(const tagNAV_MSG&) { nv_tmr_expired(); }
void nav_cell_still_expired(const tagNAV_MSG&) { cell_still_expired(); }
void nav_pgc_still_expired(const tagNAV_MSG&) { pgc_still_expired(); }
void nav_button_select_end(const tagNAV_MSG&) {
    if (nv_pck_ready) forcedly_activate_button();
}
void nav_last_vobu(const tagNAV_MSG&) { (void)last_vobu_reached(); }
void nav_highlight_start(const tagNAV_MSG&) { (void)enable_spu(); }
