// The angle-title discs hold what their manifests say, as libdvdread and
// lsdvd read them: one title of two angles whose program chain is an angle
// block of two interleaved cells, seamless or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "fixtures/dvd_ifo.h"
#include "fixtures/dvd_nav_disc.h"
#include "fixtures/dvd_variants.h"
#include "oracles/outside_programs.h"

namespace dvdnav_test {
namespace {

// Expected in both the address entries and the next-unit field when a unit has nothing after it. A
// distance of 0 could not serve here, because 0 is what an unused entry holds.
constexpr u32 kNoDestination = 0x7FFFFFFF;
// Bit 31 gives the direction and the lower bits the distance. A destination at sector 100 seen
// from a NAV pack at 130 is 0x80000000 | 30 = 0x8000001E.
constexpr u32 kBackwards = 0x80000000;

// Pairs a disc image with its manifest. The kind is stated here a second time and compared with
// the manifest's own flag, so an exchanged pair of manifests shows up as a failure.
struct Disc {
    const char* image;
    const char* manifest;
    bool seamless;
};
constexpr Disc kDiscs[] = {
    {"dvd_angletitle.iso", "dvd_angletitle.txt", true},
    {"dvd_angletitle_nsml.iso", "dvd_angletitle_nsml.txt", false},
};

TEST(AngleTitleFixture, TablesDescribeOneAngleBlockOfTwoCells) {
    // Has to come first: the shell command below sends stderr to /dev/null, so an absent program
    // would show only as text not found.
    ASSERT_EQ(outside::Missing("lsdvd"), "");
    for (const Disc& d : kDiscs) {
        SCOPED_TRACE(d.image);
        const std::string path = Fixture(d.image);
        const dvdvariants::AngleTitle m = dvdvariants::ReadAngleTitle(d.manifest);
        EXPECT_EQ(m.seamless, d.seamless);

        const dvdifo::Vmg vmg = dvdifo::ReadVmg(path);
        ASSERT_EQ(vmg.titles.size(), 1u);
        EXPECT_EQ(vmg.titles[0].angles, 2);
        EXPECT_EQ(vmg.titles[0].chapters, 1);
        const std::string lsdvd = outside::Run("lsdvd -x '" + path + "' 2>/dev/null");
        EXPECT_NE(lsdvd.find("Number of Angles: 2"), std::string::npos) << lsdvd;
        EXPECT_NE(lsdvd.find("Length: 00:00:04.000 Chapters: 01, Cells: 02"), std::string::npos) << lsdvd;

        const auto chains = dvdifo::ReadProgramChains(path);
        const auto title = std::find_if(chains.begin(), chains.end(),
                                        [](const dvdifo::ProgramChain& c) { return c.domain == 3; });
        // The iterator is dereferenced from here on, so a disc without a chain in domain 3 must
        // end the test here.
        ASSERT_NE(title, chains.end());
        EXPECT_EQ(title->programs, 1);
        ASSERT_EQ(title->cells.size(), 2u);
        for (u32 i = 0; i < 2; ++i) {
            const dvdifo::PgcCell& c = title->cells[i];
            const dvdvariants::AngleCell& want = m.cells[i];
            SCOPED_TRACE(testing::Message() << "cell " << i + 1);
            // The manifest comparison covers the whole value, the masked one after it leaves out
            // bits 0x08 and 0x02. By that mask a seamless disc gives 0x55 for cell 1 and 0xD5 for
            // cell 2, a non-seamless one 0x54 and 0xD4.
            EXPECT_EQ(c.category, want.category);
            // Block mode first then last, block type angle, interleaved, and
            // the seamless angle change flag as the disc is made.
            EXPECT_EQ(c.category & 0xF5, (i == 0 ? 0x40 : 0xC0) | 0x10 | 0x04 | (d.seamless ? 0x01 : 0x00));
            EXPECT_EQ(c.first, want.first);
            EXPECT_EQ(c.firstIlvuEnd, want.firstIlvuEnd);
            EXPECT_EQ(c.lastVobuStart, want.lastVobuStart);
            EXPECT_EQ(c.last, want.last);
            EXPECT_EQ(c.vobId, 1);
            EXPECT_EQ(c.cellId, i + 1);
            // The cell runs from the angle's first unit to its last one.
            const dvdvariants::AngleUnit& firstUnit = m.block.unit(i + 1, 1);
            // Ties two parts of the manifest together: the cell table's sectors must agree with
            // the unit list. Angles and units count from 1 in unit() and navs(), while m.cells
            // counts from 0, hence the i + 1.
            EXPECT_EQ(firstUnit.sectors.first, want.first);
            EXPECT_EQ(firstUnit.sectors.last, want.firstIlvuEnd);
            EXPECT_EQ(m.block.navs(i + 1).back(), want.lastVobuStart);
        }

        const auto sets = dvdifo::ReadTitleSets(path);
        ASSERT_EQ(sets.size(), 1u);
        const dvdifo::TitleSet& ts = sets[0];
        ASSERT_EQ(ts.cellAddresses.size(), 2u);
        for (u32 i = 0; i < 2; ++i) {
            EXPECT_EQ(ts.cellAddresses[i].vobId, 1);
            EXPECT_EQ(ts.cellAddresses[i].cellId, i + 1);
            EXPECT_EQ(ts.cellAddresses[i].first, m.cells[i].first);
            EXPECT_EQ(ts.cellAddresses[i].last, m.cells[i].last);
        }
        // The disc's map is in sector order over both angles, but navs() gives one angle at a
        // time. The two angles' units alternate on the disc, so joining the lists is not enough
        // and they must be sorted before the comparison.
        std::vector<u32> navs = m.block.navs(1), other = m.block.navs(2);
        navs.insert(navs.end(), other.begin(), other.end());
        std::sort(navs.begin(), navs.end());
        EXPECT_EQ(ts.vobuMap, navs);
        ASSERT_EQ(ts.timeMaps.size(), 1u);
        EXPECT_EQ(ts.timeMaps[0].entries, m.timeMap);
        // The time map follows angle 1.
        const std::vector<u32> first = m.block.navs(1);
        // The top bit of an entry is not part of the sector and is masked off for the search; the
        // comparison with the manifest above still covers it. Angle 1 may have VOBUs that no entry
        // names, so this tests membership and not equality.
        for (u32 e : m.timeMap)
            EXPECT_NE(std::find(first.begin(), first.end(), e & 0x7FFFFFFF), first.end()) << e;
    }
}

// Seamless: each NAV pack's SML_AGLI names both angles' next units (none in
// the last units) and NSML_AGLI is empty. Non-seamless: NSML_AGLI names both
// angles' VOBUs of the same time, SML_AGLI is empty. The interleaved-unit
// fields name the angle's own unit and next unit either way.
TEST(AngleTitleFixture, NavPacksCarryTheAngleDestinationsOfTheirKind) {
    for (const Disc& d : kDiscs) {
        SCOPED_TRACE(d.image);
        const dvdvariants::AngleTitle m = dvdvariants::ReadAngleTitle(d.manifest);
        const auto packs = dvdifo::ReadNavPacks(Fixture(d.image), 1, 1000);
        std::map<u32, const dvdifo::NavPackFields*> byLbn;
        // The map keeps pointers into packs, so the loop variable must stay a reference and packs
        // must not change while byLbn is in use.
        for (const dvdifo::NavPack& p : packs) byLbn[p.fields.pciLbn] = &p.fields;
        // Two packs claiming the same sector would collapse into one map entry, so the count
        // catches duplicates as well as packs too many or too few.
        ASSERT_EQ(byLbn.size(), m.block.navs(1).size() + m.block.navs(2).size());
        // The list holds the units of both angles, and halving it relies on both having the same
        // number.
        const u32 units = static_cast<u32>(m.block.units.size() / 2);
        for (u32 a = 1; a <= 2; ++a)
            for (u32 u = 1; u <= units; ++u) {
                const dvdvariants::AngleUnit& unit = m.block.unit(a, u);
                const bool lastUnit = u == units;
                for (std::size_t i = 0; i < unit.navs.size(); ++i) {
                    const u32 n = unit.navs[i];
                    SCOPED_TRACE(testing::Message() << "angle " << a << " unit " << u << " NAV pack " << n);
                    // Must precede the lookup, since operator[] would insert a null pointer for an
                    // absent sector and the next line would dereference it.
                    ASSERT_EQ(byLbn.count(n), 1u);
                    const dvdifo::NavPackFields& f = *byLbn[n];
                    EXPECT_EQ(f.dsiLbn, n);
                    EXPECT_EQ(f.vobId, 1);
                    EXPECT_EQ(f.cellId, a);
                    // The first NAV pack of a unit has the extra bit 0x2000, the later ones do
                    // not; this holds for both kinds of disc.
                    EXPECT_EQ(f.seamlessCategory, i == 0 ? 0x6000 : 0x4000);
                    // Distances count from the NAV pack itself, so they shrink through a unit. For
                    // a unit on sectors 100 to 149, the pack at 120 holds 29.
                    EXPECT_EQ(n + f.ilvuEnd, unit.sectors.last);
                    const dvdvariants::Range next =
                        lastUnit ? dvdvariants::Range{} : m.block.unit(a, u + 1).sectors;
                    EXPECT_EQ(f.nextIlvuStart, lastUnit ? kNoDestination : next.first - n);
                    for (u32 b = 0; b < 9; ++b) {
                        SCOPED_TRACE(testing::Message() << "angle entry " << b + 1);
                        u32 sml = 0, size = 0, nsml = 0;
                        if (b < 2 && d.seamless) {
                            sml = kNoDestination;
                            if (!lastUnit) {
                                // Each NAV pack of a unit points to the start of the following
                                // unit, whichever VOBU it stands in. With n = 100 and a target on
                                // sectors 200 to 249, the address is 100 and the size 50, both
                                // ends included.
                                const dvdvariants::Range t = m.block.unit(b + 1, u + 1).sectors;
                                sml = t.first - n;
                                size = t.last - t.first + 1;
                            }
                        } else if (b < 2) {
                            // Pairs VOBUs by their position within the unit, and at() throws if
                            // the other angle has fewer. For the pack's own angle the destination
                            // is the pack itself, which gives 0.
                            const u32 to = m.block.unit(b + 1, u).navs.at(i);
                            nsml = to >= n ? to - n : kBackwards | (n - to);
                        }
                        // Entries 3 to 9 reach this with all three values 0, as do the entries of
                        // the kind the disc does not use.
                        EXPECT_EQ(f.angleAddress[b], sml);
                        EXPECT_EQ(f.angleSize[b], size);
                        EXPECT_EQ(f.nsmlAgli[b], nsml);
                    }
                }
            }
    }
}

}  // namespace
}  // namespace dvdnav_test
