/*
 * Describes small clips in memory, loads them into the clip database and searches their
 * entry-point maps by time and by packet. A Clip becomes bytes through File(), the bytes become
 * clip 1 of directory 0, and a BDAV_ClpInfo bound to that clip answers the searches. SetInOut
 * turns an in and an out time into a window, which the getters then report as entry indexes and
 * packet numbers. The database is shared state: it has to exist before a clip is loaded, and the
 * clip has to be loaded before an object can bind to it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bdav_clpi_file.h"
#include "core/bdav/database/bdav_clpinfodb.h"
#include "recorders/log_capture.h"

using namespace bdavclpi;

namespace {

class BdavEpSearch : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(BDAVClpiDBManagerCreate(), 0); }
    // ci_ is a member and is destroyed after TearDown, so the database is deleted while ci_ may
    // still be bound to a clip.
    void TearDown() override { EXPECT_EQ(BDAVClpiDBManagerDelete(), 0); }

    // Loads the clip as clip 1 of directory 0 and binds ci_ to it.
    void Bind(const Clip& c) {
        // The bytes die when Bind returns, so later searches depend on what the load stored in the
        // database.
        const Bytes file = File(c);
        ASSERT_EQ(BDAVClpiDBManagerLoadClipFromBytes(0, 1, std::span<const u8>(file), std::nullopt), 0);
        ASSERT_EQ(ci_.Load(0, 1), 0);
    }

    BDAV_ClpInfo ci_;
};

// 2^19 = 0x80000 ticks; times that differ by less can share a coarse entry and are told apart by
// their fine entries.
constexpr u32 kUnit = 1u << 19;  // one coarse time step

// Three coarse entries at times 0, 100 and 200 (in coarse steps).
Clip ThreeCoarse() {
    // Each coarse group holds a single fine entry, at packets 0x10, 0x20000 and 0x40000.
    Clip c;
    c.epStreams = {EpStream{0x1011, 1, {{{0, 0x10}}, {{100 * kUnit, 0x20000}}, {{200 * kUnit, 0x40000}}}}};
    return c;
}

TEST_F(BdavEpSearch, CoarseSearchGivesTheLastEntryAtOrBelowTheTime) {
    Bind(ThreeCoarse());
    // Time 150 lies between the entries at 100 and 200 and gives index 1; 1000 lies past the last
    // entry and gives 2.
    const std::pair<u32, u32> table[] = {{150, 1}, {200, 2}, {1000, 2}, {50, 0}, {0, 0}, {100, 1}};
    for (const auto& [time, expected] : table) {
        unsigned int coarse = 99;
        // The range 0 to 2 includes both ends, or time 200 could not give entry 2. The start value
        // 99 is no valid index, so a result left unwritten would show.
        ASSERT_EQ(ci_.SearchEPCoarseforPTS(0, 0, 2, time * kUnit, &coarse), 0) << time;
        EXPECT_EQ(coarse, expected) << time;
    }
    unsigned int coarse = 99;
    EXPECT_EQ(ci_.SearchEPCoarseforPTS(0, 0, 70, 1000 * kUnit, &coarse), 0);
    EXPECT_EQ(coarse, 2u) << "a range past the table is cut at its last entry";
    EXPECT_EQ(ci_.SearchEPCoarseforPTS(1, 0, 2, 0, &coarse), -6) << "no stream 1";
    EXPECT_EQ(ci_.SearchEPCoarseforPTS(0, 3, 2, 0, &coarse), -6) << "an empty range";
    EXPECT_EQ(ci_.SearchEPCoarseforPTS(0, 0, 2, 0, nullptr), -2);
}

TEST_F(BdavEpSearch, PacketSearchesBelowTheFirstEntryFailAndLeaveTheResult) {
    Bind(ThreeCoarse());
    unsigned int coarse = 77;
    // The first entry starts at packet 0x10, so 0x0F has no entry at or below it.
    EXPECT_EQ(ci_.SearchEPCoarseforSPN(0, 0, 2, 0x0F, &coarse), -6);
    EXPECT_EQ(coarse, 77u);
    EXPECT_EQ(ci_.SearchEPCoarseforSPN(0, 2, 0x0F, &coarse), 0) << "the four-argument form does not test";
    EXPECT_EQ(coarse, 0u);
    // 0x3FFFF is one packet short of the third entry at 0x40000, so the second one still covers
    // it.
    EXPECT_EQ(ci_.SearchEPCoarseforSPN(0, 0, 2, 0x3FFFF, &coarse), 0);
    EXPECT_EQ(coarse, 1u);
    unsigned int fine = 0;
    EXPECT_EQ(ci_.SearchEPFineforSPN(0, 3, 0x3FFFF, &fine), -6) << "coarse index past the table";
}

TEST(BdavEpSearchUnbound, AFreshObjectIsUnbound) {
    BDAV_ClpInfo ci;
    unsigned int clip = 0;
    // The clip number can be read without a clip, as 0xFFFFFFFF; the calls below that need clip
    // data return -5.
    EXPECT_EQ(ci.GetClipNum(clip), 0);
    EXPECT_EQ(clip, 0xFFFFFFFFu);
    LogCapture cap;
    tagBDAV_CLPI_CLIP_INFO* info = nullptr;
    tagBDAV_CLPI_CPI* cpi = nullptr;
    EXPECT_EQ(ci.GetClipInfo(&info), -5);
    EXPECT_EQ(ci.GetCPI(&cpi), -5);
    EXPECT_EQ(ci.SetInOut(0, 0, 100), -5);
    long c = 0, f = 0, s = 0;
    EXPECT_EQ(ci.SearchEPforSPN(0, c, f, s), -5);
    EXPECT_TRUE(cap.contains("There is not a loaded clip for this interface"));
}

TEST_F(BdavEpSearch, LoadOfAnotherClipLeavesTheObjectAsItWas) {
    Bind(ThreeCoarse());
    // Neither clip 2 nor directory 1 was loaded. A failed Load must keep the old binding, which
    // the checks below read back as clip 1.
    EXPECT_EQ(ci_.Load(0, 2), -6);
    EXPECT_EQ(ci_.Load(1, 1), -6);
    unsigned int clip = 0;
    EXPECT_EQ(ci_.GetClipNum(clip), 0);
    EXPECT_EQ(clip, 1u);
    tagBDAV_CLPI_CLIP_INFO* info = nullptr;
    EXPECT_EQ(ci_.GetClipInfo(&info), 0);
    EXPECT_EQ(ci_.GetClipInfo(nullptr), -2);
}

// One STC sequence from packet 0x10 to the clip's end 0x30000, entry points
// every 0x1000 ticks in two coarse groups.
Clip Window() {
    Clip c;
    c.packets = 0x30000;
    c.atcs = {Atc{0, 0, {Stc{0x1001, 0x10, 0x1000, 0x20000}}}};
    std::vector<Entry> entries;
    for (u32 i = 0; i < 8; ++i) entries.push_back({0x1000 + i * 0x1000, 0x10 + i * 0x100});
    // 0x80000 is exactly one coarse step, so this entry opens the second group. The eight before
    // it, at 0x1000 to 0x8000, share the first and have fine indexes 0 to 7.
    entries.push_back({0x80000, 0x20000});
    entries.push_back({0x81000, 0x20100});
    c.epStreams = {EpStream{0x1011, 1, Grouped(entries)}};
    return c;
}

TEST_F(BdavEpSearch, WindowsFollowTheEntryPoints) {
    Bind(Window());
    ASSERT_EQ(ci_.SetInOut(0, 0x1000, 0x3800), 0);
    EXPECT_EQ(ci_.GetSPNStart(), 0x10u) << "the in time is the sequence's start at the first entry";
    EXPECT_EQ(ci_.GetEPFineStart(), 0u);
    EXPECT_EQ(ci_.GetEPFineEnd(), 3u) << "an OUT point between fine entries moves to the later one";
    EXPECT_EQ(ci_.GetSPNEnd(), 0x310u);

    // An in time moves the other way from an out time: 0x2100 lies between fine entries 1 (0x2000)
    // and 2 (0x3000) and takes the earlier, at packet 0x110.
    ASSERT_EQ(ci_.SetInOut(0, 0x2100, 0x3000), 0);
    EXPECT_EQ(ci_.GetEPFineStart(), 1u);
    EXPECT_EQ(ci_.GetSPNStart(), 0x110u);
    EXPECT_EQ(ci_.GetEPFineEnd(), 2u) << "an OUT point on an entry stays there";
    EXPECT_EQ(ci_.GetSPNEnd(), 0x210u);

    // 0x80800 lies between entries 8 and 9. The fine index counts through the whole stream and
    // does not restart in the second coarse group.
    ASSERT_EQ(ci_.SetInOut(0, 0x2100, 0x80800), 0);
    EXPECT_EQ(ci_.GetEPCoarseEnd(), 1u);
    EXPECT_EQ(ci_.GetEPFineEnd(), 9u);
    EXPECT_EQ(ci_.GetSPNEnd(), 0x20100u);

    LogCapture cap;
    EXPECT_EQ(ci_.SetInOut(5, 0x1000, 0x3000), -6) << "an STC id outside every ATC sequence";
    EXPECT_TRUE(cap.contains("Failed to get ATC ID"));
}

TEST_F(BdavEpSearch, AnOutPointPastTheSequenceEndKeepsTheEarlierEntry) {
    Clip c = Window();
    // The second STC sequence starts at packet 0x300 and so ends the first. Rounding the out time
    // 0x3800 up would reach entry 3 at packet 0x310, beyond that end.
    c.atcs = {Atc{0, 0, {Stc{0x1001, 0x10, 0x1000, 0x20000}, Stc{0x1001, 0x300, 0x30000, 0x40000}}}};
    Bind(c);
    ASSERT_EQ(ci_.SetInOut(0, 0x1000, 0x3800), 0);
    EXPECT_EQ(ci_.GetEPFineEnd(), 2u) << "the next entry lies past the sequence's end";
    EXPECT_EQ(ci_.GetSPNEnd(), 0x300u) << "the window ends at the sequence's end";
}

TEST_F(BdavEpSearch, ATuMapClipTakesItsWindowFromTheSequence) {
    Clip c;
    c.cpiType = 2;
    c.packets = 0x9000;
    c.atcs = {Atc{0, 0, {Stc{0x1001, 0x40, 0, 0x5000}}},
              Atc{0x7000, 3, {Stc{0x1001, 0x7000, 0x6000, 0x9000}}}};
    c.tu = {{0, {0x40}}, {0, {0x7000}}};
    Bind(c);
    // Times 0x100 to 0x200 cover a small part of the sequence, yet the window runs from its first
    // packet 0x40 to 0x7000, where the next ATC sequence starts.
    ASSERT_EQ(ci_.SetInOut(0, 0x100, 0x200), 0);
    EXPECT_EQ(ci_.GetSPNStart(), 0x40u);
    EXPECT_EQ(ci_.GetSPNEnd(), 0x7000u);
    // STC id 3 is the second ATC sequence's offset 3 plus position 0. No sequence follows it, so
    // the window ends at the clip's packet count.
    ASSERT_EQ(ci_.SetInOut(3, 0x6000, 0x8000), 0);
    EXPECT_EQ(ci_.GetSPNStart(), 0x7000u);
    EXPECT_EQ(ci_.GetSPNEnd(), 0x9000u);
    LogCapture cap;
    int atEnd = 0;
    unsigned int k = 0, co = 0, f = 0, spn = 0;
    EXPECT_EQ(ci_.SearchEPforPTS(0x100, 0, atEnd, k, co, f, spn), -6);
    EXPECT_TRUE(cap.contains("There is not an EP Map"));
}

TEST_F(BdavEpSearch, AMapWithoutStreamsRefusesTheWindow) {
    Clip c;
    c.epStreams = {};
    Bind(c);
    EXPECT_EQ(ci_.SetInOut(0, 0x10000, 0x20000), -6);
    long co = 0, f = 0, k = 0;
    EXPECT_EQ(ci_.SearchEPforSPN(0x10, co, f, k), -6);
}

// The EP-map stream of a time follows the video stream of each program
// sequence: a clip whose program changes mid-clip carries one EP-map stream
// per video PID.
TEST_F(BdavEpSearch, TheMapStreamFollowsTheProgramSequence) {
    Clip c;
    // The audio stream is listed first, so the video stream cannot be found by taking the first
    // one.
    c.programs = {Program{0, 0x100, {Stream{0x1100, 0x81, {0x31, 0}}, Stream{0x1011, 0x02, {0x30, 0}}}, {}},
                  Program{0x1000, 0x100, {Stream{0x1012, 0x1B, {0x30, 0}}}, {}}};
    c.epStreams = {EpStream{0x1011, 1, Grouped({{0x1000, 0x10}, {0x2000, 0x100}})},
                   EpStream{0x1012, 1, Grouped({{0x9000, 0x1000}, {0xA000, 0x1100}})}};
    Bind(c);
    // 0x5000 lies after the first stream's last entry and before the second's first at 0x9000, so
    // it still belongs to stream 0.
    const std::pair<u32, u32> table[] = {{0x1000, 0}, {0x2000, 0}, {0x5000, 0}, {0x9000, 1}, {0xF0000, 1}};
    for (const auto& [time, stream] : table) {
        unsigned int k = 9;
        EXPECT_EQ(ci_.GetEPMapIndexforPTS(time, k), 0);
        EXPECT_EQ(k, stream) << std::hex << time;
    }
    unsigned int k = 9;
    // Packet 0x1050 is past the second program's start at 0x1000; packet 0x5 lies before the first
    // entry at 0x10 and has no stream.
    EXPECT_EQ(ci_.GetEPMapIndexforSPN(0x1050, k), 0);
    EXPECT_EQ(k, 1u);
    EXPECT_EQ(ci_.GetEPMapIndexforSPN(0x20, k), 0);
    EXPECT_EQ(k, 0u);
    EXPECT_EQ(ci_.GetEPMapIndexforSPN(0x5, k), -6);
    long co = 0, f = 0, s = 0;
    ASSERT_EQ(ci_.SearchEPforSPN(0x1150, co, f, s), 0);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(f, 1);
}

}  // namespace
