// The video manager (VIDEO_TS.IFO): its management table, title search
// pointers, menu language units, parental masks and title-set attribute
// pointers.
#include <algorithm>
#include <cstring>

#include "core/dvd/ifo/dvd_ifo_window.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/ifo/dvd_pgci_ut.h"
#include "core/dvd/ifo/dvd_sector_buffer.h"
#include "core/dvd/readdir/readdir.h"
#include "util/log.h"

VMGI_MAT vmgi_mat;
TT_SRPTI tt_srpti;
TT_SRP tt_srp[kMaxTitles];
PGCI_UTI vmgm_pgci_uti;
LU_SRP vmgm_lu_srp[kMaxLangUnits];
LUI vmgm_lui[kMaxLangUnits];
PGCI_SRP* vmgm_pgci_srp[kMaxLangUnits];
PTL_MAITI ptl_maiti;
PTL_MAI_SRP ptl_mai_srp[kPtlSearchPointers];
u16 ptl_lvli[kPtlCountries][kPtlLevels][kPtlTitleSets];
VTS_ATRTI vts_atrti;
u32 vts_atr_srp[kMaxTitles];

namespace {

constexpr u32 kVmgiMatReadBytes = 0x15C;  // up to the last field kept: the menus' sub-picture attributes

// Binds the shared unit-table reader to the video manager's globals, so parsing and releasing
// through this object change those arrays directly.
const PgciUnitTable kVmgmUnits{"Parse_VMGM_PGCI_UT", "vmgm_lu_n", true,         vmgm_pgci_uti,
                               vmgm_lu_srp,          vmgm_lui,    vmgm_pgci_srp};

// Returns at most limit and logs when it cuts. Callers that still have to compute disc offsets
// need the count from before the clamp.
u16 clamp_count(const char* reader, const char* what, u16 count, u16 limit) {
    if (count <= limit) return count;
    AppLog("%s: %s=%u, clamping to %u", reader, what, count, limit);
    return limit;
}

void clear_parental_tables() {
    ptl_maiti = {};
    std::memset(ptl_mai_srp, 0, sizeof ptl_mai_srp);
    std::memset(ptl_lvli, 0, sizeof ptl_lvli);
}

}  // namespace

// Decodes into a local and assigns vmgi_mat at the very end, so a short or refused table leaves
// the earlier one in place. The file's size has to be set first, as load_copy does, because the
// bounds below are taken from it.
int Parse_VMGI_MAT(u32 sector) {
    const u64 b = static_cast<u64>(sector) * 2048;
    VMGI_MAT m{};
    ByteReader in = TableSpan(b, kVmgiMatReadBytes);
    ReadMatHead(in, m.vmg_identifier, m.vmg_last_sector, m.vmgi_last_sector, m.version, m.vmg_category);
    m.number_of_volumes = in.be16();
    m.volume_number = in.be16();
    m.side = in.be8();
    in.seek(0x3E);
    m.number_of_title_sets = in.be16();
    TakeBytes(in, m.provider_identifier);
    TakeBytes(in, m.vmg_pos_code);
    in.seek(0x80);
    m.vmgi_mat_last_byte = in.be32();
    m.first_play_pgc = in.be32();
    in.seek(0xC0);
    m.vmgm_vobs = in.be32();
    // The seven addresses lie one after another on the disc, so the order of this array is the
    // read order. The bounds loop below walks the same array.
    u32* const starts[] = {&m.tt_srpt,  &m.vmgm_pgci_ut, &m.ptl_mait,       &m.vts_atrt,
                           &m.txtdt_mg, &m.vmgm_c_adt,   &m.vmgm_vobu_admap};
    for (u32* start : starts) *start = in.be32();
    in.seek(0x100);
    TakeBytes(in, m.vmgm_video_attr);
    TakeBytes(in, m.vmgm_audio_count);
    TakeBytes(in, m.vmgm_audio_attr);
    in.seek(0x154);
    TakeBytes(in, m.vmgm_subp_count);
    TakeBytes(in, m.vmgm_subp_attr);
    if (!in.ok()) return 1;
    // The management table's own addresses, against the file's size: a table
    // or the menu VOBs placed outside it would read other bytes of the disc.
    const u32 sectors = IfoFileSectors();
    const u64 bytes = static_cast<u64>(sectors) * 2048;
    // Holds the first failed check, for the log line; null means that the table passed.
    const char* wrong = nullptr;
    if (m.vmgi_last_sector >= m.vmg_last_sector)
        wrong = "last sectors";
    else if (m.number_of_title_sets == 0 || m.number_of_title_sets > kMaxTitles)
        wrong = "number of title sets";
    else if (m.vmgi_mat_last_byte < 0x15B || m.vmgi_mat_last_byte >= bytes)
        wrong = "end address";
    else if (m.first_play_pgc != 0 && (m.first_play_pgc < 0x15C || m.first_play_pgc + 0xEC > bytes))
        wrong = "first-play PGC";
    else if (m.vmgm_vobs != 0 && (m.vmgm_vobs <= m.vmgi_last_sector || m.vmgm_vobs > m.vmg_last_sector))
        wrong = "menu VOBs";
    // Stops as soon as something is wrong. Only index 0, tt_srpt, passes false here, and load_copy
    // likewise opens that table without first testing its address for zero.
    for (u32 i = 0; !wrong && i < 7; ++i)
        if (!IfoTableSectorFits(*starts[i], i != 0)) wrong = "table address";
    if (wrong) {
        AppLog("Parse_VMGI_MAT: %s out of bounds", wrong);
        return 1;
    }
    // With a mounted file system the menu VOBs' distance from the IFO comes from the looked-up
    // addresses. It is replaced after the checks, which therefore apply to the value on the disc.
    if (ReaddirIsFSUsed() == 1) m.vmgm_vobs = video_ts.vobLba - video_ts.ifoLba;
    vmgi_mat = m;
    return 0;
}

// Reads the title list at `sector` of the window. vmgi_mat must already belong to the same copy,
// since its number of title sets bounds each entry. Entries are stored as they pass, so after a
// failure the list may be partly filled.
int Parse_TT_SRPT(u32 sector, u32 vmgi_lba) {
    const u64 b = static_cast<u64>(sector) * 2048;
    u16 count = 0;
    if (!TableHeader(count, tt_srpti.last_byte, b)) return 1;
    // Tested with the count from the disc, before the clamp: 10 titles need 8 + 12 * 10 = 128
    // bytes.
    if (count == 0 || 8 + 12 * static_cast<u64>(count) > IfoTableBytes()) {
        AppLog("Parse_TT_SRPT: %u titles do not fit the table", count);
        return 1;
    }
    count = clamp_count("Parse_TT_SRPT", "number_of_titles", count, kMaxTitles);
    tt_srpti.number_of_titles = count;
    const bool file_system = ReaddirIsFSUsed() == 1;
    for (u32 i = 0; i < count; ++i) {
        TT_SRP& t = tt_srp[i];
        ByteReader in = TableSpan(b + 8 + 12 * i, 12);
        TT_SRP read = t;
        read.playback_type = in.be8();
        read.number_of_angles = in.be8();
        read.number_of_chapters = in.be16();
        TakeBytes(in, read.parental_mask);
        read.title_set_number = in.be8();
        read.vts_ttn = in.be8();
        const u32 start = in.be32();
        if (!in.ok()) return 1;
        t = read;
        if (t.title_set_number == 0 || t.title_set_number > vmgi_mat.number_of_title_sets || t.vts_ttn == 0 ||
            t.number_of_angles == 0 || t.number_of_angles > 9 || start == 0) {
            AppLog("Parse_TT_SRPT: title %u names no title set of the disc", i + 1);
            return 1;
        }
        // The start on the disc counts from the IFO: 5000 with the IFO at 300 gives 5300. With a
        // mounted file system the looked-up address of the set's IFO is used instead, or 0 when
        // the set number is past vts_file.
        if (!file_system)
            t.title_set_start = start + vmgi_lba;
        else if (t.title_set_number >= 1 && t.title_set_number <= kVtsFiles)
            t.title_set_start = vts_file[t.title_set_number - 1].ifoLba;
        else
            t.title_set_start = 0;
    }
    // Clears the slots past the count, so no title of an earlier load remains there.
    for (u32 i = count; i < kMaxTitles; ++i) tt_srp[i] = {};
    return 0;
}

// The unused argument gives this the signature load_table expects; the table is read from the
// start of the window.
int Parse_VMGM_PGCI_UT(u32) { return ParsePgciUnitTable(kVmgmUnits); }

// Builds ptl_lvli as country, level - 1, title set. The tables are cleared first, so rows not
// reached because of a failure stay zero. The title-set count must equal vmgi_mat's, which makes
// Parse_VMGI_MAT a precondition.
int Parse_PTL_MAIT(u32) {
    clear_parental_tables();
    ByteReader head = TableSpan(0, 8);
    const u16 countries = head.be16();
    const u16 title_sets = head.be16();
    const u32 last_byte = head.be32();
    if (!head.ok()) return 1;
    ptl_maiti.last_byte = last_byte;
    if (countries == 0 || title_sets != vmgi_mat.number_of_title_sets ||
        8 + 8 * static_cast<u64>(countries) > IfoTableBytes()) {
        AppLog("Parse_PTL_MAIT: %u countries of %u title sets do not fit the disc", countries, title_sets);
        return 1;
    }
    const u16 kept_countries =
        clamp_count("Parse_PTL_MAIT", "number_of_countries", countries, kPtlSearchPointers);
    // Each row holds one mask more than there are title sets, so one column is held back from the
    // limit.
    const u16 kept_sets =
        clamp_count("Parse_PTL_MAIT", "number_of_title_sets", title_sets, kPtlTitleSets - 1);
    ptl_maiti.number_of_countries = kept_countries;
    ptl_maiti.number_of_title_sets = kept_sets;
    // Uses the unclamped count, because rows on the disc keep their full width: 3 title sets give
    // (3 + 1) * 2 = 8 bytes per level.
    const u64 row = (static_cast<u64>(title_sets) + 1) * 2;  // one level's masks as on the disc
    for (u32 c = 0; c < kept_countries; ++c) {
        // The country code, two bytes of nobody's, then where its masks start.
        ByteReader srp = TableSpan(8 + 8 * c, 6);
        const u16 country = srp.be16();
        srp.skip(2);
        const u16 masks = srp.be16();
        if (!srp.ok()) return 1;
        ptl_mai_srp[c] = {country, masks};
        // The disc stores the highest level first: level kPtlLevels is at the country's start and
        // level 1 is kPtlLevels - 1 rows further on.
        for (u32 level = kPtlLevels; level >= 1; --level) {
            const u64 level_at = ptl_mai_srp[c].start_byte + row * (kPtlLevels - level);
            ByteReader in = TableSpan(level_at, 2 * (kept_sets + 1u));
            // A row is collected here and copied only when complete, so ptl_lvli never receives
            // part of a row.
            u16 kept[kPtlTitleSets];
            for (u32 ts = 0; ts <= kept_sets; ++ts) kept[ts] = in.be16();
            if (!in.ok()) {
                AppLog("Parse_PTL_MAIT: masks of country %u outside the table", c + 1);
                return 1;
            }
            std::copy(kept, kept + kept_sets + 1, ptl_lvli[c][level - 1]);
        }
    }
    return 0;
}

int Parse_VTS_ATRT(u32) {
    u16 count = 0;
    if (!TableHeader(count, vts_atrti.last_byte)) return 1;
    if (count != vmgi_mat.number_of_title_sets || 8 + 4 * static_cast<u64>(count) > IfoTableBytes()) {
        AppLog("Parse_VTS_ATRT: %u title sets where the disc has %u", count, vmgi_mat.number_of_title_sets);
        return 1;
    }
    // Only the stored count is clamped; the loop below still uses the disc's count to find where
    // the pointer list ends, and refuses an offset inside that list.
    vts_atrti.number_of_title_sets = count > kMaxTitles ? kMaxTitles : count;
    for (u32 i = 0; i < vts_atrti.number_of_title_sets; ++i)
        if (!TableU32(vts_atr_srp[i], 8 + 4 * i) || vts_atr_srp[i] < 8 + 4u * count ||
            vts_atr_srp[i] >= IfoTableBytes()) {
            AppLog("Parse_VTS_ATRT: title set %u's attributes outside the table", i + 1);
            return 1;
        }
    return 0;
}

// First sector of the copy the tables are loaded from, IFO or backup; 0 after both have failed.
u32 vmgi_tables_lba = 0;

// Releases the menu units, which hold the allocated arrays. The fixed-size tables keep their
// contents until the next load overwrites or clears them.
void UnloadVMGI() { ReleasePgciUnitTable(kVmgmUnits); }

namespace {

// One table of the video manager: located from the file's first sector, loaded, read.
bool load_table(u32 source, u32 sector, int (*reader)(u32)) {
    // The reader runs only when the table could be opened, and gets 0 because the table then
    // starts the window.
    return IfoOpenTable(source, sector, 4) && reader(0) == 0;
}

// Frees the menu units of the half-loaded copy; arrays left behind would make the next
// ParsePgciUnitTable refuse its table. The result is 1 in every case, so callers can return it
// directly.
int fail(u32 line, const char* table) {
    AppLog("%s(), %u: FAiled to load %s\n", "get_vmgi_ifo", line, table);
    UnloadVMGI();
    return 1;
}

// Every table of one copy (the IFO or its backup) whose first sector is at
// `source` and whose directory length is `length` (0 unknown); title-set
// starts are disc addresses counted from the IFO at `vmgi_lba`. 0 or 1.
int load_copy(u32 source, u32 length, u32 vmgi_lba) {
    vmgi_tables_lba = source;
    // Drops the size of the file loaded before; this copy's size is set once its last-sector field
    // has been read and checked.
    IfoSetFileSectors(0);
    if (!IfoReadSector(source)) {
        AppLog("%s(): sector %u unreadable", "get_vmgi_ifo", source);
        return 1;
    }
    if (std::memcmp(lbuf, dvdvideo_vmg, sizeof dvdvideo_vmg) != 0) {
        AppLog("ERROR - vmg string invalid");
        return 1;
    }
    // Read ahead of the full parse, because Parse_VMGI_MAT needs the file size that follows from
    // this field.
    u32 last_sector = 0;
    if (!TableU32(last_sector, 0x1C)) return fail(__LINE__, "vmgi_mat");
    const u32 sectors = IfoFileSectorsFrom(last_sector, length);
    if (sectors == 0) {
        AppLog("%s(): %u sectors claimed by a file of %u bytes", "get_vmgi_ifo", last_sector + 1, length);
        return fail(__LINE__, "vmgi_mat");
    }
    IfoSetFileSectors(sectors);
    // Comes before the other tables, since it supplies their addresses and the title-set count
    // they are checked against.
    if (Parse_VMGI_MAT(0) != 0) return fail(__LINE__, "vmgi_mat");
    // The first-play PGC comes from this copy too (it reads its own window).
    if (parse_fp_pgci() != 0) return fail(__LINE__, "first-play pgc");
    // Opens the window afresh, because loading the first-play PGC has changed what it holds.
    if (!IfoOpenTable(source, vmgi_mat.tt_srpt, 4) || Parse_TT_SRPT(0, vmgi_lba) != 0)
        return fail(__LINE__, "tt_srpt");
    if (vmgi_mat.vmgm_pgci_ut != 0 && !load_table(source, vmgi_mat.vmgm_pgci_ut, Parse_VMGM_PGCI_UT))
        return fail(__LINE__, "vmgm_pgci_ut");
    // A missing table is valid, but the masks of an earlier disc must not stay in force, so they
    // are cleared.
    if (vmgi_mat.ptl_mait == 0)
        clear_parental_tables();
    else if (!load_table(source, vmgi_mat.ptl_mait, Parse_PTL_MAIT))
        return fail(__LINE__, "ptl_mait");
    // Zeroing the header is enough: with a count of 0, the old entries of vts_atr_srp are no
    // longer counted.
    if (vmgi_mat.vts_atrt == 0)
        vts_atrti = {};
    else if (!load_table(source, vmgi_mat.vts_atrt, Parse_VTS_ATRT))
        return fail(__LINE__, "vts_atrt");
    return 0;
}

}  // namespace

// Loads the video manager from the IFO and, if that fails, from the backup; returns 0 or 1. The
// old menu units are released first, as their parser requires, so a failed load does not bring the
// previous ones back.
int get_vmgi_ifo(u32 vmgi_lba, u32) {
    UnloadVMGI();
    sbuf = lbuf;
    // One copy serves every table: a table of the IFO that cannot be read or
    // fails its checks makes the IFO unusable, and the backup is loaded whole,
    // never a table of one copy beside a table of the other.
    // The directory's lengths are the UDF File Entries'; the mounted file
    // system's lookups give none.
    const bool lengths = ReaddirIsFSUsed() != 1;
    // The recorded length belongs to the directory's own IFO address, so for another address it is
    // passed as 0, unknown.
    const u32 length = lengths && vmgi_lba == video_ts.ifoLba ? video_ts.ifoLength : 0;
    int r = load_copy(vmgi_lba, length, vmgi_lba);
    // The backup is tried only when its address is known and differs from the one that just
    // failed.
    if (r != 0 && video_ts.bupLba != 0 && video_ts.bupLba != vmgi_lba) {
        AppLog("%s(): VIDEO_TS.IFO unusable, loading the video manager from VIDEO_TS.BUP", "get_vmgi_ifo");
        UnloadVMGI();
        // Tables are read from the backup, but the last argument stays the IFO's address, because
        // title-set starts count from there.
        r = load_copy(video_ts.bupLba, lengths ? video_ts.bupLength : 0, vmgi_lba);
    }
    // The size was that of the copy just read, so it is reset whether or not the load succeeded.
    IfoSetFileSectors(0);
    if (r != 0) {
        vmgi_tables_lba = 0;
        AppLog("%s(): neither VIDEO_TS.IFO nor VIDEO_TS.BUP is usable", "get_vmgi_ifo");
    }
    return r;
}
