// Starting a list of the PSD and its play items.
#include "core/vcd/pbc/pbc_lists_internal.h"
#include "os/os.h"
#include "util/log.h"

namespace vcd {

namespace {

// Play item numbers.
constexpr u16 kItemEndLast = 1;
constexpr u16 kItemTrackFirst = 2, kItemTrackLast = 99;
constexpr u16 kItemEntryFirst = 100, kItemEntryLast = 599;
constexpr u16 kItemSegmentFirst = 1000, kItemSegmentLast = 2979;

// The fixed part of a descriptor of this type; 0 for an unknown type.
u32 fixed_bytes(u8 type) {
    return type == kPlayListType ? kPlayListFixedBytes : type == kSelectListType ? kSelectListFixedBytes : 0;
}

// An empty first list moves on by itself, as the first link it has asks.
u32 empty_list_key(const PLAY_LIST& list) {
    if (list.next != kNoLink) return KEY_NEXT;
    if (list.prev != kNoLink) return KEY_PREVIOUS;
    if (list.ret != kNoLink) return KEY_RETURN;
    return KEY_STOP;
}

}  // namespace

u32 pbc_list_play(u32 byte_offset) {
    u8* descriptor = psd_at(byte_offset);
    u8 type = descriptor ? *descriptor : 0;
    if (fixed_bytes(type) != 0 && psd_bytes_left(descriptor) < fixed_bytes(type)) {
        AppLog("pbc_list_play: the list at byte %u ends beyond the PSD", unsigned(byte_offset));
        type = 0;
    } else if (!descriptor) {
        AppLog("pbc_list_play: the list at byte %u lies outside the PSD", unsigned(byte_offset));
    }
    if ((type == kPlayListType || type == kSelectListType) && ++g_lists_unplayed > kLotEntries) {
        AppLog("pbc_list_play: %u lists started and none played anything", unsigned(g_lists_unplayed));
        type = 0;
    }
    if (type != kPlayListType && type != kSelectListType) {
        g_current_psd = g_psd_addr;
        logo_display();
        pbc_stop_com();
        send_status(USR_EVENT_STOPPED, 2);
        pbc_waite_time_req(0, 0);
        return 0;
    }
    g_previous_psd = g_current_psd;
    g_current_psd = descriptor;
    const u16 result = type == kPlayListType ? pbc_play_list() : pbc_selection_list();
    if (result != 0) g_current_psd = g_previous_psd;
    return 0;
}

u16 pbc_play_list() {
    PLAY_LIST list;
    if (pbcParsePlayList(&list, g_current_psd) != 0) return 0xFFFF;
    if (g_scene == 1 && list.noi == 0) {
        // The empty list stays current, so that the key takes its own link:
        // going back to the list before would lead here again.
        pbc_mode = MODE_LIST_END;
        (void)post_key(empty_list_key(list));
        return 0;
    }
    g_list_item = 0;
    pbc_apause_tim = pbc_get_waite_time(list.autoWait);
    // An empty list met later plays as item 0: it ends at once, and its wait
    // and next link apply.
    const u16 result = pbc_play_item(list.noi == 0 ? 0 : list.items[0], list.playingTime);
    g_scene = list.lid;
    return result;
}

u16 pbc_selection_list() {
    SELECT_LIST list;
    if (pbcParseSelectList(&list, g_current_psd) != 0) return 0xFFFF;
    g_loop_count = list.loop & 0x7F;
    g_pending_key = 0;
    pbc_apause_tim = 0;
    const u16 result = pbc_play_item(list.item, 0);
    g_scene = list.lid;
    return result;
}

u16 pbc_play_item(u16 item, u16 playing_time) {
    cdda_track = 0;
    if (item <= kItemEndLast) {
        if (pbc_end_flag == 0) {
            pbc_mode = MODE_PLAYING;
            (void)post_message(VCD_MSG_PLAY_END, 0, 0, 0, OS_NO_WAIT);
            pbc_end_flag = 1;
        }
        return 0;
    }
    if (item >= kItemTrackFirst && item <= kItemTrackLast) {
        g_track = u8(item);
        return pbc_track_play(item, playing_time);
    }
    if (item >= kItemEntryFirst && item <= kItemEntryLast) return pbc_entry_play(item - 99, playing_time);
    if (item >= kItemSegmentFirst && item <= kItemSegmentLast) return pbc_seg_play(item - 999);
    return 0xFFFF;
}

void pbc_random_choice() {
    PLAY_LIST play;
    SELECT_LIST select;
    if (pbc_current_list(play, select) != kSelectListType || select.nos == 0) return;
    u32 index = 0;
    if (select.nos > 1) {
        const u8 drawn = com_random_get(select.nos);
        if (drawn == 0 || drawn > select.nos) return;
        index = drawn - 1u;
    }
    if (select.ofs[index] != kNoLink) (void)pbc_link_play(select.ofs[index]);
}

}  // namespace vcd
