#include "core/dvd/ifo/dvd_pgci.h"

#include <algorithm>
#include <cstring>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/ifo/dvd_pgci_window.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_sector_buffer.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/startup/nav_startup.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/readdir/readdir.h"
#include "core/dvd/trickmode/trickmode.h"
#include "dr/dr_base/dr.h"
#include "drive/loader.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

PGC_GI pgc_gi;
u8 pgc_pgmap[kMaxPrograms];
PGC_CMDTI pgc_cmdti;
u8 pre_cmd_buff[kMaxCommands][kCommandBytes];
u8 post_cmd_buff[kMaxCommands][kCommandBytes];
u8 c_cmd_buff[kMaxCommands][kCommandBytes];
C_PBI c_pbi[kMaxCells];
C_POSI c_posi[kMaxCells];
std::atomic<u16> playback_mode{0};
u8 pg_repeat_count;
u32 last_sector_address;
u32 last_start_address;
u8 parental_prohibit;
u16 country_index;
u16 lang_index;

namespace {

constexpr u32 kWindowBytes = kPgciWindowSectors * kDvdSectorBytes;
constexpr u8 kReadAbort = 255;
constexpr u32 kSprmParental = 13;

u32 window_bytes = 0;

// Where a PGC lies: the IFO sector of its window, the same sector of the
// backup file (0 none) and the PGCI's byte within the window.
struct PgcPlace {
    u32 sector;
    u32 backup;
    u32 offset;
};

// The loaded records, kept aside so that a malformed PGC leaves the one
// loaded before it in force.
struct LoadedPgc {
    PGC_GI gi;
    u8 pgmap[kMaxPrograms];
    PGC_CMDTI cmdti;
    u8 pre[kMaxCommands][kCommandBytes];
    u8 post[kMaxCommands][kCommandBytes];
    u8 cell[kMaxCommands][kCommandBytes];
    C_PBI pbi[kMaxCells];
    C_POSI posi[kMaxCells];
};
LoadedPgc saved;

template <class T>
void copy(T& to, const T& from) {
    std::memcpy(&to, &from, sizeof to);
}

void save_loaded() {
    copy(saved.gi, pgc_gi);
    copy(saved.pgmap, pgc_pgmap);
    copy(saved.cmdti, pgc_cmdti);
    copy(saved.pre, pre_cmd_buff);
    copy(saved.post, post_cmd_buff);
    copy(saved.cell, c_cmd_buff);
    copy(saved.pbi, c_pbi);
    copy(saved.posi, c_posi);
}

void restore_loaded() {
    copy(pgc_gi, saved.gi);
    copy(pgc_pgmap, saved.pgmap);
    copy(pgc_cmdti, saved.cmdti);
    copy(pre_cmd_buff, saved.pre);
    copy(post_cmd_buff, saved.post);
    copy(c_cmd_buff, saved.cell);
    copy(c_pbi, saved.pbi);
    copy(c_posi, saved.posi);
}

bool sector_of(u32 file_start, u32 table_sector, u64 byte, u32* sector) {
    const u64 at = static_cast<u64>(file_start) + table_sector + byte / kDvdSectorBytes;
    if (at > 0xFFFFFFFFu) return false;
    *sector = static_cast<u32>(at);
    return true;
}

// The backup's first sector of the loaded title set, when its tables came
// from the IFO: a PGC of a title set loaded from its backup is read from the
// backup alone, so its bytes never come from the copy that was refused.
u32 title_set_backup() {
    const u32 loaded = vtsi_tables_lba;
    if (loaded == 0) return 0;
    for (const VTS_FILE_STRUCT& file : vts_file) {
        if (file.bupLba == loaded) return 0;
        if (file.ifoLba == loaded) return file.bupLba;
    }
    return 0;
}

// The same of the video manager.
u32 video_manager_backup() { return vmgi_tables_lba == video_ts.ifoLba ? video_ts.bupLba : 0; }

// The menu PGC `pgcn` of language unit `lang_index` of a PGCI unit table.
bool place_menu(u16 pgcn, const PGCI_UTI& uti, const LU_SRP* lu_srp, const LUI* lui, PGCI_SRP* const* srp,
                u32 ifo_start, u32 bup_start, u32 table_sector, PgcPlace* place) {
    const u32 units = std::min<u32>(uti.number_of_lang_units, kMaxLangUnits);
    if (lang_index >= units || !srp[lang_index] || pgcn < 1 || pgcn > lui[lang_index].number_of_pgcs)
        return false;
    const u64 byte = static_cast<u64>(srp[lang_index][pgcn - 1].start_byte) + lu_srp[lang_index].start_byte;
    place->offset = static_cast<u32>(byte % kDvdSectorBytes);
    place->backup = 0;
    if (bup_start) sector_of(bup_start, table_sector, byte, &place->backup);
    return sector_of(ifo_start, table_sector, byte, &place->sector);
}

bool place_pgc(u16 pgcn, PgcPlace* place) {
    switch (pgc_domain) {
        case DOMAIN_FIRST_PLAY:
            *place = {vmgi_tables_lba, video_manager_backup(), vmgi_mat.first_play_pgc};
            return vmgi_mat.first_play_pgc != 0 && vmgi_tables_lba != 0;
        case DOMAIN_VMG_MENU:
            return vmgi_tables_lba != 0 &&
                   place_menu(pgcn, vmgm_pgci_uti, vmgm_lu_srp, vmgm_lui, vmgm_pgci_srp, vmgi_tables_lba,
                              video_manager_backup(), vmgi_mat.vmgm_pgci_ut, place);
        case DOMAIN_VTS_MENU:
            return vtsi_tables_lba != 0 &&
                   place_menu(pgcn, vtsm_pgci_uti, vtsm_lu_srp, vtsm_lui, vtsm_pgci_srp, vtsi_tables_lba,
                              title_set_backup(), vtsi_mat.vtsm_pgci_ut, place);
        case DOMAIN_TITLE: {
            if (!vts_pgci_srp || vtsi_tables_lba == 0 || pgcn < 1 || pgcn > vts_pgciti.number_of_pgcs)
                return false;
            const u32 byte = vts_pgci_srp[pgcn - 1].start_byte;
            place->offset = byte % kDvdSectorBytes;
            place->backup = 0;
            if (const u32 bup = title_set_backup()) sector_of(bup, vtsi_mat.vts_pgcit, byte, &place->backup);
            return sector_of(vtsi_tables_lba, vtsi_mat.vts_pgcit, byte, &place->sector);
        }
        default:
            return false;
    }
}

int read_window(u32 sector) {
    sbuf = lbuf;
    return LoaderSectorRead(tLoader, sector, lbuf, kPgciWindowSectors);
}

// A drive that cannot read at all (no loader, the disc gone or changing)
// would fail the backup's read too: the load ends at once.
bool drive_gone(int code) { return code == LOADER_NULL_PTR || code == LOADER_NOT_READY; }

// The load's status of a failed read: 255 when the drive is gone, otherwise
// the drive's code made positive (1-7).
int read_status(int code) { return drive_gone(code) ? kReadAbort : -code; }

// 0 once the window holds `place`'s sector (or its backup's).
int load_window(const PgcPlace& place, bool* was_there) {
    *was_there = place.sector == last_sector_address && window_bytes != 0;
    if (*was_there) return 0;
    // Until a read succeeds the window holds nothing this module trusts.
    last_sector_address = 0;
    window_bytes = 0;
    int code = read_window(place.sector);
    u32 loaded = place.sector;
    if (code != LOADER_SUCCESS) {
        if (drive_gone(code) || !place.backup) return read_status(code);
        code = read_window(place.backup);
        if (code != LOADER_SUCCESS) return read_status(code);
        loaded = place.backup;
    }
    last_sector_address = loaded;
    window_bytes = kWindowBytes;
    return 0;
}

int parse_parts(u32 base) {
    if (int r = parse_pgci_gi(base)) return r;
    if (int r = parse_pgc_cmdti(pgc_gi.cmd_table_offset, base)) return r;
    if (int r = parse_pgc_pgmap(pgc_gi.program_map_offset, base)) return r;
    if (int r = parse_c_pbi(pgc_gi.cell_playback_offset, base)) return r;
    if (int r = parse_c_posit(pgc_gi.cell_position_offset, base)) return r;
    // Cells without a playback table would be played from sector 0.
    if (pgc_gi.number_of_cells && !pgc_gi.cell_playback_offset) {
        AppLog("%s: %u cells without a cell playback table", kPgciLogPath, pgc_gi.number_of_cells);
        return kPgciMalformed;
    }
    drop_duplicate_last_cell();
    clear_dangling_numbers();
    return 0;
}

void send_status(u32 type, uintptr_t p1, int line) {
    if (UsrSendStatusEvent(type, p1, 0, 0) != 0)
        AppLog("\nUsrEventHandler FAILURE, %s, %d\n\n", kPgciLogPath, line);
}

void stop_for_parental() {
    if (nv_pck_ready == 0) nv_pck_ready = 1;
    nav_state = NAV_STATE_STOPPED;
    player_state = PLAYER_STATE_STOPPED;
    pgc_domain = DOMAIN_FIRST_PLAY;
    if (DRStop(tDR) != 0) AppLog("%s: DRStop failed", kPgciLogPath);
    logo_display();
    send_status(USR_EVENT_PARENTAL_REFUSED, 0, __LINE__);
    send_status(USR_EVENT_STOPPED, 1, __LINE__);
}

}  // namespace

std::span<const u8> pgci_window() { return {lbuf, window_bytes}; }
void set_pgci_window_bytes(u32 bytes) { window_bytes = std::min<u32>(bytes, kLbufBytes); }

void forget_pgci_window() {
    last_sector_address = 0;
    last_start_address = kNoStart;
    window_bytes = 0;
}

int parse_pgci_at(u32 base) {
    {
        // The host's play-time query reads the PGC's times and cell table on
        // its own thread while this task replaces them.
        const TimeDisplayLock lock;
        save_loaded();
        last_start_address = base;
        if (int r = parse_parts(base)) {
            restore_loaded();
            last_start_address = kNoStart;
            return r;
        }
    }
    update_playback_mode();
    return 0;
}

int parse_pgci(u16* pgcn) {
    if (!pgcn) return kPgciMalformed;
    if (sprm[kSprmParental] != kParentalOff && check_parental(pgcn) == kParentalRefused) {
        stop_for_parental();
        return kParentalRefused;
    }
    PgcPlace place{};
    if (!place_pgc(*pgcn, &place)) {
        AppLog("%s: no PGC %u in domain %u", kPgciLogPath, *pgcn, static_cast<u32>(pgc_domain));
        return kPgciMalformed;
    }
    bool was_there = false;
    if (int status = load_window(place, &was_there)) return status;
    if (was_there && place.offset == last_start_address) {
        update_playback_mode();
        return 0;
    }
    return parse_pgci_at(place.offset);
}

int parse_fp_pgci() {
    if (!vmgi_mat.first_play_pgc) return 0;
    // Read from the copy the video manager is being loaded from, without the
    // other copy's sectors: a failure here makes that copy unusable.
    const PgcPlace place{vmgi_tables_lba, 0, vmgi_mat.first_play_pgc};
    bool was_there = false;
    int r = 0;
    if (vmgi_tables_lba == 0 || load_window(place, &was_there) != 0 || parse_pgci_at(place.offset) != 0) {
        AppLog("%s: the first-play PGC could not be loaded", kPgciLogPath);
        r = 1;
    }
    // The VMGI reader goes on to fill the window with its own tables.
    forget_pgci_window();
    return r;
}

void update_playback_mode() {
    const u8 mode = pgc_gi.playback_mode;
    if (mode == 0) {
        playback_mode = 0;
        return;
    }
    playback_mode = mode & 0x80 ? 2 : 1;
    pg_repeat_count = mode & 0x7F;
}
