/*
 * Checks how ClpInfo finds entry points of a clip by SPN, PTS or fine index, and how it turns IN
 * and OUT times into a packet range. Small synthetic clips are built in memory and loaded into the
 * clip database under the numbers 1 to 4; a ClpInfo is then bound to one with ClpInfoLoad and
 * queried. The database is shared state behind free functions, so the fixture creates and fills it
 * before a test, deletes it afterwards and expects nothing left over. Expected values trace back
 * to the table above MainMap.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "fixtures/clpi_writer.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "util/env.h"

using namespace clpi_writer;

namespace {

// The EP map of clip 1, by fine index (coarse groups 0: f0-f2, 1: f3-f5,
// 2: f6-f7). Angle change points at f1, f4, f7; I-picture end codes 1, 0, 7,
// 3 at f0-f3. f4 and f5 share a PTS.
//
//   f   PTS       SPN
//   0   0x10000   100
//   1   0x20000   1000
//   2   0x30000   1100
//   3   0x80000   0x20000
//   4   0x90000   0x20100
//   5   0x90000   0x20200
//   6   0x100000  0x40000
//   7   0x110000  0x40100
//
// STC ids start at 1: STC 1 from SPN 50 (presentation from 0x10000), STC 2
// from SPN 0x40080 (from 0x100000); the clip has 0x50000 packets.
EpMapSpec MainMap() {
    // Fields run PTS, SPN, angle change flag, I-picture end code. Both keys enter a new coarse
    // group at the same entries: at f3 and f6 the SPN reaches a multiple of 0x20000 and the PTS a
    // multiple of 0x80000. Moving a value across such a boundary changes the grouping, and with it
    // many expected indexes below.
    return {0x1011,
            1,
            {{0x10000, 100, false, 1},
             {0x20000, 1000, true, 0},
             {0x30000, 1100, false, 7},
             {0x80000, 0x20000, false, 3},
             {0x90000, 0x20100, true},
             {0x90000, 0x20200},
             {0x100000, 0x40000},
             {0x110000, 0x40100, true}}};
}

// STC 2 starts at 0x40080, between f6 (0x40000) and f7 (0x40100), so coarse group 2 belongs to
// both STCs and clamping has something to cut. The packet count lies well past f7, which lets the
// tests tell the clip's end from the last entry point.
ClipSpec MainClip() {
    ClipSpec s;
    s.packets = 0x50000;
    s.atcs = {
        AtcSpec{0, 1, {StcSpec{0x1001, 50, 0x10000, 0x9FFFF}, StcSpec{0x1001, 0x40080, 0x100000, 0x200000}}}};
    s.epMaps = {MainMap()};
    return s;
}

// STC ids start at 0 here, unlike in clip 1, so id 0 is valid. Without a CPI the ranges can only
// come from the STC starts 10 and 500 and the packet count 900.
ClipSpec NoEpClip() {
    ClipSpec s;
    s.packets = 900;
    s.cpi = false;
    s.atcs = {AtcSpec{0, 0, {StcSpec{0x1001, 10, 0, 0x1000}, StcSpec{0x1001, 500, 0x1000, 0x2000}}}};
    return s;
}

// A dependent-view clip: no stream in its main EP map, its own in CPI_SS.
ClipSpec DependentClip() {
    ClipSpec s;
    s.epMaps = {};
    s.ext = true;
    // Both entry points fall in one coarse group, so a search in group 0 for SPN 70 gives fine
    // index 1, but only when this map is the one selected.
    s.extEntries = {ExtSpec{2, 6, CpiBytes({EpMapSpec{0x1012, 1, {{0x10000, 7}, {0x20000, 70}}}})}};
    return s;
}

// Two coarse entries with the same keys.
ClipSpec EqualKeysClip() {
    ClipSpec s;
    // The fifth field of the third entry makes it open a coarse group of its own although its keys
    // equal those of the entry before. The groups are therefore f0, f1 and f2-f3, and groups 1 and
    // 2 have the same keys.
    s.epMaps = {EpMapSpec{
        0x1011,
        1,
        {{0x10000, 100}, {0x100000, 0x40000}, {0x100000, 0x40000, false, 0, true}, {0x110000, 0x40100}}}};
    return s;
}

int Load(u32 clip, const ClipSpec& s) {
    // The buffer needs a name: the span only views it, so it has to live until the load call
    // returns.
    const auto bytes = Build(s);
    return ClpInfoMgrLoadFromBytes(clip, std::span<const u8>(bytes), std::nullopt);
}

// Gives each test a filled database and a ClpInfo already bound to clip 1 with a range set. Tests
// that need another clip or range use a ClpInfo of their own, which leaves this one's range
// intact.
class EpMap : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ClpInfoMgrCreate(), 0);
        ASSERT_EQ(Load(1, MainClip()), 0);
        ASSERT_EQ(Load(2, NoEpClip()), 0);
        ASSERT_EQ(Load(3, DependentClip()), 0);
        ASSERT_EQ(Load(4, EqualKeysClip()), 0);
        ASSERT_EQ(ci.ClpInfoLoad(1, -1), 0);
        // The whole of STC 1's coarse range: [0, 2].
        ASSERT_EQ(ci.ClpInfoSet_InOut(1, 0x10000, 0x110000), 0);
        // OUT 0x110000 is the PTS of f7, so the range reaches the last entry point. The change
        // point cases rely on this when they search forward up to f7.
        ASSERT_EQ(ci.ClpInfoGet_ciStart(), 0u);
        ASSERT_EQ(ci.ClpInfoGet_ciEnd(), 2u);
    }
    void TearDown() override {
        // Deletion has to succeed here, so a test that deletes the database itself must create a
        // new one before it ends.
        EXPECT_EQ(ClpInfoMgrDelete(), 0);
        // Has to follow the deletion, or whatever the live database still holds would count as
        // left over.
        leaks_.expectNothingLeft();
    }
    OsLeakCheck leaks_;
    ClpInfo ci{};
};

enum class Search { CoarseForSPN, CoarseForPTS, FineForSPN, FineForPTS, CoarseForFine };

// One row for any of the five searches, so that a single table can drive them through RunSearch.
// Rows for fine searches leave hi at 0, as it is not passed on.
struct SearchCase {
    Search search;
    u32 lo, hi;  // the coarse range; FineFor*: lo is the coarse index
    u32 target;
    u32 expected;
    u32 expectedSpn = 0;  // CoarseForFine
};

// Returns the search's own result. Only CoarseForFine is given spn; after the other searches it
// keeps the value the caller put in.
int RunSearch(ClpInfo& ci, const SearchCase& c, unsigned* out, unsigned* spn) {
    switch (c.search) {
        case Search::CoarseForSPN:
            return ci.ClpInfoSearch_CoarseForSPN(c.lo, c.hi, c.target, out);
        case Search::CoarseForPTS:
            return ci.ClpInfoSearch_CoarseForPTS(c.lo, c.hi, c.target, out);
        case Search::FineForSPN:
            return ci.ClpInfoSearch_FineForSPN(c.lo, c.target, out);
        case Search::FineForPTS:
            return ci.ClpInfoSearch_FineForPTS(c.lo, c.target, out);
        case Search::CoarseForFine:
            return ci.ClpInfoSearch_CoarseForFine(c.lo, c.hi, c.target, out, spn);
    }
    // Reached only with a value outside the enum. It differs from both 0 and -1, so neither the
    // success nor the failure test can mistake it for an expected result.
    return -99;
}

// Targets sit on a key, just below it and beyond the last one. For example, SPN 0x1FFFF stays in
// group 0 and 0x20000 moves to group 1. A target below the range yields its first index: SPN 50 in
// coarse range 1-2 gives 1, and SPN 0 in group 1 gives f3.
TEST_F(EpMap, BinarySearchesGiveTheLastEntryAtOrBeforeTheTarget) {
    const std::vector<SearchCase> cases{
        // Before the first key: the range start, not a failure.
        {Search::CoarseForSPN, 0, 2, 0, 0},
        {Search::CoarseForSPN, 0, 2, 100, 0},
        {Search::CoarseForSPN, 0, 2, 0x1FFFF, 0},
        {Search::CoarseForSPN, 0, 2, 0x20000, 1},
        {Search::CoarseForSPN, 0, 2, 0x3FFFF, 1},
        {Search::CoarseForSPN, 0, 2, 0xFFFFFFFF, 2},
        {Search::CoarseForSPN, 1, 2, 50, 1},
        {Search::CoarseForSPN, 0, 0, 0x40000, 0},
        {Search::CoarseForPTS, 0, 2, 0, 0},
        {Search::CoarseForPTS, 0, 2, 0x7FF00, 0},
        {Search::CoarseForPTS, 0, 2, 0x80000, 1},
        {Search::CoarseForPTS, 0, 2, 0x100000, 2},
        {Search::FineForSPN, 0, 0, 50, 0},
        {Search::FineForSPN, 0, 0, 999, 0},
        {Search::FineForSPN, 0, 0, 1000, 1},
        {Search::FineForSPN, 0, 0, 5000, 2},
        {Search::FineForSPN, 1, 0, 0, 3},
        {Search::FineForSPN, 1, 0, 0x20150, 4},
        {Search::FineForSPN, 2, 0, 0x40100, 7},
        // f4 and f5 have the same PTS: the last of them.
        {Search::FineForPTS, 1, 0, 0x90000, 5},
        {Search::FineForPTS, 1, 0, 0x8FFFF, 3},
        {Search::FineForPTS, 0, 0, 0x2FFFF, 1},
        {Search::FineForPTS, 2, 0, 0, 6},
        {Search::CoarseForFine, 0, 2, 0, 0, 100},
        {Search::CoarseForFine, 0, 2, 2, 0, 1100},
        {Search::CoarseForFine, 0, 2, 3, 1, 0x20000},
        {Search::CoarseForFine, 0, 2, 7, 2, 0x40100},
        // The coarse SPN's high bits with the fine entry's low 17.
        {Search::CoarseForFine, 1, 2, 0, 1, 0x20000 | 100},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const SearchCase& c = cases[k];
        // The marker value shows that a search really wrote its output, since 0 is a legitimate
        // answer in many rows.
        unsigned out = 0xDEAD, spn = 0xDEAD;
        ASSERT_EQ(RunSearch(ci, c, &out, &spn), 0) << "case " << k;
        EXPECT_EQ(out, c.expected) << "case " << k;
        if (c.search == Search::CoarseForFine) {
            EXPECT_EQ(spn, c.expectedSpn) << "case " << k;
        }
    }

    ClpInfo equal{};
    ASSERT_EQ(equal.ClpInfoLoad(4, -1), 0);
    unsigned out = 0, spn = 0;
    ASSERT_EQ(equal.ClpInfoSearch_CoarseForSPN(0, 2, 0x40000, &out), 0);
    EXPECT_EQ(out, 2u) << "equal coarse keys: the last of them";
    ASSERT_EQ(equal.ClpInfoSearch_CoarseForPTS(0, 2, 0x100000, &out), 0);
    EXPECT_EQ(out, 2u);
    // Fine index 1 is the only entry of group 1, so equal keys must not pull this search on to
    // group 2: it goes by fine index, not by SPN or PTS.
    ASSERT_EQ(equal.ClpInfoSearch_CoarseForFine(0, 2, 1, &out, &spn), 0);
    EXPECT_EQ(out, 1u);
}

// Valid coarse indexes are 0 to 2 and valid fine indexes 0 to 7. The rows try a reversed range,
// the first index past the end, and 0xFFFFFFFF, where adding 1 in a bounds check would wrap to 0.
// The expected column is not read here.
TEST_F(EpMap, IndexesOutsideTheTablesFailAndLeaveTheOutputs) {
    const std::vector<SearchCase> cases{
        {Search::CoarseForSPN, 2, 1, 0, 0},          {Search::CoarseForSPN, 0, 3, 0, 0},
        {Search::CoarseForPTS, 0, 0xFFFFFFFF, 0, 0}, {Search::FineForSPN, 3, 0, 0, 0},
        {Search::FineForPTS, 0xFFFFFFFF, 0, 0, 0},   {Search::CoarseForFine, 0, 2, 8, 0},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        unsigned out = 0xDEAD, spn = 0xDEAD;
        EXPECT_EQ(RunSearch(ci, cases[k], &out, &spn), -1) << "case " << k;
        EXPECT_EQ(out, 0xDEADu) << "case " << k;
        EXPECT_EQ(spn, 0xDEADu) << "case " << k;
    }
    unsigned fine = 0xDEAD;
    // Fine index 8 is one past the table; the next call has a low bound two above the high one.
    EXPECT_EQ(ci.ClpInfoSearch_FineForAngle(0, 3, 8, &fine), -1);
    EXPECT_EQ(ci.ClpInfoSearch_FineForAngle(0, 5, 3, &fine), -1);
    EXPECT_EQ(fine, 0xDEADu);
    EXPECT_EQ(ci.ClpInfoSearch_CoarseForSPN(0, 2, 0, nullptr), -1);
}

// Direction 0 scans upward from low and 1 downward from high, both ends included. With change
// points at f1, f4 and f7, the range 0-7 gives 1 going up and 7 going down, while 2-3 holds none
// and fails.
TEST_F(EpMap, AngleChangePointScan) {
    struct Case {
        int direction;
        u32 low, high;
        int result;
        u32 fine;
    };
    for (const Case& c : {Case{0, 0, 7, 0, 1}, Case{1, 0, 7, 0, 7}, Case{0, 2, 3, -1, 0}, Case{0, 4, 4, 0, 4},
                          Case{1, 4, 4, 0, 4}, Case{0, 5, 5, -1, 0}, Case{1, 2, 6, 0, 4}, Case{0, 5, 7, 0, 7},
                          // Start one step beyond stop: nothing is tested.
                          Case{0, 5, 4, -1, 0}, Case{1, 5, 4, -1, 0}, Case{1, 0, 0xFFFFFFFF, -1, 0}}) {
        unsigned fine = 0xDEAD;
        EXPECT_EQ(ci.ClpInfoSearch_FineForAngle(c.direction, c.low, c.high, &fine), c.result)
            << c.direction << " " << c.low << "-" << c.high;
        // A failed scan must leave the marker in place, whatever the row's fine column says.
        EXPECT_EQ(fine, c.result == 0 ? c.fine : 0xDEADu) << c.direction << " " << c.low << "-" << c.high;
    }
}

// Mode 0 takes the entry point at or before the time, mode 1 the one at or after it. PTS 0x25000
// lies between f1 and f2, so mode 0 gives f1 (SPN 1000) and mode 1 gives f2 (SPN 1100). When mode
// 1 finds nothing later it returns 1, yet still fills the outputs with the last entry point.
TEST_F(EpMap, SpnFromPtsAtOrBeforeAndAtOrAfter) {
    struct Case {
        u32 pts;
        int mode;
        int result;
        u32 coarse, fine, spn;
    };
    for (const Case& c : {
             Case{0x20000, 0, 0, 0, 1, 1000},
             Case{0x200FF, 0, 0, 0, 1, 1000},  // the low 8 bits are not looked at
             Case{0x25000, 0, 0, 0, 1, 1000},
             Case{0x25000, 1, 0, 0, 2, 1100},
             Case{0x20000, 1, 0, 0, 1, 1000},     // on an entry point: that one
             Case{0x35000, 1, 0, 1, 3, 0x20000},  // past a group's last: the next group's first
             Case{0x90000, 1, 0, 1, 5, 0x20200},
             Case{0x200000, 1, 1, 2, 7, 0x40100},  // after the last entry point
             Case{0x200000, 0, 0, 2, 7, 0x40100},
             // Before the first entry point, which is then at or after the time.
             Case{0x8000, 1, 0, 0, 0, 100},
             Case{0x8000, 0, 0, 0, 0, 100},
         }) {
        unsigned coarse = 0xDEAD, fine = 0xDEAD, spn = 0xDEAD;
        EXPECT_EQ(ci.ClpInfoGet_SPNFromPTS(c.pts, &coarse, &fine, &spn, c.mode), c.result)
            << std::hex << c.pts;
        EXPECT_EQ(coarse, c.coarse) << std::hex << c.pts << " mode " << c.mode;
        EXPECT_EQ(fine, c.fine) << std::hex << c.pts << " mode " << c.mode;
        EXPECT_EQ(spn, c.spn) << std::hex << c.pts << " mode " << c.mode;
    }
    unsigned coarse = 0, fine = 0;
    // SPN 1050 lies between f1 (1000) and f2 (1100) and resolves to f1. The two-level search needs
    // no coarse range from the caller.
    ASSERT_EQ(ci.ClpInfoSearch_CoarseAndFineForSPN(1050, &coarse, &fine), 0);
    EXPECT_EQ(coarse, 0u);
    EXPECT_EQ(fine, 1u);
    ASSERT_EQ(ci.ClpInfoSearch_CoarseAndFineForSPN(0x20150, &coarse, &fine), 0);
    EXPECT_EQ(coarse, 1u);
    EXPECT_EQ(fine, 4u);
}

// IN resolves to the entry point at or before it, OUT to the one at or after it: OUT 0x85000 ends
// at f4, PTS 0x90000. Clamping alters only the SPNs. In OutPastTheStc the last SPN drops from
// 0x40100 to 0x40080, while the indexes and PTS still name f7.
TEST_F(EpMap, InOutRangesAreClampedToTheirStcSequence) {
    struct Case {
        const char* name;
        u8 stc;
        u32 in, out;
        u32 spnFirst, spnLast, ciStart, fiStart, ciEnd, fiEnd;
        u32 ptsFirst, ptsLast;
        bool startLogged, endLogged;
    };
    for (const Case& c : {
             // From the STC's presentation start at the map's very first entry
             // point: the STC may begin before it (SPN 50 < 100).
             Case{"FromTheStart", 1, 0x10000, 0x90000, 50, 0x20200, 0, 0, 1, 5, 0x10000, 0x90000, false,
                  false},
             Case{"BetweenEntryPoints", 1, 0x20000, 0x85000, 1000, 0x20100, 0, 1, 1, 4, 0x20000, 0x90000,
                  false, false},
             // OUT's entry point lies in STC 2: clamped to STC 1's end.
             Case{"OutPastTheStc", 1, 0x10000, 0x110000, 50, 0x40080, 0, 0, 2, 7, 0x10000, 0x110000, false,
                  true},
             // IN's entry point precedes STC 2; OUT is after the last entry
             // point, so the range runs to the clip's end.
             Case{"SecondStc", 2, 0x100000, 0x300000, 0x40080, 0x50000, 2, 6, 2, 7, 0x100000, 0x110000, true,
                  false},
         }) {
        ClpInfo range{};
        ASSERT_EQ(range.ClpInfoLoad(1, -1), 0);
        // A fresh capture per row keeps one row's clamp message from satisfying or spoiling the
        // next row's log checks.
        LogCapture cap;
        ASSERT_EQ(range.ClpInfoSet_InOut(c.stc, c.in, c.out), 0) << c.name;
        EXPECT_EQ(range.ClpInfoGet_spnFirst(), c.spnFirst) << c.name;
        EXPECT_EQ(range.ClpInfoGet_spnLast(), c.spnLast) << c.name;
        EXPECT_EQ(range.ClpInfoGet_ciStart(), c.ciStart) << c.name;
        EXPECT_EQ(range.ClpInfoGet_fiStart(), c.fiStart) << c.name;
        EXPECT_EQ(range.ClpInfoGet_ciEnd(), c.ciEnd) << c.name;
        EXPECT_EQ(range.ClpInfoGet_fiEnd(), c.fiEnd) << c.name;
        EXPECT_EQ(range.ClpInfoGet_ptsFirst(), c.ptsFirst) << c.name;
        EXPECT_EQ(range.ClpInfoGet_ptsLast(), c.ptsLast) << c.name;
        EXPECT_EQ(cap.contains("Start SPN outside of STC boundary, setting to STC start"), c.startLogged)
            << c.name;
        EXPECT_EQ(cap.contains("End SPN outside of STC boundary, setting to STC end"), c.endLogged) << c.name;
    }
}

TEST_F(EpMap, StcIdsOutsideTheClipAndClipsWithoutEpMap) {
    // Remembered so that the rejected ids below can be shown to leave the earlier range untouched.
    const u32 first = ci.ClpInfoGet_spnFirst(), last = ci.ClpInfoGet_spnLast();
    for (u8 stc : {u8{0}, u8{3}, u8{255}}) {
        LogCapture cap;
        EXPECT_EQ(ci.ClpInfoSet_InOut(stc, 0x10000, 0x20000), -1) << int{stc};
        EXPECT_TRUE(cap.contains("STC id")) << cap.text();
        unsigned a = 0xDEAD, b = 0xDEAD;
        EXPECT_EQ(ci.clpinfoSPNfromSTCid(stc, &a, &b), -1);
        EXPECT_EQ(ci.clpinfoIndexesFromSTCid(stc, &a, &b), -1);
        EXPECT_EQ(a, 0xDEADu);
    }
    EXPECT_EQ(ci.ClpInfoGet_spnFirst(), first);
    EXPECT_EQ(ci.ClpInfoGet_spnLast(), last);

    unsigned start = 0, end = 0;
    ASSERT_EQ(ci.clpinfoSPNfromSTCid(1, &start, &end), 0);
    EXPECT_EQ(start, 50u);
    EXPECT_EQ(end, 0x40080u) << "up to the next STC's start";
    ASSERT_EQ(ci.clpinfoSPNfromSTCid(2, &start, &end), 0);
    EXPECT_EQ(end, 0x50000u) << "the last STC runs to the clip's packet count";
    // STC 2 starts inside group 2, which is also the last group, so both indexes are 2.
    ASSERT_EQ(ci.clpinfoIndexesFromSTCid(2, &start, &end), 0);
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 2u);

    ClpInfo plain{};
    ASSERT_EQ(plain.ClpInfoLoad(2, -1), 0);
    EXPECT_EQ(plain.ClpInfoIsEPMapped(), 0);
    // Without entry points the times cannot narrow the range: the first STC spans SPN 10 up to the
    // next start at 500, the second 500 up to the packet count.
    ASSERT_EQ(plain.ClpInfoSet_InOut(0, 0, 0x1000), 0);
    EXPECT_EQ(plain.ClpInfoGet_spnFirst(), 10u);
    EXPECT_EQ(plain.ClpInfoGet_spnLast(), 500u);
    ASSERT_EQ(plain.ClpInfoSet_InOut(1, 0x1000, 0x2000), 0);
    EXPECT_EQ(plain.ClpInfoGet_spnFirst(), 500u);
    EXPECT_EQ(plain.ClpInfoGet_spnLast(), 900u);
    EXPECT_EQ(plain.clpinfoIndexesFromSTCid(0, &start, &end), 1) << "no coarse table to be had";
}

// Mode 1 looks for angle change points, forward with direction 0 and backward with 1. Mode 0 gives
// the I-picture's end: the entry's SPN plus a length chosen by its end code, or the SPN asked for
// if that is later. From SPN 100, code 1 gives 100 + 683 = 783; from 900 the answer stays 900.
// Code 3 at f3 gives 0x20800, beyond f4 at 0x20100, so the next entry point does not cap the
// length.
TEST_F(EpMap, ChangePointsForAnglesAndIPictureEnds) {
    struct Case {
        int mode, direction;
        u32 spn;
        int result;
        u32 outSpn, outPts, coarse, fine;
    };
    for (const Case& c : {
             Case{1, 0, 100, 0, 1000, 0x20000, 0, 1},
             // The entry point holding the SPN is never its own answer.
             Case{1, 0, 1000, 0, 0x20100, 0x90000, 1, 4},
             Case{1, 0, 0x20200, 0, 0x40100, 0x110000, 2, 7},
             Case{1, 0, 0x40100, -1, 0, 0, 0, 0},  // the last entry point of the range
             Case{1, 1, 0x20200, 0, 0x20100, 0x90000, 1, 4},
             Case{1, 1, 0x20100, 0, 1000, 0x20000, 0, 1},
             Case{1, 1, 150, -1, 0, 0, 0, 0},
             Case{0, 0, 100, 0, 100 + 683, 0x10000, 0, 0},
             Case{0, 0, 900, 0, 900, 0x10000, 0, 0},       // already past the I-picture's end
             Case{0, 0, 1000, 0, 1100, 0x20000, 0, 1},     // code 0: up to the next entry point
             Case{0, 0, 1100, 0, 0x20000, 0x30000, 0, 2},  // code 7, last of its group
             Case{0, 0, 0x200F0, 0, 0x20000 + 2048, 0x80000, 1, 3},
             Case{0, 0, 0x40100, -1, 0, 0, 0, 0},
         }) {
        unsigned spn = 0, pts = 0, coarse = 0, fine = 0;
        EXPECT_EQ(ci.ClpInfoSearch_ChangePoint(c.mode, c.direction, c.spn, &spn, &pts, &coarse, &fine),
                  c.result)
            << c.mode << "/" << c.direction << " " << std::hex << c.spn;
        // Failing rows carry zeros only as placeholders, so their outputs are not compared.
        if (c.result != 0) continue;
        EXPECT_EQ(spn, c.outSpn) << c.mode << "/" << c.direction << " " << std::hex << c.spn;
        EXPECT_EQ(pts, c.outPts) << c.mode << "/" << c.direction << " " << std::hex << c.spn;
        EXPECT_EQ(coarse, c.coarse) << c.mode << "/" << c.direction << " " << std::hex << c.spn;
        EXPECT_EQ(fine, c.fine) << c.mode << "/" << c.direction << " " << std::hex << c.spn;
    }
}

TEST_F(EpMap, AlternateSelectsTheStereoscopicMapOfADependentClip) {
    ClpInfo dep{};
    // The second argument asks for the alternate map; with -1, further down, the same clip has no
    // usable entry points.
    ASSERT_EQ(dep.ClpInfoLoad(3, 1), 0);
    EXPECT_EQ(dep.ClpInfoIsEPMapped(), 1);
    unsigned fine = 0, n = 0;
    ASSERT_EQ(dep.ClpInfoSearch_FineForSPN(0, 70, &fine), 0);
    EXPECT_EQ(fine, 1u);
    tagFINEINFO* table = nullptr;
    // The first argument may be null when it is not wanted. The table pointer may not: leaving it
    // out gives -2, as checked at the end.
    ASSERT_EQ(dep.ClpInfoGet_EPMapFine(nullptr, &table, &n), 0);
    EXPECT_EQ(n, 2u);

    ASSERT_EQ(dep.ClpInfoLoad(3, -1), 0);
    LogCapture cap;
    EXPECT_EQ(dep.ClpInfoSearch_FineForSPN(0, 70, &fine), -1);
    EXPECT_TRUE(cap.contains("ClpInfoGet_EPMapCoarse Failed"));
    EXPECT_EQ(dep.ClpInfoGet_EPMapFine(nullptr, &table, &n), -1);

    // A main map with streams is kept even when an alternate is asked for.
    ASSERT_EQ(dep.ClpInfoLoad(1, 1), 0);
    ASSERT_EQ(dep.ClpInfoGet_EPMapFine(nullptr, &table, &n), 0);
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(dep.ClpInfoGet_EPMapFine(nullptr, nullptr, &n), -2);
    // No clip 77 was loaded, and this has its own code, distinct from the -1 returned when there
    // is no database.
    EXPECT_EQ(dep.ClpInfoLoad(77, -1), -5);
}

// Covers three states in turn: never bound, unbound again, and no database. Searches return -1 in
// each, plain getters return 0, and outputs keep their markers.
TEST_F(EpMap, UnboundObjectsFailInsteadOfAnsweringSuccess) {
    ClpInfo none{};
    unsigned a = 0xDEAD, b = 0xDEAD, c = 0xDEAD, d = 0xDEAD;
    LogCapture cap;
    EXPECT_EQ(none.ClpInfoSearch_CoarseForSPN(0, 2, 100, &a), -1);
    EXPECT_EQ(none.ClpInfoSearch_CoarseForPTS(0, 2, 100, &a), -1);
    EXPECT_EQ(none.ClpInfoSearch_FineForSPN(0, 100, &a), -1);
    EXPECT_EQ(none.ClpInfoSearch_FineForPTS(0, 100, &a), -1);
    EXPECT_EQ(none.ClpInfoSearch_CoarseForFine(0, 2, 0, &a, &b), -1);
    EXPECT_EQ(none.ClpInfoSearch_FineForAngle(0, 0, 7, &a), -1);
    EXPECT_EQ(none.ClpInfoSearch_CoarseAndFineForSPN(100, &a, &b), -1);
    EXPECT_EQ(none.ClpInfoSearch_ChangePoint(1, 0, 100, &a, &b, &c, &d), -1);
    // This call reports failure as 1 rather than -1, so callers have to test for nonzero, not for
    // a negative value.
    EXPECT_EQ(none.ClpInfoGet_SPNFromPTS(0x10000, &a, &b, &c, 0), 1);
    EXPECT_EQ(none.ClpInfoSet_InOut(1, 0, 0), -1);
    EXPECT_EQ(a, 0xDEADu);
    EXPECT_EQ(b, 0xDEADu);
    EXPECT_EQ(c, 0xDEADu);
    EXPECT_EQ(d, 0xDEADu);
    EXPECT_TRUE(cap.contains("ClpInfoSearch_FineForSPN(): Clip not loaded!"));
    EXPECT_EQ(none.ClpInfoGet_spnFirst(), 0u);
    EXPECT_EQ(none.ClpInfoGet_ptsLast(), 0u);
    EXPECT_EQ(none.ClpInfoIsEPMapped(), 0);
    EXPECT_EQ(none.ClpInfoGet_ubAppType(), 0);
    EXPECT_EQ(none.ClpInfoUnload(), -1);

    // Unbinding forgets the clip.
    ASSERT_EQ(ci.ClpInfoUnload(), 0);
    EXPECT_EQ(ci.ClpInfoGet_ClipNum(&a), -1);
    EXPECT_EQ(ci.ClpInfoSearch_FineForSPN(0, 100, &a), -1);

    // No database at all.
    ASSERT_EQ(ClpInfoMgrDelete(), 0);
    // Drops the earlier messages so that the next check sees only what is logged without a
    // database.
    cap.clear();
    EXPECT_EQ(none.ClpInfoSearch_FineForSPN(0, 100, &a), -1);
    EXPECT_TRUE(cap.contains("ClpInfoSearch_FineForSPN: Database not created!"));
    EXPECT_EQ(none.ClpInfoGet_SPNFromPTS(0x10000, &a, &b, &c, 0), 1);
    EXPECT_EQ(none.ClpInfoLoad(1, -1), -1);
    // Restores a database for TearDown, which expects its own deletion to succeed.
    ASSERT_EQ(ClpInfoMgrCreate(), 0);
}

}  // namespace
