// The reader and decoder resets before a jump, the restart after one, and
// the disc's error and validity reports.
#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/pgc/nav_cell_shared.h"
#include "core/dvd/startup/nav_startup.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

using namespace nav_cell;

namespace {

constexpr const char* kFile = "src/core/dvd/nav_task";
constexpr auto kInput0 = static_cast<_tagPE_ISTREAMCTRL_INPUT>(0);
constexpr i32 kEngineStopped = 3;
constexpr u8 kDiscTypeReadError = 4;
constexpr i32 kNothingQueued = -1;  // the drop's answer for an empty queue

}  // namespace

void abort_drive_reset_channel() {
    nav_pack_suspend = 1;
    adjust_nv_tmr = 0;
    nv_pck_ready = 0;
    nav_pack_abort = 1;
    if (last_vobu_flag == 1) last_vobu_flag = 0;
    wait_decode_done = 0;
    if (DRSetDVDSpeed(tDR, 20, 0) != 0) AppLog("DRSetDVDSpeed FAILED");
    if (DRStop(tDR) != 0) AppLog("abort_drive_reset_channel: DRStop FAILED");
    nav_state = NAV_STATE_PLAY;
    player_state = PLAYER_STATE_NORMAL;
    if (PEiStreamCtrlFlush(tPE, kInput0) != 0) AppLog("abort_drive_reset_channel: PEiStreamCtrlFlush FAILED");
    if (PEiStreamCtrlResume(tPE) != 0) AppLog("abort_drive_reset_channel: PEiStreamCtrlResume FAILED");
}

int play_ni() {
    timeout_wait_next_cmd = 0;
    WAIT_NEXT_CMD = 1;
    unpause_spu();
    EnableNavCmdTimer();
    if (PEiStreamCtrlResume(tPE) != 0) AppLog("play_ni: PEiStreamCtrlResume FAILED");
    i32 state = 0;
    if (PEiStreamCtrlGetState(tPE, &state) == 0 && state == kEngineStopped && PEiStreamCtrlStop(tPE, 1) != 0)
        AppLog("play_ni: PEiStreamCtrlStop FAILED");
    const i32 prefilled = PEiStreamCtrlPrefill(tPE, kInput0, 0);
    if (prefilled != 0) AppLog("play_ni: PEiStreamCtrlPrefill FAILED");
    return prefilled;
}

void clear_loader_queue() {
    if (last_vobu_flag != 0) return;
    // The reader answers -1 for stream 0 when nothing was queued: nothing to drop.
    const i32 dropped = DRQueueControl(tDR, static_cast<_tagDR_STREAM>(0), static_cast<tagDR_QUEUE_CMD>(2));
    if (dropped != 0 && dropped != kNothingQueued) AppLog("clear_loader_queue: DRQueueControl FAILED");
}

void disc_error_handle() {
    disc_error_flag = 1;
    logo_display();
    repeat_mode = 0;
    A_B_count = 0;
    repeat_count = 0;
    angle_flag = 0;
    nav_state = NAV_STATE_STOPPED;
    if (disc_type == kDiscTypeReadError) {
        report(USR_EVENT_READ_ERROR, 0, kFile, __LINE__);
    } else {
        fParental_Play = 0;
        report(USR_EVENT_STOPPED, 1, kFile, __LINE__);
    }
    during_search = 0;
}

int check_invalid_disc(u8 type) {
    switch (type) {
        case 255:
            return 1;
        case 0:
            report(USR_EVENT_MEDIUM_FORMATS, 0, kFile, __LINE__);
            return 1;
        case 1:
            fParental_Play = 0;
            nav_state = NAV_STATE_INVALID_DISC;
            report(USR_EVENT_STOPPED, 1, kFile, __LINE__);
            return 1;
        default:
            return 0;
    }
}

void setup_video_playback() {
    _tagPE_ICONFIGURE_VIDEO_FORMAT format{};
    if (PEiConfigureGetVideoOutput(tPE, &format) != 0)
        AppLog("setup_video_playback: PEiConfigureGetVideoOutput FAILED");
    dvd_system_params.video_format = static_cast<u8>(format);
    TV_TYPE = format != 0 ? 1 : 0;
    dvd();
    if (PEiConfigureSetVideoPlaneVisible(tPE, 1, 0) != 0)
        AppLog("setup_video_playback: PEiConfigureSetVideoPlaneVisible FAILED");
}
