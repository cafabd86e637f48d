// The trick-play walk over small EP tables made here: which entries a speed
// and direction choose, which bytes of each are read and with what mark, and
// the tables and ranges whose indexes do not fit, which end the walk without
// reading past them.
#include "dr/dr_prefetch_bdrom/dr_bdrom_ep_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorders/log_capture.h"

namespace {

constexpr u64 kPacket = 192;

// An entry point: 45 kHz time (a multiple of 256, as the tables hold it),
// SPN and I-picture end code.
struct Point {
    u32 time;
    u32 spn;
    u8 iEnd = 0;
};

// Tables with a new coarse entry every `group` points (or where the high bits
// of time or SPN change), so that walks cross coarse entries.
struct Map {
    std::vector<tagCOARSEINFO> coarse;
    std::vector<tagFINEINFO> fine;
    BdromEpTables tables() const {
        return {coarse.data(),
                static_cast<u32>(coarse.size()),
                fine.data(),
                static_cast<u32>(fine.size()),
                0,
                static_cast<u32>(coarse.size() - 1),
                0,
                static_cast<u32>(fine.size() - 1)};
    }
};

Map MakeMap(const std::vector<Point>& points, std::size_t group = 3) {
    Map m;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& p = points[i];
        const bool fresh = i % group == 0 || (m.coarse.back().word1 >> 17) != (p.spn >> 17) ||
                           (m.coarse.back().word0 & 0x3FFE) != ((p.time >> 18) & 0x3FFE);
        if (fresh) m.coarse.push_back({static_cast<u32>(i) << 14 | (p.time >> 18 & 0x3FFF), p.spn});
        m.fine.push_back({u32{p.iEnd} << 28 | (p.time >> 8 & 0x7FF) << 17 | (p.spn & 0x1FFFF)});
    }
    return m;
}

// Entries every `spacing` ticks from `first`, 100 packets apart from SPN 1000.
std::vector<Point> Regular(std::size_t n, u32 spacing, u32 first = 0) {
    std::vector<Point> points;
    for (std::size_t i = 0; i < n; ++i)
        points.push_back({first + spacing * static_cast<u32>(i), 1000 + 100 * static_cast<u32>(i)});
    return points;
}

struct Walked {
    i32 result;
    std::vector<BdromTrickRead> reads;
    // The entries whose first byte a read starts at.
    std::vector<int> entries(const std::vector<Point>& points) const {
        std::vector<int> out;
        for (const auto& r : reads)
            for (std::size_t i = 0; i < points.size(); ++i)
                if (r.start == points[i].spn * kPacket) out.push_back(static_cast<int>(i));
        return out;
    }
};

BdromTrickPlay Whole(const std::vector<Point>& points, bool backward, u8 speed, u8 appType = 1) {
    return {points.front().spn * kPacket, (points.back().spn + 100) * kPacket, 0, backward, speed, appType};
}

Walked WalkOver(const BdromEpTables& tables, const BdromTrickPlay& play, std::size_t stopAfter = SIZE_MAX) {
    Walked w{};
    w.result = BdromWalkEntryPoints(tables, play, [&](const BdromTrickRead& r) {
        w.reads.push_back(r);
        return w.reads.size() < stopAfter;
    });
    return w;
}

// ---- which entries are chosen ---------------------------------------------------

struct ChoiceCase {
    const char* name;
    std::vector<Point> points;
    bool backward;
    u8 speed;
    std::vector<int> read;
};

class EpWalkChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(EpWalkChoice, ReadsTheEntriesNearestEachTarget) {
    const ChoiceCase& c = GetParam();
    const Map map = MakeMap(c.points);
    const Walked w = WalkOver(map.tables(), Whole(c.points, c.backward, c.speed));
    EXPECT_EQ(w.result, 0);
    EXPECT_EQ(w.entries(c.points), c.read);
}

// Entries half a second apart as the tables hold them (22,528 ticks).
const std::vector<Point> kHalfSeconds = Regular(9, 22528);

INSTANTIATE_TEST_SUITE_P(
    Speeds, EpWalkChoice,
    ::testing::Values(
        ChoiceCase{"Speed2ForwardEverySecond", kHalfSeconds, false, 2, {0, 2, 4, 6, 8}},
        ChoiceCase{"Speed3ForwardEveryThird", kHalfSeconds, false, 3, {0, 3, 6}},
        ChoiceCase{"Speed1ForwardEvery", kHalfSeconds, false, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        ChoiceCase{"Speed2BackwardEverySecond", kHalfSeconds, true, 2, {8, 6, 4, 2, 0}},
        ChoiceCase{"Speed0BackwardEvery", Regular(5, 22528), true, 0, {4, 3, 2, 1, 0}},
        // Target 22,500 lies nearer 22,016 than 45,056: the walk steps back to
        // it; the next target, 44,516, is nearest 45,056.
        ChoiceCase{"StepsBackToTheNearerEarlierEntry",
                   {{0, 1000}, {22016, 1100}, {45056, 1200}, {67584, 1300}},
                   false,
                   1,
                   {0, 1, 2, 3}},
        // Speed 32: the target 720,000 lies exactly between 719,872 and
        // 720,128; the tie goes to the entry the walk has reached.
        ChoiceCase{
            "TieForwardGoesToTheLaterEntry", {{0, 1000}, {719872, 1100}, {720128, 1200}}, false, 32, {0, 2}},
        ChoiceCase{"TieBackwardGoesToTheEarlierEntry",
                   {{1280000, 1000}, {1999872, 1100}, {2000128, 1200}, {2720000, 1300}},
                   true,
                   32,
                   {3, 1}},
        // Backward from 67,328 at speed 2: target 22,328 picks 24,576, which
        // is within 45,000 of time 0, so the target becomes 0 and the entry
        // at 2,048 is passed over: the walk ends without reading it.
        ChoiceCase{"BackwardNearZeroEndsAtTheStart",
                   {{2048, 1000}, {24576, 1100}, {44800, 1200}, {67328, 1300}},
                   true,
                   2,
                   {3, 1}},
        // The same with an entry at time 0, which the target 0 reaches.
        ChoiceCase{"BackwardNearZeroReadsAnEntryAtZero",
                   {{0, 1000}, {24576, 1100}, {44800, 1200}, {67328, 1300}},
                   true,
                   2,
                   {3, 1, 0}},
        // Forward, a target past the last entry reads nothing more.
        ChoiceCase{"TargetPastTheEnd", Regular(4, 22528), false, 4, {0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EpWalk, ApplicationType2ReadsEveryEntryTwiceAtNormalSpeedTheFirstMarked) {
    // Intervals of 1,000 packets, so that each I-picture (683 packets, code 1)
    // ends inside its own.
    std::vector<Point> points = Regular(5, 22528);
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {points[i].time, 1000 + 1000 * static_cast<u32>(i), 1};
    const Map map = MakeMap(points);
    BdromTrickPlay play = Whole(points, false, 0, 2);
    play.firstByte = 500 * kPacket;  // entry (0, 0) starts at the range's first byte
    play.lastByte = 6000 * kPacket;
    const Walked w = WalkOver(map.tables(), play);
    ASSERT_EQ(w.result, 0);
    ASSERT_EQ(w.reads.size(), 10u);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const u64 start = i == 0 ? play.firstByte : points[i].spn * kPacket;
        const u64 pictureEnd = start + 131136;
        const u64 next = i + 1 < points.size() ? points[i + 1].spn * kPacket : play.lastByte;
        SCOPED_TRACE(i);
        EXPECT_EQ(w.reads[2 * i].start, start);
        EXPECT_EQ(w.reads[2 * i].end, pictureEnd);
        EXPECT_TRUE(w.reads[2 * i].pictureMark);
        EXPECT_EQ(w.reads[2 * i + 1].start, pictureEnd);
        EXPECT_EQ(w.reads[2 * i + 1].end, next);
        EXPECT_FALSE(w.reads[2 * i + 1].pictureMark);
    }
}

TEST(EpWalk, ApplicationType2AtSpeedSkipsBySpeedWithOneReadEach) {
    const Map map = MakeMap(kHalfSeconds);
    for (bool backward : {false, true}) {
        const Walked w = WalkOver(map.tables(), Whole(kHalfSeconds, backward, 3, 2));
        EXPECT_EQ(w.result, 0);
        EXPECT_EQ(w.entries(kHalfSeconds),
                  (backward ? std::vector<int>{8, 5, 2} : std::vector<int>{0, 3, 6}));
        for (const auto& r : w.reads) EXPECT_TRUE(r.pictureMark);
    }
}

// ---- which bytes of an entry are read -------------------------------------------

struct BytesCase {
    const char* name;
    u8 iEnd;
    u8 speed;
    u32 nextSpn;  // the following entry's SPN
    u64 end;      // expected end of the one read of the first entry (which is at SPN 1000)
    bool marked;
};

class EpWalkBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(EpWalkBytes, ReadsTheIPictureOrTheInterval) {
    const BytesCase& c = GetParam();
    const std::vector<Point> points{{0, 1000, c.iEnd}, {90112, c.nextSpn}};
    const Map map = MakeMap(points);
    const Walked w = WalkOver(map.tables(), Whole(points, false, c.speed));
    ASSERT_FALSE(w.reads.empty());
    EXPECT_EQ(w.reads[0].start, 1000 * kPacket);
    EXPECT_EQ(w.reads[0].end, c.end);
    EXPECT_EQ(w.reads[0].pictureMark, c.marked);
}

INSTANTIATE_TEST_SUITE_P(
    IPictureEnds, EpWalkBytes,
    ::testing::Values(BytesCase{"Code1", 1, 4, 9000, 1000 * kPacket + 131136, true},
                      BytesCase{"Code3", 3, 4, 9000, 1000 * kPacket + 393216, true},
                      BytesCase{"Code6", 6, 4, 9000, 1000 * kPacket + 1310784, true},
                      // The I-picture would end beyond the next entry: the read
                      // stops there and carries no mark.
                      BytesCase{"EndBeyondTheNextEntry", 2, 4, 1500, 1500 * kPacket, false},
                      // Codes 0 and 7 give no end: the whole interval.
                      BytesCase{"Code0WholeInterval", 0, 4, 9000, 9000 * kPacket, true},
                      BytesCase{"Code7WholeInterval", 7, 4, 9000, 9000 * kPacket, true},
                      // Speed 0 (backward) reads the interval whatever the code.
                      BytesCase{"Speed0WholeInterval", 1, 0, 9000, 9000 * kPacket, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EpWalk, ReadsAreClampedToTheRangeAndEntriesOutsideItOrBeforeTheInTimeAreSkipped) {
    // Four entries; the range runs from inside the first interval to inside
    // the last; the in time lies after the second entry.
    const std::vector<Point> points{{0, 1000}, {22528, 1100}, {45056, 1200}, {67584, 1300}};
    const Map map = MakeMap(points);
    BdromTrickPlay play{1050 * kPacket, 1350 * kPacket, 0, false, 1, 1};
    Walked w = WalkOver(map.tables(), play);
    ASSERT_EQ(w.reads.size(), 4u);
    EXPECT_EQ(w.reads[0].start, 1050 * kPacket);
    EXPECT_EQ(w.reads[0].end, 1100 * kPacket);
    EXPECT_EQ(w.reads[3].start, 1300 * kPacket);
    EXPECT_EQ(w.reads[3].end, 1350 * kPacket);  // the last entry's interval ends at the range's end

    LogCapture log;
    play.inTime = 30000;
    w = WalkOver(map.tables(), play);
    EXPECT_EQ(w.entries(points), (std::vector<int>{2, 3}));
    EXPECT_TRUE(log.contains("Attempt to read off of or at the edge of trick boundaries"));
    EXPECT_TRUE(log.contains("tCurr:           22528"));
    EXPECT_TRUE(log.contains("tIn:             30000"));

    // A range that ends before an entry: that entry is skipped.
    play = {1000 * kPacket, 1150 * kPacket, 0, false, 1, 1};
    w = WalkOver(map.tables(), play);
    EXPECT_EQ(w.entries(points), (std::vector<int>{0, 1}));
    EXPECT_EQ(w.reads[1].end, 1150 * kPacket);
}

TEST(EpWalk, AWalkOverPartOfTheTablesStaysInsideItsIndexes) {
    const Map map = MakeMap(kHalfSeconds);  // coarse groups f0-2, f3-5, f6-8
    BdromEpTables t = map.tables();
    t.firstCoarse = 1, t.firstFine = 4, t.lastCoarse = 2, t.lastFine = 7;
    const BdromTrickPlay play = Whole(kHalfSeconds, false, 1);
    EXPECT_EQ(WalkOver(t, play).entries(kHalfSeconds), (std::vector<int>{4, 5, 6, 7}));
    BdromTrickPlay back = play;
    back.backward = true;
    EXPECT_EQ(WalkOver(t, back).entries(kHalfSeconds), (std::vector<int>{7, 6, 5, 4}));
}

TEST(EpWalk, TheReaderEndsTheWalk) {
    const Map map = MakeMap(kHalfSeconds);
    const Walked w = WalkOver(map.tables(), Whole(kHalfSeconds, false, 1), 2);
    EXPECT_EQ(w.result, 0);
    EXPECT_EQ(w.reads.size(), 2u);
}

// ---- tables whose indexes do not fit ----------------------------------------------

struct BadCase {
    const char* name;
    void (*spoil)(Map&, BdromEpTables&);
    std::size_t readsBefore;  // entries read before the walk meets the fault
};

class EpWalkBadTables : public ::testing::TestWithParam<BadCase> {};

TEST_P(EpWalkBadTables, FailWithoutReadingPastTheFault) {
    Map map = MakeMap(kHalfSeconds);
    BdromEpTables t = map.tables();
    GetParam().spoil(map, t);
    LogCapture log;
    const Walked w = WalkOver(t, Whole(kHalfSeconds, false, 1));
    EXPECT_EQ(w.result, -1);
    EXPECT_EQ(w.reads.size(), GetParam().readsBefore);
    EXPECT_TRUE(log.contains("EP walk:"));
}

void SetRef(tagCOARSEINFO& c, u32 ref) { c.word0 = ref << 14 | (c.word0 & 0x3FFF); }

INSTANTIATE_TEST_SUITE_P(
    Indexes, EpWalkBadTables,
    ::testing::Values(
        BadCase{"NoTables", [](Map&, BdromEpTables& t) { t.fine = nullptr; }, 0},
        BadCase{"LastCoarsePastTheTable", [](Map&, BdromEpTables& t) { t.lastCoarse = t.coarseCount; }, 0},
        BadCase{"LastFinePastTheTable", [](Map&, BdromEpTables& t) { t.lastFine = t.fineCount; }, 0},
        BadCase{"FirstAfterLast", [](Map&, BdromEpTables& t) { t.firstFine = t.lastFine + 1; }, 0},
        BadCase{"FirstFineOutsideItsCoarseEntry", [](Map&, BdromEpTables& t) { t.firstFine = 3; }, 0},
        // The third coarse entry's first fine index lies before the second's:
        // the second's range runs backwards, met after f0-f2 were read.
        BadCase{"FineRangeRunsBackwards", [](Map& m, BdromEpTables&) { SetRef(m.coarse[2], 2); }, 3},
        // The second coarse entry points past the fine table: the first
        // entry's range then ends past it as well.
        BadCase{"FineRangePastTheFineCount", [](Map& m, BdromEpTables&) { SetRef(m.coarse[1], 20); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
