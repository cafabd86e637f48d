// Start-up of a disc: its directory, resume record and video manager read,
// the per-disc state back to defaults; and the way back to a playing state.
#include "core/dvd/startup/nav_startup.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_sector_buffer.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/task/nav_event.h"
#include "core/dvd/uop/nav_keys.h"
#include "core/dvd/startup/nav_resume_file.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/task/nav_task_dispatch.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/readdir/readdir.h"
#include "core/dvd/trickmode/trickmode.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

u8 nav_disc_id[kNavDiscIdBytes];

namespace {

constexpr char kLogPath[] = "src/core/dvd/nav_task";
constexpr u32 kSprmCountry = 12;
constexpr u32 kDiscTypeOther = 1;
constexpr u8 kStartupFailed = 255;
constexpr u8 kStartupReadError = 2;
constexpr uintptr_t kFormatNotRecognised = 0x20000000;
// Everything forbidden but the title and root menu calls (10 and 11).
constexpr u8 kStartupUops[4] = {0xFF, 0xFF, 0xF3, 0xFF};

void Report(u32 type, uintptr_t p1, uintptr_t p2, int line) { NavReport({type, p1, p2, 0}, kLogPath, line); }

// The user's parental level holds whatever the disc's tables say: a disc
// without the user's country is checked against its first country's masks.
void CheckParentalCountry() {
    if (vmgi_mat.ptl_mait == 0) return;
    const u16 country = sprm[kSprmCountry];
    const u32 countries = ptl_maiti.number_of_countries < kPtlSearchPointers ? ptl_maiti.number_of_countries
                                                                             : kPtlSearchPointers;
    for (u32 i = 0; i < countries; ++i)
        if (ptl_mai_srp[i].country_code == country) return;
    // The country is the host's setting: a code that is no pair of letters
    // is shown as its number so the line stays text.
    const u8 high = static_cast<u8>(country >> 8), low = static_cast<u8>(country & 0xFF);
    char name[8];
    if (std::isprint(high) && std::isprint(low))
        (void)std::snprintf(name, sizeof name, "%c%c", high, low);
    else
        (void)std::snprintf(name, sizeof name, "0x%04X", country);
    AppLog("init_nav: the disc has no parental table for country %s, parental level %u kept\n", name,
           static_cast<u32>(sprm[13]));
}

void ResetNavState() {
    clear_all_timers();
    nv_tmr_100 = 0;
    nav_timer_counter = 0;
    adjust_nv_tmr = 0;
    EnableNavCmdTimer();
    init_dvddisptimer();
    video_mode[0] = video_mode[1] = 0xFF;

    if (repeat_mode != 0) {
        repeat_count = 0;
        A_B_count = 0;
        repeat_mode = 0;
        (void)UsrSendRepeatEvent(0);
    }

    angle_cell_start = 1;
    stop_location.resumable = 0;
    parental_location.resumable = 0;
    angle_change = 0;
    goto_angle = 0;
    parental_prohibit = 0;
    skip_flag = 0;
    prev_ptt_count = 0;
    menu_rsm = 0;
    change_hl_forbidden = 0;
    if (angle_flag) {
        angle_flag = 0;
        Report(USR_EVENT_ANGLE_UNAVAILABLE, 0, 0, __LINE__);
    }

    search_on = 0;
    search_mode = 0;
    button_number_on = 0;
    settmppml_on = 0;
    title_play_enter = 0;
    if (zoom_on) {
        rsm_from_zoom();
        Report(USR_EVENT_ZOOM_OFF, 0, 0, __LINE__);
    }

    // Until the first NAV pack only the menus can be called.
    std::memcpy(nvpck.pci.vobu_uop_ctl, kStartupUops, sizeof kStartupUops);
    if (vmgi_mat.first_play_pgc == 0) std::memcpy(pgc_gi.uop, kStartupUops, sizeof kStartupUops);
    // The engine's callback writes the pack under its lock.
    (void)nav_read_nav_pack([] {
        nvpck.pci.hli_ss = 0;
        nvpck.pci.btn_ns = 0;
        return 0;
    });
}

// The directory read, the resume record loaded: 0 to go on, else init_nav's
// result.
int ReadDirectory() {
    // A disc without an identifier must not find the previous disc's.
    std::memset(nav_disc_id, 0, sizeof nav_disc_id);
    const int directory = read_directory(nav_disc_id, kNavDiscIdBytes);
    make_resume_paths();
    load_location_file(&resume_location);
    if (directory == kReaddirOk) return 0;
    if (directory == kReaddirNoVideoTsFiles) {
        AppLog("init_nav: DISC_UNKNOWN - HDAD disc?");
        disc_type = kDiscTypeOther;
        Report(USR_EVENT_MEDIUM_FORMATS, kFormatNotRecognised, 0, __LINE__);
        return kStartupFailed;
    }
    // The directory reader clears its read flag as it fails, so a read error
    // is known by its result too.
    if (directory == kReaddirReadError || read_in_progress) {
        read_in_progress = 0;
        AppLog("init_nav: DISC_READ_ERROR");
        return kStartupReadError;
    }
    if (directory == kReaddirNoUdf) {
        AppLog("init_nav: DISC_UNKNOWN - DVD-ROM game or computer disc?");
        disc_type = kDiscTypeOther;
        Report(USR_EVENT_STOPPED, 2, 0, __LINE__);
        fParental_Play = 0;
        if (DRStop(tDR) != 0) AppLog("%s, %d: DRStop FAILED\n", kLogPath, __LINE__);
    }
    return kStartupFailed;
}

}  // namespace

u8 init_nav() {
    sbuf = lbuf;
    read_in_progress = 1;
    last_vobu_flag = 0;
    lang_index = 0;
    track_buffer_empty = 0;
    last_sector_address = 0;
    last_start_address = 0;

    (void)start_drive(nav_state == NAV_STATE_STOPPED ? 1 : 0);
    read_in_progress = 1;

    if (nav_state != NAV_STATE_STOPPED) {
        program_transfer = 0;
        const int directory = ReadDirectory();
        if (directory != 0) {
            // The sector buffer is free again whatever the directory reader left.
            read_in_progress = 0;
            return static_cast<u8>(directory);
        }
    }

    next_vtsn = 0;
    const int vmgi = get_vmgi_ifo(video_ts.ifoLba, video_ts.ifoLength);
    read_in_progress = 0;
    if (vmgi != 0) {
        // Neither copy of the video manager could be used: the disc cannot be
        // read, whatever it holds.
        AppLog("init_nav: DISC_READ_ERROR - VIDEO_TS.IFO and VIDEO_TS.BUP unusable");
        return kStartupReadError;
    }

    CheckParentalCountry();
    ResetNavState();
    wait_for_button_hl = 0;
    read_in_progress = 0;
    return disc_type;
}

void clear_nav_state() {
    vobu_button_hl = 0;
    reset_scr_count = 0;
    num_of_times = 0;
    repeat_count = 0;
    A_B_count = 0;
    if (repeat_mode != 0) {
        (void)UsrSendRepeatEvent(0);
        repeat_mode = 0;
    }
    if (angle_flag) {
        Report(USR_EVENT_ANGLE_UNAVAILABLE, 0, 0, __LINE__);
        angle_flag = 0;
    }
    angle_cell_start = 1;
    angle_change = 0;
    goto_angle = 0;
    skip_flag = 0;
    menu_rsm = 0;
    button_number_on = 0;
    settmppml_on = 0;
    title_play_enter = 0;
    search_on = 0;
    search_mode = 0;
    prev_ptt_count = 0;
    // The engine's callback writes the pack under its lock.
    (void)nav_read_nav_pack([] {
        nvpck.pci.hli_ss = 0;
        nvpck.pci.btn_ns = 0;
        return 0;
    });
    if (time_info) {
        // The host's play-time query sets the mode and reads the display on its own thread.
        const TimeDisplayLock lock;
        *time_info = TIME_STRUCT{0, 0, 0, 0, 0, 0, 0, time_info->mode};
    }
    clear_all_timers();
    parental_prohibit = 0;
    adjust_nv_tmr = 0;
    last_vobu_flag = 0;
    lang_index = 0;
    wait_for_button_hl = 0;
    rsm_info.kind = 0;
}

void logo_display() {
    if (power_on_flag != 0) return;
    if (PEiStreamCtrlStop(tPE, 0) != 0) AppLog("%s, %d: PEiStreamCtrlStop FAILED\n", kLogPath, __LINE__);
    (void)UsrSendSplashScreenEvent(2);
    power_on_flag = 1;
}

int normalize() {
    switch (nav_state) {
        case NAV_STATE_PAUSE:
        case NAV_STATE_STARTING:
        case NAV_STATE_STILL:
            nav_state = NAV_STATE_PLAY;
            player_state = PLAYER_STATE_NORMAL;
            return 0;
        case NAV_STATE_SLOW_FORWARD:
        case NAV_STATE_FAST_FORWARD:
        case NAV_STATE_FAST_BACKWARD:
        case NAV_STATE_SLOW_BACKWARD:
            nav_state = NAV_STATE_PLAY;
            player_state = PLAYER_STATE_NORMAL;
            TMForwardPlay(1000);
            return 0;
        case NAV_STATE_IDLE: {
            const u8 type = init_nav();
            sprm_init();
            gprm_init();
            if (type == kStartupReadError) {
                disc_error_handle();
                return 1;
            }
            return check_invalid_disc(type) == 1 ? 1 : 0;
        }
        default:
            return 0;
    }
}
