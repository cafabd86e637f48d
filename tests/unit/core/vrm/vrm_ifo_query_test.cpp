// The queries on texts, creation times, stream-information numbers and cell
// numbering, and the durations of entry-point and bookmark sections.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/vrm/vrm_ifo.h"
#include "core/vrm/vrm_spm.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "vr_records.h"

namespace vrm_test {
namespace {

class VrmIfoQuery : public ::testing::Test {
protected:
    void load(u32 pref, const dvdvr::Ifo& v = Sample()) {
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

std::string Text(const u8* t) {
    return std::string(reinterpret_cast<const char*>(t), strnlen(reinterpret_cast<const char*>(t), 64));
}

TEST_F(VrmIfoQuery, TextsAndCreationTime) {
    load(0);
    u8 text[64];
    ASSERT_EQ(VRM_IFO_GetPgPlPrmTxtInfo(0, 1, 0, text), 0u);
    EXPECT_EQ(Text(text), "first");
    ASSERT_EQ(VRM_IFO_GetPgPlPrmTxtInfo(0, 1, 1, text), 0u);
    EXPECT_EQ(Text(text), "first two");
    ASSERT_EQ(VRM_IFO_GetPgPlPrmTxtInfo(1, 1, 0, text), 0u);
    EXPECT_EQ(Text(text), "list");
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(VRM_IFO_GetPgPlPrmTxtInfo(2, 1, 0, text), 0u);
    EXPECT_EQ(text[0], 'x');
    EXPECT_EQ(VRM_IFO_GetPgPlPrmTxtInfo(0, 4, 0, text), 2u);

    IFO_PL_CREATE_TIME t{};
    ASSERT_EQ(VRM_IFO_ReadPlCreationTime(1, &t), 0u);
    EXPECT_EQ(t.usYear, 2006);
    EXPECT_EQ(t.ucMonth, 12);
    EXPECT_EQ(t.ucDay, 22);
    EXPECT_EQ(t.ucHour, 10);
    EXPECT_EQ(t.ucMinute, 30);
    EXPECT_EQ(t.ucSecond, 11);
    EXPECT_EQ(VRM_IFO_ReadPlCreationTime(0, &t), 2u);
    EXPECT_EQ(VRM_IFO_ReadPlCreationTime(2, &t), 2u);
}

TEST_F(VrmIfoQuery, BookmarkTexts) {
    load(0);
    u8 text[64];
    ASSERT_EQ(VRM_IFO_GetBookMarkInfo(0, 1, 1, 0, text), 0u);
    EXPECT_EQ(Text(text), "mark one");
    ASSERT_EQ(VRM_IFO_GetBookMarkInfo(0, 1, 1, 1, text), 0u);
    EXPECT_EQ(Text(text), "mark one/2");
    ASSERT_EQ(VRM_IFO_GetBookMarkInfo(0, 3, 1, 0, text), 0u);
    EXPECT_EQ(Text(text), "still mark");
    for (u16 b : {0, 2}) {
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(VRM_IFO_GetBookMarkInfo(0, 1, b, 0, text), 2u) << b;
        EXPECT_EQ(text[0], 'x') << b;
    }
    EXPECT_EQ(VRM_IFO_GetBookMarkInfo(0, 9, 1, 0, text), 2u);
}

TEST_F(VrmIfoQuery, CellNumberingAndStreamInformation) {
    dvdvr::Ifo v = Sample();
    const dvdvr::Cell m = Movie(1, 0, 9);
    v.programs = {Program({m, m, m}), Program({m, m}), Program({m, m, m, m})};
    v.programs[2].cells[1] = Stills(1, 1, 3);
    // A still cell that begins at the group's second still (own audio).
    v.programs[2].cells[2] = Stills(1, 2, 3);
    v.stillGroups[0].stills[0] = {.type = 3, .audioFields = 10, .audioGroup = 1};
    v.audioGroups[0].sti = 7;
    v.movieVobs[0].sti = 1;
    load(1, v);
    const u16 want[] = {1, 1, 4, 6};
    for (u8 p = 0; p <= 3; ++p) {
        u16 cell = 0;
        VRM_IFO_GetAbsPgStartCellNo(p, &cell);
        EXPECT_EQ(cell, want[p]) << "program " << int(p);
    }
    IFO_CELL_STI sti{};
    ASSERT_EQ(VRM_IFO_GetCellStiInfo(0, 1, 1, &sti), 0u);
    EXPECT_EQ(sti.ulCellType, 0u);
    EXPECT_EQ(sti.ulStiOrType, 1u);
    ASSERT_EQ(VRM_IFO_GetCellStiInfo(0, 3, 2, &sti), 0u);
    EXPECT_EQ(sti.ulCellType, 1u);
    EXPECT_EQ(sti.ulStiOrType, 3u);
    EXPECT_EQ(sti.ucSVobStiNo, 1);
    EXPECT_EQ(sti.ucSAaStiNo, 7);
    // Its type is its own first still's, not the group's first's.
    ASSERT_EQ(VRM_IFO_GetCellStiInfo(0, 3, 3, &sti), 0u);
    EXPECT_EQ(sti.ulCellType, 1u);
    EXPECT_EQ(sti.ulStiOrType, 1u);
    EXPECT_EQ(sti.ucSAaStiNo, 0);
    u8 aa = 0;
    ASSERT_EQ(VRM_IFO_GetSAaStiNo(1, &aa), 0u);
    EXPECT_EQ(aa, 7);
    EXPECT_EQ(VRM_IFO_GetSAaStiNo(2, &aa), 2u);
    EXPECT_EQ(VRM_IFO_GetCellStiInfo(0, 3, 5, &sti), 2u);
}

// Programs for the durations:
//  1: one movie cell 0 .. 900000, entry points at 0, 270000 (a bookmark), 630000;
//  2: bookmarks at 0 and 630000 only;
//  3: one cell of 3661.5 s with an entry point at its start;
//  4: bookmark in cell 1 (0 .. 90000), cells 2 and 3 without (1 s, 2 s), a bookmark in cell 4;
//  5: two cells of 0xF0000000 ticks, a bookmark at the start of the first;
//  6: the sample's still cell (an entry point on still 1), its middle still erased;
//  7: one movie cell 0 .. 90000 without entry points;
//  8: one cell 0 .. 900000 whose first entry point is at 180000.
dvdvr::Ifo Durations(bool pal) {
    dvdvr::Ifo v = Sample();
    if (pal) v.movieStis[0][0] = 0x10;
    v.stillGroups[0].stills[1].erased = true;
    auto movie = [](u32 end, std::vector<dvdvr::EntryPoint> eps) { return Movie(1, 0, end, std::move(eps)); };
    const u32 big = 0xF0000000u;
    v.programs = {
        Program({movie(900000, {Ep(0), Mark(270000, "b"), Ep(630000)})}),
        Program({movie(900000, {Mark(0, "a"), Mark(630000, "b")})}),
        Program({movie(90000u * 3661 + 45000, {Ep(0)})}),
        Program({movie(90000, {Mark(0, "a")}), movie(90000, {}), movie(180000, {}),
                 movie(90000, {Mark(0, "b")})}),
        Program({movie(big, {Mark(0, "a")}), movie(big, {})}),
        Program({Stills(1, 1, 3, {StillEp(1)})}),
        Program({movie(90000, {})}),
        Program({movie(900000, {Ep(180000)})}),
    };
    return v;
}

TEST_F(VrmIfoQuery, SectionDurations) {
    struct Row {
        bool pal;
        u32 pref;
        u8 program;
        bool bookmark;
        u16 n;
        u32 rc;
        IFO_HMSF want;
    };
    const Row rows[] = {
        {false, 1, 1, false, 1, 0, {0, 0, 3, 0}},
        {false, 1, 1, false, 2, 0, {0, 0, 4, 0}},
        {false, 1, 1, false, 3, 0, {0, 0, 3, 0}},
        {false, 1, 2, true, 1, 0, {0, 0, 7, 0}},
        {false, 1, 2, true, 2, 0, {0, 0, 3, 0}},
        {false, 1, 2, true, 3, 2, {}},
        {false, 1, 2, true, 0, 2, {}},
        {false, 1, 3, false, 1, 0, {1, 1, 1, 15}},
        {true, 1, 3, false, 1, 0, {1, 1, 1, 12}},
        // To the end of cell 3, where cell 4 holds the next bookmark.
        {false, 1, 4, true, 1, 0, {0, 0, 4, 0}},
        {false, 1, 4, true, 2, 0, {0, 0, 1, 0}},
        // Past 2^32 ticks: 2 x 0xF0000000 = 89478.4853 s.
        {false, 1, 5, true, 1, 0, {24, 51, 18, 14}},
        // 5 s + 120 fields + 60 fields at 1500 ticks; without the erased one 6 s.
        {false, 1, 6, false, 1, 0, {0, 0, 8, 0}},
        {false, 0, 6, false, 1, 0, {0, 0, 6, 0}},
        // A count raised to 1 without entry points: the last cell.
        {false, 0, 7, false, 1, 0, {0, 0, 1, 0}},
        // Entry point 0: from the start to the first counted one, or all.
        {false, 1, 8, false, 0, 0, {0, 0, 2, 0}},
        {false, 1, 7, false, 0, 0, {0, 0, 1, 0}},
        {false, 1, 4, false, 0, 0, {0, 0, 0, 0}},
        {false, 1, 9, false, 1, 2, {}},
    };
    for (const Row& r : rows) {
        load(r.pref, Durations(r.pal));
        IFO_HMSF got{0xEE, 0xEE, 0xEE, 0xEE};
        const u32 rc = r.bookmark ? VRM_IFO_GetBookmarkDuration(0, r.program, r.n, &got)
                                  : VRM_IFO_GetEntryPointDuration(0, r.program, r.n, &got);
        const std::string what = "program " + std::to_string(r.program) +
                                 (r.bookmark ? " bookmark " : " entry point ") + std::to_string(r.n) +
                                 (r.pal ? " 625" : "") + " pref " + std::to_string(r.pref);
        ASSERT_EQ(rc, r.rc) << what;
        if (rc) {
            EXPECT_EQ(got.ucHours, 0xEE) << what;
            continue;
        }
        EXPECT_EQ(got.ucHours, r.want.ucHours) << what;
        EXPECT_EQ(got.ucMinutes, r.want.ucMinutes) << what;
        EXPECT_EQ(got.ucSeconds, r.want.ucSeconds) << what;
        EXPECT_EQ(got.ucFrames, r.want.ucFrames) << what;
    }
}

}  // namespace
}  // namespace vrm_test
