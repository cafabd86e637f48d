// The second menu disc and its forced-activation copy hold what their
// manifests say, as libdvdread reads them.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/dvd_ifo.h"
#include "fixtures/dvd_nav_disc.h"
#include "fixtures/dvd_variants.h"

namespace dvdnav_test {
namespace {

// Reads the menu discs' NAV packs and program chains through the dvdifo helpers and holds them
// against the values the dvdvariants manifest readers return. The first test checks the button
// table in the image and in the directory form of the disc. The second walks the plain and the
// forced disc in step, so entry i of both filtered lists has to be the same pack. The third goes
// from title to program chain to compare still times.
constexpr u32 kTicksPerSecond = 90000;
constexpr std::size_t kAllPacks = 1000;
// PCI data bytes of the button-selection end and the forced-activate number,
// and where the PCI's data starts in the sector.
constexpr std::size_t kPciData = 0x2D, kSelectEnd = 0x6A, kForcedActivate = 0x75;

// Keeps the packs with a nonzero highlight status, in disc order, since the second test pairs
// packs by index. The result can be empty, so the callers assert that it is not before looping;
// otherwise their loops would pass without comparing anything.
std::vector<dvdifo::NavPack> Highlighted(const std::string& disc) {
    std::vector<dvdifo::NavPack> packs = dvdifo::ReadMenuNavPacks(disc, kAllPacks);
    std::erase_if(packs, [](const dvdifo::NavPack& p) { return p.fields.hliSs == 0; });
    return packs;
}

TEST(MenuFixture, ButtonsOfEveryMenuNavPackAreAsAuthored) {
    const dvdvariants::Menu2 manifest = dvdvariants::ReadMenu2();
    // A fixed count keeps the button loops below from passing on an empty manifest.
    ASSERT_EQ(manifest.buttons.size(), 5u);
    for (const char* name : {"dvd_menu2.iso", "dvd_menu2"}) {
        const auto packs = Highlighted(Fixture(name));
        ASSERT_FALSE(packs.empty()) << name;
        for (const dvdifo::NavPack& p : packs) {
            const dvdifo::NavPackFields& f = p.fields;
            SCOPED_TRACE(testing::Message() << name << " NAV pack " << f.pciLbn);
            EXPECT_EQ(f.buttonGroups, 1);
            EXPECT_EQ(f.buttons, manifest.buttons.size());
            EXPECT_EQ(f.forcedSelect, 0);
            EXPECT_EQ(f.forcedActivate, 0);
            // All ones stands for no end time; the forced copy puts a real time here.
            EXPECT_EQ(f.buttonSelectEndPtm, 0xFFFFFFFFu);
            for (const dvdvariants::MenuButton& b : manifest.buttons) {
                // Buttons count from 1 and the table from 0, so button 5 is entry 4.
                const dvdifo::NavButton& got = f.buttonTable[b.number - 1];
                SCOPED_TRACE(b.name);
                EXPECT_EQ(got.xStart, b.x0);
                EXPECT_EQ(got.xEnd, b.x1);
                EXPECT_EQ(got.yStart, b.y0);
                EXPECT_EQ(got.yEnd, b.y1);
                EXPECT_EQ(got.up, b.up);
                EXPECT_EQ(got.down, b.down);
                EXPECT_EQ(got.left, b.left);
                EXPECT_EQ(got.right, b.right);
                EXPECT_EQ(got.autoAction, b.autoAction ? 1 : 0);
                // The title number sits in the sixth byte: a button for title 3 must hold 30 02 00
                // 00 00 03 00 00.
                const u8 jumpTitle[8] = {0x30, 0x02, 0, 0, 0, static_cast<u8>(b.title), 0, 0};
                EXPECT_TRUE(std::equal(got.command, got.command + 8, jumpTitle));
            }
        }
    }
    // Every move leads somewhere else, so a swapped direction shows.
    for (const dvdvariants::MenuButton& b : manifest.buttons) {
        // The button's own number is in the list, so a move back to itself fails too. Sorting puts
        // equal numbers side by side: button 1 with moves 2, 2, 4, 5 gives 1, 2, 2, 4, 5 and the
        // pair is found.
        std::vector<u32> to = {b.up, b.down, b.left, b.right, b.number};
        std::sort(to.begin(), to.end());
        EXPECT_EQ(std::adjacent_find(to.begin(), to.end()), to.end()) << b.name;
    }
}

TEST(MenuFixture, ForcedCopyDiffersInTheSelectionEndAndForcedButtonAlone) {
    const dvdvariants::ForcedActivate manifest = dvdvariants::ReadForcedActivate();
    const auto original = Highlighted(Fixture("dvd_menu2.iso"));
    const auto forced = Highlighted(Fixture("dvd_menu2_forced.iso"));
    // The loop below indexes all three lists by the forced disc's count, so they must be equally
    // long.
    ASSERT_EQ(forced.size(), original.size());
    ASSERT_EQ(manifest.patchedNavs.size(), forced.size());
    ASSERT_FALSE(forced.empty());
    EXPECT_NE(manifest.button, dvdvariants::ReadMenu2().buttons.front().number)
        << "the forced button is not the one highlighted first";
    // The end is one absolute time, counted from the first highlighted pack: a start of 45000 and
    // 2 seconds would give 45000 + 180000 = 225000. Every later pack must carry this same value,
    // not one of its own.
    EXPECT_EQ(manifest.selectEndPtm, forced.front().fields.vobuStartPtm + manifest.seconds * kTicksPerSecond);
    for (std::size_t i = 0; i < forced.size(); ++i) {
        const dvdifo::NavPackFields& f = forced[i].fields;
        SCOPED_TRACE(testing::Message() << "NAV pack " << f.pciLbn);
        EXPECT_EQ(f.forcedActivate, manifest.button);
        EXPECT_EQ(f.buttonSelectEndPtm, manifest.selectEndPtm);
        EXPECT_LE(manifest.button, f.buttons);
        // Distances between the patched packs are those of the menu VOB.
        EXPECT_EQ(manifest.patchedNavs[i] - manifest.patchedNavs[0], f.pciLbn - forced[0].fields.pciLbn);
        // The expected sector is the original with five bytes taken from the forced one: 0x97 to
        // 0x9A for the end time and 0xA2 for the button. Comparing whole sectors then shows a
        // change in any other byte.
        std::vector<u8> expected = original[i].sector;
        std::copy(forced[i].sector.begin() + kPciData + kSelectEnd,
                  forced[i].sector.begin() + kPciData + kSelectEnd + 4,
                  expected.begin() + kPciData + kSelectEnd);
        expected[kPciData + kForcedActivate] = forced[i].sector[kPciData + kForcedActivate];
        EXPECT_EQ(forced[i].sector, expected);
    }
}

TEST(MenuFixture, PgcStillsAreThoseOfTheManifest) {
    const dvdvariants::Menu2 manifest = dvdvariants::ReadMenu2();
    ASSERT_FALSE(manifest.stills.empty());
    const std::string disc = Fixture("dvd_menu2.iso");
    const dvdifo::Vmg vmg = dvdifo::ReadVmg(disc);
    const auto chains = dvdifo::ReadProgramChains(disc);
    ASSERT_EQ(vmg.titles.size(), manifest.buttons.size());
    for (u32 t = 1; t <= vmg.titles.size(); ++t) {
        // A title the manifest does not list keeps 0, so its chain must have no still.
        u32 seconds = 0;
        for (const dvdvariants::PgcStill& s : manifest.stills)
            if (s.title == t) seconds = s.seconds;
        const dvdifo::Title& title = vmg.titles[t - 1];
        // The title's number within its title set is used as the PGC number, which holds as long
        // as title n of a set is played by that set's chain n.
        const auto chain = std::find_if(chains.begin(), chains.end(), [&](const dvdifo::ProgramChain& c) {
            return c.domain == 3 && c.titleSet == title.titleSet && c.pgcn == title.vtsTitle;
        });
        ASSERT_NE(chain, chains.end()) << "title " << t;
        EXPECT_EQ(chain->still, seconds) << "title " << t;
        // The pause must come from the chain alone, so no cell may add its own.
        for (const dvdifo::PgcCell& cell : chain->cells) EXPECT_EQ(cell.still, 0) << "title " << t;
    }
}

}  // namespace
}  // namespace dvdnav_test
