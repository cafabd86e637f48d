// Message 6: the disc is loaded and playback starts, through the lists
// with playback control, else track by track.

#include "core/vcd/pbc/pbc_lists_internal.h"
#include "util/log.h"

namespace vcd {

namespace {

// The disc's TOC and files; false (logged) when playback cannot start. The
// host's play-time query never sees them half loaded.
bool load_disc(i32& info) {
    const TimeLock lock;
    if (load_cd_toc() != 0) {
        AppLog("pbc_start_vcd() -- load_cd_toc FAILED");
        return false;
    }
    info = get_vcd_info();
    if (info < 0) {
        AppLog("pbc_start_vcd() -- get_vcd_info FAILED");
        return false;
    }
    return true;
}

// Undecided, it follows the disc: off for a Video CD older than 2.0, on
// otherwise. A setting made by the host or the PBC key stays.
void decide_playback_control() {
    if (g_pbc_on != 0xFF) return;
    g_pbc_on = info_version() < kVersion20 && g_vcd_ver == VCD_TYPE_VCD ? 0 : 1;
}

}  // namespace

void pbc_start_vcd() {
    i32 info = -1;
    if (!load_disc(info)) {
        pbc_mode = MODE_NOT_STARTED;
        stop_on_error();
        return;
    }
    send_status(USR_EVENT_PLAYING);
    const u8 first = first_video_track();
    g_track = first;
    decide_playback_control();
    if (info == 1 && g_pbc_on == 1) {
        pbc_mode = MODE_PLAYING;
        if (pbc_scene_play() != 0) {
            pbc_mode = MODE_NOT_STARTED;
            stop_on_error();
        }
    } else {
        g_play_kind = KIND_NORMAL;
        ulPlaySpeed = 1000;
        g_time = 0;
        (void)pbc_track_play(first, 0);
    }
    fIsStillPic = 0;
}

u16 pbc_scene_play() {
    const u16 scene = g_scene;
    if (scene == 1) return u16(pbc_list_play(0));
    const u16 offset = lot_offset(scene);  // none for 0 and above the maximum list ID
    if (offset == kNoLink) return 0;
    return u16(pbc_link_play(offset));
}

}  // namespace vcd
