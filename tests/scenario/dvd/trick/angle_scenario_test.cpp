// The two-angle title played by a whole engine, driven as the host drives it:
// the angle command moves SPRM 3 and the host's getter to the other angle,
// and the drive goes on reading the other angle's interleaved units, from the
// next unit when the block changes seamlessly, from the VOBU of the same time
// when it does not. The angle block announces itself with {43, angle}.
#include <string>
#include <vector>

#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/task/nav_task.h"
#include "engine/dvd_engine_scenario.h"
#include "fixtures/dvd_ifo.h"
#include "fixtures/dvd_variants.h"

namespace {

using dvdscen::Event;

constexpr u32 kNoAngleEntry = 0x7FFFFFFF;
constexpr u32 kEntryBackward = 0x80000000;

struct AngleCase {
    const char* disc;
    const char* manifest;
    bool seamless;
};

// What the drive read of the block, as {angle, unit index, sector} in read order.
struct UnitRead {
    u32 angle, index, sector;
};

class AngleScenario : public dvdscen::DvdEngineScenario, public ::testing::WithParamInterface<AngleCase> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DvdEngineScenario::SetUp());
        title_ = dvdvariants::ReadAngleTitle(GetParam().manifest);
        const std::string image = dvdscen::Fixture(GetParam().disc);
        vobStart_ = dvdifo::ReadTitleSets(image).at(0).vobSector;
        for (const dvdifo::NavPack& p : dvdifo::ReadNavPacks(image, 1, 100)) packs_.push_back(p.fields);
    }
    // The reads that fell into a unit of the block, consecutive repeats of a
    // unit kept once.
    std::vector<UnitRead> UnitReads() const {
        std::vector<UnitRead> out;
        for (const DRIVE_READ& r : Reads()) {
            if (r.first < vobStart_) continue;
            const u32 relative = r.first - vobStart_;
            for (const dvdvariants::AngleUnit& u : title_.block.units)
                if (relative >= u.sectors.first && relative <= u.sectors.last) {
                    if (out.empty() || out.back().angle != u.angle || out.back().index != u.index)
                        out.push_back({u.angle, u.index, relative});
                    break;
                }
        }
        return out;
    }
    // Where the non-seamless angle table of the NAV pack at `relative`
    // sends angle `angle`, relative to the title VOBs; 0 when nowhere.
    u32 NonSeamlessTarget(u32 relative, u32 angle) const {
        for (const dvdifo::NavPackFields& f : packs_) {
            if (f.dsiLbn != relative) continue;
            const u32 entry = f.nsmlAgli[angle - 1];
            if ((entry & kNoAngleEntry) == kNoAngleEntry || (entry & ~kEntryBackward) == 0) return 0;
            return entry & kEntryBackward ? relative - (entry & ~kEntryBackward) : relative + entry;
        }
        return 0;
    }
    static std::string Text(const std::vector<UnitRead>& reads) {
        std::string s;
        for (const UnitRead& r : reads)
            s += "A" + std::to_string(r.angle) + "." + std::to_string(r.index) + "@" +
                 std::to_string(r.sector) + " ";
        return s;
    }

    dvdvariants::AngleTitle title_;
    u32 vobStart_ = 0;
    std::vector<dvdifo::NavPackFields> packs_;
};

TEST_P(AngleScenario, TheAngleCommandChangesToTheOtherAnglesUnits) {
    ASSERT_EQ(title_.seamless, GetParam().seamless) << "the manifest's kind of block";
    ASSERT_TRUE(InsertAndStart(GetParam().disc));
    // First play jumps to title 1, whose cells are the block.
    ASSERT_TRUE(WaitFor([&] { return engine().GetCurrentTitle() == 1 && pgc_domain.load() == DOMAIN_TITLE; }))
        << ::testing::PrintToString(Events());
    ASSERT_TRUE(AwaitEvent(USR_EVENT_ANGLE_AVAILABLE, 1)) << ::testing::PrintToString(Events());
    EXPECT_EQ(engine().GetNumberOfAngles(), 2u);
    EXPECT_EQ(engine().GetCurrentAngle(), 1u);
    // Angle 1's first unit is being read.
    ASSERT_TRUE(WaitFor([&] {
        const auto reads = UnitReads();
        return !reads.empty() && reads.back().angle == 1;
    }));

    const size_t at = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_ANGLE, 2), 0u);
    ASSERT_TRUE(WaitFor([] { return get_sprm(3) == 2; })) << ::testing::PrintToString(Events(at));
    EXPECT_EQ(engine().GetCurrentAngle(), 2u);
    // The block plays to its end on angle 2.
    ASSERT_TRUE(WaitFor([&] {
        const auto reads = UnitReads();
        return !reads.empty() && reads.back().angle == 2 && reads.back().index == 4;
    })) << Text(UnitReads());
    EXPECT_FALSE(Find(USR_EVENT_PROHIBITED, std::nullopt, at)) << ::testing::PrintToString(Events(at));
    // The start, the title playing, then its angle block with angle 1.
    EXPECT_TRUE(InOrder(
        {{USR_EVENT_NAV_STARTING, 0, 0}, {USR_EVENT_PLAYING, 0, 0}, {USR_EVENT_ANGLE_AVAILABLE, 1, 0}}))
        << ::testing::PrintToString(Events());

    // Angle 1's units from the first on, then angle 2's to the last: no
    // unit read twice, none left out, and no going back to angle 1.
    const std::vector<UnitRead> reads = UnitReads();
    size_t change = 0;
    while (change < reads.size() && reads[change].angle == 1) ++change;
    ASSERT_GT(change, 0u) << Text(reads);
    ASSERT_LT(change, reads.size()) << Text(reads);
    for (size_t i = 0; i < reads.size(); ++i) {
        EXPECT_EQ(reads[i].angle, i < change ? 1u : 2u) << Text(reads);
        if (i > 0 && i != change) {
            EXPECT_EQ(reads[i].index, reads[i - 1].index + 1) << Text(reads);
        }
    }
    EXPECT_EQ(reads.front().index, 1u) << Text(reads);
    if (GetParam().seamless) {
        // At the end of a unit, on into the other angle's next one, from its start.
        EXPECT_EQ(reads[change].index, reads[change - 1].index + 1) << Text(reads);
        EXPECT_EQ(reads[change].sector, title_.block.unit(2, reads[change].index).sectors.first)
            << Text(reads);
    } else {
        // At once, to the VOBU of the same time that a NAV pack of angle 1
        // already read names.
        bool named = false;
        for (size_t i = 0; i < change; ++i)
            for (u32 nav : title_.block.unit(1, reads[i].index).navs)
                named = named || NonSeamlessTarget(nav, 2) == reads[change].sector;
        EXPECT_TRUE(named) << Text(reads);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, AngleScenario,
    ::testing::Values(AngleCase{"dvd_angletitle.iso", "dvd_angletitle.txt", true},
                      AngleCase{"dvd_angletitle_nsml.iso", "dvd_angletitle_nsml.txt", false}),
    [](const auto& info) { return std::string(info.param.seamless ? "Seamless" : "NonSeamless"); });

}  // namespace
