// The end of a play item: trick play back to normal speed, repeats, the
// list's loop, wait, held-back keys and next item, or the next track
// without playback control.
#include "core/vcd/pbc/pbc_lists_internal.h"
#include "dr/dr_base/cd_address.h"
#include "os/os.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace vcd {

namespace {

// The end of play in hand reported its chapter change already.
bool chapter_reported = false;

void back_to_normal_speed() {
    g_play_kind = KIND_NORMAL;
    (void)PEiStreamCtrlResume(tPE.load());
    ulPlaySpeed = 1000;
    send_status(USR_EVENT_PLAYING);
}

// Requests a whole track again, keeping the streams.
void request_track(u8 track) {
    u8 start[3];
    u8 end[3];
    if (com_tno_time_get(CdBinToBcd(track), start, end) != 0) {
        AppLog("pbc_play_end: track %u is not on the disc", unsigned(track));
        return;
    }
    pbc_fe_playcd_req(0, 0, 0, start, end);
}

void end_playback() {
    send_status(USR_EVENT_STOPPED, 2);
    logo_display();
    pbc_stop_com();
}

// A key held back until the item's end: true when it took its list.
// A segment has no track to repeat: its list's item plays again, else the
// mode would stay at playing with nothing to end it.
void replay_current_item() {
    PLAY_LIST play;
    SELECT_LIST select;
    switch (pbc_current_list(play, select)) {
        case kSelectListType:
            (void)pbc_play_item(select.item, 0);
            break;
        case kPlayListType:
            if (g_list_item < play.noi && g_list_item < kPlayListItems)
                (void)pbc_play_item(play.items[g_list_item], play.playingTime);
            break;
        default:
            break;
    }
}

bool pending_jump(const SELECT_LIST& list) {
    const u8 key = g_pending_key;
    const u32 pending_list = g_pending_list;
    g_pending_key = 0;
    g_pending_list = 0;
    u16 link = kNoLink;
    switch (key) {
        case KEY_NEXT:
            link = list.next;
            break;
        case KEY_PREVIOUS:
            link = list.prev;
            break;
        case KEY_RETURN:
            link = list.ret;
            break;
        case KEY_NUMBER:
            link = u16(pending_list);
            break;
        default:
            break;
    }
    if (link == kNoLink) return false;
    (void)pbc_link_play(link);
    if (key == KEY_NEXT || key == KEY_PREVIOUS) {
        send_status(USR_EVENT_CHAPTER_CHANGE, key == KEY_NEXT ? 0 : 1, g_track - 1u);
        chapter_reported = true;
    }
    return true;
}

void selection_list_end(const SELECT_LIST& list) {
    if ((list.loop & 0x80) && g_pending_key != 0 && pending_jump(list)) return;
    if (g_loop_count != 0 && --g_loop_count == 0) {
        const u32 wait = pbc_get_waite_time(list.wait);
        if (wait == kWaitForever) return;  // the list waits for keys
        if (wait != 0) {
            pbc_waite_time_req(1, wait);
            return;
        }
        if (list.timeout != kNoLink)
            (void)pbc_link_play(list.timeout);
        else
            pbc_random_choice();
        return;
    }
    // Replaying an item that ends at once without end would never let time
    // pass: the list waits for keys instead.
    if (g_loop_count == 0 && list.item <= 1) return;
    (void)pbc_play_item(list.item, 0);
}

void play_list_end(const PLAY_LIST& list) {
    const u32 wait = pbc_get_waite_time(list.wait);
    if (wait == kWaitForever) return;  // the list waits for keys
    if (wait != 0) {
        pbc_waite_time_req(1, wait);
        return;
    }
    if (++g_list_item < list.noi)
        (void)pbc_play_item(list.items[g_list_item], list.playingTime);
    else if (list.next != kNoLink)
        (void)pbc_link_play(list.next);
    else
        end_playback();
}

void list_item_end() {
    const u8 kind = g_play_kind;
    if (kind == KIND_FAST_RATE) back_to_normal_speed();
    if (kind == KIND_FAST_SKIP) {
        pbc_end_flag = 0;
        back_to_normal_speed();
        request_track(u8(g_track + 1));
    }
    if (kind == KIND_BACKWARD) {
        pbc_end_flag = 0;
        back_to_normal_speed();
        request_track(g_track);
        return;
    }
    if (kind == KIND_PAUSED || kind == KIND_SLOW) send_status(USR_EVENT_PLAYING);
    if (g_repeat_mode == REPEAT_TRACK) {
        pbc_end_flag = 0;
        if (g_track >= 2 && g_track <= 254)
            request_track(g_track);
        else
            replay_current_item();
        return;
    }
    g_play_kind = KIND_NORMAL;
    pbc_mode = MODE_LIST_END;
    // This end is handled: an item 0 or 1 played next must post its own.
    pbc_end_flag = 0;
    PLAY_LIST play;
    SELECT_LIST select;
    switch (pbc_current_list(play, select)) {
        case kSelectListType:
            selection_list_end(select);
            break;
        case kPlayListType:
            play_list_end(play);
            break;
        default:
            break;
    }
}

void track_end() {
    // The new range's request sets normal play: the trick play's kind and
    // speed are taken before it.
    const u8 kind = g_play_kind;
    const u32 speed = ulPlaySpeed;
    if (g_repeat_mode == REPEAT_AB) {
        pbc_fe_playcd_req(0, 0, 0, a_msf, b_msf);
    } else {
        u8 track = cd_next_tno_get();
        if (track == kNoTrack) {
            end_playback();
            pbc_end_flag = 0;
            return;
        }
        // Never back onto the disc's file-system track.
        if (kind == KIND_BACKWARD && track > first_video_track()) --track;
        pbc_mode = MODE_PLAYING;
        g_track = track;
        g_time = 0;
        (void)pbc_track_play(track, 0);
    }
    // The trick play goes on in the new range.
    if (kind == KIND_FAST_RATE || kind == KIND_FAST_SKIP || kind == KIND_BACKWARD)
        (void)post_message(VCD_MSG_KEY, kind == KIND_BACKWARD ? KEY_BACKWARD : KEY_FORWARD, speed, 0,
                           OS_NO_WAIT);
    pbc_end_flag = 0;
}

}  // namespace

void pbc_play_end() {
    if (g_play_kind == KIND_HALTED) {
        pbc_play_end_msg = 1;  // the halted play key takes it up
        return;
    }
    if (A_B_count == 1) {
        A_B_count = 0;
        g_repeat_mode = REPEAT_OFF;
        send_status(USR_EVENT_REPEAT, 0);
    }
    const u8 mode = pbc_mode;
    if (mode != MODE_PLAYING && mode != MODE_LIST_END && mode != MODE_HALTED) {
        pbc_end_flag = 0;
        return;
    }
    // Playback control on a disc without a PSD (a Super Video CD is switched
    // on whatever it holds) has no list to go on with: its tracks follow in
    // order instead of the play stopping after the first.
    const u8 before = g_track;
    chapter_reported = false;
    if (pbc_in_force() && g_repeat_mode != REPEAT_AB)
        list_item_end();
    else
        track_end();
    // Moving on to another track by itself is a chapter change as a next
    // key's is: a host that shows the track would otherwise keep the old one.
    const u8 after = g_track;
    if (after != before && after != kNoTrack && !chapter_reported)
        send_status(USR_EVENT_CHAPTER_CHANGE, 0, after - 1u);
}

}  // namespace vcd
