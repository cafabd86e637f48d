// The key actions that several modes share: numeric selection, time search,
// random play and the playback of a saved location.
#include "core/vcd/keys/pbc_key_common.h"

#include "core/vcd/pbc/pbc_lists_internal.h"
#include "util/log.h"

namespace vcd {

u8 pbc_make_selection(u8 number) {
    SELECT_LIST list;
    if (!key_current_select_list(list)) return 1;
    if (list.def == 0xFFFD) {
        AppLog("pbc_make_selection - def_list_off is 0xfffd");
        return 1;
    }
    const u32 first = list.bsn;
    const u32 last = first + list.nos;  // one past the last selection number
    if (number < 1 || number > 254 || number < first || number >= last || number - first >= kSelections) {
        AppLog("pbc_make_selection - illegal selection value: %u\n", unsigned(number));
        return 1;
    }
    const u16 offset = list.ofs[number - first];
    if (offset == kNoLink) {
        AppLog("pbc_make_selection - offset doesn't exist");
        return 1;
    }
    if (pbc_mode.load() == MODE_PLAYING && (list.loop & 0x80) != 0) {
        // The end of the play item takes the selection.
        g_pending_list = offset;
        g_pending_key = KEY_NUMBER;
        return 0;
    }
    (void)pbc_link_play(offset);
    return 0;
}

void key_number(uintptr_t number) {
    SELECT_LIST list;
    if (!pbc_is_on() || !key_current_select_list(list)) return;
    // A host number beyond a byte selects nothing rather than its low byte.
    if (number > 0xFF) {
        AppLog("pbc_make_selection - illegal selection value: %u\n", unsigned(number));
        return;
    }
    (void)pbc_make_selection(u8(number));
}

void timesearch_disc_time(i32 mode, u32 seconds) {
    u8 time[3] = {com_bintobcd(u8(seconds / 60)), com_bintobcd(u8(seconds % 60)), 0};
    const u8 track = timesearch_valid(u32(mode), time);
    if (track == 0 || pbc_end_flag.load() != 0) {
        AppLog("timesearch invalid");
        uop_prohibited_msg();
        return;
    }
    if (g_repeat_mode.load() == REPEAT_AB) key_clear_ab();
    if (cd_max_tno_cdda.load() != cd_max_tno.load() && track == cd_max_tno_cdda.load())
        split_msf(msf_modify(combine_msf(e_msf), 375, 1), e_msf);
    send_status(USR_EVENT_PLAYING);
    s_msf[0] = time[0];
    s_msf[1] = time[1];
    s_msf[2] = time[2];
    g_track = track;
    const bool audio = !is_data_track(track);
    cdda_track = audio ? 1 : 0;
    pbc_fe_playcd_req(audio ? 1 : 2, 0, 0, s_msf, e_msf);
    pbc_mode = MODE_PLAYING;
    g_play_kind = KIND_NORMAL;
}

void pbc_timesearch(i32 mode, u32 seconds) {
    // The host's times on SVCD and HQ-VCD are half the disc's.
    timesearch_disc_time(mode, VERSION_FLG.load() >= 2 ? seconds * 2 : seconds);
}

void pbc_shuffle() {
    if (g_random_mode.load() == kRandomShuffle) {
        g_random_mode = 0;
        return;
    }
    g_random_mode = kRandomShuffle;
    (void)cd_start_tno_get(KEY_PLAY);
    // The current track goes first, so the order goes on from where play is.
    const u8 current = g_track.load();
    const u32 entries = g_pg_entry_max < kShuffleEntries ? g_pg_entry_max : kShuffleEntries;
    for (u32 i = 0; i < entries; ++i) {
        if (g_pg_entry[i] == current) {
            g_pg_entry[i] = g_pg_entry[0];
            break;
        }
    }
    g_pg_entry[0] = current;
    g_pg_play_point = 0;
}

void play_location(tagNAV_VCD_LOCATION* record) {
    if (!record) {
        AppLog("Location handle is NULL!");
        return;
    }
    if (pbc_mode.load() != MODE_STOPPED) {
        send_status(USR_EVENT_STOPPED, 1);
        pbc_stop_com();
    }
    pbc_mode = record->mode;
    g_pbc_on = record->pbcOn;
    g_track = record->track;
    g_scene = record->scene;
    if (g_pbc_on.load() != 0 && record->track == 1) {
        if (pbc_scene_play() != 0) stop_on_error();
        return;
    }
    // The searched item belongs to the saved list: its end, waits and links
    // are that list's, not the first list's that the stop left current.
    if (g_pbc_on.load() != 0) {
        const u16 offset = record->scene == 1 ? 0 : lot_offset(record->scene);
        u8* list = offset == kNoLink ? nullptr : psd_at(u32(offset) * info_offset_multiplier());
        if (list) g_current_psd = list;
    }
    // The record holds the disc's own time, so it is searched as it is.
    timesearch_disc_time(1, com_tno_time_bcdtobin(&record->playTime[1]) / 75);
}

}  // namespace vcd
