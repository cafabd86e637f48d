// The steps that the key handlers of several playback modes take alike.

#include "core/vcd/keys/pbc_key_common.h"

namespace vcd {

void key_clear_ab() {
    A_B_count = 0;
    g_repeat_mode = REPEAT_OFF;
    send_status(USR_EVENT_REPEAT, 0);
}

void key_clear_repeat() {
    if (A_B_count.load() != 0 || g_repeat_mode.load() != REPEAT_OFF) key_clear_ab();
}

// Normal speed, not the trick play's: the reader and the engine's rate would
// otherwise go on fast (or forward fast after fast backward) once resumed.
void key_back_to_normal() {
    const u8 kind = g_play_kind.load();
    if (kind == KIND_FAST_SKIP || kind == KIND_BACKWARD) pbc_fe_playcd(0, 1000, KIND_NORMAL);
}

void key_restore_after_ab() {
    u8 start[3];
    split_msf(msf_modify(combine_msf(b_msf), 1, 0), start);
    pbc_fe_playcd_req(0, 0, 1, start, g_ab_track_end);
}

// Without lists there is nothing to switch to: refused on every kind of disc
// alike (a Super Video CD's TRACKS.SVD version would otherwise allow it).
bool key_pbc_switch_allowed() {
    const u16 tracks = g_tracks_svd.version;
    if (g_psd_read == 0) return false;
    return info_version() == kVersion20 || tracks == kVersionSvcd10 || tracks == kTracksSvdVersionHq;
}

void key_flip_pbc() { g_pbc_on = g_pbc_on.load() == 1 ? 0 : 1; }

bool key_link_play(u16 link) {
    if (link == kNoLink) {
        uop_prohibited_msg();
        return false;
    }
    (void)pbc_link_play(link);
    return true;
}

bool key_current_play_list(PLAY_LIST& list) {
    const u8* at = g_current_psd;
    return at && psd_bytes_left(at) > 0 && at[0] == kPlayListType && pbcParsePlayList(&list, at) == 0;
}

bool key_current_select_list(SELECT_LIST& list) {
    const u8* at = g_current_psd;
    return at && psd_bytes_left(at) > 0 && at[0] == kSelectListType && pbcParseSelectList(&list, at) == 0;
}

bool key_play_list_item(const PLAY_LIST& list, u32 index) {
    // The item count comes from the disc: the index stays inside the table.
    if (index >= list.noi || index >= kPlayListItems) return false;
    g_list_item = u8(index);
    (void)pbc_play_item(list.items[index], list.playingTime);
    return true;
}

namespace {

void play_track_of_order(u8 track, u32 direction) {
    send_status(USR_EVENT_CHAPTER_CHANGE, direction, uintptr_t(track) - 1);
    g_track = track;
    (void)pbc_track_play(track, 0);
    const TimeLock lock;
    update_timedisp_vcd();
}

}  // namespace

void key_next_track() {
    if (g_repeat_mode.load() == REPEAT_AB) key_clear_ab();
    u8 track = cd_next_tno_get();
    if (track == kNoTrack) track = cd_start_tno_get(KEY_NEXT);
    play_track_of_order(track, 0);
}

void key_prev_track(u8 step) {
    const u8 kind = g_play_kind.load();
    if (kind >= KIND_FAST_RATE && kind <= KIND_BACKWARD) key_track_times(s_msf, e_msf);
    if (g_repeat_mode.load() == REPEAT_AB) key_clear_ab();
    u8 track = cd_prev_tno_get(step);
    if (track == kNoTrack) track = cd_start_tno_get(KEY_PREVIOUS);
    play_track_of_order(track, 1);
}

void key_set_repeat(uintptr_t parameter) {
    u8 mode = REPEAT_OFF;
    u32 shown = 0;
    switch (parameter) {
        case 0:
            break;
        case 2:
            mode = pbc_is_on() ? REPEAT_TRACK : REPEAT_ALL;
            shown = pbc_is_on() ? 4 : 1;
            break;
        case 4:
            mode = REPEAT_TRACK;
            shown = 4;
            break;
        default:
            // The host sends no other value; it is answered as "off" without changing anything.
            send_status(USR_EVENT_REPEAT, 0);
            return;
    }
    g_repeat_mode = mode;
    send_status(USR_EVENT_REPEAT, shown);
}

void key_track_times(u8* start, u8* end) { (void)com_tno_time_get(com_bintobcd(g_track.load()), start, end); }

}  // namespace vcd
