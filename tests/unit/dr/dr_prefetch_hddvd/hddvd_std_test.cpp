// The standard-content prefetcher on the DVD fixture's title VOBs rewritten
// into HD DVD NAV packs: the NAV packs it meets are the title set's VOBU
// starts as libdvdread gives them, trick play follows the HD DVD search
// entries, and bad reads end the command with the HD DVD lines.
#include "hddvd_std_rig.h"

namespace {

using hdstd::HddvdStdTest;

TEST_F(HddvdStdTest, NormalPlayMeetsExactlyTheVobuStartsOfEveryCellAndSendsTheCellWhole) {
    for (const hdstd::Cell& cell : cells_) {
        const auto messages = PlayToEnd(cell.first, cell.last);
        EXPECT_EQ(NavPacksSent(messages), cell.vobuStarts) << cell.first;
        EXPECT_EQ(dvdtest::InfoOf(messages, kInfoVobuInformation).size(), cell.vobuStarts.size());
        EXPECT_EQ(dvdtest::InfoOf(messages, kInfoTimingInformation).size(), 1u);
        EXPECT_TRUE(dvdtest::JoinedData(messages) == Sectors(cell.first, cell.last)) << cell.first;
        EXPECT_TRUE(dvdtest::ReadsOutside(cell.first, cell.last).empty());
        ASSERT_FALSE(messages.empty());
        EXPECT_TRUE(messages.back().m.endOfStream);
    }
    EXPECT_TRUE(log_.errorLines().empty()) << log_.text();
    // 0.42 s of the last VOBU's rate.
    EXPECT_GT(prefetch_->GetBufferingLevel(), 0u);
}

// The VOBUs a trick play meets: from `start`, search entry `skip` of each
// NAV pack, added below 21 and subtracted from there on, until the entry says
// none or leaves the cell.
std::vector<u32> Chain(const hdstd::Cell& cell, u32 start, u32 skip,
                       const std::function<const u8*(u32)>& sector) {
    std::vector<u32> out;
    for (u32 at = start; at >= cell.first && at <= cell.last && out.size() < 1000;) {
        out.push_back(at);
        const u32 entry = hdevob::HdSearch(sector(at), skip) & 0x3FFFFFFF;
        if (entry == 0x3FFFFFFF || entry == 0) break;
        if (skip < 21) {
            at += entry;
        } else {
            if (entry > at) break;
            at -= entry;
        }
    }
    return out;
}

TEST_F(HddvdStdTest, TrickPlayFollowsTheSearchEntriesAndReadsToTheFirstReferencePicture) {
    const hdstd::Cell* longest = &cells_.front();
    for (const hdstd::Cell& c : cells_)
        if (c.vobuStarts.size() > longest->vobuStarts.size()) longest = &c;
    ASSERT_GE(longest->vobuStarts.size(), 3u);
    const auto sector = [&](u32 at) { return Sector(at); };
    struct Scan {
        u32 skip;
        u32 start;
    };
    for (const Scan& scan : {Scan{17, longest->vobuStarts.front()}, Scan{23, longest->vobuStarts.back()}}) {
        tagSpeedCmd speed{scan.skip, 1};
        ASSERT_EQ(prefetch_->SetSpeed(&speed), 0);
        const auto messages = PlayToEnd(longest->first, longest->last, scan.start);
        const std::vector<u32> expected = Chain(*longest, scan.start, scan.skip, sector);
        ASSERT_GE(expected.size(), 2u) << scan.skip;
        EXPECT_EQ(NavPacksSent(messages), expected) << scan.skip;
        // Each VOBU goes out on its own, up to the end of its first reference picture.
        const auto data = dvdtest::DataOf(messages);
        ASSERT_GE(data.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const u32 end = expected[i] + hdevob::HdReferenceEnd(Sector(expected[i]), 1);
            EXPECT_TRUE(data[i].bytes == Sectors(expected[i], end)) << scan.skip << " VOBU " << i;
            EXPECT_TRUE(data[i].m.trickFlag);
        }
    }
    tagSpeedCmd normal{kNormalPlaySkip, 0};
    ASSERT_EQ(prefetch_->SetSpeed(&normal), 0);
}

TEST_F(HddvdStdTest, AFailedReadGivesTheLineAndEndsTheCommand) {
    const hdstd::Cell& cell = cells_.front();
    ASSERT_GE(cell.vobuStarts.size(), 2u);
    const u32 failed = cell.vobuStarts[1] + 1;
    ASSERT_EQ(DriveFailSectors(failed, 1), DRIVE_OK);
    const auto messages = PlayToEnd(cell.first, cell.last);
    EXPECT_TRUE(log_.contains("\nLoaderSectorRead Error, sector = ")) << log_.text();
    const std::vector<u8> data = dvdtest::JoinedData(messages);
    EXPECT_LT(data.size(), Sectors(cell.first, cell.last).size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), Sectors(cell.first, cell.last).begin()));
    EXPECT_FALSE(events_.of(DR_EVENT_ERROR).empty());
    // The prefetcher takes the next command as usual.
    DriveClearFaults();
    const hdstd::Cell& next = cells_.back();
    EXPECT_EQ(NavPacksSent(PlayToEnd(next.first, next.last)), next.vobuStarts);
}

TEST_F(HddvdStdTest, ASectorWithoutThePackStartIsRefusedWithTheLine) {
    const hdstd::Cell& cell = cells_.front();
    const u32 bad = cell.vobuStarts.back();
    std::fill_n(evob_.begin() + static_cast<long>(bad - hdstd::kFirst) * hdevob::kSector, 4, 0);
    TempRoot::Write(root_.dir() + "/disc/FEATURE.EVO", evob_);
    const auto messages = PlayToEnd(cell.first, cell.last);
    EXPECT_TRUE(log_.contains("LoaderSectorReadAV: bad data read from disk.")) << log_.text();
    const std::vector<u32> met = NavPacksSent(messages);
    EXPECT_EQ(met, std::vector<u32>(cell.vobuStarts.begin(), cell.vobuStarts.end() - 1));
}

}  // namespace
