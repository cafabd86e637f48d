// The HD DVD DSI of a NAV pack: the packet's start bytes, its fields by
// offset, and the read region and steering the walk takes from it.
#include "dr/dr_prefetch_hddvd/hddvd_dsi.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixtures/hddvd_evob.h"

namespace {

// Builds one 2048-byte sector, zero except for the packet at byte 1287. Every field gets a value
// of its own, so a field read from the wrong offset shows up in the checks.
std::vector<u8> NavPack() {
    std::vector<u8> s(2048, 0);
    const u8 start[] = {0, 0, 1, 0xBF, 0x02, 0xF3, 0x01};
    std::copy(std::begin(start), std::end(start), s.begin() + 1287);
    u8* d = s.data() + 1287;
    hdevob::Put(d, 7, 0x11111111);
    hdevob::Put(d, 11, 0x2000);
    hdevob::Put(d, 15, 40);
    for (u32 r = 0; r < 3; ++r) hdevob::Put(d, 19 + 4 * r, 10 * (r + 1));
    hdevob::Put(d, 39, 0x6000, 2);
    hdevob::Put(d, 45, 41);
    // Each word carries its own index, so an expected value names the word it came from: word 33
    // is 0x121.
    for (u32 w = 0; w < 34; ++w) hdevob::Put(d, 51 + 4 * w, 0x100 + w);
    // The top bit is set in every entry, so the checks also show that parsing and steering keep
    // it.
    for (u32 i = 0; i < 42; ++i) hdevob::Put(d, 369 + 4 * i, 0x80000000u | (i + 1));
    hdevob::Put(d, 681, 0xCAFEF00D);
    return s;
}

TEST(HddvdDsi, FieldsComeFromTheirOffsetsAndSteerTheWalk) {
    hddvd::tagDSI dsi{};
    ASSERT_EQ(drParseDSI(NavPack(), dsi), 0);
    EXPECT_EQ(dsi.packScr, 0x11111111u);
    EXPECT_EQ(dsi.packAddress, 0x2000u);
    EXPECT_EQ(dsi.vobuEnd, 40u);
    EXPECT_EQ(dsi.referenceEnds[2], 30u);
    EXPECT_EQ(dsi.category, 0x6000);
    EXPECT_EQ(dsi.interleavedUnitEnd, 41u);
    EXPECT_EQ(dsi.angles[33], 0x100u + 33);
    EXPECT_EQ(dsi.search[41], 0x80000000u | 42);
    EXPECT_EQ(dsi.word681, 0xCAFEF00Du);
    const tagVobuSteering steer = drSteeringOf(dsi);
    EXPECT_EQ(steer.angles[0], 0x100u);
    // Two words per angle: index 8 takes word 2 * 8 = 16.
    EXPECT_EQ(steer.angles[8], 0x100u + 16);  // angle 9: the first group's ninth word
    EXPECT_EQ(steer.nextInterleavedUnit, 41u);
    EXPECT_EQ(steer.search[20], 0x80000000u | 21);
    // 0 picks the VOBU's end, 1000 + 40; 1 to 3 pick a reference end, so 2 gives 1000 + 20.
    for (const auto& [until, end] : {std::pair{0u, 1040u}, {1u, 1010u}, {2u, 1020u}, {3u, 1030u}}) {
        u32 at = 0;
        ASSERT_TRUE(drGetVobuEndAddr(dsi, until, 1000, at));
        EXPECT_EQ(at, end) << until;
    }
    u32 at = 0;
    // 0xFFFFFFF0 + 40 passes 32 bits; the call fails instead of wrapping to 0x18.
    EXPECT_FALSE(drGetVobuEndAddr(dsi, 0, 0xFFFFFFF0u, at));
}

TEST(HddvdDsi, APacketThatDoesNotStartAsADsiIsNoNavPack) {
    for (std::size_t at = 1287; at < 1287 + 7; ++at) {
        std::vector<u8> s = NavPack();
        s[at] ^= 0x01;
        hddvd::tagDSI dsi{};
        // Differs from the pack's 40, so a refused parse that still wrote the field would be
        // noticed.
        dsi.vobuEnd = 77;
        EXPECT_EQ(drParseDSI(s, dsi), -1) << at;
        EXPECT_EQ(dsi.vobuEnd, 77u);
    }
    const std::vector<u8> whole = NavPack();
    hddvd::tagDSI dsi{};
    // The last field set ends at byte 1287 + 685 = 1972, so the short length alone causes the
    // refusal.
    EXPECT_EQ(drParseDSI(std::span(whole).first(2000), dsi), -1);
}

}  // namespace
