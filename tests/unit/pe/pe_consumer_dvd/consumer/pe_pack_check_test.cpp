// The NAV and RDI pack checks: good packs, every header byte wrong, every
// length around the bytes the checks read and the packets' declared ends,
// and the sync time and clock choice.
#include "pe/pe_consumer_dvd/pe_pack_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

#include "fixtures/dvd_pack_writer.h"

namespace {

struct NavRead {
    tNavPci pci;
    tNavDsi dsi;
};

// The length must not exceed the pack's size, because the span is built from the bare pointer. The
// PCI packet takes the first 986 bytes and the DSI packet follows: a cut of 22 bytes gives 22 PCI
// bytes, one of 2009 gives 986.
NavRead ReadNav(const std::vector<u8>& pack, std::size_t length) {
    const tNavPackCut cut = NavCutPack(std::span<const u8>(pack.data(), length));
    EXPECT_EQ(cut.pciBytes, std::min<std::size_t>(length, 986));
    return {cut.pci, cut.dsi};
}

TEST(PackCheck, GoodNavPackReadsEveryField) {
    // The four values differ from one another, so a field read from the wrong place or in the
    // wrong byte order cannot pass.
    const auto pack = dvdpack::NavPack(
        {.startPtm = 0x12345678, .endPtm = 0x12350000, .scr = 0x12345000, .firstReferenceEnd = 0x01020304});
    const NavRead r = ReadNav(pack, pack.size());
    ASSERT_TRUE(r.pci.valid);
    ASSERT_TRUE(r.dsi.valid);
    EXPECT_TRUE(r.pci.startPtmRead);
    EXPECT_EQ(r.pci.vobuStartPtm, 0x12345678u);
    EXPECT_EQ(r.pci.vobuEndPtm, 0x12350000u);
    EXPECT_EQ(r.dsi.navPackScr, 0x12345000u);
    EXPECT_EQ(r.dsi.firstReferenceEnd, 0x01020304u);
}

TEST(PackCheck, EveryWrongHeaderByteFailsItsPacketOnly) {
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        auto badPci = dvdpack::NavPack();
        // Flipping one bit always yields a different byte, whatever the header holds there.
        badPci[i] ^= 0x40;
        const NavRead p = ReadNav(badPci, badPci.size());
        EXPECT_FALSE(p.pci.valid);
        EXPECT_TRUE(p.pci.startPtmRead) << "the start time is read for the ESTD check all the same";
        EXPECT_EQ(p.pci.vobuStartPtm, 90000u);
        EXPECT_TRUE(p.dsi.valid);

        auto badDsi = dvdpack::NavPack();
        // The DSI packet's seven header bytes are at 986 to 992. Damage there must leave the PCI
        // packet valid, and the other way round.
        badDsi[986 + i] ^= 0x40;
        const NavRead d = ReadNav(badDsi, badDsi.size());
        EXPECT_TRUE(d.pci.valid);
        EXPECT_FALSE(d.dsi.valid);

        auto badRdi = dvdpack::RdiPack();
        badRdi[i] ^= 0x40;
        EXPECT_FALSE(RdiReadPack(badRdi).valid);
    }
}

TEST(PackCheck, ShortNavPacksKeepOnlyTheFieldsTheyHold) {
    struct Case {
        std::size_t length;
        bool startPtmRead, pciValid, dsiValid;
    };
    // The results change at three lengths. The start time lies at 19 to 22, so 23 bytes hold it;
    // the PCI packet is complete at 986; the DSI packet needs 1024 more, which makes 2010. Bytes
    // after that change nothing.
    const Case cases[] = {
        {0, false, false, false},  {7, false, false, false},  {22, false, false, false},
        {23, true, false, false},  {26, true, false, false},  {27, true, false, false},
        {985, true, false, false}, {986, true, true, false},  {993, true, true, false},
        {1008, true, true, false}, {1009, true, true, false}, {2009, true, true, false},
        {2010, true, true, true},  {4096, true, true, true},
    };
    auto pack = dvdpack::NavPack();
    // Zeros are appended so that the longest case still lies inside the buffer.
    pack.resize(4096);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const NavRead r = ReadNav(pack, c.length);
        EXPECT_EQ(r.pci.startPtmRead, c.startPtmRead);
        EXPECT_EQ(r.pci.valid, c.pciValid);
        EXPECT_EQ(r.dsi.valid, c.dsiValid);
        if (!r.dsi.valid) {
            // The SCR lies at 993 to 996, so a cut of 1008 bytes contains it, yet it reads as 0
            // until the whole DSI packet is there.
            EXPECT_EQ(r.dsi.navPackScr, 0u);
        }
    }
}

// One buffer is cut at each length. At 2009 the times are present, but the packet is one byte
// short and nothing is reported; at 2010 all three are.
TEST(PackCheck, RdiPacksShortOfTheirDeclaredPacketAreInvalid) {
    auto pack = dvdpack::RdiPack({.sync = 0xA0B0C0D0, .start = 0x11, .end = 0x22334455});
    for (std::size_t length : {0u, 7u, 13u, 22u, 26u, 27u, 2009u}) {
        SCOPED_TRACE(length);
        const tRdiPack r = RdiReadPack(std::span<const u8>(pack.data(), length));
        EXPECT_FALSE(r.valid);
        EXPECT_EQ(r.syncTime, 0u);
    }
    const tRdiPack r = RdiReadPack(std::span<const u8>(pack.data(), 2010));
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.syncTime, 0xA0B0C0D0u);
    EXPECT_EQ(r.startTime, 0x11u);
    EXPECT_EQ(r.endTime, 0x22334455u);
}

TEST(PackCheck, SyncTimeIsTheEarlierOfScrAndStartAndNoVideoMeansTheAudioClock) {
    struct Case {
        u32 scr, start, firstReference;
        u32 sync;
        int video;
    };
    // With an SCR of 3000 and a start of 2000 the sync time is 2000. The clock depends only on the
    // first reference's end: 0 selects audio, and 7 or 1 selects video.
    const Case cases[] = {
        {1000, 2000, 7, 1000, 1},
        {3000, 2000, 7, 2000, 1},
        {2000, 2000, 0, 2000, 0},
        {0xFFFFFFFF, 0x80000000, 1, 0x80000000, 1},  // unsigned comparison
        {0xFFFFFFFF, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0},
    };
    for (const Case& c : cases) {
        const auto pack =
            dvdpack::NavPack({.startPtm = c.start, .scr = c.scr, .firstReferenceEnd = c.firstReference});
        const NavRead r = ReadNav(pack, pack.size());
        EXPECT_EQ(NavPackSyncPts(r.pci, r.dsi), c.sync) << c.scr << " " << c.start;
        EXPECT_EQ(NavPackUsesVideoClock(r.dsi), c.video);
    }
}

}  // namespace
