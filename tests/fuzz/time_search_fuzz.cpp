// Playing dvd.iso's title 1 from a time, with the input's bytes in place of
// sectors of the title's VOBs: the time map's entry is read from the disc,
// then the NAV packs found there (their cell times, VOBU search tables and
// angle addresses) lead the search on. The disc is a copy of the image in a
// scratch folder, its sectors written over for each input and put back
// after it.
//
// Input: byte 0 the time in seconds (mod 6: 4 and 5 lie past the title's
// end), byte 1 the angle register, bytes 2-3 the first sector written over
// (counted from the title VOBs' first sector, mod the VOBs' length), then the
// sectors' bytes.
//
// The search ends (every step is bounded), a refusal leaves the cell as it
// was, and a time the title holds plays a cell of the PGC; the time map's
// entries are read only for a map and entry the title set's table has.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/readdir/readdir.h"
#include "core/dvd/startup/nav_startup.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/vm/dvd_regs.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "quiet_log.h"
#include "scratch_folder.h"
#include "sys/sys.h"

namespace fs = std::filesystem;

namespace {

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

constexpr u32 kSector = 2048;
constexpr std::size_t kMostSectors = 8;

struct Rig {
    int image = -1;
    u32 vobs = 0;         // the title VOBs' first sector
    u32 vobSectors = 0;   // and their length
    u32 cells = 0;
    Rig() {
        const std::string& root = fuzz::ScratchFolder("time_search_fuzz");
        SysSetRootDir(root.c_str());
        const std::string copy = root + "/dvd.iso";
        fs::copy_file(std::string(METANAV_FIXTURES_DIR) + "/dvd.iso", copy);
        image = ::open(copy.c_str(), O_RDWR | O_CLOEXEC);
        DriveSetTimings(0, 0, 0);
        tLoader = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
        if (image < 0 || !tLoader || LoaderStart(tLoader) != LOADER_SUCCESS) __builtin_trap();
        nav_state = NAV_STATE_IDLE;
        disc_type = 4;
        if (DriveInsertDisc(copy.c_str()) != DRIVE_OK || init_nav() != 4) __builtin_trap();
        pgc_domain = DOMAIN_TITLE;
        next_vtsn = 1;
        next_vts_sa = vts_file[0].ifoLba;
        u16 pgcn = 1;
        if (get_vtsi_ifo(next_vts_sa) != 0 || parse_pgci(&pgcn) != 0) __builtin_trap();
        vobs = next_vts_sa + vtsi_mat.vtstt_vobs;
        vobSectors = vtsi_mat.vts_last_sector + 1 - vtsi_mat.vtstt_vobs - (vtsi_mat.vtsi_last_sector + 1);
        cells = pgc_gi.number_of_cells;
        if (cells == 0 || vobSectors == 0) __builtin_trap();
    }
};

void Write(int fd, u64 at, const std::vector<u8>& bytes) {
    if (::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)) != static_cast<ssize_t>(bytes.size()))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    static Rig rig;
    if (size < 4) return 0;
    const u32 seconds = data[0] % 6;
    const u32 first = static_cast<u32>(data[2] << 8 | data[3]) % rig.vobSectors;
    const std::size_t bytes = std::min<std::size_t>(
        {size - 4, kMostSectors * kSector, std::size_t{rig.vobSectors - first} * kSector});
    const u64 at = u64{rig.vobs + first} * kSector;
    std::vector<u8> kept(bytes);
    if (bytes && ::pread(rig.image, kept.data(), bytes, static_cast<off_t>(at)) != static_cast<ssize_t>(bytes))
        __builtin_trap();
    Write(rig.image, at, std::vector<u8>(data + 4, data + 4 + bytes));

    // The title playing its first cell at normal speed. The PGC is parsed
    // again: the time map's read below takes the sector buffer it lies in.
    pgc_domain = DOMAIN_TITLE;
    u16 pgcn = 1;
    Check(parse_pgci(&pgcn) == 0 && pgc_gi.number_of_cells == rig.cells);
    nav_state = NAV_STATE_PLAY;
    player_state = PLAYER_STATE_NORMAL;
    next_pgcn = 1;
    next_cell = 1;
    next_pgn = 1;
    angle_cell_start = 0;
    sprm[3] = data[1];
    sprm[4] = sprm[5] = sprm[7] = 1;
    time_search(seconds);
    Check(next_cell >= 1 && next_cell <= rig.cells);
    if (seconds >= 4) Check(next_cell == 1);  // the title is 4 s long: refused

    // The time map read directly: an entry past the map or a map past the
    // table is refused before any sector is read.
    u32 sector = 0, following = 0;
    const u32 map = data[1] & 3, entry = data[0];
    const bool read = get_tmap_entry(&sector, &following, map, entry, next_vts_sa) == 0;
    if (read) Check(map < vts_tmapti.number_of_tmaps && entry <= vts_tmap[map].number_of_entries);

    if (bytes) Write(rig.image, at, kept);
    return 0;
}
