// The program-chain readers over arbitrary PGCI bytes placed directly in the
// navigator's window, then the last-cell test over every cell they loaded.
//
// Input: two bytes (big-endian) give the PGCI's byte within the window and
// the high bit of the first turns the "MISAUTHORED" 16 rule on; the rest is
// the window, at most ten sectors.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/ifo/dvd_pgci_window.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_sector_buffer.h"
#include "quiet_log.h"
#include "util/env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 2) return 0;
    const bool misauthored = data[0] & 0x80;
    const u32 base = (u32{data[0]} << 8 | data[1]) & 0x7FFF;
    const u32 window = static_cast<u32>(std::min<size_t>(size - 2, kPgciWindowSectors * kDvdSectorBytes));
    std::memcpy(lbuf, data + 2, window);
    set_pgci_window_bytes(window);
    (void)(misauthored ? EnvSet("MISAUTHORED", "16") : EnvUnset("MISAUTHORED"));
    if (parse_pgci_at(base) == 0) {
        sprm[3] = static_cast<u16>(1 + base % 9);
        for (u32 cell = 1; cell <= pgc_gi.number_of_cells; ++cell) {
            u32 no_neighbour = 0, last = 0;
            is_last_cell(cell, &no_neighbour, &last);
        }
    }
    set_pgci_window_bytes(0);
    return 0;
}
