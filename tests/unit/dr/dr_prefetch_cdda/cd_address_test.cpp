// The one conversion between packed M:S:F times and CD sectors: a table of
// pairs both ways, the pre-gap floor, and the whole seconds of each.
#include "dr/dr_base/cd_address.h"

#include <gtest/gtest.h>

namespace {

struct Pair {
    u32 msf;
    u32 sector;
    u32 seconds;  // of the sector's time, pre-gap included
};

TEST(CdAddress, MsfAndSectorsConvertBothWays) {
    const Pair pairs[] = {
        {0x000200, 0, 2},       {0x000201, 1, 2},         {0x00024A, 74, 2},        {0x000300, 75, 3},
        {0x000600, 300, 6},     {0x003A4A, 4274, 58},     {0x010000, 4350, 60},     {0x010200, 4500, 62},
        {0x0C0000, 53850, 720}, {0x3C0000, 269850, 3600}, {0x4A3B4A, 337349, 4499},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.sector);
        EXPECT_EQ(CdSectorFromMsf(p.msf), p.sector);
        EXPECT_EQ(CdMsfFromSector(p.sector), p.msf);
        EXPECT_EQ(CdSecondsOfSector(p.sector), p.seconds);
        EXPECT_EQ(CdSecondsOfMsf(p.msf >> 16, p.msf >> 8 & 0xFF, p.msf & 0xFF), p.seconds);
        EXPECT_EQ(CdFrames(p.msf >> 16, p.msf >> 8 & 0xFF, p.msf & 0xFF), p.sector + kCdPregapFrames);
    }
}

TEST(CdAddress, TimesInThePregapAreSectorZero) {
    for (const u32 msf : {0x000000u, 0x000001u, 0x000100u, 0x00014Au, 0x000200u}) {
        SCOPED_TRACE(msf);
        EXPECT_EQ(CdSectorFromMsf(msf), 0u);
    }
    EXPECT_EQ(CdSectorFromFrames(150), 0u);
    EXPECT_EQ(CdSectorFromFrames(151), 1u);
}

}  // namespace
