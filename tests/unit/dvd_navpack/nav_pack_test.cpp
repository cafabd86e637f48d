// The one NAV-pack decoder against libdvdread's navigation reader: on every
// NAV pack of dvd.iso, and on a sector whose every byte differs, so that a
// field read from the wrong place shows; then recognition, and packets cut
// short, which decode to zeros past their end and are never read beyond it.
#include "dvd_navpack/nav_pack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/dvd_ifo.h"
#include "oracles/nav_pack_fields.h"

namespace {

std::string DvdIso() { return std::string(METANAV_FIXTURES_DIR) + "/dvd.iso"; }

std::vector<std::vector<u8>> NavPackSectors() {
    std::vector<std::vector<u8>> out;
    const std::size_t sets = dvdifo::ReadTitleSets(DvdIso()).size();
    for (u32 set = 1; set <= sets; ++set)
        for (dvdifo::NavPack& pack : dvdifo::ReadNavPacks(DvdIso(), set, 200)) out.push_back(pack.sector);
    for (dvdifo::NavPack& pack : dvdifo::ReadMenuNavPacks(DvdIso(), 50)) out.push_back(pack.sector);
    return out;
}

NV_PCI DecodePci(std::span<const u8> packet) {
    NV_PCI pci{};
    NavDecodePci(packet, pci);
    return pci;
}

void ExpectSameAsLibdvdread(const std::vector<u8>& sector, bool highlight) {
    dvdtest::ExpectNavPackFields(DecodePci(NavPciPacket(sector)), NavDecodeDsi(NavDsiPacket(sector)),
                                 dvdifo::ReadNavPackFields(sector), highlight);
}

TEST(NavPack, AgreesWithLibdvdreadOnEveryNavPackOfTheImage) {
    const std::vector<std::vector<u8>> sectors = NavPackSectors();
    ASSERT_GE(sectors.size(), 10u);
    for (std::size_t n = 0; n < sectors.size(); ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(NavIsNavPack(sectors[n]));
        ExpectSameAsLibdvdread(sectors[n], true);
    }
}

// A NAV pack of the image whose packets' data bytes all differ from their
// neighbours (and none is 0 where a field starts that the tests look at).
std::vector<u8> DistinctSector() {
    std::vector<u8> sector = NavPackSectors().front();
    for (u32 i = kPciPacketStart + kNavPacketDataStart; i < kNavPackBytes; ++i)
        if (i < kDsiPacketStart || i >= kDsiPacketStart + kNavPacketDataStart)
            sector[i] = static_cast<u8>(i * 37 + i / 256);
    return sector;
}

TEST(NavPack, AgreesWithLibdvdreadOnADistinctByteAtEveryPlace) {
    ExpectSameAsLibdvdread(DistinctSector(), false);
}

// A NAV pack has both packet headers; the prefetcher's walk knows one by its
// DSI header alone; every pack starts with the pack start code.
TEST(NavPack, Recognition) {
    const std::vector<u8> nav = NavPackSectors().front();
    struct Case {
        u32 byte;  // set to 0xEE
        bool navPack;
        bool dsiHeader;
        bool packStart;
    };
    for (const Case c :
         {Case{0, true, true, false}, Case{3, true, true, false}, Case{38, false, true, true},
          Case{44, false, true, true}, Case{1024, false, false, true}, Case{1030, false, false, true},
          Case{45, true, true, true}, Case{1031, true, true, true}}) {
        SCOPED_TRACE(c.byte);
        std::vector<u8> sector = nav;
        sector[c.byte] = 0xEE;
        EXPECT_EQ(NavIsNavPack(sector), c.navPack);
        EXPECT_EQ(NavHasDsiHeader(NavDsiPacket(sector)), c.dsiHeader);
        EXPECT_EQ(NavHasPackStart(sector), c.packStart);
    }
    // A sector too short to hold the DSI packet is none.
    const std::vector<u8> cut(nav.begin(), nav.begin() + kDsiPacketStart + 6);
    EXPECT_FALSE(NavIsNavPack(cut));
    EXPECT_TRUE(NavDsiPacket(std::span<const u8>(nav).first(kDsiPacketStart - 1)).empty());
}

// A packet cut short (each copy holds exactly its bytes, so a read past them
// shows under the address checker): the fields that lie inside read as in the
// whole packet, every field from the first that does not fit reads 0.
TEST(NavPack, APacketCutShortDecodesToZerosFromItsFirstMissingField) {
    const std::vector<u8> nav = DistinctSector();
    const std::span<const u8> pciWhole = NavPciPacket(nav);
    const std::span<const u8> dsiWhole = NavDsiPacket(nav);
    const NV_PCI fullPci = DecodePci(pciWhole);
    const NV_DSI fullDsi = NavDecodeDsi(dsiWhole);
    for (u32 field : {fullDsi.nv_pck_lbn, u32{fullDsi.vobu_c_idn}, u32{fullDsi.sml_agli[kAngles - 1].size},
                      fullDsi.vobu_srch[kVobuSearchNext - 1], fullDsi.vobu_srch[kVobuSearchNext],
                      fullPci.vobu_s_ptm, fullPci.vobu_e_ptm, fullPci.nsml_agli[0]})
        ASSERT_NE(field, 0u) << "a field the cuts look at reads 0 whole";

    for (std::size_t bytes : {std::size_t{0}, std::size_t{6}, kNavPacketDataStart + 0x1C,
                              kNavPacketDataStart + 0xEA + 4 * kVobuSearchNext, dsiWhole.size()}) {
        SCOPED_TRACE(bytes);
        const std::vector<u8> packet(dsiWhole.begin(), dsiWhole.begin() + bytes);
        const NV_DSI got = NavDecodeDsi(packet);
        const bool generalPart = bytes >= kNavPacketDataStart + 0x1C;
        EXPECT_EQ(got.nv_pck_lbn, generalPart ? fullDsi.nv_pck_lbn : 0u);
        EXPECT_EQ(got.vobu_c_idn, generalPart ? fullDsi.vobu_c_idn : 0u);
        const bool searchUpToNext = bytes >= kNavPacketDataStart + 0xEA + 4 * kVobuSearchNext;
        EXPECT_EQ(got.sml_agli[kAngles - 1].size, searchUpToNext ? fullDsi.sml_agli[kAngles - 1].size : 0u);
        EXPECT_EQ(got.vobu_srch[kVobuSearchNext - 1],
                  searchUpToNext ? fullDsi.vobu_srch[kVobuSearchNext - 1] : 0u);
        // Entry 20 is the first that does not fit the longest cut.
        EXPECT_EQ(got.vobu_srch[kVobuSearchNext],
                  bytes == dsiWhole.size() ? fullDsi.vobu_srch[kVobuSearchNext] : 0u);
    }

    for (std::size_t bytes : {std::size_t{0}, kNavPacketDataStart + 0x10, pciWhole.size()}) {
        SCOPED_TRACE(bytes);
        const std::vector<u8> packet(pciWhole.begin(), pciWhole.begin() + bytes);
        const NV_PCI got = DecodePci(packet);
        const bool startTime = bytes >= kNavPacketDataStart + 0x10;
        EXPECT_EQ(got.vobu_s_ptm, startTime ? fullPci.vobu_s_ptm : 0u);
        EXPECT_EQ(got.vobu_e_ptm, bytes == pciWhole.size() ? fullPci.vobu_e_ptm : 0u);
        EXPECT_EQ(got.nsml_agli[0], bytes == pciWhole.size() ? fullPci.nsml_agli[0] : 0u);
    }
}

}  // namespace
