// The IFO tables of the fixture discs, loaded through the virtual drive,
// against libdvdread's reading of the same discs and against lsdvd; the
// backup paths with sectors made unreadable.
#include <cstring>
#include <sstream>

#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/pgc/pgc_play.h"
#include "drive/drive_control.h"
#include "fixtures/dvd_ifo.h"
#include "fixtures/dvd_nav_disc.h"
#include "fixtures/dvd_variants.h"
#include "fixtures/media_files.h"
#include "disc_damage.h"
#include "recorders/log_capture.h"
#include "oracles/outside_programs.h"

namespace dvdnav_test {
namespace {

// Loads fixture discs into the virtual drive and compares the navigator's global IFO tables with
// two independent readings, one through the dvdifo helpers and one parsed from lsdvd's output.
// Inserting a disc gives the sector addresses in video_ts and vts_file; get_vmgi_ifo, get_vtsi_ifo
// or load_vtsi_with_fallback then fill the tables, so an insert has to come first. The title-set
// tables are shared globals that the next load overwrites, so each set is checked before another
// is loaded. Later tests make sectors unreadable or damage a copy of the disc, then read
// vmgi_tables_lba and vtsi_tables_lba to see which file supplied the tables.
struct LsdvdTitle {
    u32 chapters, angles, audio, subpictures;
};

// Runs lsdvd on the disc and builds one entry per title line, in output order, so index i lines up
// with title i + 1 of the IFO. A missing lsdvd is only an EXPECT failure here; the caller's ASSERT
// on the list's size then stops the test before it indexes the list.
std::vector<LsdvdTitle> Lsdvd(const std::string& disc) {
    EXPECT_EQ(outside::Missing("lsdvd"), "");
    std::vector<LsdvdTitle> titles;
    std::istringstream in(outside::Run("lsdvd -x '" + disc + "' 2>/dev/null"));
    for (std::string line; std::getline(in, line);) {
        // The number, length and cell count are parsed only to get past them; only ch, au and sp
        // are kept.
        unsigned n, h, m, s, ms, ch, cells, au, sp, angles;
        // All nine conversions must succeed, so a line that matches only in part adds no title.
        // The angle count comes on a later line, so a title starts with 0 angles and the most
        // recent one is filled in when that line arrives; an angle line before the first title is
        // ignored.
        if (std::sscanf(
                line.c_str(),
                "Title: %u, Length: %u:%u:%u.%u Chapters: %u, Cells: %u, Audio streams: %u, Subpictures: %u",
                &n, &h, &m, &s, &ms, &ch, &cells, &au, &sp) == 9)
            titles.push_back({ch, 0, au, sp});
        else if (std::sscanf(line.c_str(), "\tNumber of Angles: %u", &angles) == 1 && !titles.empty())
            titles.back().angles = angles;
    }
    return titles;
}

// Compares want.size() entries; got carries no length, so the caller must have checked the count
// first. A null array is accepted only when nothing is expected.
void ExpectPointers(const PGCI_SRP* got, const std::vector<dvdifo::PgcPointer>& want,
                    const std::string& where) {
    // A fatal failure returns from this helper only, and the calling test carries on.
    ASSERT_TRUE(want.empty() || got) << where;
    for (size_t i = 0; i < want.size(); ++i) {
        // The category is compared as four raw bytes, so the host's byte order plays no part.
        EXPECT_EQ(std::memcmp(got[i].category, want[i].category, 4), 0) << where << " pgc " << i + 1;
        EXPECT_EQ(got[i].start_byte, want[i].startByte) << where << " pgc " << i + 1;
    }
}

// Checks one menu table held in three parallel arrays: for unit i, lu[i] is its search pointer,
// lui[i] its header and srp[i] its own array of PGC pointers. The same helper serves the video
// manager's menus and those of a title set.
void ExpectUnits(const PGCI_UTI& uti, const LU_SRP* lu, const LUI* lui, PGCI_SRP* const* srp,
                 const std::vector<dvdifo::LangUnit>& want, const std::string& where) {
    // The count must match before the loop, since want's size is what bounds the indexing of the
    // loader's arrays.
    ASSERT_EQ(uti.number_of_lang_units, want.size()) << where;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(std::memcmp(lu[i].lang_code, want[i].langCode, 2), 0) << where;
        EXPECT_EQ(lu[i].menu_existence, want[i].existence) << where;
        // ExpectPointers relies on this count having been checked.
        ASSERT_EQ(lui[i].number_of_pgcs, want[i].pgcs.size()) << where;
        ExpectPointers(srp[i], want[i].pgcs, where + " unit " + std::to_string(i + 1));
    }
}

class IfoDiscTest : public DvdNavDiscTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(IfoDiscTest, TablesAgreeWithLibdvdreadAndLsdvd) {
    const std::string path = Fixture(GetParam());
    ASSERT_TRUE(disc.insert(path, true));
    const dvdifo::Vmg vmg = dvdifo::ReadVmg(path);
    const auto lsdvd = Lsdvd(path);
    ASSERT_EQ(tt_srpti.number_of_titles, vmg.titles.size());
    // Makes lsdvd[i] valid for each title in the loop below.
    ASSERT_EQ(lsdvd.size(), vmg.titles.size());
    EXPECT_EQ(vmgi_mat.first_play_pgc, vmg.firstPlayByte);
    // Decides where a title set's start is expected. With the file system in use it is the address
    // found for the IFO file, so title set 2 is looked up at vts_file[1]; otherwise it is the
    // sector from the title table added to the first sector of VIDEO_TS.IFO.
    const bool fileSystem = ReaddirIsFSUsed() == 1;
    for (size_t i = 0; i < vmg.titles.size(); ++i) {
        const auto& w = vmg.titles[i];
        const TT_SRP& t = tt_srp[i];
        EXPECT_EQ(t.playback_type, w.playbackType) << i;
        EXPECT_EQ(t.number_of_angles, w.angles) << i;
        EXPECT_EQ(t.number_of_angles, lsdvd[i].angles) << i;
        EXPECT_EQ(t.number_of_chapters, w.chapters) << i;
        EXPECT_EQ(t.number_of_chapters, lsdvd[i].chapters) << i;
        EXPECT_EQ(std::memcmp(t.parental_mask, w.parental, 2), 0) << i;
        EXPECT_EQ(t.title_set_number, w.titleSet) << i;
        EXPECT_EQ(t.vts_ttn, w.vtsTitle) << i;
        EXPECT_EQ(t.title_set_start,
                  fileSystem ? vts_file[w.titleSet - 1].ifoLba : video_ts.ifoLba + w.titleSetSector)
            << i;
    }
    ExpectUnits(vmgm_pgci_uti, vmgm_lu_srp, vmgm_lui, vmgm_pgci_srp, vmg.menuUnits, "vmgm");

    const auto sets = dvdifo::ReadTitleSets(path);
    for (const auto& ts : sets) {
        const std::string where = "title set " + std::to_string(ts.number);
        // The 0xFF fill makes stale entries visible: any entry the loader neither writes nor
        // clears stays non-zero and fails the check past the end of the table.
        std::memset(vts_cpi, 0xFF, sizeof vts_cpi);  // what another title set left
        // Replaces the tables of the previous title set, so all checks of this set have to stay
        // inside this pass of the loop.
        ASSERT_EQ(get_vtsi_ifo(vts_file[ts.number - 1].ifoLba), 0) << where;
        ASSERT_EQ(ptt_srpti.number_of_titles, ts.chapters.size()) << where;
        for (size_t t = 0; t < ts.chapters.size(); ++t) {
            // The chapter count is asserted per title because ptt_srp[t] is a bare pointer, and
            // the inner loop trusts ts for its length.
            ASSERT_EQ(ttu_srp_num[t], ts.chapters[t].size()) << where << " title " << t + 1;
            for (size_t c = 0; c < ts.chapters[t].size(); ++c) {
                EXPECT_EQ(ptt_srp[t][c].pgcn, ts.chapters[t][c].pgcn) << where;
                EXPECT_EQ(ptt_srp[t][c].pgn, ts.chapters[t][c].pgn) << where;
            }
        }
        ASSERT_EQ(vts_pgciti.number_of_pgcs, ts.titlePointers.size()) << where;
        ExpectPointers(vts_pgci_srp, ts.titlePointers, where + " titles");
        ExpectUnits(vtsm_pgci_uti, vtsm_lu_srp, vtsm_lui, vtsm_pgci_srp, ts.menuUnits, where + " vtsm");
        for (size_t k = 0; k < ts.cellAddresses.size(); ++k) {
            EXPECT_EQ(vts_cpi[k].vob_id, ts.cellAddresses[k].vobId) << where;
            EXPECT_EQ(vts_cpi[k].cell_id, ts.cellAddresses[k].cellId) << where;
            EXPECT_EQ(vts_cpi[k].first_sector, ts.cellAddresses[k].first) << where;
            EXPECT_EQ(vts_cpi[k].last_sector, ts.cellAddresses[k].last) << where;
        }
        // Or-ing the four fields gives 0 only when each of them is 0, so one check covers the
        // whole entry.
        for (size_t k = ts.cellAddresses.size(); k < kMaxCellAddresses; ++k)
            ASSERT_EQ(
                vts_cpi[k].first_sector | vts_cpi[k].last_sector | vts_cpi[k].vob_id | vts_cpi[k].cell_id, 0u)
                << where << " cell address " << k << " past the table";
        // vts_vobu_ad_size holds the index of the last entry, not a count: a map of 500 entries
        // gives 499. The comparison is signed, so an empty map would match -1.
        ASSERT_EQ(vts_vobu_ad_size + 1, static_cast<i32>(ts.vobuMap.size())) << where;
        for (size_t k = 0; k < ts.vobuMap.size(); ++k) EXPECT_EQ(vts_vobu_sa[k], ts.vobuMap[k]) << where;
        ASSERT_EQ(vts_tmapti.number_of_tmaps, ts.timeMaps.size()) << where;
        for (size_t m = 0; m < ts.timeMaps.size(); ++m) {
            const auto& e = ts.timeMaps[m].entries;
            EXPECT_EQ(vts_tmap[m].time_unit, ts.timeMaps[m].timeUnit) << where;
            ASSERT_EQ(vts_tmap[m].number_of_entries, e.size()) << where;
            // Each call returns an entry together with the one after it, so the last entry is
            // never asked for by itself. Writing k + 1 < size, rather than k < size - 1, keeps an
            // empty map from wrapping the unsigned size.
            for (size_t k = 0; k + 1 < e.size(); ++k) {
                u32 a = 0, b = 0;
                ASSERT_EQ(get_tmap_entry(&a, &b, static_cast<u32>(m), static_cast<u32>(k),
                                         vts_file[ts.number - 1].ifoLba),
                          0);
                // The top bit of a time map entry is a discontinuity flag and not part of the
                // sector, so it is masked off before comparing: 0x80000123 must come back as
                // 0x123.
                EXPECT_EQ(a, e[k] & 0x7FFFFFFF) << where << " map " << m << " entry " << k;
                EXPECT_EQ(b, e[k + 1] & 0x7FFFFFFF) << where;
            }
        }
        // lsdvd's streams of the titles in this set.
        for (size_t i = 0; i < vmg.titles.size(); ++i)
            if (vmg.titles[i].titleSet == ts.number) {
                // Index 1 holds the counts for the title VOBs. They belong to the whole title set,
                // so each title of the set is compared with the same two numbers.
                EXPECT_EQ(vtsi_mat.vts_audio_count[1], lsdvd[i].audio) << where;
                EXPECT_EQ(vtsi_mat.vts_subp_count[1], lsdvd[i].subpictures) << where;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, IfoDiscTest,
                         ::testing::Values("dvd.iso", "dvd_pal.iso", "dvd_gprm.iso", "dvd", "dvd_menu2.iso",
                                           "dvd_angletitle.iso", "dvd_angletitle_nsml.iso"),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in a
                             // parameter name, so "dvd.iso" becomes "dvd_iso", which also stays
                             // distinct from the plain "dvd" directory.
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '.') c = '_';
                             return n;
                         });

// Nine menu language units: eight are kept with the line, and the first is
// found right after the nine search pointers (not after eight), so every
// kept unit's pointers reach the PGCs the nine units share.
TEST_F(DvdNavDiscTest, NineMenuLanguageUnitsKeepEightAndFindTheFirstAfterNinePointers) {
    const std::string path = Fixture("dvd_menulangs.iso");
    const dvdvariants::MenuLanguages manifest = dvdvariants::ReadMenuLanguages();
    ASSERT_EQ(manifest.units.size(), 9u);
    const dvdifo::Vmg vmg = dvdifo::ReadVmg(path);
    ASSERT_EQ(vmg.menuUnits.size(), 9u);
    // Opened before the insert, because the video manager is loaded, and the clamping line logged,
    // while the disc is being inserted.
    LogCapture cap;
    ASSERT_TRUE(disc.insert(path, true));
    EXPECT_TRUE(cap.contains("Parse_VMGM_PGCI_UT: vmgm_lu_n=9, clamping to MAX_NUM_LANG!!!!"));
    // The table's position in vmgi_mat is counted in sectors from the first sector of the IFO, so
    // the two are added to get a disc address.
    EXPECT_EQ(video_ts.ifoLba + vmgi_mat.vmgm_pgci_ut, manifest.tableSectors.at(0));
    ASSERT_EQ(vmgm_pgci_uti.number_of_lang_units, 8);
    // An 8-byte header and nine 8-byte pointers put the first unit at byte 80; a loader that
    // counted only the eight kept units would look at byte 72.
    ASSERT_EQ(manifest.units[0].start, 8u + 9 * 8);
    for (size_t i = 0; i < 8; ++i) {
        const std::string where = "unit " + std::to_string(i + 1);
        const dvdvariants::MenuLanguageUnit& m = manifest.units[i];
        const dvdifo::LangUnit& w = vmg.menuUnits[i];
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(vmgm_lu_srp[i].lang_code), 2), m.language)
            << where;
        EXPECT_EQ(vmgm_lu_srp[i].start_byte, m.start) << where;
        EXPECT_EQ(vmgm_lu_srp[i].menu_existence, w.existence) << where;
        ASSERT_EQ(vmgm_lui[i].number_of_pgcs, w.pgcs.size()) << where;
        // With no PGCs the pointer checks below would compare nothing and still pass.
        ASSERT_GT(w.pgcs.size(), 0u);
        ExpectPointers(vmgm_pgci_srp[i], w.pgcs, where);
        // The units share their PGCs: the same byte of the table from each.
        for (size_t p = 0; p < w.pgcs.size(); ++p)
            EXPECT_EQ(m.start + vmgm_pgci_srp[i][p].start_byte,
                      manifest.units[0].start + vmgm_pgci_srp[0][p].start_byte)
                << where << " pgc " << p + 1;
    }
}

// The first sector or a table's sector of VIDEO_TS.IFO unreadable: every
// table comes from the backup file, the title sets still counted from the
// IFO (their starts are disc addresses from its first sector).
TEST_F(DvdNavDiscTest, UnreadableVideoManagerSectorsLoadFromItsBackup) {
    ASSERT_TRUE(disc.insert(Fixture("dvd.iso"), true));
    const u32 ifo = video_ts.ifoLba;
    const u32 titleSetStart = tt_srp[1].title_set_start;
    // Kept by value, because the loads below overwrite vmgi_mat while its sector offsets are still
    // needed.
    const VMGI_MAT mat = vmgi_mat;
    EXPECT_EQ(vmgi_tables_lba, ifo);
    // A zero offset would make the second case fail the same sector as the first.
    ASSERT_NE(mat.tt_srpt, 0u);
    for (const auto& [what, sector] : {std::pair{"first sector", 0u}, {"TT_SRPT", mat.tt_srpt}}) {
        // The previous case ends with both files unreadable; without clearing those faults this
        // case could not load from the backup.
        DriveClearFaults();
        ASSERT_EQ(DriveFailSectors(ifo + sector, 1), DRIVE_OK) << what;
        ASSERT_EQ(get_vmgi_ifo(ifo, 0), 0) << what;
        EXPECT_EQ(vmgi_tables_lba, video_ts.bupLba) << what;
        EXPECT_EQ(tt_srpti.number_of_titles, 3) << what;
        EXPECT_EQ(tt_srp[1].title_set_number, 2) << what;
        // The start must not move with the tables: added to the backup's first sector instead of
        // the IFO's, it would point to the wrong place on the disc.
        EXPECT_EQ(tt_srp[1].title_set_start, titleSetStart) << what;
        // Both unreadable: the load fails, naming both files.
        ASSERT_EQ(DriveFailSectors(video_ts.bupLba + sector, 1), DRIVE_OK) << what;
        LogCapture cap;
        EXPECT_EQ(get_vmgi_ifo(ifo, 0), 1) << what;
        EXPECT_TRUE(cap.contains("get_vmgi_ifo(): neither VIDEO_TS.IFO nor VIDEO_TS.BUP is usable")) << what;
        // Zero marks that no file's tables are loaded, so a failed load does not leave the address
        // of the earlier one behind.
        EXPECT_EQ(vmgi_tables_lba, 0u) << what;
    }
}

TEST_F(DvdNavDiscTest, FailedTableReadFailsTheLoadAndTheFallBackTakesTheBackup) {
    ASSERT_TRUE(disc.insert(Fixture("dvd.iso"), true));
    const u32 ifo = vts_file[0].ifoLba;
    // A clean load first gives the expected last VOBU index and the sector of the map that is made
    // unreadable next.
    ASSERT_EQ(get_vtsi_ifo(ifo), 0);
    const u32 lastVobu = vts_vobu_ad_size;
    // The VOBU address map's sector of the IFO fails: no half-loaded title set.
    ASSERT_EQ(DriveFailSectors(ifo + vtsi_mat.vts_vobu_admap, 1), DRIVE_OK);
    // A value no load produces, so the match with lastVobu further down has to come from the
    // backup's map and not from the first load.
    vts_vobu_ad_size = -7;
    EXPECT_EQ(get_vtsi_ifo(ifo), 1);
    EXPECT_EQ(vts_pgci_srp, nullptr);
    EXPECT_EQ(vtsi_tables_lba, 0u);
    // load_vtsi_with_fallback takes its start address from this global rather than from an
    // argument.
    next_vts_sa = ifo;
    EXPECT_EQ(load_vtsi_with_fallback(), 0);
    // The tables are the backup's; the VOBs are still counted from the IFO.
    EXPECT_EQ(vtsi_tables_lba, vts_file[0].bupLba);
    EXPECT_EQ(next_vts_sa, ifo);
    EXPECT_EQ(static_cast<u32>(vts_vobu_ad_size), lastVobu);
    EXPECT_NE(vts_pgci_srp, nullptr);
}

// Damaged copies of dvd.iso, each loaded as the navigator loads it: a table
// that fails its bounds makes the whole IFO unusable, and every table then
// comes from the backup, as libdvdread reads the undamaged disc.
struct Damage {
    const char* name;
    const char* file;
    // Changes the named file inside the copied disc in place; the original fixture is left alone,
    // because the expected tables are read from it.
    void (*apply)(const std::string& copy, const std::string& file);
};

void RandomSector2(const std::string& copy, const std::string& file) {
    fixturedamage::DamageSectors(copy, file, fixturedamage::Fill::Random, 7, 2, 1);
}
void ZeroedFile(const std::string& copy, const std::string& file) {
    fixturedamage::DamageSectors(copy, file, fixturedamage::Fill::Zero);
}
// Zeroes the four bytes at 0xCC, which hold the sector of the title PGC table. A title set cannot
// do without that table, so the loader must refuse the whole file and not treat the table as
// merely absent.
void NoTitlePgcTable(const std::string& copy, const std::string& file) {
    fixturedamage::PatchBytes(copy, file, 0xCC, {0, 0, 0, 0});
}

class DamagedIfoTest : public DvdNavDiscTest, public ::testing::WithParamInterface<Damage> {};

// One body covers both kinds of damage. The damaged file's tables must come from its backup, while
// the other file, which is intact, must still load from its IFO, so the fall-back is shown to work
// per file.
TEST_P(DamagedIfoTest, IsRefusedAndTheBackupServesEveryTable) {
    const Damage& d = GetParam();
    const std::string original = Fixture("dvd.iso");
    const media::TempDir dir;
    const std::string copy = dir.path() + "/dvd.iso";
    fixturedamage::CopyDisc(original, copy);
    d.apply(copy, std::string("VIDEO_TS/") + d.file);
    // True for VIDEO_TS.IFO, false for VTS_01_0.IFO; it selects which of the two loads below is
    // expected to use the backup.
    const bool manager = std::string(d.file).starts_with("VIDEO_TS");
    LogCapture cap;
    ASSERT_TRUE(disc.insert(copy, true));
    // Read from the undamaged disc, since the copy's own IFO cannot serve as the reference.
    const dvdifo::Vmg vmg = dvdifo::ReadVmg(original);
    if (manager) {
        EXPECT_TRUE(cap.contains("VIDEO_TS.IFO unusable, loading the video manager from VIDEO_TS.BUP"));
        EXPECT_EQ(vmgi_tables_lba, video_ts.bupLba);
    } else {
        EXPECT_EQ(vmgi_tables_lba, video_ts.ifoLba);
    }
    ASSERT_EQ(tt_srpti.number_of_titles, vmg.titles.size());
    for (size_t i = 0; i < vmg.titles.size(); ++i)
        EXPECT_EQ(tt_srp[i].title_set_start, video_ts.ifoLba + vmg.titles[i].titleSetSector) << i;
    ExpectUnits(vmgm_pgci_uti, vmgm_lu_srp, vmgm_lui, vmgm_pgci_srp, vmg.menuUnits, "vmgm");

    const dvdifo::TitleSet set = dvdifo::ReadTitleSets(original).at(0);
    // The start comes from the title table just loaded, so a wrong base address there would also
    // make this load fail.
    next_vts_sa = tt_srp[0].title_set_start;
    ASSERT_EQ(tt_srp[0].title_set_number, 1);
    ASSERT_EQ(load_vtsi_with_fallback(), 0);
    // Holds in all cases, even when the tables came from the backup: later VOB addresses are
    // counted from this sector.
    EXPECT_EQ(next_vts_sa, vts_file[0].ifoLba);
    EXPECT_EQ(vtsi_tables_lba, manager ? vts_file[0].ifoLba : vts_file[0].bupLba);
    if (!manager) {
        EXPECT_TRUE(cap.contains("VTS_01_0.IFO unusable, loading title set 1 from VTS_01_0.BUP"));
    }
    ASSERT_EQ(vts_pgciti.number_of_pgcs, set.titlePointers.size());
    ExpectPointers(vts_pgci_srp, set.titlePointers, "titles");
    ASSERT_EQ(vts_vobu_ad_size + 1, static_cast<i32>(set.vobuMap.size()));
}

INSTANTIATE_TEST_SUITE_P(Copies, DamagedIfoTest,
                         ::testing::Values(Damage{"ManagerSector2Random", "VIDEO_TS.IFO", RandomSector2},
                                           Damage{"ManagerZeroed", "VIDEO_TS.IFO", ZeroedFile},
                                           Damage{"TitleSetWithoutTitlePgcTable", "VTS_01_0.IFO", NoTitlePgcTable},
                                           Damage{"TitleSetSector2Random", "VTS_01_0.IFO", RandomSector2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both copies damaged: neither is taken, and the line names both files.
TEST_F(DvdNavDiscTest, BothCopiesDamagedFailTheLoad) {
    const media::TempDir dir;
    const std::string copy = dir.path() + "/dvd.iso";
    fixturedamage::CopyDisc(Fixture("dvd.iso"), copy);
    // The IFO and its backup get the same damage, so falling back cannot help.
    RandomSector2(copy, "VIDEO_TS/VIDEO_TS.IFO");
    RandomSector2(copy, "VIDEO_TS/VIDEO_TS.BUP");
    NoTitlePgcTable(copy, "VIDEO_TS/VTS_02_0.IFO");
    NoTitlePgcTable(copy, "VIDEO_TS/VTS_02_0.BUP");
    ASSERT_TRUE(disc.insert(copy, false));
    // Starts after the insert, so the messages checked below come from the explicit loads.
    LogCapture cap;
    EXPECT_EQ(get_vmgi_ifo(video_ts.ifoLba, 0), 1);
    EXPECT_TRUE(cap.contains("get_vmgi_ifo(): neither VIDEO_TS.IFO nor VIDEO_TS.BUP is usable"));
    // vts_file is indexed from 0, so entry 1 is title set 2, the one whose two files were patched.
    next_vts_sa = vts_file[1].ifoLba;
    EXPECT_EQ(load_vtsi_with_fallback(), 1);
    EXPECT_TRUE(cap.contains("get_vtsi_ifo(): neither VTS_02_0.IFO nor VTS_02_0.BUP is usable"));
    EXPECT_EQ(vtsi_tables_lba, 0u);
}

TEST_F(DvdNavDiscTest, WrongIdentifierIsReadSevenTimesAndNoTitleGivesNoFallBack) {
    ASSERT_TRUE(disc.insert(Fixture("dvd.iso"), true));
    next_vts_sa = vts_file[0].ifoLba + 1;  // no identifier there, and no title starts there
    // Drops the reads made by the insert, so that only those of the failing load are counted.
    DriveClearReadLog();
    LogCapture cap;
    EXPECT_EQ(load_vtsi_with_fallback(), 1);
    EXPECT_TRUE(cap.contains("VTS STRING INVALID"));
    // Room for 64 entries, well above the seven expected, so extra reads would show up as a larger
    // count instead of being cut off.
    std::vector<DRIVE_READ> log(64);
    log.resize(DriveGetReadLog(log.data(), 64));
    ASSERT_EQ(log.size(), 7u);
    // All seven reads hit the same sector, which also shows that no backup file was tried.
    for (const DRIVE_READ& r : log) EXPECT_EQ(r.first, vts_file[0].ifoLba + 1);
}

TEST_F(DvdNavDiscTest, UnreadableIdentifierEndsTheLoadAtOnce) {
    ASSERT_TRUE(disc.insert(Fixture("dvd.iso"), true));
    ASSERT_EQ(DriveFailSectors(vts_file[1].ifoLba, 1), DRIVE_OK);
    LogCapture cap;
    EXPECT_EQ(get_vtsi_ifo(vts_file[1].ifoLba), 1);
    EXPECT_TRUE(cap.contains("=== get_vtsi_ifo(): ERROR - Loader sector read failed (return_value = -2)"));
    // One failed read in total: an unreadable sector is not retried, unlike a readable one with
    // the wrong identifier.
    EXPECT_EQ(disc.info().failedReads, 1u);
    // Title play's fall-back ends on the backup.
    next_vts_sa = tt_srp[1].title_set_start;
    EXPECT_EQ(load_vtsi_with_fallback(), 0);
    EXPECT_EQ(next_vts_sa, vts_file[1].ifoLba);
    EXPECT_EQ(vtsi_tables_lba, vts_file[1].bupLba);
    EXPECT_EQ(ptt_srpti.number_of_titles, 2);
}

}  // namespace
}  // namespace dvdnav_test
