// An angle change of the standard-content prefetcher at an interleaved unit's
// end, on the interleaved block that tools/fixtures/make_dvd_variants.sh
// writes (two angles of four units each) with its NAV packs rewritten into
// HD DVD NAV packs: as on the DVD, the walk jumps at the first unit end whose
// angle entry lands in the target cell, and reads only the units it plays; in
// a backward scan a request whose next jump would leave the target cell is
// refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dr/dr_prefetch_hddvd/dr_prefetch_hddvd_std.h"
#include "fixtures/dvd_variants.h"
#include "fixtures/hddvd_evob.h"
#include "hddvd_prefetch_rig.h"

namespace {

using dvdvariants::Range;

class HddvdAngleBlock : public hdrig::PrefetchRig<DRPrefetch_HDDVD_STD> {
protected:
    void SetUp() override {
        ASSERT_EQ(angles_.units.size(), 8u) << "four units per angle";
        // The block's VOB is the first file of its tree, as it is of this disc.
        evob_ = hdevob::FromDvdVob(TempRoot::Read(dvdtest::FixturePath("dvd_angles/ANGLES.VOB")));
        ASSERT_FALSE(evob_.empty());
        TempRoot::Write(root_.dir() + "/disc/ANGLES.EVO", evob_);
        DriveReset();
        DriveSetTimings(10, 10, 10);
        ASSERT_EQ(DriveInsertDisc((root_.dir() + "/disc").c_str()), DRIVE_OK);
        ASSERT_NO_FATAL_FAILURE(drtest::StartLoader(drive_));
        ASSERT_NO_FATAL_FAILURE(Make(drive_));
    }
    void TearDown() override {
        Unmake();
        drtest::StopLoader(drive_);
        leaks_.expectNothingLeft();
    }
    std::vector<u8> Sectors(const Range& r) const {
        const long from = static_cast<long>(r.first - DRIVE_TREE_FIRST_SECTOR) * hdevob::kSector;
        const long to = static_cast<long>(r.last - DRIVE_TREE_FIRST_SECTOR + 1) * hdevob::kSector;
        return {evob_.begin() + from, evob_.begin() + to};
    }
    Range CellOf(u32 angle, u32 firstUnit = 1, u32 lastUnit = 4) const {
        return {angles_.unit(angle, firstUnit).sectors.first, angles_.unit(angle, lastUnit).sectors.last};
    }
    std::vector<dvdtest::Message> PlayCell(const Range& cell, u32 trick = 0) {
        DriveClearReadLog();
        tagPlayCmd play{};
        play.context = drtest::AsContext(0x5A);
        play.hddvd.standard = {cell.first, cell.last, trick, 0, 2, 0, 1};
        return PlayToEnd(play);
    }
    // Normal play of the angle's cell: exactly the units `played` (angle,
    // unit) sent as the disc holds them, one VOBU information per NAV pack,
    // and every read starting in one of them and staying in the block (a
    // chunk may run on into the next unit on the disc, as on the DVD).
    void ExpectPlayed(u32 angle, const std::vector<std::pair<u32, u32>>& played) {
        const auto messages = PlayCell(CellOf(angle));
        std::vector<u8> expected;
        std::vector<Range> units;
        std::size_t navs = 0;
        for (const auto& [a, u] : played) {
            const std::vector<u8> unit = Sectors(angles_.unit(a, u).sectors);
            expected.insert(expected.end(), unit.begin(), unit.end());
            units.push_back(angles_.unit(a, u).sectors);
            navs += angles_.unit(a, u).navs.size();
        }
        EXPECT_TRUE(dvdtest::JoinedData(messages) == expected);
        EXPECT_EQ(dvdtest::InfoOf(messages, kInfoVobuInformation).size(), navs);
        const u32 blockFirst = std::min(CellOf(1).first, CellOf(2).first);
        const u32 blockLast = std::max(CellOf(1).last, CellOf(2).last);
        for (const DRIVE_READ& r : dvdtest::ReadLog()) {
            const bool starts = std::any_of(units.begin(), units.end(), [&](const Range& u) {
                return r.first >= u.first && r.first <= u.last;
            });
            EXPECT_TRUE(!r.count ||
                        (starts && r.first >= blockFirst && u64{r.first} + r.count - 1 <= blockLast))
                << "a read outside the units played: " << r.first << " + " << r.count;
        }
    }

    TempRoot root_{"hddvd_angles", "root"};
    LOADER_HANDLE drive_ = nullptr;
    std::vector<u8> evob_;
    const dvdvariants::Angles angles_ = dvdvariants::ReadAngles();
};

TEST_F(HddvdAngleBlock, AnAngleChangeJumpsAtTheFirstUnitEndThatLandsInTheTargetCell) {
    struct Case {
        const char* what;
        u32 from;
        u32 to;
        u32 targetFirstUnit;
        std::vector<std::pair<u32, u32>> played;  // (angle, unit)
    };
    const Case cases[] = {
        {"angle 1 to 2", 1, 2, 1, {{1, 1}, {2, 2}, {2, 3}, {2, 4}}},
        {"angle 2 to 1", 2, 1, 1, {{2, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {"a target cell from unit 3 on", 1, 2, 3, {{1, 1}, {1, 2}, {2, 3}, {2, 4}}},
        {"a target cell holding only the last unit", 2, 1, 4, {{2, 1}, {2, 2}, {2, 3}, {1, 4}}},
        {"no request", 1, 0, 0, {{1, 1}, {1, 2}, {1, 3}, {1, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prefetch_->ResetParams();  // no request left from the case before
        if (c.to) {
            const Range target = CellOf(c.to, c.targetFirstUnit);
            tagAngleCmd angle{c.to, target.first, target.last};
            ASSERT_EQ(prefetch_->AngleChange(&angle), 0);
        }
        ExpectPlayed(c.from, c.played);
    }
}

// The next jump of a backward scan is the NAV pack's previous-VOBU entry: a
// request is refused (-1, not stored) when it would land before the target
// cell or there is none; an accepted one is carried out at the first unit end
// of the normal play after it.
TEST_F(HddvdAngleBlock, AnAngleChangeInABackwardScanIsRefusedWhenTheJumpWouldLeaveTheTargetCell) {
    ASSERT_EQ(angles_.unit(1, 2).navs.size(), 2u);
    const Range firstTwoUnits = CellOf(1, 1, 2);
    const u32 previous = angles_.unit(1, 2).navs.front();  // before the last NAV pack of unit 2
    struct Case {
        const char* what;
        bool scan;  // scan backward down to the first VOBU (else play the units forward)
        u32 targetFirst;
        i32 result;
    };
    const Case cases[] = {
        {"the previous VOBU lies before the target cell", false, previous + 1, -1},
        {"the previous VOBU is the target cell's first sector", false, previous, 0},
        {"the scan reached the first VOBU: no previous one", true, angles_.unit(2, 1).sectors.first, -1},
    };
    tagSpeedCmd backward{kPreviousVobuSkip, 1};
    tagSpeedCmd normal{kNormalPlaySkip, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prefetch_->ResetParams();
        if (c.scan) {
            ASSERT_EQ(prefetch_->SetSpeed(&backward), 0);
            const auto messages = PlayCell(firstTwoUnits, angles_.unit(1, 2).navs.back());
            EXPECT_EQ(dvdtest::InfoOf(messages, kInfoVobuInformation).size(), 4u)
                << "every VOBU of angle 1, none of angle 2";
            EXPECT_TRUE(dvdtest::ReadsOutside(firstTwoUnits.first, firstTwoUnits.last).empty());
            for (const auto& m : dvdtest::DataOf(messages)) EXPECT_TRUE(m.m.trickFlag);
        } else {
            (void)PlayCell(firstTwoUnits);
            ASSERT_EQ(prefetch_->SetSpeed(&backward), 0);
        }
        tagAngleCmd angle{2, c.targetFirst, CellOf(2).last};
        EXPECT_EQ(prefetch_->AngleChange(&angle), c.result);
        ASSERT_EQ(prefetch_->SetSpeed(&normal), 0);
        if (c.result == 0)
            ExpectPlayed(1, {{1, 1}, {2, 2}, {2, 3}, {2, 4}});
        else
            ExpectPlayed(1, {{1, 1}, {1, 2}, {1, 3}, {1, 4}});
    }
}

}  // namespace
