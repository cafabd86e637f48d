// The prefetcher's own NAV-pack reading against libdvdread's: on every NAV
// pack of dvd.iso, and on a sector whose every byte differs, so that a field
// read from the wrong place shows.
#include <gtest/gtest.h>

#include <cstring>

#include "oracles/dr_dvd_nav_oracle.h"
#include "dr_dvd_test_support.h"

namespace {

using dvdtest::Image;

void ExpectSameDsi(const std::vector<u8>& sector) {
    const tagDVD_DSI got = DvdDecodeDsi(sector.data());
    const tagDVD_PCI_TIMES times = DvdDecodePciTimes(sector.data());
    const dvdtest::NavOracle want = dvdtest::ReadNav(sector);
    const dsi_gi_t& gi = want.dsi.dsi_gi;
    EXPECT_EQ(got.navPackScr, gi.nv_pck_scr);
    EXPECT_EQ(got.navPackLbn, gi.nv_pck_lbn);
    EXPECT_EQ(got.vobuEnd, gi.vobu_ea);
    EXPECT_EQ(got.firstReferenceEnd, gi.vobu_1stref_ea);
    EXPECT_EQ(got.secondReferenceEnd, gi.vobu_2ndref_ea);
    EXPECT_EQ(got.thirdReferenceEnd, gi.vobu_3rdref_ea);
    EXPECT_EQ(got.vobNumber, gi.vobu_vob_idn);
    EXPECT_EQ(got.cellNumber, gi.vobu_c_idn);
    const sml_pbi_t& pbi = want.dsi.sml_pbi;
    EXPECT_EQ(got.seamlessCategory, pbi.category);
    EXPECT_EQ(got.interleavedUnitEnd, pbi.ilvu_ea);
    EXPECT_EQ(got.nextInterleavedUnitStart, pbi.ilvu_sa);
    EXPECT_EQ(got.nextInterleavedUnitSize, pbi.size);
    EXPECT_EQ(got.vobVideoStartPtm, pbi.vob_v_s_s_ptm);
    EXPECT_EQ(got.vobVideoEndPtm, pbi.vob_v_e_e_ptm);
    for (u32 i = 0; i < kDvdAudioStreams; ++i) {
        EXPECT_EQ(got.audioStopPtm[i][0], pbi.vob_a[i].stp_ptm1) << i;
        EXPECT_EQ(got.audioStopPtm[i][1], pbi.vob_a[i].stp_ptm2) << i;
        EXPECT_EQ(got.audioGapLength[i][0], pbi.vob_a[i].gap_len1) << i;
        EXPECT_EQ(got.audioGapLength[i][1], pbi.vob_a[i].gap_len2) << i;
    }
    for (u32 i = 0; i < kDvdAngles; ++i) {
        EXPECT_EQ(got.angles[i].address, want.dsi.sml_agli.data[i].address) << i;
        EXPECT_EQ(got.angles[i].size, want.dsi.sml_agli.data[i].size) << i;
    }
    const vobu_sri_t& sri = want.dsi.vobu_sri;
    std::vector<u32> search{sri.next_video};
    for (u32 entry : sri.fwda) search.push_back(entry);
    search.push_back(sri.next_vobu);
    search.push_back(sri.prev_vobu);
    for (u32 entry : sri.bwda) search.push_back(entry);
    search.push_back(sri.prev_video);
    EXPECT_EQ(std::vector<u32>(got.search, got.search + kDvdSearchEntries), search);
    for (u32 i = 0; i < kDvdAudioStreams; ++i) EXPECT_EQ(got.audioSync[i], want.dsi.synci.a_synca[i]) << i;
    for (u32 i = 0; i < kDvdSubpictureStreams; ++i)
        EXPECT_EQ(got.subpictureSync[i], want.dsi.synci.sp_synca[i]) << i;
    EXPECT_EQ(times.vobuStartPtm, want.pci.pci_gi.vobu_s_ptm);
    EXPECT_EQ(times.vobuEndPtm, want.pci.pci_gi.vobu_e_ptm);
    EXPECT_EQ(times.sequenceEndPtm, want.pci.pci_gi.vobu_se_e_ptm);
}

TEST(DvdNavPack, TheDsiCopyAgreesWithLibdvdreadOnEveryNavPackOfTheImage) {
    Image image(dvdtest::DvdIso());
    const std::vector<u32> navPacks = image.navPacks(0, 1348);
    ASSERT_GE(navPacks.size(), 10u);
    for (u32 at : navPacks) {
        SCOPED_TRACE(at);
        ExpectSameDsi(image.sector(at));
    }
}

TEST(DvdNavPack, TheDsiCopyAgreesWithLibdvdreadOnADistinctByteAtEveryPlace) {
    Image image(dvdtest::DvdIso());
    std::vector<u8> sector = image.sector(image.navPacks(0, 1348).front());
    for (u32 i = 45; i < kDvdSectorBytes; ++i)
        if (i < 1024 || i >= 1031) sector[i] = static_cast<u8>(i * 37 + i / 256);
    ExpectSameDsi(sector);
}

// Recognition: a NAV pack has both packet headers; the walk knows one by its
// DSI header alone; every pack starts with the pack start code.
TEST(DvdNavPack, Recognition) {
    Image image(dvdtest::DvdIso());
    const std::vector<u8> nav = image.sector(image.navPacks(0, 1348).front());
    ASSERT_TRUE(DvdIsNavPack(nav.data()));
    ASSERT_TRUE(DvdHasDsiHeader(nav.data()));
    ASSERT_TRUE(DvdHasPackStart(nav.data()));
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
        EXPECT_EQ(DvdIsNavPack(sector.data()), c.navPack);
        EXPECT_EQ(DvdHasDsiHeader(sector.data()), c.dsiHeader);
        EXPECT_EQ(DvdHasPackStart(sector.data()), c.packStart);
    }
}

// Every advance of the walk (a chunk, the sectors walked or dropped, E + 2 of
// the BAD_SRI repair) stops at the last sector: with a last sector of
// 0xFFFFFFFF a sum would wrap around to sector 0 and read the disc again.
TEST(DvdNavPack, StepsStopAtTheLastSectorWithoutWrapping) {
    struct Case {
        u32 current;
        u32 step;
        u32 last;
        bool within;
        u32 after;
    };
    for (const Case c : {Case{0, 24, 0xFFFFFFFF, true, 24}, Case{0xFFFFFFE8, 24, 0xFFFFFFFF, false, 0xFFFFFFE8},
                         Case{0xFFFFFFE7, 24, 0xFFFFFFFF, true, 0xFFFFFFFF},
                         Case{0xFFFFFFFF, 1, 0xFFFFFFFF, false, 0xFFFFFFFF},
                         Case{0xFFFFFFFE, 1, 0xFFFFFFFF, true, 0xFFFFFFFF}, Case{90, 11, 100, false, 90},
                         Case{90, 10, 100, true, 100}, Case{100, 0, 100, true, 100}}) {
        SCOPED_TRACE(c.current);
        u32 current = c.current;
        EXPECT_EQ(DvdStepWithin(current, c.step, c.last), c.within);
        EXPECT_EQ(current, c.after);
    }
}

}  // namespace
