// The host-order fields of the INFO and ENTRIES images and the LOT, as the
// loaders left them.
#include <cstring>

#include "core/vcd/disc/vcd_con.h"

namespace vcd {

namespace {

template <class T>
T Native(const u8* at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

}  // namespace

u16 info_version() { return Native<u16>(g_info_vcd + INFO_VERSION); }
void info_set_version(u16 version) { std::memcpy(g_info_vcd + INFO_VERSION, &version, sizeof version); }
u32 info_psd_size() { return Native<u32>(g_info_vcd + INFO_PSD_SIZE); }
u16 info_max_list_id() { return Native<u16>(g_info_vcd + INFO_MAX_LIST_ID); }
u16 info_max_segment() { return Native<u16>(g_info_vcd + INFO_MAX_SEGMENT); }
u8 info_offset_multiplier() { return g_info_vcd[INFO_OFFSET_MULTIPLIER]; }

u16 entry_count() { return Native<u16>(g_entry_vcd + ENTRIES_COUNT); }

const u8* entry_record(u16 entry) {
    if (entry == 0 || entry > entry_count() || entry > kMaxEntries) return nullptr;
    return g_entry_vcd + ENTRIES_FIRST + ENTRIES_RECORD_BYTES * (entry - 1u);
}

// The LOT's first word is reserved: the discs hold list ID n at entry n, as
// vcd-info reads them; entry n - 1 would start the list before the one asked.
u16 lot_offset(u16 lid) {
    if (!g_lot_addr || lid == 0 || lid > info_max_list_id() || lid >= kLotEntries) return 0xFFFF;
    return Native<u16>(g_lot_addr + 2u * lid);
}

}  // namespace vcd
