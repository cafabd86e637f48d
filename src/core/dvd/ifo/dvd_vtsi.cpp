// The loaded title set (VTS_nn_0.IFO): its management table, the load of all
// its tables in order, and the load with the fall-back to the file table's
// IFO and backup.
#include "core/dvd/ifo/dvd_vtsi.h"

#include <cstring>

#include "core/dvd/ifo/dvd_ifo_window.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/ifo/dvd_pgci_ut.h"
#include "core/dvd/ifo/dvd_pgci_window.h"
#include "core/dvd/ifo/dvd_sector_buffer.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/readdir/readdir.h"
#include "drive/loader.h"
#include "os/os.h"
#include "util/log.h"

VTSI_MAT vtsi_mat;

namespace {

constexpr char kVtsIdentifier[12] = {'D', 'V', 'D', 'V', 'I', 'D', 'E', 'O', '-', 'V', 'T', 'S'};
constexpr u32 kIdentifierReads = 7;

// Up to the last field kept: the multichannel attributes of the eight audio streams.
constexpr u32 kVtsiMatReadBytes = 0x3D8;

const PgciUnitTable kVtsmUnits{"Parse_VTSM_PGCI_UT", "vtsm_lu_n", false,        vtsm_pgci_uti,
                               vtsm_lu_srp,          vtsm_lui,    vtsm_pgci_srp};

// The title set whose IFO or backup starts at `lba`, 0 when none.
u32 title_set_at(u32 lba) {
    for (u32 i = 0; i < kVtsFiles; ++i)
        if (vts_file[i].ifoLba == lba || vts_file[i].bupLba == lba) return i + 1;
    return 0;
}

int fail(u32 line, const char* table) {
    AppLog("%s(), %u: FAiled to load %s\n", "get_vtsi_ifo", line, table);
    UnloadVTSI();
    return 1;
}

// A sub-picture stream's six attribute bytes, the menus' one and each title's
// alike: coding and language type, the language code and the code extension,
// each behind a byte of nobody's.
VTS_SUBP_ATTR read_subp_attr(ByteReader& in) {
    VTS_SUBP_ATTR s{};
    s.attr = in.be8();
    in.skip(1);
    s.lang_code = in.be16();
    in.skip(1);
    s.code_extension = in.be8();
    return s;
}

bool load_table(u32 vtsi_lba, u32 sector, u32 end_offset, int (*reader)(u32)) {
    return IfoOpenTable(vtsi_lba, sector, end_offset) && reader(0) == 0;
}

}  // namespace

int Parse_VTSI_MAT(u32 sector) {
    const u64 b = static_cast<u64>(sector) * 2048;
    VTSI_MAT m{};
    ByteReader in = TableSpan(b, kVtsiMatReadBytes);
    ReadMatHead(in, m.vts_identifier, m.vts_last_sector, m.vtsi_last_sector, m.version, m.vts_category);
    in.seek(0x80);
    m.vtsi_mat_last_byte = in.be32();
    in.seek(0xC0);
    m.vtsm_vobs = in.be32();
    u32* const starts[] = {&m.vtstt_vobs, &m.vts_ptt_srpt,    &m.vts_pgcit, &m.vtsm_pgci_ut,  &m.vts_tmapt,
                           &m.vtsm_c_adt, &m.vtsm_vobu_admap, &m.vts_c_adt, &m.vts_vobu_admap};
    for (u32* start : starts) *start = in.be32();
    in.seek(0x100);
    TakeBytes(in, m.vtsm_video_attr);
    TakeBytes(in, m.vtsm_audio_count);
    TakeBytes(in, m.vtsm_audio_attr);
    in.seek(0x154);
    TakeBytes(in, m.vtsm_subp_count);
    const VTS_SUBP_ATTR menu = read_subp_attr(in);
    m.vtsm_subp_attr = menu.attr;
    m.vtsm_subp_lang_code = menu.lang_code;
    m.vtsm_subp_code_extension = menu.code_extension;
    in.seek(0x200);
    TakeBytes(in, m.vts_video_attr);
    TakeBytes(in, m.vts_audio_count);
    for (VTS_AUDIO_ATTR& a : m.vts_audio_attr) {
        TakeBytes(in, a.attr);
        a.lang_code = in.be16();
        in.skip(1);
        a.code_extension = in.be8();
        in.skip(1);
        a.application_info = in.be8();
    }
    in.seek(0x254);
    TakeBytes(in, m.vts_subp_count);
    for (VTS_SUBP_ATTR& s : m.vts_subp_attr) s = read_subp_attr(in);
    in.seek(0x318);
    for (auto& attributes : m.vts_mu_audio_attr) TakeBytes(in, attributes);
    if (!in.ok()) return 1;
    if (m.vts_audio_count[1] > kMaxVtsAudio) {
        AppLog("Parse_VTSI_MAT: vts_audio_n=%u, clamping to %u", m.vts_audio_count[1], kMaxVtsAudio);
        m.vts_audio_count[1] = kMaxVtsAudio;
    }
    if (m.vts_subp_count[1] > kMaxVtsSubpictures) {
        AppLog("Parse_VTSI_MAT: vts_subp_n=%u, clamping to %u", m.vts_subp_count[1], kMaxVtsSubpictures);
        m.vts_subp_count[1] = kMaxVtsSubpictures;
    }
    // The management table's own addresses, against the file's size.
    const u64 bytes = static_cast<u64>(IfoFileSectors()) * 2048;
    const char* wrong = nullptr;
    if (m.vtsi_last_sector >= m.vts_last_sector)
        wrong = "last sectors";
    else if (m.vtsi_mat_last_byte < 0x3D7 /* the last field read */ || (bytes != 0 && m.vtsi_mat_last_byte >= bytes))
        wrong = "end address";
    else if (m.vtstt_vobs <= m.vtsi_last_sector || m.vtstt_vobs > m.vts_last_sector)
        wrong = "title VOBs";
    else if (m.vtsm_vobs != 0 && (m.vtsm_vobs <= m.vtsi_last_sector || m.vtsm_vobs > m.vtstt_vobs))
        wrong = "menu VOBs";
    // Chapters, title PGCs, cell addresses and VOBU addresses every title set
    // has; menus, time maps and the menus' address tables it may lack.
    for (u32 i = 1; !wrong && i < 9; ++i)
        if (!IfoTableSectorFits(*starts[i], i == 3 || i == 4 || i == 5 || i == 6)) wrong = "table address";
    if (wrong) {
        AppLog("Parse_VTSI_MAT: %s out of bounds", wrong);
        return 1;
    }
    if (ReaddirIsFSUsed() == 1) {
        const u32 n = title_set_at(cBfd.start_lba);
        m.vtsm_vobs = n ? vts_file[n - 1].vobLba - vts_file[n - 1].ifoLba : 0;
    }
    vtsi_mat = m;
    return 0;
}

int Parse_VTSM_PGCI_UT(u32) { return ParsePgciUnitTable(kVtsmUnits); }

void UnloadVTSI() {
    ReleasePgciUnitTable(kVtsmUnits);
    if (vts_pgci_srp) OS_MemFree(vts_pgci_srp);
    vts_pgci_srp = nullptr;
    vts_pgciti = {};
}

u32 vtsi_tables_lba = 0;

namespace {

// The directory's length of the file that starts at `lba` (0 unknown).
u32 directory_length(u32 lba) {
    if (ReaddirIsFSUsed() == 1) return 0;  // the mounted file system's lookups give none
    for (const VTS_FILE_STRUCT& f : vts_file) {
        if (f.ifoLba == lba && lba != 0) return f.ifoLength;
        if (f.bupLba == lba && lba != 0) return f.bupLength;
    }
    return 0;
}

// Every chapter names a title PGC of the set and a program.
bool chapters_name_title_pgcs() {
    for (u32 t = 0; t < ptt_srpti.number_of_titles && t < kMaxTitles; ++t)
        for (u32 c = 0; ptt_srp[t] && c < ttu_srp_num[t]; ++c)
            if (ptt_srp[t][c].pgcn == 0 || ptt_srp[t][c].pgcn > vts_pgciti.number_of_pgcs ||
                ptt_srp[t][c].pgn == 0) {
                AppLog("Parse_VTS_PTT_SRPT: chapter %u of title %u names no PGC of the title set", c + 1, t + 1);
                return false;
            }
    return true;
}

int load_tables(u32 vtsi_lba) {
    u32 last_sector = 0;
    if (!TableU32(last_sector, 0x1C)) return fail(__LINE__, "vtsi_mat");
    const u32 length = directory_length(vtsi_lba);
    const u32 sectors = IfoFileSectorsFrom(last_sector, length);
    if (sectors == 0) {
        AppLog("%s(): %u sectors claimed by a file of %u bytes", "get_vtsi_ifo", last_sector + 1, length);
        return fail(__LINE__, "vtsi_mat");
    }
    IfoSetFileSectors(sectors);
    if (Parse_VTSI_MAT(0) != 0) return fail(__LINE__, "vtsi_mat");
    const VTSI_MAT& m = vtsi_mat;
    if (!load_table(vtsi_lba, m.vts_ptt_srpt, 4, Parse_VTS_PTT_SRPT)) return fail(__LINE__, "vts_ptt_srpt");
    if (!load_table(vtsi_lba, m.vts_pgcit, 4, Parse_VTS_PGCIT)) return fail(__LINE__, "vts_pgcit");
    if (!chapters_name_title_pgcs()) return fail(__LINE__, "vts_ptt_srpt");
    if (m.vtsm_pgci_ut != 0 && !load_table(vtsi_lba, m.vtsm_pgci_ut, 4, Parse_VTSM_PGCI_UT))
        return fail(__LINE__, "vtsm_pgcit_ut");
    if (m.vts_tmapt == 0)
        vts_tmapti = {};
    else if (!load_table(vtsi_lba, m.vts_tmapt, 4, Parse_VTS_TMAPT))
        return fail(__LINE__, "vts_tmapt");
    if (!load_table(vtsi_lba, m.vts_c_adt, 4, Parse_VTS_C_ADT)) return fail(__LINE__, "vts_c_adt");
    if (!load_table(vtsi_lba, m.vts_vobu_admap, 0, Parse_VTS_VOBU_ADMAP))
        return fail(__LINE__, "vts_vobu_admap");
    return 0;
}

}  // namespace

int get_vtsi_ifo(u32 vtsi_lba) {
    UnloadVTSI();
    vtsi_tables_lba = 0;
    forget_pgci_window();
    sbuf = lbuf;
    u32 reads = 0;
    for (;;) {
        cBfd = {vtsi_lba, 0, 1};
        const int r = LoaderSectorRead(tLoader, vtsi_lba, lbuf, 1);
        if (r != LOADER_SUCCESS) {
            AppLog("=== %s(): ERROR - Loader sector read failed (return_value = %d)\n", "get_vtsi_ifo", r);
            return 1;
        }
        if (std::memcmp(lbuf, kVtsIdentifier, sizeof kVtsIdentifier) == 0) break;
        if (++reads == kIdentifierReads) {
            AppLog("VTS STRING INVALID");
            return 1;
        }
    }
    IfoTakeSector(vtsi_lba);
    const int r = load_tables(vtsi_lba);
    IfoSetFileSectors(0);
    if (r == 0) vtsi_tables_lba = vtsi_lba;
    return r;
}

int load_vtsi_with_fallback() {
    const u32 start = next_vts_sa;
    if (get_vtsi_ifo(start) == 0) return 0;
    const u32 titles = tt_srpti.number_of_titles < kMaxTitles ? tt_srpti.number_of_titles : kMaxTitles;
    u32 set = title_set_at(start);
    for (u32 i = 0; i < titles && set == 0; ++i)
        if (tt_srp[i].title_set_start == start) set = tt_srp[i].title_set_number;
    if (set == 0 || set > kVtsFiles) return 1;
    const VTS_FILE_STRUCT& f = vts_file[set - 1];
    if (f.ifoLba != 0 && f.ifoLba != start && get_vtsi_ifo(f.ifoLba) == 0) {
        next_vts_sa = f.ifoLba;
        return 0;
    }
    // The backup serves every table; the VOBs stay where the IFO's addresses
    // count them from, the IFO's first sector.
    if (f.bupLba != 0 && f.bupLba != start) {
        AppLog("%s(): VTS_%02u_0.IFO unusable, loading title set %u from VTS_%02u_0.BUP", "get_vtsi_ifo", set,
               set, set);
        if (get_vtsi_ifo(f.bupLba) == 0) {
            if (f.ifoLba != 0) next_vts_sa = f.ifoLba;
            return 0;
        }
    }
    AppLog("%s(): neither VTS_%02u_0.IFO nor VTS_%02u_0.BUP is usable", "get_vtsi_ifo", set, set);
    return 1;
}
