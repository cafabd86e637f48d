// The Video CD PSD's lists with arbitrary bytes: every byte position parsed
// as a play list and a selection list and taken as the current list for
// the link checks and the default selection. The PSD lies in a buffer of
// exactly the input's size, so a read beyond the PSD as read is an overflow
// the sanitizer sees. The ENTRIES image gets the input's first bytes too, so
// that the default by entry point walks records of every shape.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/vcd/pbc/pbc.h"
#include "quiet_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size == 0 || size > vcd::kPsdBytes) return 0;
    std::vector<u8> psd(data, data + size);
    vcd::g_psd_addr = psd.data();
    vcd::g_psd_read = u32(size);
    std::memset(vcd::g_entry_vcd, 0, sizeof vcd::g_entry_vcd);
    std::memcpy(vcd::g_entry_vcd + vcd::ENTRIES_COUNT, data, std::min<size_t>(size, vcd::kImageBytes - 10));
    vcd::pbc_play_time =
        size >= 4 ? u32(data[0]) << 24 | u32(data[1]) << 16 | u32(data[2]) << 8 | data[3] : 0;
    for (size_t at = 0; at < size; ++at) {
        vcd::PLAY_LIST play;
        vcd::SELECT_LIST select;
        if (vcd::pbcParsePlayList(&play, psd.data() + at) == 0 && play.noi > vcd::kPlayListItems)
            __builtin_trap();
        if (vcd::pbcParseSelectList(&select, psd.data() + at) == 0 && select.nos > vcd::kSelections)
            __builtin_trap();
        vcd::g_current_psd = psd.data() + at;
        (void)vcd::pbc_next_check();
        (void)vcd::pbc_prev_check();
        (void)vcd::pbc_ret_check();
        (void)vcd::pbc_default_check();
        (void)vcd::pbc_loop_jump_chk();
    }
    vcd::g_current_psd = nullptr;
    vcd::g_psd_addr = nullptr;
    vcd::g_psd_read = 0;
    return 0;
}
