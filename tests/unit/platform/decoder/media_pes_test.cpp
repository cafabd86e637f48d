// The one PES header writer, read back by the engine's own PES reader: every
// field where the reader expects it, the 33-bit stamp's bits spread over
// their markers, and a packet too long for the length field marked unbounded.
#include <gtest/gtest.h>

#include <vector>

#include "decoder/bmedia.h"
#include "util/pes.h"

namespace {

struct PesCase {
    u8 id;
    size_t payload;
    bool pts;
    u32 stamp;
    u16 length;  // the field as written
};

const PesCase kCases[] = {
    {0xE0, 1000, true, 0, 1008},         {0xC1, 0, true, 0xFFFFFFFFu, 8},  // every bit of the 32 in its place
    {0xBD, 417, false, 0, 420},                                            // no stamp: no stamp bytes
    {0xE1, 65527, true, 90000, 65535},                                     // exactly the field's largest
    {0xE2, 65528, true, 0x12345678u, 0},                                   // one more: unbounded
    {0xC0, 100000, false, 0, 0},
};

TEST(MediaPesHeader, ReadsBackAsWritten) {
    for (const PesCase& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "id " << int(c.id) << " payload " << c.payload);
        bmedia_pes_info info;
        bmedia_pes_info_init(&info, c.id);
        EXPECT_FALSE(info.pts_valid);
        info.pts_valid = c.pts;
        info.pts = c.stamp;
        std::vector<u8> packet(BMEDIA_PES_HEADER_MAX + c.payload, 0x5A);
        const size_t n = bmedia_pes_header_init(packet.data(), c.payload, &info);
        ASSERT_LE(n, BMEDIA_PES_HEADER_MAX);
        packet.resize(n + c.payload);
        const PesView v(packet);
        EXPECT_TRUE(v.prefixOk());
        EXPECT_EQ(v.streamId(), c.id);
        EXPECT_EQ(v.packetLength(), c.length);
        EXPECT_TRUE(v.isMpeg2Header());
        EXPECT_EQ(v.hasPts(), c.pts);
        EXPECT_FALSE(v.hasDts());
        if (c.pts) {
            EXPECT_EQ(v.pts(), c.stamp);
        }
        EXPECT_EQ(v.headerBytes(), n);
        EXPECT_EQ(v.payload().size(), c.payload);
    }
}

TEST(MediaPesHeader, RefusesMissingArguments) {
    u8 header[BMEDIA_PES_HEADER_MAX];
    bmedia_pes_info info;
    bmedia_pes_info_init(&info, 0xE0);
    EXPECT_EQ(bmedia_pes_header_init(nullptr, 10, &info), 0u);
    EXPECT_EQ(bmedia_pes_header_init(header, 10, nullptr), 0u);
    bmedia_pes_info_init(nullptr, 0xE0);  // no crash
}

}  // namespace
