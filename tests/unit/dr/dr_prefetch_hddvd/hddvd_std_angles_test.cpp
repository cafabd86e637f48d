// An angle change of the standard-content prefetcher at an interleaved unit's
// end, on the interleaved block that tools/fixtures/make_dvd_variants.sh
// writes (two angles of four units each) with its NAV packs rewritten into
// HD DVD NAV packs: as on the DVD, the walk jumps at the first unit end whose
// angle entry lands in the target cell, and reads only the units it plays.
#include <gtest/gtest.h>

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
    Range CellOf(u32 angle, u32 firstUnit = 1) const {
        return {angles_.unit(angle, firstUnit).sectors.first, angles_.unit(angle, 4).sectors.last};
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
        const Range cell = CellOf(c.from);
        tagPlayCmd play{};
        play.context = drtest::AsContext(0x5A);
        play.hddvd.standard = {cell.first, cell.last, 0, 0, 2, 0, 1};
        const auto messages = PlayToEnd(play);
        std::vector<u8> expected;
        std::size_t navs = 0;
        for (const auto& [a, u] : c.played) {
            const std::vector<u8> unit = Sectors(angles_.unit(a, u).sectors);
            expected.insert(expected.end(), unit.begin(), unit.end());
            navs += angles_.unit(a, u).navs.size();
        }
        EXPECT_TRUE(dvdtest::JoinedData(messages) == expected);
        EXPECT_EQ(dvdtest::InfoOf(messages, kInfoVobuInformation).size(), navs);
    }
}

}  // namespace
