// BCD bytes, BCD times and the time arithmetic: values worked out by hand.
#include "time_rig.h"

namespace vcd_time_test {
namespace {

TEST(VcdBcd, BytesConvertAndCheck) {
    struct Case {
        u8 binary, bcd;
    };
    for (const Case c : {Case{0, 0x00}, Case{9, 0x09}, Case{10, 0x10}, Case{59, 0x59}, Case{99, 0x99}}) {
        EXPECT_EQ(vcd::com_bintobcd(c.binary), c.bcd) << int(c.binary);
        EXPECT_EQ(vcd::com_bcdtobin(c.bcd), c.binary) << int(c.bcd);
        EXPECT_EQ(vcd::com_bcd_chk(c.bcd), 0) << int(c.bcd);
    }
    EXPECT_EQ(vcd::com_bintobcd(100), 0xFF);
    EXPECT_EQ(vcd::com_bintobcd(255), 0xFF);
    for (const u8 bad : {0x5A, 0xA5, 0x0F, 0xF0, 0xFF}) EXPECT_EQ(vcd::com_bcd_chk(bad), 0xFF) << int(bad);
}

TEST(VcdBcd, TimesToFramesAndBack) {
    struct Case {
        u8 msf[3];
        u32 frames;
    };
    const Case cases[] = {
        {{0x00, 0x00, 0x00}, 0},
        {{0x00, 0x02, 0x00}, 150},
        {{0x01, 0x02, 0x03}, 4500 + 150 + 3},
        {{0x79, 0x59, 0x74}, 79 * 4500 + 59 * 75 + 74},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vcd::com_tno_time_bcdtobin(c.msf), c.frames) << Text(c.msf);
        u8 back[3];
        vcd::com_tno_time_bintobcd(c.frames, back);
        EXPECT_EQ(Text(back), Text(c.msf));
    }
    u8 beyond[3];
    vcd::com_tno_time_bintobcd(100 * 4500 + 75 + 1, beyond);  // minutes two digits cannot hold
    EXPECT_EQ(Text(beyond), "FF:01:01");
}

TEST(VcdBcd, LengthCountsBothEnds) {
    const u8 from[3] = {0x00, 0x02, 0x00}, to[3] = {0x00, 0x02, 0x74}, later[3] = {0x01, 0x00, 0x00};
    EXPECT_EQ(vcd::msf_sector_length(from, to), 75u);
    EXPECT_EQ(vcd::msf_sector_length(from, from), 1u);
    EXPECT_EQ(vcd::msf_sector_length(from, later), 4500u - 150 + 1);
}

TEST(VcdBcd, ModifyAddsAndSubtractsWithCarryAndBorrow) {
    struct Case {
        u32 msf, frames;
        u8 subtract;
        const char* result;
    };
    const Case cases[] = {
        {Msf(0, 59, 50), 150, 0, "01:01:50"},  // seconds carry into minutes
        {Msf(0, 2, 10), 20, 1, "00:01:65"},    // a frame borrow takes a second
        {Msf(0, 0, 74), 1, 0, "00:01:00"},     // frames carry into seconds
        {Msf(1, 0, 10), 20, 1, "00:59:65"},    // the borrowed second comes from a minute
        {Msf(2, 10, 0), 1500, 1, "01:50:00"},  // a seconds borrow takes a minute
        {Msf(5, 0, 0), 9000 + 75, 1, "02:59:00"}, {Msf(1, 0, 0), 4500 * 3 + 30, 0, "04:00:30"},
        {Msf(0, 0, 10), 20, 1, "00:00:00"},  // before the disc's start
        {Msf(0, 30, 0), 0, 1, "00:30:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(vcd::msf_modify(c.msf, c.frames, c.subtract)), c.result)
            << Text(c.msf) << (c.subtract ? " - " : " + ") << c.frames;
}

}  // namespace
}  // namespace vcd_time_test
