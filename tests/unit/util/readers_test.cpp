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
    {"le24", 3, [](ByteReader& r) { return r.le24(); }, 0x452301, true, 3},
    {"le24 one short", 2, [](ByteReader& r) { return r.le24(); }, 0, false, 0},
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
    {"peek does not move", 4,
     [](ByteReader& r) {
         r.be8();
         return r.peek();
     },
     0x23, true, 1},
    {"peek ahead", 4, [](ByteReader& r) { return r.peek(3); }, 0x67, true, 0},
    {"peek past the end gives 0 and does not fail", 4,
     [](ByteReader& r) {
         r.skip(3);
         return r.peek(1);
     },
     0, true, 3},
    {"peek at the end", 2,
     [](ByteReader& r) {
         r.skip(2);
         return r.peek();
     },
     0, true, 2},
    {"peek after a failure gives 0", 4,
     [](ByteReader& r) {
         r.be64();
         return r.peek();
     },
     0, false, 0},
    {"peek with a huge distance", 4, [](ByteReader& r) { return r.peek(static_cast<std::size_t>(-1)); }, 0,
     true, 0},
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

TEST(ByteReader, RestViewsWhatIsLeftWithoutMoving) {
    ByteReader r(kBytes);
    r.skip(7);
    const auto rest = r.rest();
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest.data(), kBytes.data() + 7);
    EXPECT_EQ(r.pos(), 7u);
    r.skip(3);
    EXPECT_TRUE(r.rest().empty());
    EXPECT_TRUE(r.ok()) << "an empty rest at the end is no failure";
    r.be8();
    EXPECT_TRUE(r.rest().empty());
    EXPECT_FALSE(r.ok());

    ByteReader failed(kBytes);
    failed.be64();
    failed.be32();  // 2 left: fails
    EXPECT_TRUE(failed.rest().empty()) << "the bytes left are not handed out after a failure";
}

// A part is a reader of its own: bounded by its length, failing on its own,
// leaving the reader it was cut from where it was; one that does not lie
// whole inside (or is cut from a failed reader) fails at once.
TEST(ByteReader, SubReadsAPartOrFailsWhole) {
    struct Case {
        const char* name;
        std::size_t offset, length;
        bool ok;
        u32 first16;  // its first be16, 0 when it has none
    };
    for (const Case c : {Case{"inside", 2, 4, true, 0x4567}, Case{"up to the end", 8, 2, true, 0xFEDC},
                         Case{"empty at the end", 10, 0, true, 0}, Case{"one past the end", 9, 2, false, 0},
                         Case{"offset past the end", 11, 0, false, 0},
                         Case{"length that would wrap", 2, static_cast<std::size_t>(-1), false, 0}}) {
        SCOPED_TRACE(c.name);
        ByteReader whole(kBytes);
        whole.skip(5);
        ByteReader part = whole.sub(c.offset, c.length);
        EXPECT_EQ(part.ok(), c.ok);
        EXPECT_EQ(part.size(), c.ok ? c.length : 0u);
        EXPECT_EQ(part.be16(), c.first16);
        EXPECT_EQ(whole.pos(), 5u) << "the reader cut from stays";
        EXPECT_TRUE(whole.ok()) << "a part's failure is its own";
    }
    ByteReader part = ByteReader(kBytes).sub(2, 4);
    EXPECT_EQ(part.be32(), 0x456789ABu);
    EXPECT_EQ(part.be8(), 0) << "bounded by its length, not by the bytes behind it";
    EXPECT_FALSE(part.ok());

    ByteReader failed(kBytes);
    failed.skip(11);
    EXPECT_FALSE(failed.sub(0, 1).ok()) << "a part of a failed reader fails";
}

TEST(ByteReader, FieldsAtAPlaceOfARecord) {
    EXPECT_EQ(Be16At(kBytes, 0), 0x0123);
    EXPECT_EQ(Be16At(kBytes, 8), 0xFEDC);
    EXPECT_EQ(Be16At(kBytes, 9), 0) << "one byte short";
    EXPECT_EQ(Be32At(kBytes, 4), 0x89ABCDEFu);
    EXPECT_EQ(Be32At(kBytes, 7), 0u);
    EXPECT_EQ(Be32At(std::span(kBytes).first(3), 0), 0u);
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
    // kBytes begins 0000000 1 0010001: seven zeros, the marker, seven more bits.
    {"ue over the header bytes", 2, [](BitReader& r) { return r.ue(); }, 144, true, 15},
    {"ue whose tail is cut short", 1, [](BitReader& r) { return r.ue(); }, 0, false, 8},
    {"ue after a failure", 2,
     [](BitReader& r) {
         r.read(17);
         return r.ue();
     },
     0, false, 0},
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

// A reader over the bits given as '0' and '1', padded with zeros to whole bytes.
std::vector<u8> Bits(const std::string& bits) {
    std::vector<u8> out((bits.size() + 7) / 8);
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1') out[i / 8] = static_cast<u8>(out[i / 8] | 0x80 >> i % 8);
    return out;
}

struct GolombCase {
    std::string bits;  // one code, and the reader's whole input when it ends on a byte
    bool sign;         // se() rather than ue()
    i64 value;
    bool ok;
};

const std::string k31Zeros(31, '0');

const GolombCase kGolombCases[] = {
    {"1", false, 0, true},
    {"010", false, 1, true},
    {"011", false, 2, true},
    {"00100", false, 3, true},
    {"0001000", false, 7, true},
    {"000010001", false, 16, true},
    {k31Zeros + "1" + std::string(31, '1'), false, 0xFFFFFFFEll, true},
    {k31Zeros + "1" + std::string(31, '0'), false, 0x7FFFFFFFll, true},
    {"1", true, 0, true},
    {"010", true, 1, true},
    {"011", true, -1, true},
    {"00100", true, 2, true},
    {"00101", true, -2, true},
    {k31Zeros + "1" + std::string(30, '1') + "0", true, 0x7FFFFFFF, true},
    {k31Zeros + "1" + std::string(31, '1'), true, -0x7FFFFFFF, true},
    // Longer than 32 bits: fails, however many bits follow.
    {std::string(32, '0') + "1" + std::string(31, '0'), false, 0, false},
    {std::string(32, '0') + "1" + std::string(31, '0'), true, 0, false},
    {"00000000", false, 0, false},          // no marker before the end
    {"00000001", false, 0, false},          // marker, tail missing
    {"0000000000000001", false, 0, false},  // marker on the last bit, tail missing
    {"", false, 0, false},
};

TEST(BitReader, ExpGolombCodes) {
    for (const GolombCase& c : kGolombCases) {
        SCOPED_TRACE((c.sign ? "se " : "ue ") + c.bits);
        const std::vector<u8> bytes = Bits(c.bits);
        BitReader r(bytes);
        const i64 got = c.sign ? i64{r.se()} : i64{r.ue()};
        EXPECT_EQ(got, c.value);
        EXPECT_EQ(r.ok(), c.ok);
        EXPECT_EQ(r.bitsLeft(), c.ok ? bytes.size() * 8 - c.bits.size() : 0u);
    }
}

TEST(BitReader, ExpGolombFailureSticks) {
    // A code too long, then a valid one: the second yields 0 as well.
    const std::vector<u8> bytes = Bits(std::string(33, '0') + "1" + std::string(32, '0') + "010");
    BitReader r(bytes);
    r.ue();
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.ue(), 0u);
    EXPECT_EQ(r.se(), 0);
    EXPECT_FALSE(r.ok());
}

}  // namespace
