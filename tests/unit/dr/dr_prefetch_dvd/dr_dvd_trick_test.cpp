// Trick play through the VOBU search entries: backward and forward scans read
// each VOBU (or its first reference pictures) as one message with the trick
// flag, as libdvdread's reading of the NAV packs says they should; and the
// angle request that a backward scan refuses.
#include <gtest/gtest.h>

#include "dr/dr_prefetch_dvd/dr_prefetch_dvd.h"
#include "oracles/dr_dvd_nav_oracle.h"
#include "dr_dvd_test_support.h"

namespace {

using dvdtest::DataOf;
using dvdtest::DvdIso;
using dvdtest::Image;
using dvdtest::InfoOf;
using dvdtest::Message;
using dvdtest::PlayedCell;

// The search entry of index `skip` in libdvdread's reading.
u32 SearchEntry(const dsi_t& dsi, u32 skip) {
    const vobu_sri_t& s = dsi.vobu_sri;
    if (skip == 0) return s.next_video;
    if (skip < 20) return s.fwda[skip - 1];
    if (skip == 20) return s.next_vobu;
    if (skip == 21) return s.prev_vobu;
    if (skip < 41) return s.bwda[skip - 22];
    return s.prev_video;
}

struct Piece {
    u32 from;
    u32 to;
    u8 pictureKind;
};

// What a scan from `start` reads inside first .. last: each VOBU up to its
// region end, then the search entry's jump, until it leaves the range (the
// cases chosen land on NAV packs only). A forward scan ends at the VOBU that
// reaches the last sector.
std::vector<Piece> Scan(Image& image, u32 start, u32 first, u32 last, u32 skip, u32 readUntil) {
    std::vector<Piece> out;
    for (u32 n = start; n >= first && n <= last && out.size() < 100;) {
        const std::vector<u8> sector = image.sector(n);
        if (!NavIsNavPack(sector)) {
            ADD_FAILURE() << "the scan lands on " << n << ", no NAV pack: choose another case";
            break;
        }
        const dsi_t dsi = dvdtest::ReadNav(sector).dsi;
        const dsi_gi_t& gi = dsi.dsi_gi;
        const u32 ends[] = {gi.vobu_ea, gi.vobu_1stref_ea, gi.vobu_2ndref_ea, gi.vobu_3rdref_ea};
        const u32 end = n + ends[readUntil];
        out.push_back({n, std::min(end, last), static_cast<u8>(gi.vobu_2ndref_ea ? 1 : 3)});
        const u32 entry = SearchEntry(dsi, skip) & 0x3FFFFFFF;
        if (entry == 0x3FFFFFFF || (skip < 21 && end >= last)) break;
        n = skip >= 21 ? n - entry : entry == 0 ? end + 1 : n + entry;
    }
    return out;
}

// Buffers that hold the longest VOBU of dvd.iso whole.
class TrickPlay : public dvdtest::DvdReaderTest {
protected:
    TrickPlay() { bufferBytes_ = 160 * kDvdSectorBytes; }
    void ExpectScan(const PlayedCell& p, u32 first, u32 start, u32 skip, u32 readUntil) {
        SCOPED_TRACE(::testing::Message() << "cell " << first << ".." << p.cell.last << " from " << start
                                          << " skip " << skip << " read-until " << readUntil);
        Image image(DvdIso());
        const std::vector<Piece> want = Scan(image, start, first, p.cell.last, skip, readUntil);
        ASSERT_EQ(DRSetDVDSpeed(h_, skip, readUntil), 0);
        DriveClearReadLog();
        const std::vector<Message> all = PlayToEnd({first, p.cell.last, start, 2, 0});
        const std::vector<Message> data = DataOf(all);
        ASSERT_EQ(data.size(), want.size());
        for (size_t i = 0; i < data.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(data[i].bytes, image.sectors(want[i].from, want[i].to));
            EXPECT_EQ(data[i].m.trickFlag, 1u);
            EXPECT_EQ(data[i].m.pictureKind, want[i].pictureKind);
            EXPECT_EQ(data[i].m.endOfStream, i + 1 == data.size() ? 1u : 0u);
        }
        EXPECT_EQ(InfoOf(all, kInfoVobuInformation).size(), want.size());
        EXPECT_TRUE(dvdtest::ReadsOutside(first, p.cell.last).empty());
    }
};

PlayedCell CellOfVobus(size_t vobus) {
    for (const PlayedCell& p : dvdtest::TitleCells(DvdIso()))
        if (p.vobuStarts.size() >= vobus) return p;
    ADD_FAILURE() << "dvd.iso has a cell of " << vobus << " VOBUs";
    return {};
}

// From the last VOBU back, one message per VOBU, each up to its first (second,
// third) reference picture or whole; a command that starts at a later VOBU
// ends when the previous-VOBU jump falls before its first sector.
TEST_F(TrickPlay, BackwardScans) {
    const PlayedCell p = CellOfVobus(3);
    for (u32 readUntil : {1u, 2u, 3u, 0u}) ExpectScan(p, p.cell.first, p.cell.lastVobuStart, 21, readUntil);
    ExpectScan(p, p.vobuStarts[1], p.cell.lastVobuStart, 21, 1);
    ExpectScan(p, p.cell.first, p.cell.lastVobuStart, 22, 1);
}

TEST_F(TrickPlay, ForwardScansFollowTheSearchEntries) {
    const PlayedCell p = CellOfVobus(4);
    for (u32 skip : {18u, 17u, 1u}) ExpectScan(p, p.cell.first, p.cell.first, skip, 1);
    // An entry of 0 goes on after the region end: with whole VOBUs, the next.
    ExpectScan(p, p.cell.first, p.cell.first, 19, 0);
    ExpectScan(p, p.cell.first, p.cell.first, 18, 0);
    ExpectScan(p, p.cell.first, p.cell.first, 20, 2);
}

// During a backward scan an angle change is refused while the next jump
// would leave the target cell; the reader reports the refusal.
TEST_F(TrickPlay, AngleChangeDuringABackwardScan) {
    const PlayedCell p = CellOfVobus(3);
    ASSERT_EQ(DRSetDVDSpeed(h_, 21, 1), 0);
    // Stops at the second VOBU: the DSI copy is then the second VOBU's.
    (void)PlayToEnd({p.vobuStarts[1], p.cell.last, p.cell.lastVobuStart});
    const u32 jump = p.vobuStarts[0];
    EXPECT_EQ(DRSetDVDAngle(h_, 2, jump + 1, p.cell.last), -1);
    EXPECT_EQ(events_.of(DR_EVENT_COMMAND_ERROR), (std::vector<intptr_t>{DR_SET_DVD_ANGLE}));
    EXPECT_EQ(DRSetDVDAngle(h_, 2, jump, p.cell.last), 0);
    // From the first VOBU there is no previous one to jump to.
    (void)PlayToEnd({p.cell.first, p.cell.last, p.cell.first});
    EXPECT_EQ(DRSetDVDAngle(h_, 2, 0, p.cell.last), -1);
    ASSERT_EQ(DRSetDVDSpeed(h_, 20, 0), 0);
    EXPECT_EQ(DRSetDVDAngle(h_, 2, 0, p.cell.last), 0) << "normal play takes every request";
}

// Direct callers: angles outside 1..9 and speeds outside the search table are
// refused without touching anything.
TEST(DvdPrefetchControls, OutOfRangeAnglesAndSpeedsAreRefused) {
    OsLeakCheck leaks;
    {
        DRPrefetch_DVD prefetch;
        for (u32 angle : {0u, 10u, 0xFFFFFFFFu}) {
            tagAngleCmd command{angle, 0, 100};
            EXPECT_EQ(prefetch.AngleChange(&command), -1) << angle;
        }
        tagAngleCmd nine{9, 0, 100};
        EXPECT_EQ(prefetch.AngleChange(&nine), 0);
        for (tagSpeedCmd speed : {tagSpeedCmd{42, 0}, tagSpeedCmd{20, 4}}) {
            EXPECT_EQ(prefetch.SetSpeed(&speed), -1);
            EXPECT_EQ(prefetch.GetPlayRate(), 20u);
        }
        tagSpeedCmd last{41, 3};
        EXPECT_EQ(prefetch.SetSpeed(&last), 0);
        EXPECT_EQ(prefetch.GetPlayRate(), 3u << 16 | 41u);
    }
    leaks.expectNothingLeft();
}

}  // namespace
