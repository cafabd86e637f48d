// One time-map entry of the loaded title set, read from the disc on demand.
#include <span>

#include "core/dvd/ifo/dvd_pgci_window.h"
#include "core/dvd/ifo/dvd_sector_buffer.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/readdir/readdir.h"
#include "drive/loader.h"
#include "util/byte_reader.h"

namespace {

constexpr u32 kMaxTmapEntries = 2048;
// Top bit of an entry; it is cleared from both results, leaving a 31-bit sector number.
constexpr u32 kDiscontinuity = 0x80000000u;

}  // namespace

int get_tmap_entry(u32* sector, u32* next_sector, u32 map_index, u32 entry, u32 vts_lba) {
    const u32 map = map_index & 0xFFFF;
    if (!sector || !next_sector || map >= vts_tmapti.number_of_tmaps || vtsi_mat.vts_tmapt == 0) return 1;
    const u32 n = vts_tmap[map].number_of_entries;
    if (n == 0 || entry > n || n > kMaxTmapEntries) return 1;
    // An entry equal to the count is answered with the last entry.
    if (entry == n) entry = n - 1;
    // The entries follow a 4-byte map header: entry 3 lies 4 + 4 * 3 = 16 bytes after the map's
    // start.
    const u64 at = static_cast<u64>(vts_tmap_srp[map]) + 4 + 4 * static_cast<u64>(entry);
    const u64 lba = static_cast<u64>(vts_lba) + vtsi_mat.vts_tmapt + at / kDvdSectorBytes;
    if (lba > 0xFFFFFFFFu) return 1;
    forget_pgci_window();
    sbuf = lbuf;
    // Two sectors are read because the pair may straddle a boundary: at offset 2044 the second
    // value starts the next sector.
    if (LoaderSectorRead(tLoader, static_cast<u32>(lba), lbuf, 2) != LOADER_SUCCESS) return 1;
    ByteReader in(std::span<const u8>(lbuf, 2 * kDvdSectorBytes));
    in.seek(at % kDvdSectorBytes);
    const u32 first = in.be32();
    const u32 following = in.be32();
    if (!in.ok()) return 1;
    *sector = first & ~kDiscontinuity;
    *next_sector = following & ~kDiscontinuity;
    return 0;
}
