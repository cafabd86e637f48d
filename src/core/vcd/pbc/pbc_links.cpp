// The links of the current list and the default selection.
#include "core/vcd/pbc/pbc_lists_internal.h"

namespace vcd {

namespace {

// Answers which list the current one links to, and which selection applies by default. The current
// descriptor is parsed again for each question, so a change of g_current_psd takes effect at once.
// Without a usable list the link queries give kNoLink; a default tied to the entry point is
// resolved from pbc_play_time.
enum class Link { Next, Prev, Return };

u16 current_link(Link which) {
    PLAY_LIST play;
    SELECT_LIST select;
    switch (pbc_current_list(play, select)) {
        case kPlayListType:
            return which == Link::Next ? play.next : which == Link::Prev ? play.prev : play.ret;
        case kSelectListType:
            return which == Link::Next ? select.next : which == Link::Prev ? select.prev : select.ret;
        default:
            return kNoLink;
    }
}

// Default offsets that ask for the selection of the playing entry point.
constexpr u16 kDefaultByEntry1 = 0xFFFD;
constexpr u16 kDefaultByEntry2 = 0xFFFE;

}  // namespace

u16 pbc_next_check() { return current_link(Link::Next); }
u16 pbc_prev_check() { return current_link(Link::Prev); }
u16 pbc_ret_check() { return current_link(Link::Return); }

u16 pbc_default_check() {
    PLAY_LIST play;
    SELECT_LIST select;
    if (pbc_current_list(play, select) != kSelectListType) return kNoLink;
    if (select.def != kDefaultByEntry1 && select.def != kDefaultByEntry2) return select.def;
    const u16 index = pbc_get_selection_no();
    // The 0xFFFF for "no matching entry" fails this bound too, as nos is a single byte.
    return index < select.nos ? select.ofs[index] : kNoLink;
}

u8 pbc_loop_jump_chk() {
    PLAY_LIST play;
    SELECT_LIST select;
    return pbc_current_list(play, select) == kSelectListType && (select.loop & 0x80) ? 0xFF : 0;
}

u16 pbc_get_selection_no() {
    const u32 time = pbc_play_time.load();
    const u8 track = u8(time >> 24);
    const u32 position = time & 0xFFFFFF;
    u16 first = 1;
    while (entry_record(first) && entry_record(first)[0] != track) ++first;
    if (!entry_record(first)) return 0xFFFF;  // no entries, or none on the playing track
    u16 index = 0;
    // Counts the later entries of the track already reached: entries at 00:10, 01:00 and 03:00
    // with the position at 02:00 give 1.
    while (const u8* next = entry_record(u16(first + 1 + index))) {
        if (next[0] != track || combine_msf(next + 1) > position) break;
        ++index;
    }
    return index;
}

}  // namespace vcd
