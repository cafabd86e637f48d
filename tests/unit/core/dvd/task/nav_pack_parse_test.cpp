// NAV packs parsed into nvpck: the packs of dvd.iso against libdvdread's
// navigation reader, the highlight validation and the block-number check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dvd/navpack/parstask.h"
#include "fixtures/dvd_ifo.h"
#include "oracles/nav_pack_fields.h"
#include "recorders/log_capture.h"

namespace {

std::string Fixture(const std::string& name) { return std::string(METANAV_FIXTURES_DIR) + "/" + name; }

// The parser takes each packet from its 6-byte header on, not the start of the sector and not the
// bare data.
const u8* Pci(const std::vector<u8>& sector) { return sector.data() + kPciPacketStart; }
const u8* Dsi(const std::vector<u8>& sector) { return sector.data() + kDsiPacketStart; }

TEST(NavPackParse, EveryFieldOfDvdIsoNavPacksMatchesLibdvdread) {
    const std::string image = Fixture("dvd.iso");
    const size_t sets = dvdifo::ReadTitleSets(image).size();
    // Without this check and the one on the packs, an image that could not be read would pass with
    // nothing compared.
    ASSERT_GT(sets, 0u);
    for (u32 set = 1; set <= sets; ++set) {
        const std::vector<dvdifo::NavPack> packs = dvdifo::ReadNavPacks(image, set, 200);
        ASSERT_FALSE(packs.empty());
        for (size_t n = 0; n < packs.size(); ++n) {
            SCOPED_TRACE("title set " + std::to_string(set) + ", VOBU " + std::to_string(n));
            const dvdifo::NavPackFields& o = packs[n].fields;
            ASSERT_EQ(parse_nvpck(Pci(packs[n].sector), Dsi(packs[n].sector)), 0);
            dvdtest::ExpectNavPackFields(nvpck.pci, nvpck.dsi, o);
        }
    }
}

// A PCI packet with a highlight: the 6-byte header, the sub-stream id, then data.
struct PciPacket {
    // 6 header bytes, 1 sub-stream id and 979 data bytes make 986.
    std::vector<u8> bytes = std::vector<u8>(986, 0);
    // Offsets count from the first data byte, after header and id: data(0x61) is bytes[104].
    u8& data(size_t offset) { return bytes[7 + offset]; }
    PciPacket(u8 status, u8 groups, u8 buttons, u8 numeric) {
        data(0x61) = status;
        // The group count starts at bit 4 of its byte: 2 groups are written as 0x20.
        data(0x6E) = static_cast<u8>(groups << 4);
        data(0x71) = buttons;
        data(0x72) = numeric;
        data(0x76) = 0xC1;                 // first colour byte
        // The button table starts at data offset 0x8E with 18 bytes a button, so index 35, the
        // 36th and last, starts at 142 + 630 = 772. Its neighbour byte is then at 778 and its last
        // command byte at 789.
        data(0x8E + 18 * 35 + 6) = 0xFF;   // last button's upper neighbour, with the reserved bits set
        data(0x8E + 18 * 35 + 17) = 0x5A;  // last byte of the last button's command
    }
};

struct HighlightCase {
    u8 groups, buttons, numeric;
    bool valid;
};

TEST(NavPackParse, HighlightButtonCountsAreValidatedAgainstTheirGroups) {
    // The 36 button places are shared out among the groups: 36 for one, 18 for two, 12 for three.
    // Both counts are held to that limit, so 19 buttons or 19 numeric buttons in two groups are
    // refused. No groups at all is refused too, while one group with no buttons is valid.
    const HighlightCase cases[] = {
        {1, 36, 36, true}, {2, 18, 18, true}, {3, 12, 12, true}, {2, 19, 1, false},
        {3, 13, 1, false}, {2, 1, 19, false}, {0, 1, 1, false},  {1, 0, 0, true},
    };
    for (const HighlightCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.groups) + " groups, " + std::to_string(c.buttons) + " buttons, " +
                     std::to_string(c.numeric) + " numeric");
        // A refused highlight leaves the tables untouched, so without this the values of a valid
        // row would still be there when a refused row is checked.
        nvpck = {};
        PciPacket pci(1, c.groups, c.buttons, c.numeric);
        parse_pci(pci.bytes.data());
        EXPECT_EQ(nvpck.pci.hli_ss, c.valid ? 1 : 0);
        EXPECT_EQ(nvpck.pci.btn_colit[0], c.valid ? 0xC1 : 0)
            << "tables are copied only for a valid highlight";
        // The neighbour is a 6-bit button number: the parser drops the two reserved bits, and 0xFF
        // becomes 0x3F.
        EXPECT_EQ(nvpck.pci.btn_neighbour[35][0], c.valid ? 0x3F : 0);
        EXPECT_EQ(nvpck.pci.btn_cmd[35][7], c.valid ? 0x5A : 0);
    }
}

TEST(NavPackParse, NoHighlightClearsItsFieldsAndKeepsTheEarlierTables) {
    nvpck = {};
    PciPacket first(1, 1, 4, 4);
    parse_pci(first.bytes.data());
    ASSERT_EQ(nvpck.pci.btn_ns, 4);
    PciPacket none(0, 1, 4, 4);
    // A colour byte unlike the first packet's 0xC1, so that the last check can tell a kept table
    // from one copied again.
    none.data(0x76) = 0x22;
    parse_pci(none.bytes.data());
    EXPECT_EQ(nvpck.pci.hli_ss, 0);
    EXPECT_EQ(nvpck.pci.btn_ns, 0);
    EXPECT_EQ(nvpck.pci.btngr_ns, 0);
    EXPECT_EQ(nvpck.pci.btn_colit[0], 0xC1);
}

TEST(NavPackParse, DifferingBlockNumbersAreReportedAndRefusedLeavingThePreviousPackWhole) {
    const std::vector<dvdifo::NavPack> packs = dvdifo::ReadNavPacks(Fixture("dvd.iso"), 1, 3);
    ASSERT_EQ(packs.size(), 3u);
    // Neither half comes from pack 0, and both orders are tried, so a parser that stored one
    // packet before comparing the numbers would be caught whichever it stored first.
    for (const auto& [pci, dsi] : {std::pair{1, 2}, std::pair{2, 1}}) {
        SCOPED_TRACE("PCI of pack " + std::to_string(pci) + ", DSI of pack " + std::to_string(dsi));
        // Stores pack 0 again in each round: it is the record that the refused parse has to leave
        // whole.
        ASSERT_EQ(parse_nvpck(Pci(packs[0].sector), Dsi(packs[0].sector)), 0);
        LogCapture log;
        EXPECT_EQ(parse_nvpck(Pci(packs[pci].sector), Dsi(packs[dsi].sector)), 1);
        char line[80];
        // The line is built from the numbers the other reader found in the sectors, printed in
        // hexadecimal as the parser logs them.
        std::snprintf(line, sizeof line, "PCI, DSI Packet mismatch! pci=%x, dsi=%x", packs[pci].fields.pciLbn,
                      packs[dsi].fields.dsiLbn);
        EXPECT_TRUE(log.contains(line)) << log.text();
        const dvdifo::NavPackFields& kept = packs[0].fields;
        EXPECT_EQ(nvpck.pci.nv_pck_lbn, kept.pciLbn);
        EXPECT_EQ(nvpck.pci.c_eltm, kept.cellElapsed);
        EXPECT_EQ(nvpck.pci.vobu_s_ptm, kept.vobuStartPtm);
        EXPECT_EQ(nvpck.dsi.nv_pck_lbn, kept.dsiLbn);
        EXPECT_EQ(nvpck.dsi.vobu_ea, kept.vobuEnd);
        for (u32 k = 0; k < kVobuSearchEntries; ++k) EXPECT_EQ(nvpck.dsi.vobu_srch[k], kept.vobuSearch[k]);
    }
}

}  // namespace
