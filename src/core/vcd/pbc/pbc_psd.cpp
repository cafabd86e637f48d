// The PSD's play and selection lists read from the buffer: every read stays
// within the PSD as read, so a damaged list offset or count cannot reach
// past it.
#include <algorithm>
#include <cstdint>
#include <span>

#include "core/vcd/pbc/pbc_lists_internal.h"
#include "util/byte_reader.h"

namespace vcd {

namespace {

// Parses list descriptors straight from the PSD buffer, with psd_extent as the one limit that the
// other functions build on. Each parser asks psd_bytes_left how much remains, refuses a descriptor
// whose fixed part does not fit, and lets read_table fill the offsets that may be cut short.
// pbc_current_list chooses the parser by the type byte at g_current_psd.
u32 psd_extent() { return g_psd_addr ? std::min(g_psd_read.load(), kPsdBytes) : 0; }

// A table of big-endian words as far as the PSD goes; the rest reads as no link.
template <std::size_t N>
void read_table(ByteReader& in, u16 (&table)[N]) {
    // The table is filled whatever the list's count says, so only entries below noi or nos belong
    // to the list. With 5 bytes left, two words are read and the rest become kNoLink.
    for (u16& entry : table) entry = in.left() >= 2 ? in.be16() : kNoLink;
}

}  // namespace

u32 psd_bytes_left(const u8* at) {
    const u32 extent = psd_extent();
    if (!at || extent == 0) return 0;
    const auto start = reinterpret_cast<uintptr_t>(g_psd_addr);
    const auto here = reinterpret_cast<uintptr_t>(at);
    // The order matters: the unsigned difference would wrap for a pointer below the start. With an
    // extent of 100, offset 90 leaves 10 bytes and offset 100 is outside.
    if (here < start || here - start >= extent) return 0;
    return u32(extent - (here - start));
}

u8* psd_at(u32 byte_offset) { return byte_offset < psd_extent() ? g_psd_addr + byte_offset : nullptr; }

u8 pbcParsePlayList(PLAY_LIST* list, const u8* descriptor) {
    const u32 left = psd_bytes_left(descriptor);
    // On refusal *list keeps its old content, so the result must be looked at first.
    if (left < kPlayListFixedBytes) return 0xFF;
    ByteReader in(std::span<const u8>(descriptor, left));
    PLAY_LIST fresh{};
    fresh.type = in.be8();
    fresh.noi = std::min<u8>(in.be8(), kPlayListItems);
    fresh.lid = in.be16();
    fresh.prev = in.be16();
    fresh.next = in.be16();
    fresh.ret = in.be16();
    fresh.playingTime = in.be16();
    fresh.wait = in.be8();
    fresh.autoWait = in.be8();
    read_table(in, fresh.items);
    *list = fresh;
    return 0;
}

u8 pbcParseSelectList(SELECT_LIST* list, const u8* descriptor) {
    const u32 left = psd_bytes_left(descriptor);
    if (left < kSelectListFixedBytes) return 0xFF;
    ByteReader in(std::span<const u8>(descriptor, left));
    SELECT_LIST fresh{};
    fresh.type = in.be8();
    fresh.flags = in.be8();
    // pbc_default_check and pbc_random_choice index ofs with nos as their only bound, so they rely
    // on this cap.
    fresh.nos = std::min<u8>(in.be8(), kSelections);
    fresh.bsn = in.be8();
    fresh.lid = in.be16();
    fresh.prev = in.be16();
    fresh.next = in.be16();
    fresh.ret = in.be16();
    fresh.def = in.be16();
    fresh.timeout = in.be16();
    fresh.wait = in.be8();
    fresh.loop = in.be8();
    fresh.item = in.be16();
    read_table(in, fresh.ofs);
    *list = fresh;
    return 0;
}

u8 pbc_current_list(PLAY_LIST& play, SELECT_LIST& select) {
    // Must precede the read of the type byte: it also catches a null pointer.
    if (psd_bytes_left(g_current_psd) == 0) return 0;
    switch (*g_current_psd) {
        case kPlayListType:
            return pbcParsePlayList(&play, g_current_psd) == 0 ? kPlayListType : 0;
        case kSelectListType:
            return pbcParseSelectList(&select, g_current_psd) == 0 ? kSelectListType : 0;
        default:
            return 0;
    }
}

}  // namespace vcd
