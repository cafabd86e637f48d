#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "util/bit_reader.h"
#include "util/byte_reader.h"

namespace {

const std::array<u8, 10> kBytes{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xFE, 0xDC};

// One row per case: what to do with a reader over `size` bytes of kBytes, the
// value the last read gives, and the state afterwards.
struct ByteCase {
    const char* name;
    std::size_t size;
    std::function<u64(ByteReader&)> run;
    u64 value;
    bool ok;
    std::size_t pos;
};

const ByteCase kByteCases[] = {
    {"be8", 1, [](ByteReader& r) { return r.be8(); }, 0x01, true, 1},
    {"be16 exact", 2, [](ByteReader& r) { return r.be16(); }, 0x0123, true, 2},
    {"be16 one short", 1, [](ByteReader& r) { return r.be16(); }, 0, false, 0},
    {"be24 exact", 3, [](ByteReader& r) { return r.be24(); }, 0x012345, true, 3},
    {"be24 one short", 2, [](ByteReader& r) { return r.be24(); }, 0, false, 0},
    {"be32 exact", 4, [](ByteReader& r) { return r.be32(); }, 0x01234567, true, 4},
    {"be32 one short", 3, [](ByteReader& r) { return r.be32(); }, 0, false, 0},
    {"be64 exact", 8, [](ByteReader& r) { return r.be64(); }, 0x0123456789ABCDEFull, true, 8},
    {"be64 one short", 7, [](ByteReader& r) { return r.be64(); }, 0, false, 0},
    {"le16", 2, [](ByteReader& r) { return r.le16(); }, 0x2301, true, 2},
    {"le32", 4, [](ByteReader& r) { return r.le32(); }, 0x67452301, true, 4},
    {"le32 one short", 3, [](ByteReader& r) { return r.le32(); }, 0, false, 0},
    {"le64 high bit", 10,
     [](ByteReader& r) {
         r.skip(2);
         return r.le64();
     },
     0xDCFEEFCDAB896745ull, true, 10},
    {"le64 one short", 7, [](ByteReader& r) { return r.le64(); }, 0, false, 0},
    {"empty", 0, [](ByteReader& r) { return r.be8(); }, 0, false, 0},
    {"reads in sequence", 7,
     [](ByteReader& r) {
         r.be8();
         r.be16();
         return r.be32();
     },
     0x6789ABCD, true, 7},
    {"sticky: a fitting read after a short one yields 0", 4,
     [](ByteReader& r) {
         r.be8();
         r.be32();  // 3 left: fails
         return r.be8();
     },
     0, false, 1},
    {"skip to the end then read", 4,
     [](ByteReader& r) {
         r.skip(4);
         return r.be8();
     },
     0, false, 4},
    {"skip past the end does not move", 4,
     [](ByteReader& r) {
         r.skip(5);
         return r.pos();
     },
     0, false, 0},
    {"seek to the end is allowed", 4, [](ByteReader& r) { return r.seek(4) ? r.left() : 99; }, 0, true, 4},
    {"seek past the end fails", 4,
     [](ByteReader& r) {
         r.be8();
         return r.seek(5);
     },
     0, false, 1},
    {"seek back then read", 4,
     [](ByteReader& r) {
         r.be32();
         r.seek(1);
         return r.be16();
     },
     0x2345, true, 3},
    {"seek after a failure stays failed", 4,
     [](ByteReader& r) {
         r.be64();
         return r.seek(0);
     },
     0, false, 0},
};

TEST(ByteReader, Cases) {
    for (const ByteCase& c : kByteCases) {
        SCOPED_TRACE(c.name);
        ByteReader r{std::span(kBytes).first(c.size)};
        EXPECT_EQ(c.run(r), c.value);
        EXPECT_EQ(r.ok(), c.ok);
        EXPECT_EQ(r.pos(), c.pos);
        EXPECT_EQ(r.left(), c.ok ? c.size - c.pos : 0u);
    }
}

TEST(ByteReader, BytesViewsTheInputOrFailsEmpty) {
    ByteReader r(kBytes);
    r.skip(2);
    const auto got = r.bytes(3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got.data(), kBytes.data() + 2) << "a view, not a copy";
    EXPECT_EQ(r.pos(), 5u);
    EXPECT_TRUE(r.bytes(5).size() == 5 && r.ok()) << "exactly what is left";

    ByteReader s(kBytes);
    s.skip(8);
    EXPECT_TRUE(s.bytes(3).empty());
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.pos(), 8u);
    EXPECT_TRUE(s.bytes(0).empty());
    EXPECT_FALSE(s.ok()) << "still failed";
}

TEST(ByteReader, HugeCountDoesNotWrap) {
    ByteReader r(kBytes);
    r.be8();
    r.skip(static_cast<std::size_t>(-1));
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(ByteReader(kBytes).bytes(static_cast<std::size_t>(-1)).empty());
}

struct BitCase {
    const char* name;
    std::size_t size;
    std::function<u64(BitReader&)> run;
    u64 value;
    bool ok;
    std::size_t bitPos;
};

const BitCase kBitCases[] = {
    {"one bit", 1, [](BitReader& r) { return r.read(1); }, 0, true, 1},
    {"first nibble", 1, [](BitReader& r) { return r.read(4); }, 0x0, true, 4},
    {"across a byte boundary", 2,
     [](BitReader& r) {
         r.skip(4);
         return r.read(8);
     },
     0x12, true, 12},
    {"odd widths across three bytes", 3,
     [](BitReader& r) {
         r.read(7);          // 0000000
         return r.read(13);  // 1 0010 0011 0100
     },
     0x1234, true, 20},
    {"32 bits unaligned", 5,
     [](BitReader& r) {
         r.skip(3);
         return r.read(32);
     },
     (0x0123456789ull >> 5) & 0xFFFFFFFFull, true, 35},
    {"64 bits exact", 8, [](BitReader& r) { return r.read64(64); }, 0x0123456789ABCDEFull, true, 64},
    {"64 bits unaligned", 9,
     [](BitReader& r) {
         r.skip(4);
         return r.read64(64);
     },
     0x123456789ABCDEFFull, true, 68},
    {"64 bits one short", 8,
     [](BitReader& r) {
         r.skip(1);
         return r.read64(64);
     },
     0, false, 1},
    {"exact end then one more", 1,
     [](BitReader& r) {
         r.read(8);
         return r.read(1);
     },
     0, false, 8},
    {"sticky after a short read", 2,
     [](BitReader& r) {
         r.read(12);
         r.read(5);
         return r.read(1);
     },
     0, false, 12},
    {"wider than 32 refused", 8, [](BitReader& r) { return r.read(33); }, 0, false, 0},
    {"wider than 64 refused", 10, [](BitReader& r) { return r.read64(65); }, 0, false, 0},
    {"align moves to the next byte", 3,
     [](BitReader& r) {
         r.read(3);
         r.byteAlign();
         return r.read(8);
     },
     0x23, true, 16},
    {"align on a boundary stays", 3,
     [](BitReader& r) {
         r.read(8);
         r.byteAlign();
         return r.read(8);
     },
     0x23, true, 16},
    {"skip past the end does not move", 2,
     [](BitReader& r) {
         r.read(3);
         r.skip(14);
         return r.read(1);
     },
     0, false, 3},
    {"zero-width read", 0, [](BitReader& r) { return r.read(0); }, 0, true, 0},
    {"flag", 1,
     [](BitReader& r) {
         r.skip(7);
         return r.flag();
     },
     1, true, 8},
};

TEST(BitReader, Cases) {
    for (const BitCase& c : kBitCases) {
        SCOPED_TRACE(c.name);
        BitReader r{std::span(kBytes).first(c.size)};
        EXPECT_EQ(c.run(r), c.value);
        EXPECT_EQ(r.ok(), c.ok);
        EXPECT_EQ(r.bitPos(), c.bitPos);
        EXPECT_EQ(r.bitsLeft(), c.ok ? c.size * 8 - c.bitPos : 0u);
    }
}

}  // namespace
