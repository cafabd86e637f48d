// Every program chain of the fixture discs, loaded through the virtual drive,
// against libdvdread's reading of the same discs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/readdir/readdir.h"
#include "drive/drive_control.h"
#include "fixtures/dvd_ifo.h"
#include "fixtures/dvd_nav_disc.h"
#include "oracles/outside_programs.h"
#include "util/env.h"

namespace dvdnav_test {
namespace {

// Loads program chains with parse_pgci from discs in the virtual drive and compares the globals it
// fills with what libdvdread and the lsdvd program report. Load picks the title set, domain and
// language unit, and ExpectSame then checks the parsed state, so a Load has to come first. The
// later tests make sectors unreadable, swap the loader or overwrite the shared buffer. They watch
// last_sector_address and the drive's read counters to tell a fresh read from a reused window;
// setting that address to 0 forces the next load to read.
struct LsdvdTitle {
    u32 lengthMs, cells;
    std::vector<u32> palette, chapterStarts, cellMs;
};

// Turns the text of lsdvd into one entry per title. A title line opens an entry, and the palette,
// chapter and cell lines after it go to the last one opened, so the order of the output matters.
// Lines of no known form are skipped.
std::vector<LsdvdTitle> Lsdvd(const std::string& disc) {
    // An EXPECT, since the fatal ASSERT form cannot be used in a function that returns a value.
    EXPECT_EQ(outside::Missing("lsdvd"), "");
    std::vector<LsdvdTitle> titles;
    std::istringstream in(outside::Run("lsdvd -x '" + disc + "' 2>/dev/null"));
    for (std::string line; std::getline(in, line);) {
        unsigned n, h, m, sec, ms, ch, cells, start;
        // All seven fields have to match before a line counts as a title.
        if (std::sscanf(line.c_str(), "Title: %u, Length: %u:%u:%u.%u Chapters: %u, Cells: %u", &n, &h, &m,
                        &sec, &ms, &ch, &cells) == 7) {
            // A length of 1:02:03.500 becomes (62 * 60 + 3) * 1000 + 500 = 3723500.
            titles.push_back({((h * 60 + m) * 60 + sec) * 1000 + ms, cells, {}, {}, {}});
        } else if (titles.empty()) {
            // Nothing before the first title may reach the branches below, as back() on an empty
            // vector is undefined.
            continue;
        } else if (line.rfind("\tPalette:", 0) == 0) {
            // Ten characters are the tab, the label with its colon and the one character after it.
            std::istringstream colours(line.substr(10));
            for (std::string c; colours >> c;) titles.back().palette.push_back(std::stoul(c, nullptr, 16));
        } else if (std::sscanf(line.c_str(), "\tChapter: %u, Length: %u:%u:%u.%u, Start Cell: %u", &n, &h, &m,
                               &sec, &ms, &start) == 6) {
            titles.back().chapterStarts.push_back(start);
        } else if (std::sscanf(line.c_str(), "\tCell: %u, Length: %u:%u:%u.%u", &n, &h, &m, &sec, &ms) == 5) {
            titles.back().cellMs.push_back(((h * 60 + m) * 60 + sec) * 1000 + ms);
        }
    }
    return titles;
}

// One decimal digit in each half: 0x59 gives 5 * 10 + 9 = 59.
u32 Bcd(u8 b) { return (b >> 4) * 10u + (b & 0xF); }

// A BCD playback time in milliseconds, its frames at the rate its top bits give.
double Milliseconds(u32 time) {
    // The lowest byte holds the rate in its top two bits and the frames in the other six. For
    // 0x00013052 that byte is 0x52: rate bits 0x40, so 25 frames a second, and frames 0x12, so 12.
    // The result is 90000 + 480 = 90480 ms.
    const double fps = (time & 0xC0) == 0x40 ? 25.0 : 29.97;
    return ((Bcd(time >> 24) * 60 + Bcd(time >> 16 & 0xFF)) * 60 + Bcd(time >> 8 & 0xFF)) * 1000.0 +
           Bcd(time & 0x3F) * 1000.0 / fps;
}

class PgciDiscTest : public DvdNavDiscTest {
protected:
    void SetUp() override {
        (void)EnvUnset("MISAUTHORED");
        sprm[13] = kParentalOff;
        // No sector counts as loaded, so a window left by an earlier test cannot serve the first
        // load of this one.
        last_sector_address = 0;
    }
    // The domain and language unit are globals that Load changes; they are put back so that the
    // next test in this process does not start in a menu or title domain.
    void TearDown() override {
        pgc_domain = DOMAIN_FIRST_PLAY;
        lang_index = 0;
    }
    // Loads the chain's PGC as the navigator would, the title set first.
    int Load(const dvdifo::ProgramChain& c) {
        // next_vtsn serves as the record of the title set in memory. A test sets it to 0 to force
        // a load from the IFO, or loads a set by hand and sets its number to keep that one. Chains
        // with title set 0 belong to no title set and skip this step.
        if (c.titleSet && c.titleSet != next_vtsn) {
            next_vts_sa = vts_file[c.titleSet - 1].ifoLba;
            next_vtsn = static_cast<u8>(c.titleSet);
            EXPECT_EQ(get_vtsi_ifo(next_vts_sa), 0) << "VTS " << c.titleSet;
        }
        pgc_domain = c.domain;
        lang_index = static_cast<u16>(c.langUnit);
        // The chain is const and parse_pgci takes a pointer, so it gets a copy of the number.
        u16 pgcn = c.pgcn;
        return parse_pgci(&pgcn);
    }
};

// Compares the globals of the last parse_pgci with one chain, so nothing may load another chain in
// between. A failed ASSERT here leaves this function but not the calling test.
void ExpectSame(const dvdifo::ProgramChain& c, const std::string& where) {
    EXPECT_EQ(pgc_gi.number_of_programs, c.programs) << where;
    // Fatal, because the cell loop at the end runs to this count over the navigator's tables.
    ASSERT_EQ(pgc_gi.number_of_cells, c.cellCount) << where;
    EXPECT_EQ(pgc_gi.playback_time, c.playbackTime) << where;
    EXPECT_EQ(pgc_gi.next_pgcn, c.next) << where;
    EXPECT_EQ(pgc_gi.prev_pgcn, c.prev) << where;
    EXPECT_EQ(pgc_gi.goup_pgcn, c.goUp) << where;
    EXPECT_EQ(pgc_gi.playback_mode, c.playbackMode) << where;
    EXPECT_EQ(pgc_gi.still_time, c.still) << where;
    for (u32 i = 0; i < 16; ++i) {
        const PGC_COLOUR& k = pgc_gi.colour[i];
        // Packed as libdvdread gives it, Y above Cr above Cb: 0x10, 0x80, 0x80 becomes 0x108080.
        EXPECT_EQ(u32{k.y} << 16 | u32{k.cr} << 8 | k.cb, c.palette[i]) << where << " colour " << i;
    }
    for (u32 i = 0; i < 8; ++i)
        EXPECT_EQ(pgc_gi.audio_control[i][0] << 8 | pgc_gi.audio_control[i][1], c.audioControl[i]) << where;
    for (u32 i = 0; i < 32; ++i) {
        const u8* w = pgc_gi.subp_control[i];
        EXPECT_EQ(u32{w[0]} << 24 | u32{w[1]} << 16 | u32{w[2]} << 8 | w[3], c.subpControl[i]) << where;
    }
    // Compares one command list byte by byte. A wrong count ends the lambda before want is indexed
    // past its end, while the other two lists are still checked.
    const auto commands = [&](const char* list, u16 count, const u8(*buffer)[kCommandBytes],
                              const std::vector<std::vector<u8>>& want) {
        ASSERT_EQ(count, want.size()) << where << " " << list;
        for (u32 i = 0; i < count; ++i)
            EXPECT_EQ(std::vector<u8>(buffer[i], buffer[i] + kCommandBytes), want[i])
                << where << " " << list << i;
    };
    commands("pre", pgc_cmdti.pre_count, pre_cmd_buff, c.pre);
    commands("post", pgc_cmdti.post_count, post_cmd_buff, c.post);
    commands("cell", pgc_cmdti.cell_count, c_cmd_buff, c.cellCommands);
    for (u32 i = 0; i < c.programMap.size(); ++i)
        EXPECT_EQ(pgc_pgmap[i], c.programMap[i]) << where << " pg " << i;
    for (u32 i = 0; i < c.cellCount; ++i) {
        const dvdifo::PgcCell& want = c.cells[i];
        const std::string cell = where + " cell " + std::to_string(i + 1);
        EXPECT_EQ(c_pbi[i].category[0], want.category) << cell;
        EXPECT_EQ(c_pbi[i].still_time, want.still) << cell;
        EXPECT_EQ(c_pbi[i].cell_cmd, want.command) << cell;
        EXPECT_EQ(c_pbi[i].first_vobu_start, want.first) << cell;
        EXPECT_EQ(c_pbi[i].first_ilvu_end, want.firstIlvuEnd) << cell;
        EXPECT_EQ(c_pbi[i].last_vobu_start, want.lastVobuStart) << cell;
        EXPECT_EQ(c_pbi[i].last_vobu_end, want.last) << cell;
        EXPECT_EQ(c_posi[i].vob_id, want.vobId) << cell;
        EXPECT_EQ(c_posi[i].cell_id, want.cellId) << cell;
    }
}

TEST_F(PgciDiscTest, EveryPgcOfEveryDomainAgreesWithLibdvdread) {
    for (const char* name : {"dvd.iso", "dvd_pal.iso", "dvd_gprm.iso", "dvd_menu2.iso", "dvd_angletitle.iso",
                             "dvd_angletitle_nsml.iso"}) {
        const std::string path = Fixture(name);
        // A number left from the previous disc could equal the first chain's title set, and Load
        // would then keep the old disc's tables.
        next_vtsn = 0;
        ASSERT_TRUE(disc.insert(path, true)) << name;
        const auto chains = dvdifo::ReadProgramChains(path);
        ASSERT_FALSE(chains.empty()) << name;
        for (const auto& c : chains) {
            std::ostringstream where;
            where << name << " domain " << c.domain << " vts " << c.titleSet << " unit " << c.langUnit
                  << " pgc " << c.pgcn;
            ASSERT_EQ(Load(c), 0) << where.str();
            ExpectSame(c, where.str());

            // The same chain once more must come from the sector window already in memory: the
            // read count stays the same and the parsed fields do too.
            const u32 reads = DvdNavDisc::info().reads;
            ASSERT_EQ(Load(c), 0) << where.str();
            EXPECT_EQ(DvdNavDisc::info().reads, reads) << where.str() << ": loaded again without a read";
            ExpectSame(c, where.str() + " again");
        }
    }
}

TEST_F(PgciDiscTest, TitlePgcsAgreeWithLsdvd) {
    for (const char* name : {"dvd.iso", "dvd_pal.iso", "dvd_gprm.iso", "dvd_menu2.iso", "dvd_angletitle.iso",
                             "dvd_angletitle_nsml.iso"}) {
        const std::string path = Fixture(name);
        next_vtsn = 0;
        ASSERT_TRUE(disc.insert(path, true)) << name;
        const auto lsdvd = Lsdvd(path);
        // The loop indexes the navigator's title table by lsdvd's count, so the two must agree
        // first.
        ASSERT_EQ(lsdvd.size(), tt_srpti.number_of_titles) << name;
        for (u32 t = 0; t < lsdvd.size(); ++t) {
            const std::string where = std::string(name) + " title " + std::to_string(t + 1);
            dvdifo::ProgramChain chain{};
            chain.domain = DOMAIN_TITLE;
            chain.titleSet = tt_srp[t].title_set_number;
            next_vtsn = 0;  // the title set is loaded before its chapter table is read
            chain.pgcn = 1;
            // This first load is there to bring in the title set's tables. The chapter table read
            // next would otherwise belong to the previous title's set.
            ASSERT_EQ(Load(chain), 0) << where;
            ASSERT_NE(ptt_srp[tt_srp[t].vts_ttn - 1], nullptr) << where;
            // Chapter 1 of the title names the PGC to compare. Titles count from 1 within their
            // set, hence the - 1 on the table index.
            chain.pgcn = ptt_srp[tt_srp[t].vts_ttn - 1][0].pgcn;
            ASSERT_EQ(Load(chain), 0) << where;
            const LsdvdTitle& want = lsdvd[t];
            // lsdvd prints whole milliseconds while frames give fractions (one frame at 29.97 is
            // about 33.37 ms), so a difference of up to 1 ms is allowed.
            EXPECT_NEAR(Milliseconds(pgc_gi.playback_time), want.lengthMs, 1.0) << where;
            ASSERT_EQ(pgc_gi.number_of_cells, want.cells) << where;
            ASSERT_EQ(want.palette.size(), 16u) << where;
            for (u32 i = 0; i < 16; ++i) {
                const PGC_COLOUR& k = pgc_gi.colour[i];
                EXPECT_EQ(u32{k.y} << 16 | u32{k.cr} << 8 | k.cb, want.palette[i])
                    << where << " colour " << i;
            }
            for (u32 i = 0; i < want.chapterStarts.size(); ++i)
                EXPECT_EQ(pgc_pgmap[i], want.chapterStarts[i]) << where << " chapter " << i + 1;
            ASSERT_EQ(want.cellMs.size(), want.cells) << where;
            for (u32 i = 0; i < want.cells; ++i)
                EXPECT_NEAR(Milliseconds(c_pbi[i].playback_time), want.cellMs[i], 1.0)
                    << where << " cell " << i + 1;
        }
    }
}

TEST_F(PgciDiscTest, FailedReadsTakeTheBackupAndAreNotRemembered) {
    const std::string path = Fixture("dvd.iso");
    ASSERT_TRUE(disc.insert(path, true));
    const auto chains = dvdifo::ReadProgramChains(path);
    const dvdifo::ProgramChain* title = nullptr;
    for (const auto& c : chains)
        if (c.domain == DOMAIN_TITLE && c.titleSet == 1 && c.pgcn == 1) title = &c;
    ASSERT_NE(title, nullptr);
    next_vtsn = 0;
    // Makes sure that title 2 really lies in another title set, or the next line would test
    // nothing.
    ASSERT_EQ(tt_srp[1].title_set_number, 2);
    sprm[4] = 2;  // a title of another title set: the backup is still the loaded title set's
    ASSERT_EQ(Load(*title), 0);
    const u32 sector = last_sector_address;
    ASSERT_NE(sector, 0u);

    // The IFO's sector unreadable: the backup file's serves.
    last_sector_address = 0;
    // The address was cleared just above; with the window still valid the load would not touch the
    // drive and the fault would go unseen.
    ASSERT_EQ(DriveFailSectors(sector, 1), DRIVE_OK);
    ASSERT_EQ(Load(*title), 0);
    // Another sector shows that the data came from the other file.
    EXPECT_NE(last_sector_address, sector);
    ExpectSame(*title, "from the backup");

    // Both unreadable: the read's status, and nothing taken as loaded, so
    // the next load reads again.
    ASSERT_EQ(DriveFailSectors(last_sector_address, 1), DRIVE_OK);
    // last_sector_address named the backup's sector for the call above, so it may be cleared only
    // after that call.
    last_sector_address = 0;
    EXPECT_NE(Load(*title), 0);
    // A failed load must not record its sector, or the next load would parse whatever the buffer
    // holds.
    EXPECT_EQ(last_sector_address, 0u);
    DriveClearFaults();
    const u32 reads = DvdNavDisc::info().reads;
    ASSERT_EQ(Load(*title), 0);
    // A higher count proves that the data was fetched again, not taken from the buffer of the
    // failed load.
    EXPECT_GT(DvdNavDisc::info().reads, reads);
    ExpectSame(*title, "after the faults");
}

// A title set loaded from its backup file has no other backup: a failed
// read there is one read and its status.
TEST_F(PgciDiscTest, TitleSetLoadedFromItsBackupHasNoOtherBackup) {
    ASSERT_TRUE(disc.insert(Fixture("dvd.iso"), true));
    next_vtsn = 1;
    // Loaded by hand from the backup's address, since Load would choose the IFO. With next_vtsn
    // already 1, the Load calls below leave this title set in place.
    next_vts_sa = vts_file[0].bupLba;
    ASSERT_EQ(get_vtsi_ifo(next_vts_sa), 0);
    dvdifo::ProgramChain title{};
    title.domain = DOMAIN_TITLE;
    title.titleSet = 1;
    title.pgcn = 1;
    ASSERT_EQ(Load(title), 0);
    const u32 sector = last_sector_address;
    // Confirms that the PGC was read from the backup file, so the fault is set on the right
    // sector.
    ASSERT_GE(sector, vts_file[0].bupLba);
    ASSERT_EQ(DriveFailSectors(sector, 1), DRIVE_OK);
    last_sector_address = 0;
    const u32 failed = DvdNavDisc::info().failedReads;
    EXPECT_EQ(Load(title), 2) << "the drive's read error";
    // Exactly one more failed read: neither a retry nor a try at another file.
    EXPECT_EQ(DvdNavDisc::info().failedReads, failed + 1);
}

// The backup is the one of the title set loaded, found by the sector it was
// loaded from: a title-set number that already names the next set (a jump
// sets it after the load) picks no other set's backup file.
TEST_F(PgciDiscTest, TheBackupIsTheLoadedTitleSetsWhateverItsNumber) {
    const std::string path = Fixture("dvd.iso");
    ASSERT_TRUE(disc.insert(path, true));
    const auto chains = dvdifo::ReadProgramChains(path);
    const dvdifo::ProgramChain* title = nullptr;
    for (const auto& c : chains)
        if (c.domain == DOMAIN_TITLE && c.titleSet == 1 && c.pgcn == 1) title = &c;
    ASSERT_NE(title, nullptr);
    struct Case {
        const char* name;
        bool from_backup;
        int status;
    };
    // Both cases run the same steps and differ in the file the title set comes from, which alone
    // decides whether the failed read can be made good.
    for (const Case& k : {Case{"loaded from the IFO: its own backup serves", false, 0},
                          Case{"loaded from the backup: no other backup", true, 2}}) {
        // Faults outlast a case, so the one set in the first round is removed before the title set
        // is loaded again.
        DriveClearFaults();
        next_vtsn = 1;
        next_vts_sa = k.from_backup ? vts_file[0].bupLba : vts_file[0].ifoLba;
        ASSERT_EQ(get_vtsi_ifo(next_vts_sa), 0) << k.name;
        pgc_domain = DOMAIN_TITLE;
        u16 pgcn = 1;
        ASSERT_EQ(parse_pgci(&pgcn), 0) << k.name;
        ASSERT_EQ(DriveFailSectors(last_sector_address, 1), DRIVE_OK);
        last_sector_address = 0;
        // Changed after the load, as a jump does. The test calls parse_pgci directly because Load
        // would see the new number and its own title set differ, and load the set again.
        next_vtsn = 2;
        const u32 failed = DvdNavDisc::info().failedReads;
        EXPECT_EQ(parse_pgci(&pgcn), k.status) << k.name;
        if (k.status == 0) {
            // A sector at or past the start of set 1's backup, together with the matching fields
            // below, shows which file served.
            EXPECT_GE(last_sector_address, vts_file[0].bupLba) << k.name;
            ExpectSame(*title, k.name);
        } else {
            EXPECT_EQ(DvdNavDisc::info().failedReads, failed + 1) << k.name;
        }
    }
    DriveClearFaults();
}

// The load's status follows the drive's code: a drive that is gone ends the
// load with 255 at once; a read that fails otherwise, even with the drive's
// general failure, tries the backup and gives the code made positive.
TEST_F(PgciDiscTest, FailedReadStatusFollowsTheDrivesCode) {
    ASSERT_TRUE(disc.insert(Fixture("dvd.iso"), true));
    dvdifo::ProgramChain title{};
    title.domain = DOMAIN_TITLE;
    title.titleSet = 1;
    title.pgcn = 1;
    next_vtsn = 0;
    ASSERT_EQ(Load(title), 0);
    // A loader never started answers every read with its general failure.
    LOADER_HANDLE idle = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
    ASSERT_NE(idle, nullptr);
    // The navigator's reads go through this global handle, so swapping it makes them fail without
    // touching the disc.
    tLoader = idle;
    last_sector_address = 0;
    EXPECT_EQ(Load(title), 1) << "LOADER_FAILURE is not the abort status";
    // Put back before the idle loader is destroyed, so the global never points at a destroyed
    // handle.
    tLoader = disc.loader();
    EXPECT_EQ(LoaderDestroy(idle), LOADER_SUCCESS);
    // The tray opened: the disc is gone.
    ASSERT_EQ(DriveOpenTray(), DRIVE_OK);
    last_sector_address = 0;
    // The disc being gone is told apart from a failed read, which gave 1 above.
    EXPECT_EQ(Load(title), 255);
}

// The VMG menus' first language unit starts right after the search pointers,
// whatever its pointer says: its PGCs are located from that same start.
TEST_F(PgciDiscTest, FirstVmgMenuUnitsPgcsAreFoundFromTheStartItWasReadFrom) {
    namespace fs = std::filesystem;
    // Works on a copy in the test's own directory, because the IFO is changed below.
    const fs::path tree = disc.temp().dir() + "/disc";
    fs::create_directories(tree);
    fs::copy(Fixture("dvd/VIDEO_TS"), tree / "VIDEO_TS", fs::copy_options::recursive);
    const fs::path ifo = tree / "VIDEO_TS/VIDEO_TS.IFO";
    std::ifstream in(ifo, std::ios::binary);
    std::vector<u8> bytes{std::istreambuf_iterator<char>(in), {}};
    in.close();
    // The table's position is a big-endian sector number in the IFO; times 2048 it is a byte
    // offset, so sector 3 is byte 6144.
    const u32 table = bytes[0xC8] << 24 | bytes[0xC9] << 16 | bytes[0xCA] << 8 | bytes[0xCB];
    ASSERT_NE(table, 0u) << "the dvd tree has VMG menus";
    // Past the table's 8-byte header, and 4 bytes into the first 8-byte search pointer.
    const size_t pointer = table * 2048ull + 8 + 4;  // unit 1's start byte
    const u32 units = bytes[table * 2048ull] << 8 | bytes[table * 2048ull + 1];
    // The first unit directly follows the header and the pointers: with 2 units that is 8 + 2 * 8
    // = 24. Checking the lowest byte first makes sure the edit hits the intended field.
    ASSERT_EQ(bytes[pointer + 3], 8 * (units + 1)) << "the authored start";
    // With 2 units the pointer now says 32 instead of 24.
    bytes[pointer + 3] += 8;  // the pointer lies
    TempRoot::Write(ifo.string(), bytes);

    const dvdifo::ProgramChain* menu = nullptr;
    // The expected chains come from the unchanged tree, whose pointer is right.
    const auto chains = dvdifo::ReadProgramChains(Fixture("dvd"));
    for (const auto& c : chains)
        if (c.domain == DOMAIN_VMG_MENU && c.langUnit == 0 && c.pgcn == 1) menu = &c;
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(disc.insert(tree.string(), true));
    // The navigator must hold the computed start, not the altered one from the disc.
    EXPECT_EQ(vmgm_lu_srp[0].start_byte, 8 * (units + 1));
    ASSERT_EQ(Load(*menu), 0);
    ExpectSame(*menu, "vmgm unit 1 pgc 1");
}

// A reader that fills the shared sector buffer with other bytes (time maps,
// the directory) leaves no window the next PGC load trusts: another PGC of
// the same sector is parsed from freshly read bytes.
TEST_F(PgciDiscTest, OtherReadersOfTheBufferMakeTheNextLoadReadAgain) {
    const std::string path = Fixture("dvd.iso");
    ASSERT_TRUE(disc.insert(path, true));
    const auto chains = dvdifo::ReadProgramChains(path);
    next_vtsn = 0;
    const dvdifo::ProgramChain* a = nullptr;
    const dvdifo::ProgramChain* b = nullptr;
    for (size_t i = 0; i < chains.size() && !b; ++i)
        for (size_t j = i + 1; j < chains.size() && !b; ++j) {
            const auto &x = chains[i], &y = chains[j];
            // The two chains may differ in nothing but their PGC number, so that moving from one
            // to the other needs no other table.
            if (x.domain != y.domain || x.titleSet != y.titleSet || x.langUnit != y.langUnit ||
                x.domain == DOMAIN_FIRST_PLAY)
                continue;
            ASSERT_EQ(Load(x), 0);
            const u32 sector = last_sector_address;
            ASSERT_EQ(Load(y), 0);
            // An unchanged address after the second load means that one window serves both. The
            // pointers stay valid because chains is not modified.
            if (last_sector_address == sector) a = &x, b = &y;
        }
    ASSERT_NE(b, nullptr) << "two PGCs of one window sector";
    // Each reader is a plain function that overwrites the shared buffer in its own way; a failed
    // ASSERT inside one returns from that reader alone.
    struct Reader {
        const char* name;
        void (*run)(DvdNavDisc&);
    };
    for (const Reader& r : {Reader{"get_tmap_entry",
                                   [](DvdNavDisc&) {
                                       u32 s = 0, n = 0;
                                       ASSERT_GT(vts_tmapti.number_of_tmaps, 0);
                                       ASSERT_EQ(get_tmap_entry(&s, &n, 0, 0, next_vts_sa), 0);
                                   }},
                            Reader{"read_directory", [](DvdNavDisc& d) {
                                       ASSERT_EQ(read_directory(d.discId, sizeof d.discId), kReaddirOk);
                                   }}}) {
        // Starts every round with the shared window in the buffer, so that without the reader in
        // between the load of b would need no read.
        ASSERT_EQ(Load(*a), 0) << r.name;
        const u32 reads = DvdNavDisc::info().reads;
        r.run(disc);
        const u32 after = DvdNavDisc::info().reads;
        // Guards the check below: a reader that fetched nothing would not have disturbed the
        // buffer.
        ASSERT_GT(after, reads) << r.name;
        ASSERT_EQ(Load(*b), 0) << r.name;
        // Counted from after the reader's own reads, so the increase belongs to this load.
        EXPECT_GT(DvdNavDisc::info().reads, after) << r.name << ": the window was read again";
        ExpectSame(*b, std::string("after ") + r.name);
    }
}

}  // namespace
}  // namespace dvdnav_test
