// The search units on a VOB of 25 half-second VOBUs (sizes 10, 11, ...) with
// a time entry at 10 s, and on the sample's still group.
#include "core/vrm/vrm_sru.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/vrm/vrm_ifo.h"
#include "core/vrm/vrm_spm.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "vr_records.h"

namespace vrm_test {
namespace {

// Sector address of the VOB. Expected VOBU addresses are this plus the sizes of the VOBUs before
// it, so VOBU 3 begins at 1000 + 10 + 11 = 1021.
constexpr u32 kVobStart = 1000;
// 90000 ticks a second over 60 fields a second.
constexpr u64 kTicksPerField = 1500;

// The default time entry agrees with the map built below: 20 VOBUs of 30 fields make the offset of
// 600 fields, and their sizes 10 to 29 add up to 390 sectors, where VOBU 21 begins. Changing the
// sizes or field counts means changing the entry and the expected rows too.
dvdvr::Ifo SearchImage(std::vector<dvdvr::TimeEntry> entries = {{21, 0, 390}}) {
    dvdvr::Ifo v = Sample();
    dvdvr::MovieVob& vob = v.movieVobs[0];
    vob.address = kVobStart;
    vob.timeOffset = 600;
    vob.timeEntries = std::move(entries);
    vob.vobus.clear();
    // Each VOBU has first field 3 and lasts 30 fields; 25 of them give the VOB 750 fields.
    for (u16 j = 0; j < 25; ++j) vob.vobus.push_back({3, 30, static_cast<u16>(10 + j)});
    // One still of each audio type: none, its own 7 sectors, and unit 1 of additional audio group
    // 1. Sectors follow one another from 100, so the stills begin at 100, 104 and 116.
    v.stillGroups[0].stills = {{.type = 0, .videoSectors = 4},
                               {.type = 1, .videoSectors = 5, .audioSectors = 7, .audioFields = 120},
                               {.type = 2, .videoSectors = 6, .audioGroup = 1, .audioUnit = 1}};
    v.audioGroups[0].units = {{.sectors = 8, .fields = 60}, {.sectors = 9, .fields = 30}};
    return v;
}

// The search functions work on the cell, VOB, still group and audio group that are current in the
// IFO handle. Tests of the low-level searches therefore load an image and call the matching
// VRM_IFO_Update functions first, while the program-level searches make the cell they find current
// themselves. The leak check follows the close, which releases what those updates allocated.
class VrmSru : public ::testing::Test {
protected:
    void load(const dvdvr::Ifo& v, u32 pref = 1) {
        // Closing first lets a test load a new image for each row. On a test's first load nothing
        // is open, and the call must still return 0.
        EXPECT_EQ(VRM_IFO_Deinit(), 0u);
        VRM_SPM_Init();
        VRM_SPM_SetParam(IFO_ERASED_PREF, pref);
        disc.write(Bytes(v));
        ASSERT_EQ(VRM_IFO_Init(), 0u);
    }
    void TearDown() override {
        EXPECT_EQ(VRM_IFO_Deinit(), 0u);
        leaks.expectNothingLeft();
    }
    OsLeakCheck leaks;
    VrDisc disc;
};

// Sum of the sizes of VOBUs 1 .. n.
u32 Sizes(u32 n) { return 10 * n + n * (n - 1) / 2; }

// A time on a boundary belongs to the VOBU that ends there: 30 fields give VOBU 1, and 600 give
// VOBU 20, not the one named by the time entry. Beyond the entry the search counts on from VOBU
// 21: 700 - 600 = 100 fields, which fall in the fourth from there, VOBU 24. Without a usable entry
// the walk from the VOB's start gives the same result.
TEST_F(VrmSru, VobuTimeSearch) {
    struct Row {
        const char* what;
        std::vector<dvdvr::TimeEntry> entries;
        u64 fields;
        u32 vobu;  // 1-based VOBU expected
    };
    const Row rows[] = {
        {"VOB start", {{21, 0, 390}}, 0, 1},
        {"first 10 s, inside VOBU 2", {{21, 0, 390}}, 45, 2},
        {"first 10 s, end of VOBU 1", {{21, 0, 390}}, 30, 1},
        {"at the time entry", {{21, 0, 390}}, 600, 20},
        {"just after the time entry", {{21, 0, 390}}, 601, 21},
        {"between entries", {{21, 0, 390}}, 700, 24},
        {"past the last VOBU", {{21, 0, 390}}, 10000, 25},
        {"no time entries", {}, 700, 24},
        {"entry names VOBU 0", {{0, 0, 390}}, 700, 24},
        {"entry names a VOBU past the map", {{99, 0, 390}}, 700, 21},
    };
    for (const Row& r : rows) {
        load(SearchImage(r.entries));
        // Loading empties the current slots, so the VOB has to be made current again for each row.
        ASSERT_EQ(VRM_IFO_UpdateMVobi(1), 0u);
        u32 addr = 0;
        // 0xEE is neither of the expected values, so an output left unwritten would fail the
        // check.
        u8 ref = 0xEE;
        ASSERT_EQ(sruVobuTimeSearch(r.fields * kTicksPerField, &addr, &ref), 0u) << r.what;
        EXPECT_EQ(addr, kVobStart + Sizes(r.vobu - 1)) << r.what;
        // An entry naming VOBU 99 has no record in the map to give a first field, hence 0. The
        // address still comes from the entry's own 390 sectors, which is where VOBU 21 begins.
        EXPECT_EQ(ref, r.vobu <= 25 && std::string(r.what) != "entry names a VOBU past the map" ? 3 : 0)
            << r.what;
    }
    u32 addr = 0;
    ASSERT_EQ(VRM_IFO_Deinit(), 0u);
    load(SearchImage());
    EXPECT_EQ(VRM_SRU_VobTimeSearch(0, &addr), 3u);  // no current VOB
}

// A cell's range ends with the VOBU that holds its end time, whose pictures
// before that time would otherwise never be shown; a VOBU that begins at the
// end time is left to what follows.
TEST_F(VrmSru, CellRangeAndTrickTable) {
    struct Row {
        const char* what;
        u64 endFields;
        u32 lastVobu;  // 1-based, the range's last VOBU
    };
    const Row rows[] = {
        {"inside VOBU 2", 45, 2},
        {"at the end of VOBU 2", 60, 2},
        {"at the time entry's VOBU", 600, 20},
        {"inside the time entry's VOBU", 601, 21},
        {"at the VOB's end", 750, 25},
        {"past the VOB's end", 10000, 25},
    };
    for (const Row& r : rows) {
        dvdvr::Ifo v = SearchImage();
        // Only the cell's end moves; the VOB keeps its 750 fields. An end beyond that limits the
        // address to VOBU 25, while the range still reports the cell's own end time.
        v.programs[0].cells[0].end = static_cast<u32>(r.endFields * kTicksPerField);
        load(v);
        // The range needs both slots: the cell for its times and the VOB for its map.
        ASSERT_EQ(VRM_IFO_UpdateCellInfo(0, 1, 1), 0u) << r.what;
        ASSERT_EQ(VRM_IFO_UpdateMVobi(1), 0u) << r.what;
        VRM_CELL_TIME_RANGE range{};
        ASSERT_EQ(VRM_SRU_CellTimeSearch(&range), 0u) << r.what;
        EXPECT_EQ(range.ulStartAddr, kVobStart) << r.what;
        // The end address is the last sector inside the range, hence the minus one: an end at 45
        // fields gives 1000 + 21 - 1 = 1020.
        EXPECT_EQ(range.ulEndAddr, kVobStart + Sizes(r.lastVobu) - 1) << r.what;
        EXPECT_EQ(range.ullEndTm, r.endFields * kTicksPerField) << r.what;
    }

    // Room for one entry more than the VOB has VOBUs, so that the oversized request below stays
    // within the array. The first request asks for three.
    VRM_TRICK_ENTRY entries[26]{};
    VRM_TRICK_TABLE table{3, entries};
    ASSERT_EQ(VRM_SRU_UpdateTrickPlayInfo(&table), 0u);
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i].ucFirstRef, 3);
        EXPECT_EQ(entries[i].ulAddr, kVobStart + Sizes(i));
    }
    // 26 entries are more than the 25 VOBUs. The marker 77 shows that the request is refused
    // before the fourth entry is touched.
    table.usCount = 26;
    entries[3].ulAddr = 77;
    EXPECT_EQ(VRM_SRU_UpdateTrickPlayInfo(&table), 3u);
    EXPECT_EQ(entries[3].ulAddr, 77u);
}

TEST_F(VrmSru, StillsAndAdditionalAudio) {
    load(SearchImage());
    ASSERT_EQ(VRM_IFO_UpdateSVogi(1), 0u);
    struct Row {
        u8 still;
        u32 rc;
        VRM_STILL_VOB_LOC want;
    };
    // A still's audio sectors follow its video and push the next still on: still 2 begins at 100 +
    // 4 = 104, its audio at 104 + 5 = 109, and still 3 at 109 + 7 = 116. The last two values name
    // the additional audio group and unit, set only for still 3.
    const Row rows[] = {
        {1, 0, {0, 100, 4, 0, 0, 0, 0}},
        {2, 0, {1, 104, 5, 109, 7, 0, 0}},
        {3, 0, {2, 116, 6, 0, 0, 1, 1}},
        {0, 3, {}},
        {4, 3, {}},
    };
    for (const Row& r : rows) {
        VRM_STILL_VOB_LOC got{};
        ASSERT_EQ(VRM_SRU_StillVobSearch(r.still, &got), r.rc) << int(r.still);
        // Comparing the whole struct also checks the fields that do not apply, which must be zero,
        // and that a refused still number leaves the result untouched.
        EXPECT_EQ(std::memcmp(&got, &r.want, sizeof got), 0) << int(r.still) << " addr " << got.ulAddr;
    }
    ASSERT_EQ(VRM_IFO_UpdateSAagi(1), 0u);
    VRM_ADD_AUDIO_LOC a{};
    ASSERT_EQ(VRM_SRU_StillAddAudioSearch(2, &a), 0u);
    // Unit 2 follows the 8 sectors of unit 1 in a group that begins at 300.
    EXPECT_EQ(a.ulAddr, 308u);
    EXPECT_EQ(a.usSize, 9);
    EXPECT_EQ(VRM_SRU_StillAddAudioSearch(0, &a), 3u);
    EXPECT_EQ(VRM_SRU_StillAddAudioSearch(3, &a), 3u);
    // A still without audio shows for 5 s, which is 300 fields or 450000 ticks. The others last as
    // long as their audio: 120 fields of their own, or the 60 of the additional unit.
    EXPECT_EQ(VRM_SRU_GetSVobPbTime(1), 450000u);
    EXPECT_EQ(VRM_SRU_GetSVobPbTime(2), 120 * kTicksPerField);
    EXPECT_EQ(VRM_SRU_GetSVobPbTime(3), 60 * kTicksPerField);
}

TEST_F(VrmSru, CurrentCellTimesAndEntryPoints) {
    dvdvr::Ifo v = SearchImage();
    v.stillGroups[0].stills[1].erased = true;
    struct Row {
        u32 pref;
        u64 time;
        u16 eps;
    };
    // Still time 5 s as 300 fields, own audio 120, additional audio 60.
    const Row rows[] = {{1, 480 * kTicksPerField, 1}, {0, 360 * kTicksPerField, 0}};
    for (const Row& r : rows) {
        load(v, r.pref);
        ASSERT_EQ(VRM_IFO_UpdateCellInfo(0, 3, 1), 0u);
        EXPECT_EQ(VRM_SRU_GetCurCellPbTime(), r.time) << r.pref;
        EXPECT_EQ(VRM_SRU_GetCellEpNs(), r.eps) << r.pref;
        IFO_STILL_EP eps[1]{};
        ASSERT_EQ(VRM_SRU_UpdateStillCellEntPointInfo(eps), 0u);
        // The buffer starts zeroed, so 0 means that no entry point was written for the hidden
        // still.
        EXPECT_EQ(eps[0].ucSVobNo, r.eps ? 2 : 0);
        ASSERT_EQ(VRM_IFO_UpdateCellInfo(0, 1, 1), 0u);
        EXPECT_EQ(VRM_SRU_GetCurCellPbTime(), 900000u);
        EXPECT_EQ(VRM_SRU_GetCellEpNs(), 3);
    }
}

TEST_F(VrmSru, Attributes) {
    dvdvr::Ifo v = SearchImage();
    v.movieStis.resize(4);
    // Read from the top in pairs of bits, this gives 2, 1 and 3, the values expected below in a[1]
    // to a[3].
    v.movieStis[0][0] = 0b10011100;
    const u8 channels[4] = {1, 9, 0, 5};
    for (int i = 0; i < 4; ++i) {
        // Bytes 4 to 6 describe audio stream 0 and bytes 7 to 9 stream 1. In each group the top
        // three bits of the first byte are the coding mode, the second byte holds a[3] above the
        // channel field, and the third is returned whole as a[2]. Stream 1's 0x60, 0x17 and 0x43
        // thus give mode 3, a[3] of 1, channel field 7 and 0x43.
        v.movieStis[i][4] = 0xA0;  // coding mode 5
        v.movieStis[i][5] = static_cast<u8>(0x20 | channels[i]);
        v.movieStis[i][6] = 0x42;
        v.movieStis[i][7] = 0x60;
        v.movieStis[i][8] = 0x17;
        v.movieStis[i][9] = 0x43;
    }
    load(v);
    // Channel fields 1 and 5 come back as the field plus one, as does stream 1's 7, which gives 8.
    // Field 9 gives 1 and field 0 gives 0.
    const u32 wantChannels[4] = {2, 1, 0, 6};
    for (u8 sti = 1; sti <= 4; ++sti) {
        u32 a[4]{};
        ASSERT_EQ(VRM_SRU_GetAudioAttributes(0, 0, sti, a), 0u);
        EXPECT_EQ(a[0], 5u);
        EXPECT_EQ(a[1], wantChannels[sti - 1]) << "channel field " << int(channels[sti - 1]);
        EXPECT_EQ(a[2], 0x42u);
        EXPECT_EQ(a[3], 2u);
        ASSERT_EQ(VRM_SRU_GetAudioAttributes(0, 1, sti, a), 0u);
        EXPECT_EQ(a[0], 3u);
        EXPECT_EQ(a[1], 8u);
        EXPECT_EQ(a[2], 0x43u);
        EXPECT_EQ(a[3], 1u);
    }
    u32 a[4]{};
    LogCapture log;
    // Stream-information numbers count from 1, so with four entries both 0 and 5 are refused.
    EXPECT_EQ(VRM_SRU_GetAudioAttributes(0, 0, 0, a), 3u);
    EXPECT_EQ(VRM_SRU_GetAudioAttributes(0, 0, 5, a), 3u);
    EXPECT_EQ(log.count("VRM_SRU_GetAudioAttributes(): Invalid parameter "), 2u);
    ASSERT_EQ(VRM_SRU_GetVideoAttributes(0, 1, a), 0u);
    EXPECT_EQ(a[0], 0u);
    EXPECT_EQ(a[1], 2u);
    EXPECT_EQ(a[2], 1u);
    EXPECT_EQ(a[3], 3u);
    ASSERT_EQ(VRM_SRU_GetVideoAttributes(1, 1, a), 0u);
    EXPECT_EQ(a[0], 2u);
    EXPECT_EQ(VRM_SRU_GetVideoAttributes(1, 0, a), 3u);
    EXPECT_TRUE(log.contains("VRM_SRU_GetVideoAttributes(): Invalid parameter "));
}

TEST_F(VrmSru, CreationTimeCarries) {
    struct Row {
        dvdvr::CreationTime stored;
        u16 zone;
        u32 local;
        u16 year;
        u8 rest[5];
    };
    // The zone is a number of minutes, added only when local is 1. In the first row 23:30:07 on 31
    // December plus 60 minutes carries through hour, day, month and year. The two February rows
    // differ only in the leap year. In the last, 1501 minutes are one day, one hour and one
    // minute.
    const Row rows[] = {
        {{2006, 12, 31, 23, 30, 7}, 60, 1, 2007, {1, 1, 0, 30, 7}},
        {{2006, 12, 31, 23, 30, 7}, 60, 0, 2006, {12, 31, 23, 30, 7}},
        {{2008, 2, 28, 23, 30, 0}, 60, 1, 2008, {2, 29, 0, 30, 0}},
        {{2007, 2, 28, 23, 30, 0}, 60, 1, 2007, {3, 1, 0, 30, 0}},
        // The bits above the low 12 are not read; 1440 minutes make a day.
        {{2006, 4, 30, 10, 0, 0}, 0xF000 | (1440 + 61), 1, 2006, {5, 1, 11, 1, 0}},
    };
    for (const Row& r : rows) {
        dvdvr::Ifo v = SearchImage();
        v.playlists[0].created = r.stored;
        v.timeZone = r.zone;
        load(v);
        u8 out[8];
        // The fill makes the check of the last byte meaningful: it reads 0 only if the function
        // wrote it.
        std::memset(out, 0xEE, sizeof out);
        ASSERT_EQ(VRM_SRU_GetPlaylistCreationTime(1, r.local, out), 0u);
        u16 year = 0;
        // The result is a plain byte buffer: the year in the first two bytes, then month, day,
        // hour, minute and second in one byte each. Copying the year out avoids reading a u16
        // through a byte pointer.
        std::memcpy(&year, out, 2);
        EXPECT_EQ(year, r.year);
        EXPECT_EQ(std::memcmp(out + 2, r.rest, 5), 0)
            << int(out[2]) << "-" << int(out[3]) << " " << int(out[4]) << ":" << int(out[5]);
        EXPECT_EQ(out[7], 0);
    }
    u8 out[8];
    LogCapture log;
    // The code here is 2, handed on from the failed IFO read, where a bad argument elsewhere in
    // this unit gives 3.
    EXPECT_EQ(VRM_SRU_GetPlaylistCreationTime(2, 1, out), 2u);
    EXPECT_TRUE(log.contains("VRM_SRU_GetPlaylistCreationTime(): VRM_IFO_ReadPlCreationTime API Failed "));
}

TEST_F(VrmSru, ThumbnailPositions) {
    struct Row {
        const char* what;
        std::array<u8, 6> pointer;
        u64 time;
        u32 vobu;
    };
    // The pointer is a two-byte cell number and a four-byte time, high byte first: 0x00100590 is
    // 1050000 ticks, or 700 fields. A time of all 0xFF bytes means the start of the cell, even
    // where the cell number is set.
    const Row rows[] = {
        {"all 0xFF: cell 1 at its start", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0, 1},
        {"cell 1 at 700 fields", {0, 1, 0, 0x10, 0x05, 0x90}, 700 * kTicksPerField, 24},
        {"time unset", {0, 1, 0xFF, 0xFF, 0xFF, 0xFF}, 0, 1},
    };
    for (const Row& r : rows) {
        dvdvr::Ifo v = SearchImage();
        v.programs[0].thumbnail = r.pointer;
        load(v);
        VRM_THUMBNAIL_INFO t{};
        ASSERT_EQ(VRM_SRU_GetThumbnailInfo(0, 1, &t), 0u) << r.what;
        EXPECT_EQ(t.usCell, 1) << r.what;
        EXPECT_EQ(t.ulCellType, 0u);
        EXPECT_EQ(t.usVobNo, 1);
        EXPECT_EQ(t.ucStiNo, 1);
        EXPECT_EQ(t.ullTime, r.time) << r.what;
        // The thumbnail spans one frame, two fields of 1500 ticks.
        EXPECT_EQ(t.ullTimeEnd, r.time + 3000) << r.what;
        EXPECT_EQ(t.ulVobuAddr, kVobStart + Sizes(r.vobu - 1)) << r.what;
        // The end of the reference picture is the VOBU's address plus its first field, 3 in this
        // image.
        EXPECT_EQ(t.ulVobuRefEnd, t.ulVobuAddr + 3) << r.what;
    }
    // A still program: its first still, the still's address and video size.
    dvdvr::Ifo v = SearchImage();
    v.programs[2].thumbnail = dvdvr::kThumbnailUnset;
    load(v);
    VRM_THUMBNAIL_INFO t{};
    ASSERT_EQ(VRM_SRU_GetThumbnailInfo(0, 3, &t), 0u);
    EXPECT_EQ(t.ulCellType, 1u);
    EXPECT_EQ(t.ucStillNo, 1);
    EXPECT_EQ(t.ulStillAddr, 100u);
    // For a still this member carries the video size of 4 sectors, not a time in ticks.
    EXPECT_EQ(t.ullTime, 4u);
    EXPECT_EQ(VRM_SRU_GetThumbnailInfo(0, 4, &t), 3u);
}

}  // namespace
}  // namespace vrm_test

namespace vrm_test {
namespace {

TEST_F(VrmSru, EntryPointAndBookmarkSearches) {
    dvdvr::Ifo v = SearchImage();
    // Entry points are numbered through the whole program and bookmarks count among them. Cell 1
    // has numbers 1 to 3 and cell 2 has 4 and 5, so bookmark 2 is entry point 5 and the second in
    // its cell. Its time of 170000 lies 80000 ticks into a cell that begins at 90000.
    v.programs[0].cells = {Movie(1, 0, 90000, {Ep(0), Mark(30000, "x"), Ep(60000)}),
                           Movie(1, 90000, 180000, {Ep(100000 + 45 * kTicksPerField), Mark(170000, "y")})};
    v.stillGroups[0].stills[1].erased = true;
    struct Row {
        const char* what;
        u32 pref;
        u8 program;
        bool bookmark;
        u16 n;
        u32 rc;
        // The middle number counts entry points from the start of the program, the last one from
        // the start of the cell.
        u16 cell, ep, epInCell;
        u64 toCell, inCell;
    };
    const Row rows[] = {
        {"entry point 4", 1, 1, false, 4, 0, 2, 4, 1, 90000, 10000 + 45 * kTicksPerField},
        {"bookmark 1", 1, 1, true, 1, 0, 1, 2, 2, 0, 30000},
        {"bookmark 2", 1, 1, true, 2, 0, 2, 5, 2, 90000, 80000},
        {"still entry point", 1, 3, false, 1, 0, 1, 1, 1, 0, 450000},
        {"entry point on an erased still", 0, 3, false, 1, 3, 0, 0, 0, 0, 0},
        {"entry point 0", 1, 1, false, 0, 3, 0, 0, 0, 0, 0},
        {"bookmark 3", 1, 1, true, 3, 3, 0, 0, 0, 0, 0},
        {"program without cells", 0, 2, false, 1, 3, 0, 0, 0, 0, 0},
        {"program 9", 1, 9, false, 1, 3, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        load(v, r.pref);
        VRM_SEARCH_RESULT got{};
        const u32 rc = r.bookmark ? VRM_SRU_PgPlBookmarkSearch(0, r.program, r.n, &got)
                                  : VRM_SRU_PgPlEpSearch(0, r.program, r.n, &got);
        ASSERT_EQ(rc, r.rc) << r.what;
        if (rc) continue;
        EXPECT_EQ(got.usCell, r.cell) << r.what;
        EXPECT_EQ(got.usEp, r.ep) << r.what;
        EXPECT_EQ(got.usEpInCell, r.epInCell) << r.what;
        EXPECT_EQ(got.ullTimeToCell, r.toCell) << r.what;
        EXPECT_EQ(got.ullTimeInCell, r.inCell) << r.what;
        // A successful search leaves the cell it found current, and the checks below measure from
        // that cell's start time.
        ASSERT_NE(gsIfoHandle.psCellInfo, nullptr);
        if (got.ulKind == 0) {
            EXPECT_EQ(got.u.sMovie.ullStartTm, gsIfoHandle.psCellInfo->ullStartTm + r.inCell) << r.what;
            u32 start = 0;
            // This works without updating the VOB here because the search has left it current. The
            // same time must then lead to the same address.
            ASSERT_EQ(VRM_SRU_VobTimeSearch(got.u.sMovie.ullStartTm, &start), 0u);
            EXPECT_EQ(got.u.sMovie.ulStartAddr, start) << r.what;
        } else {
            EXPECT_EQ(got.u.sStill.ucStillNo, 2) << r.what;
            EXPECT_EQ(got.u.sStill.ulStillAddr, 104u) << r.what;
            EXPECT_EQ(got.u.sStill.ulAudioAddr, 109u) << r.what;
            EXPECT_EQ(got.u.sStill.ulAudioType, 1u) << r.what;
        }
    }
}

}  // namespace
}  // namespace vrm_test

namespace vrm_test {
namespace {

TEST_F(VrmSru, TimeSearches) {
    dvdvr::Ifo v = SearchImage();
    // Two cells of 10 s on one VOB, with all three entry points in the first. A time in cell 2
    // thus still reports entry point 3.
    v.programs[0].cells = {Movie(1, 0, 900000, {Ep(0), Mark(270000, "x"), Ep(630000)}),
                           Movie(1, 900000, 1800000)};
    v.stillGroups[0].stills[1].erased = true;
    struct Row {
        const char* what;
        u32 pref;
        u8 program;
        std::array<u8, 4> hmsf;
        // The last entry point passed, numbered through the program. It is 0 at time 0, although
        // an entry point lies there.
        u16 cell, ep;
        u64 inCell;
        u32 still;  // 0: a movie cell
        u32 stillAddr;
    };
    // The time within the cell is what remains after the cells before it: 19 s and 10 frames are
    // 1160 fields, less the 600 of cell 1 leaves 560. For a still it is the start of that still,
    // not the exact time asked for. A time past the end succeeds and gives the start of the last
    // cell.
    const Row rows[] = {
        {"start", 1, 1, {0, 0, 0, 0}, 1, 0, 0, 0, 0},
        // Away from the end the frames become 29: (5 x 30 + 29) x 2 fields.
        {"5 s", 1, 1, {0, 0, 5, 0}, 1, 2, 358 * kTicksPerField, 0, 0},
        // In the last second the frames stay.
        {"19 s 10 frames", 1, 1, {0, 0, 19, 10}, 2, 3, 560 * kTicksPerField, 0, 0},
        {"past the end", 1, 1, {0, 1, 0, 0}, 2, 3, 0, 0, 0},
        // Still 1 shows 300 fields, still 2 120: 418 fields fall in still 2.
        {"still", 1, 3, {0, 0, 6, 0}, 1, 1, 450000, 2, 104},
        // Still 2 erased: passed over, its sectors still before still 3.
        {"still past an erased one", 0, 3, {0, 0, 5, 10}, 1, 0, 450000, 3, 116},
    };
    for (const Row& r : rows) {
        load(v, r.pref);
        // These registers are set after load(), whose VRM_SPM_Init would put them back to 0.
        VRM_SPM_SetParam(31, 1000);
        VRM_SPM_SetParam(32, 1);
        VRM_SEARCH_RESULT got{};
        ASSERT_EQ(VRM_SRU_PgPlTimeSearch(0, r.program, r.hmsf.data(), &got), 0u) << r.what;
        EXPECT_EQ(got.usCell, r.cell) << r.what;
        EXPECT_EQ(got.usEp, r.ep) << r.what;
        EXPECT_EQ(got.ullTimeInCell, r.inCell) << r.what;
        EXPECT_EQ(got.ulKind, r.still ? 1u : 0u) << r.what;
        if (r.still) {
            EXPECT_EQ(got.u.sStill.ucStillNo, r.still) << r.what;
            EXPECT_EQ(got.u.sStill.ulStillAddr, r.stillAddr) << r.what;
        } else {
            EXPECT_EQ(got.u.sMovie.ullStartTm, gsIfoHandle.psCellInfo->ullStartTm + r.inCell) << r.what;
        }
    }
    load(v, 0);
    VRM_SEARCH_RESULT got{};
    const u8 t[4] = {0, 0, 1, 0};
    EXPECT_EQ(VRM_SRU_PgPlTimeSearch(0, 2, t, &got), 3u);  // its only cell is hidden
    EXPECT_EQ(VRM_SRU_PgPlTimeSearch(0, 0, t, &got), 3u);
}

}  // namespace
}  // namespace vrm_test
