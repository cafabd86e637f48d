// Loading the management information: what the handle holds, which copy each
// read comes from, which tables are refused, and that a failed load leaves
// nothing open.
#include <gtest/gtest.h>

#include <cstring>

#include "core/vrm/vrm_ifo.h"
#include "core/vrm/vrm_spm.h"
#include "drive/drive_control.h"
#include "os/os.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "vr_records.h"

namespace vrm_test {
namespace {

// Gives each test initialised parameters and an empty VrDisc; the test writes the tables and calls
// the load itself. TearDown expects VRM_IFO_Deinit to return 0 whether the load succeeded, failed
// or was already undone.
class VrmIfoLoad : public ::testing::Test {
protected:
    void SetUp() override { VRM_SPM_Init(); }
    void TearDown() override {
        EXPECT_EQ(VRM_IFO_Deinit(), 0u);
        leaks.expectNothingLeft();
    }
    // Comes before disc so that it is constructed first and destroyed last.
    OsLeakCheck leaks;
    VrDisc disc;
};

// Expected counts and durations of one program or playlist, in the order the rows list them; total
// adds the still time to the movie time.
struct Summary {
    u16 cells, eps, bms;
    u64 movie, total;
};

// Uses non-fatal checks, so one wrong field does not hide the others; the text names the row.
void ExpectSummary(const IFO_PGPL_INFO& s, const Summary& want, const std::string& what) {
    EXPECT_EQ(s.usCellNs, want.cells) << what;
    EXPECT_EQ(s.usEpNs, want.eps) << what;
    EXPECT_EQ(s.usBmNs, want.bms) << what;
    EXPECT_EQ(s.ullMovieDuration, want.movie) << what;
    EXPECT_EQ(s.ullTotalDuration, want.total) << what;
}

// Still cell of the sample: 5 s + (120 + 60) fields at 1500 ticks.
constexpr u64 kStills525 = 720000;

TEST_F(VrmIfoLoad, SampleLoadsUnderBothPreferences) {
    const dvdvr::Image v = dvdvr::writeIfo(Sample());
    disc.write(v.bytes);
    struct Row {
        u32 pref;
        Summary pg[3];
        Summary pl;
        u64 all;
    };
    // Under 1 the third program has 720,000 ticks plus 5 s for the erased still, and the total is
    // 900,000 + 90,000 + 720,000 + 450,000 = 2,160,000. Under 0 it is 900,000 + 720,000 =
    // 1,620,000. The playlist is in neither sum.
    const Row rows[] = {
        {1,
         {{1, 3, 1, 900000, 900000}, {1, 0, 0, kSecond, kSecond}, {2, 1, 1, 0, kStills525 + 450000}},
         {2, 0, 0, 450000 + kSecond, 450000 + kSecond},
         900000 + kSecond + kStills525 + 450000},
        // Hidden: the erased VOB's cell (its program keeps one entry point)
        // and the all-erased still cell.
        {0,
         {{1, 3, 1, 900000, 900000}, {0, 1, 0, 0, 0}, {1, 1, 1, 0, kStills525}},
         {1, 0, 0, 450000, 450000},
         900000 + kStills525},
    };
    for (const Row& r : rows) {
        // The preference is set before the load, which applies it while summing up.
        VRM_SPM_SetParam(IFO_ERASED_PREF, r.pref);
        ASSERT_EQ(VRM_IFO_Init(), 0u) << "pref " << r.pref;
        EXPECT_EQ(VRM_IFO_IsLoaded(), 1u);
        // Hiding takes away cells, not programs: the count stays 3 even when the second program
        // has no cell left.
        ASSERT_EQ(gsIfoHandle.ucPgNs, 3);
        ASSERT_EQ(gsIfoHandle.ucPlNs, 1);
        for (int p = 0; p < 3; ++p)
            ExpectSummary(gsIfoHandle.asPgInfo[p], r.pg[p],
                          "pref " + std::to_string(r.pref) + " program " + std::to_string(p + 1));
        ExpectSummary(gsIfoHandle.asPlInfo[0], r.pl, "pref " + std::to_string(r.pref) + " playlist");
        EXPECT_EQ(gsIfoHandle.ullAllPgDuration, r.all);
        EXPECT_EQ(gsIfoHandle.aucPlPgcn[0], 1);
        EXPECT_EQ(gsIfoHandle.sVmgi[IFO_VMGI_STILL_TIME], 5);
        EXPECT_EQ(gsIfoHandle.sVmgi[IFO_VMGI_CHAR_SET], 0x11);
        // The addresses the reader kept must be those the writer reports for the same tables.
        EXPECT_EQ(VRM_IFO_VmgiAddr(IFO_VMGI_ORG_PGCI), v.layout.orgPgci);
        EXPECT_EQ(VRM_IFO_VmgiAddr(IFO_VMGI_UD_PGCIT), v.layout.udPgcit);
        EXPECT_EQ(gsIfoHandle.asPgInfo[0].aucThmPtr[5], 6);
        EXPECT_EQ(gsIfoHandle.asPlInfo[0].aucThmPtr[0], 0xFF);
        // The 16 bits are cut from the top into fields of 3, 5, 2, 2 and 4 bits and packed again
        // from bit 0 upwards. For 0x1234 the fields are 0, 0x12, 0, 3 and 4, which gives 0x4C90.
        EXPECT_EQ(gsIfoHandle.asSAaSti[0], 0x1234u >> 13 | (0x1234u >> 8 & 0x1F) << 3 | (0x34u >> 6) << 8 |
                                               (0x34u >> 4 & 3) << 10 | (0x34u & 0xF) << 12);
        // Released inside the loop so that the second row is a fresh load and not a recount.
        EXPECT_EQ(VRM_IFO_Deinit(), 0u);
        EXPECT_EQ(VRM_IFO_IsLoaded(), 0u);
    }
}

TEST_F(VrmIfoLoad, StillSumFollowsTheTvSystem) {
    // Bits 4 and 5 of the first byte decide the field length. With 0 there, 450,000 + 180 x 1,500
    // = 720,000; with 1 or 2, 450,000 + 180 x 1,800 = 774,000. 0xCF has every other bit set and
    // must still count as 0.
    const struct {
        u8 byte0;
        u64 ticks;
    } rows[] = {{0x00, 720000}, {0x10, 774000}, {0x20, 774000}, {0xCF, 720000}};
    for (const auto& r : rows) {
        dvdvr::Ifo v = Sample();
        v.stillStis[0][0] = r.byte0;
        disc.write(Bytes(v));
        // Hides the erased still cell, whose 5 s would otherwise be added to the third program.
        VRM_SPM_SetParam(IFO_ERASED_PREF, 0);
        ASSERT_EQ(VRM_IFO_Init(), 0u);
        EXPECT_EQ(gsIfoHandle.asPgInfo[2].ullTotalDuration, r.ticks) << "byte 0 " << int(r.byte0);
        // The same two bits must turn up in bits 2 and 3 of the packed attributes.
        EXPECT_EQ((gsIfoHandle.asSVobSti[0].ulAttr >> 2) & 3, (r.byte0 >> 4) & 3u);
        EXPECT_EQ(VRM_IFO_Deinit(), 0u);
    }
}

TEST_F(VrmIfoLoad, SVobStiAttributesArePackedFromBitZero) {
    dvdvr::Ifo v = Sample();
    // Eleven fields of 2, 2, 2, 4, 3, 3, 3, 5, 2, 2, 4 bits, each 1.
    v.stillStis[0] = {0x54, 0x49, 0x21, 0x51};
    disc.write(Bytes(v));
    ASSERT_EQ(VRM_IFO_Init(), 0u);
    u32 want = 0, shift = 0;
    // Sets the lowest bit of each field and moves on by its width. The widths add up to 32, the
    // last field starts at bit 28, and the result is 0x15092455.
    for (u32 w : {2, 2, 2, 4, 3, 3, 3, 5, 2, 2, 4}) want |= 1u << shift, shift += w;
    EXPECT_EQ(gsIfoHandle.asSVobSti[0].ulAttr, want);
}

TEST_F(VrmIfoLoad, ErasedPreferenceRoundTripEqualsAFreshLoad) {
    disc.write(Bytes(Sample()));
    VRM_SPM_SetParam(IFO_ERASED_PREF, 1);
    ASSERT_EQ(VRM_IFO_Init(), 0u);
    IFO_PGPL_INFO pg[3], pl;
    std::memcpy(pg, gsIfoHandle.asPgInfo, sizeof pg);
    pl = gsIfoHandle.asPlInfo[0];
    VRM_SPM_SetParam(IFO_ERASED_PREF, 0);
    ASSERT_EQ(VRM_IFO_UpdatePgPlMetadata(), 0u);
    // Shows that the preference took effect in between; otherwise the comparison below would prove
    // nothing.
    EXPECT_EQ(gsIfoHandle.asPgInfo[1].usCellNs, 0);
    VRM_SPM_SetParam(IFO_ERASED_PREF, 1);
    ASSERT_EQ(VRM_IFO_UpdatePgPlMetadata(), 0u);
    EXPECT_EQ(std::memcmp(pg, gsIfoHandle.asPgInfo, sizeof pg), 0);
    EXPECT_EQ(std::memcmp(&pl, &gsIfoHandle.asPlInfo[0], sizeof pl), 0);
    // Unhidden again: cell 2 of the third program is the erased still cell.
    ASSERT_EQ(VRM_IFO_UpdateCellInfo(0, 3, 2), 0u);
    // The cell read again after the round trip must be the erased one, which points to still group
    // 2.
    EXPECT_EQ(gsIfoHandle.psCellInfo->usSVogiNo, 2);
}

TEST_F(VrmIfoLoad, ABackupAloneOrACutPrimaryServes) {
    const dvdvr::Image v = dvdvr::writeIfo(Sample());
    const std::vector<u8>& full = v.bytes;
    // Cuts the file 200 bytes into the program table, so the tables ahead of it can still be read
    // from the primary.
    const std::vector<u8> cut(full.begin(), full.begin() + v.layout.orgPgci + 200);
    struct Row {
        const char* what;
        bool ifo;
        std::vector<u8> primary;
    } rows[] = {{"backup only", false, full}, {"primary cut in the cell tables", true, cut}};
    for (const Row& r : rows) {
        VrDisc d;
        d.write(r.primary, r.ifo, &full);
        ASSERT_EQ(VRM_IFO_Init(), 0u) << r.what;
        // No preference is set here, and after VRM_SPM_Init erased cells are hidden: one still
        // cell remains in the third program and 450,000 ticks in the playlist.
        EXPECT_EQ(gsIfoHandle.asPgInfo[2].usCellNs, 1) << r.what;
        EXPECT_EQ(gsIfoHandle.asPlInfo[0].ullTotalDuration, 450000u) << r.what;
        EXPECT_EQ(VRM_IFO_Deinit(), 0u);
    }
}

TEST_F(VrmIfoLoad, NoFileAtAllFailsWithOne) {
    LogCapture log;
    // Nothing has been written to the disc. A file that cannot be opened gives 1, while a table
    // that cannot be read or is refused gives 2.
    EXPECT_EQ(VRM_IFO_Init(), 1u);
    EXPECT_TRUE(log.contains("VRM_IFO_Init(): OS_FileOpen() API Failed  "));
    EXPECT_EQ(VRM_IFO_IsLoaded(), 0u);
}

TEST_F(VrmIfoLoad, ACutFileWithoutBackupFailsAndReleasesEverything) {
    const dvdvr::Image v = dvdvr::writeIfo(Sample());
    std::vector<u8> full = v.bytes;
    full.resize(v.layout.orgPgci + 200);
    VrDisc d;
    // Written straight into the root, so that there is an IFO but no backup to fall back on.
    TempRoot::Write(d.root().host("/mnt/cdrom/DVD_RTAV/VR_MANGR.IFO"), full);
    LogCapture log;
    EXPECT_EQ(VRM_IFO_Init(), 2u);
    EXPECT_TRUE(log.contains(" ifo Read Failed at "));
    EXPECT_TRUE(log.contains("VRM_IFO_Init(): ifoReadOrgPgc() API Failed  "));
    EXPECT_EQ(VRM_IFO_IsLoaded(), 0u);
    // Releasing after a failed load must work, and so must releasing again when nothing is held.
    EXPECT_EQ(VRM_IFO_Deinit(), 0u);
    EXPECT_EQ(VRM_IFO_Deinit(), 0u);
}

// Tables the load refuses, each with its line; the limits themselves load.
TEST_F(VrmIfoLoad, MalformedTablesAreRefused) {
    // One change to the sample and what the load must answer. An empty line means no log text is
    // expected, as in the rows that load.
    struct Row {
        const char* what;
        void (*make)(dvdvr::Ifo&);
        bool patchCells;  // the ORG_PGCI header names one cell fewer than the programs hold
        u32 result;
        const char* line;
    };
    const Row rows[] = {
        {"64 M_VOB_STI", [](dvdvr::Ifo& v) { v.movieStis.resize(64); }, false, 0, ""},
        {"65 M_VOB_STI", [](dvdvr::Ifo& v) { v.movieStis.resize(65); }, false, 2,
         "ifoReadMVobSti() Failed : M_VOB_STI number exceeds the max value  65"},
        {"64 S_VOB_STI", [](dvdvr::Ifo& v) { v.stillStis.resize(64); }, false, 0, ""},
        {"65 S_VOB_STI", [](dvdvr::Ifo& v) { v.stillStis.resize(65); }, false, 2,
         "ifoReadSVobSti() Failed: S_VOB_STI number exceeds the max value  65"},
        {"65 S_AA_STI", [](dvdvr::Ifo& v) { v.audioStis.resize(65); }, false, 2,
         "ifoReadSVobSti() Failed: S_AA_STI number exceeds the max value  65"},
        {"99 programs", [](dvdvr::Ifo& v) { v.programs.resize(99); }, false, 0, ""},
        {"100 programs", [](dvdvr::Ifo& v) { v.programs.resize(100); }, false, 2,
         "ifoReadOrgPgc() Failed: program number exceeds the max value  100"},
        {"100 playlists",
         [](dvdvr::Ifo& v) {
             // The playlists and their UD_PGCs grow together, so the row meets the count limit and
             // not the check that both numbers agree.
             v.playlists.resize(100, v.playlists[0]);
             v.udPgcs.resize(100);
         },
         false, 2, "ifoReadPlSrpt() Failed: playlist number exceeds the max value  100"},
        {"UD_PGC count unlike the playlists", [](dvdvr::Ifo& v) { v.udPgcs.push_back({}); }, false, 2,
         "VRM_IFO_Init(): ifoReadUdPgc() API Failed  2"},
        {"S_AA_STI without any S_VOGI",
         [](dvdvr::Ifo& v) {
             // Takes out the still and audio groups together with the last program, whose cells
             // refer to them, and leaves the S_AA_STI table behind.
             v.stillFile = v.audioFile = false;
             v.stillGroups.clear();
             v.audioGroups.clear();
             v.programs.pop_back();
         },
         false, 2, "S_AA_STI without any S_VOGI"},
        {"program cells past the header", [](dvdvr::Ifo&) {}, true, 2,
         "ifoReadOrgPgc() Failed: program cells exceed the cell search pointers"},
        {"M_VOBI number past its table", [](dvdvr::Ifo& v) { v.programs[0].cells[0].vob = 3; }, false, 2,
         "ifoReadMVobi(): M_VOBI number 3 out of range"},
        {"S_VOGI number 0", [](dvdvr::Ifo& v) { v.programs[2].cells[0].vob = 0; }, false, 2,
         "ifoReadSVogGi(): S_VOGI number 0 out of range"},
        {"still past its group", [](dvdvr::Ifo& v) { v.programs[2].cells[0].lastStill = 4; }, false, 2,
         "ifoStillSum(): still 1 .. 4 outside the group of 3"},
        {"audio entry past its group", [](dvdvr::Ifo& v) { v.stillGroups[0].stills[2].audioUnit = 2; }, false,
         2, "ifoStillSum(): audio entry 2 outside S_AAGI 1"},
        {"S_AAGI number 0", [](dvdvr::Ifo& v) { v.stillGroups[0].stills[2].audioGroup = 0; }, false, 2,
         "ifoReadSAagGi(): S_AAGI number 0 out of range"},
        {"S_VOB_STI number 0", [](dvdvr::Ifo& v) { v.stillGroups[0].sti = 0; }, false, 2,
         "ifoStillSum(): S_VOB_STI number 0 out of range"},
    };
    for (const Row& r : rows) {
        dvdvr::Ifo v = Sample();
        r.make(v);
        const dvdvr::Image image = dvdvr::writeIfo(v);
        std::vector<u8> bytes = image.bytes;
        // Patched in the finished bytes, because the writer derives this count from the programs
        // and would keep the two in step.
        if (r.patchCells) bytes[image.layout.orgPgci + 3] -= 1;
        VrDisc d;
        d.write(bytes);
        VRM_SPM_SetParam(IFO_ERASED_PREF, 0);
        // Starts after the row's disc is written, so it measures just this load and its release.
        OsLeakCheck each;
        LogCapture log;
        EXPECT_EQ(VRM_IFO_Init(), r.result) << r.what;
        if (*r.line) {
            EXPECT_TRUE(log.contains(r.line)) << r.what << "\n" << log.text();
        }
        EXPECT_EQ(VRM_IFO_Deinit(), 0u) << r.what;
        each.expectNothingLeft();
    }
}

// The IFO's sectors fail from its second sector on: those reads come from
// the backup (which differs there), the first sector's from the IFO.
TEST_F(VrmIfoLoad, FailedSectorsAreReadFromTheBackup) {
    dvdvr::Ifo records = Sample();
    records.movieStis.resize(30);  // puts the program tables past the first sector
    const dvdvr::Image v = dvdvr::writeIfo(records);
    std::vector<u8> ifo = v.bytes;
    // The premise of the test: the program tables must lie beyond the first 2,048-byte sector, or
    // they would never touch a failing one.
    ASSERT_GT(v.layout.orgPgci, 2048u);
    std::vector<u8> bup = ifo;
    // The two copies differ in one byte of the first sector and one byte of the program table, so
    // the loaded values tell which copy each was read from.
    bup[IFO_VMGI_CHAR_SET] = 0x22;
    bup[ProgramEntry(v.layout, 0) + 134] = 0x99;
    TempRoot tree("vrtree");
    TempRoot::Write(tree.dir() + "/disc/DVD_RTAV/VR_MANGR.IFO", ifo);
    TempRoot::Write(tree.dir() + "/disc/DVD_RTAV/VR_MANGR.BUP", bup);
    DriveReset();
    // With no delays and a disc already spun up, the load does not have to wait for the drive.
    DriveSetTimings(0, 0, 0);
    DRIVE_DISC_OPTIONS options{};
    options.spunUp = 1;
    ASSERT_EQ(DriveInsertDiscWith((tree.dir() + "/disc").c_str(), &options), DRIVE_OK);
    // The IFO's position is needed to aim the fault, and the file is closed again before the load
    // is tried.
    u32 f = 0, lba = 0;
    ASSERT_EQ(OS_FileOpen("/mnt/cdrom/DVD_RTAV/VR_MANGR.IFO", &f), 0);
    ASSERT_EQ(OS_FileGetLBA(f, &lba), 0);
    ASSERT_EQ(OS_FileClose(f), 0);
    ASSERT_EQ(DriveFailSectors(lba + 1, 100), DRIVE_OK);
    VRM_SPM_SetParam(IFO_ERASED_PREF, 1);
    ASSERT_EQ(VRM_IFO_Init(), 0u);
    EXPECT_EQ(gsIfoHandle.sVmgi[IFO_VMGI_CHAR_SET], 0x11);
    // The sample has 1 in this byte and the backup 0x99, so the program table came from the backup
    // while the character set above came from the IFO.
    EXPECT_EQ(gsIfoHandle.asPgInfo[0].aucThmPtr[0], 0x99);
    EXPECT_EQ(gsIfoHandle.asPgInfo[2].usCellNs, 2);
    EXPECT_EQ(VRM_IFO_Deinit(), 0u);
    // The drive is shared state: faults, disc and timings are put back so that the next test finds
    // it as new.
    DriveClearFaults();
    EXPECT_EQ(DriveEject(), DRIVE_OK);
    DriveReset();
}

}  // namespace
}  // namespace vrm_test
