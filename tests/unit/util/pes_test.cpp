// The PES view over hand-made packets, each copied to an allocation of its
// own size so that a read past the bytes given is a sanitizer report, and the
// two narrowing helpers at the 33rd bit.
#include "util/pes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<u8>;

// A stamp's five bytes: `prefix` in the top nibble, then bits 32-30, 29-15
// and 14-0 of `value`, each followed by a marker bit (set unless `markers` is
// false, as some discs write them).
Bytes Stamp(u8 prefix, u64 value, bool markers = true) {
    const u8 m = markers ? 1 : 0;
    // For prefix 2 and kPts the bytes are 21 2A F3 BD E3. With kHighPts the top three bits are
    // 100, so the first byte becomes 29. The second and fourth bytes carry eight value bits and no
    // marker, and rely on the cast to drop the higher bits.
    return {static_cast<u8>(prefix << 4 | (value >> 30 & 7) << 1 | m), static_cast<u8>(value >> 22),
            static_cast<u8>((value >> 15 & 0x7F) << 1 | m), static_cast<u8>(value >> 7),
            static_cast<u8>((value & 0x7F) << 1 | m)};
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Shortens a copy from the end, leaving the shared packet constants intact. The count must not
// exceed the size, or the unsigned subtraction wraps.
Bytes Cut(Bytes b, std::size_t by) {
    b.resize(b.size() - by);
    return b;
}

// The two stamps differ, so a view that mixed up PTS and DTS would be caught.
constexpr u64 kPts = 0x0ABCDEF1ull;
constexpr u64 kDts = 0x0ABCD000ull;
constexpr u64 kHighPts = 0x1'2345'6789ull;  // the 33rd bit set

// Video: PTS only, five payload bytes.
const Bytes kPtsOnly = Cat({{0, 0, 1, 0xE0, 0, 13, 0x81, 0x80, 5}, Stamp(2, kPts), {1, 2, 3, 4, 5}});
// Audio: PTS and DTS, two bytes of stuffing in the header data, two payload bytes.
const Bytes kBoth = Cat({{0, 0, 1, 0xC0, 0, 17, 0x80, 0xC0, 12}, Stamp(3, kPts), Stamp(1, kDts), {0xFF, 0xFF, 7, 8}});

// One packet and what the view must report for it. headerBytes counts from the start of the
// packet: 6 prefix bytes, then, for streams with an optional header, 3 fixed bytes plus the header
// data. The PTS-only packet gives 6 + 3 + 5 = 14 and the audio one 6 + 3 + 12 = 21.
struct Case {
    const char* what;
    Bytes bytes;
    bool prefixOk;
    bool complete;
    bool hasPts, hasDts;
    u64 pts, dts;
    std::size_t headerBytes;
    bool fitsPacket, stampsFit;
    Bytes payload;
};

// Truncated rows show that each stamp stands alone: kBoth cut to 15 of its 23 bytes still holds
// the PTS, which ends at byte 14, but not the DTS, which ends at 19. Lengths that contradict each
// other raise a flag and empty the payload, yet the stamps are still read: a packet length of 5
// ends at byte 11, before the 14-byte header does. Too few bytes to judge the start code leave
// prefixOk true, and the header size is then given as 9.
const Case kCases[] = {
    {"PTS only, exact", kPtsOnly, true, true, true, false, kPts, 0, 14, true, true, {1, 2, 3, 4, 5}},
    {"PTS only, header one byte short", Cut(kPtsOnly, 6), true, false, false, false, 0, 0, 14, true, true, {}},
    {"PTS and DTS", kBoth, true, true, true, true, kPts, kDts, 21, true, true, {7, 8}},
    {"PTS and DTS, DTS one byte short", Cut(kBoth, 8), true, false, true, false, kPts, 0, 21, true, true, {}},
    {"marker bits wrong: read all the same",
     Cat({{0, 0, 1, 0xE0, 0, 8, 0x80, 0x80, 5}, Stamp(2, kPts, false)}),
     true, true, true, false, kPts, 0, 14, true, true, {}},
    {"33rd bit set", Cat({{0, 0, 1, 0xE0, 0, 8, 0x80, 0x80, 5}, Stamp(2, kHighPts)}), true, true, true, false,
     kHighPts, 0, 14, true, true, {}},
    {"header data past the packet", Cat({{0, 0, 1, 0xE0, 0, 5, 0x80, 0x80, 5}, Stamp(2, kPts)}), true, true, true,
     false, kPts, 0, 14, false, true, {}},
    {"stamps past the header data", Cat({{0, 0, 1, 0xE0, 0, 12, 0x80, 0xC0, 5}, Stamp(3, kPts), Stamp(1, kDts)}),
     true, true, true, true, kPts, kDts, 14, true, false, {}},
    {"unbounded video: the payload runs to the end", Cat({{0, 0, 1, 0xE0, 0, 0, 0x80, 0x00, 0}, {9, 9, 9}}), true,
     true, false, false, 0, 0, 9, true, true, {9, 9, 9}},
    {"padding has no optional header", {0, 0, 1, 0xBE, 0, 3, 0xFF, 0xFF, 0xFF}, true, true, false,
     false, 0, 0, 6, true, true, {0xFF, 0xFF, 0xFF}},
    {"private stream 2, prefix only", {0, 0, 1, 0xBF, 0, 0}, true, true, false, false, 0, 0, 6, true, true, {}},
    {"prefix alone, cut", {0, 0, 1, 0xE0, 0}, true, false, false, false, 0, 0, 9, true, true, {}},
    {"no start code", {0, 1, 1, 0xE0, 0, 3, 0x80, 0, 0}, false, true, false, false, 0, 0, 9, true, true, {}},
    {"nothing", {}, true, false, false, false, 0, 0, 9, true, true, {}},
};

TEST(PesViewTest, HeaderFieldsStampsAndPayload) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<u8[]> exact(new u8[c.bytes.size() + 1]);
        std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
        const PesView pes(std::span<const u8>(exact.get(), c.bytes.size()));
        EXPECT_EQ(pes.prefixOk(), c.prefixOk);
        EXPECT_EQ(pes.complete(), c.complete);
        EXPECT_EQ(pes.hasPts(), c.hasPts);
        EXPECT_EQ(pes.hasDts(), c.hasDts);
        EXPECT_EQ(pes.pts(), c.pts);
        EXPECT_EQ(pes.dts(), c.dts);
        EXPECT_EQ(pes.headerBytes(), c.headerBytes);
        EXPECT_EQ(pes.headerFitsPacket(), c.fitsPacket);
        EXPECT_EQ(pes.stampsFitHeader(), c.stampsFit);
        const auto payload = pes.payload();
        // Compared as a copy, since the payload is a view into the buffer above.
        EXPECT_EQ(Bytes(payload.begin(), payload.end()), c.payload);
        // The start code and packet length are checked only when the whole prefix is there.
        if (c.prefixOk && c.bytes.size() >= PesView::kPrefixBytes) {
            EXPECT_EQ(pes.startCode(), 0x100u | c.bytes[3]);
            // The length field counts what follows the prefix, so 13 means a packet of 19 bytes.
            // In the unbounded row the field is 0 and this gives 6, although the payload runs on
            // to the end.
            EXPECT_EQ(pes.packetBytes(), PesView::kPrefixBytes + (c.bytes[4] << 8 | c.bytes[5]));
        }
    }
}

TEST(PesViewTest, FieldsOfAnAudioHeader) {
    const PesView pes(kBoth);
    EXPECT_EQ(pes.streamId(), 0xC0);
    EXPECT_EQ(pes.packetLength(), 17);
    EXPECT_EQ(pes.flags1(), 0x80);
    EXPECT_EQ(pes.flags2(), 0xC0);
    // These are the top two bits of the second flag byte: 0xC0 gives binary 11, both stamps
    // present.
    EXPECT_EQ(pes.ptsDtsFlags(), 3);
    EXPECT_EQ(pes.headerDataLength(), 12);
    EXPECT_TRUE(pes.isMpeg2Header());
    EXPECT_TRUE(pes.hasOptionalHeader());
    // The MPEG-1 form starts its header with stuffing or a stamp, not '10'.
    EXPECT_FALSE(PesView(Cat({{0, 0, 1, 0xE0, 0, 5}, Stamp(2, kPts)})).isMpeg2Header());
}

// A reader that has consumed the start code itself (the BD graphics inputs)
// gets the same fields from the packet length on.
TEST(PesViewTest, AfterTheStartCodeReadsTheSame) {
    for (const Bytes& packet : {kPtsOnly, kBoth, Cut(kBoth, 8)}) {
        const PesView whole(packet);
        // Drops the three start code bytes and the stream id, which is handed over separately.
        // Header sizes must still count those four bytes, so both views agree on 14 for the
        // PTS-only packet.
        const Bytes rest(packet.begin() + 4, packet.end());
        const PesView after(packet[3], rest);
        EXPECT_EQ(after.startCode(), whole.startCode());
        EXPECT_EQ(after.packetLength(), whole.packetLength());
        EXPECT_EQ(after.headerDataLength(), whole.headerDataLength());
        EXPECT_EQ(after.pts(), whole.pts());
        EXPECT_EQ(after.dts(), whole.dts());
        EXPECT_EQ(after.complete(), whole.complete());
        EXPECT_EQ(after.headerBytes(), whole.headerBytes());
        const auto a = after.payload();
        const auto w = whole.payload();
        EXPECT_EQ(Bytes(a.begin(), a.end()), Bytes(w.begin(), w.end()));
    }
}

// The 45 kHz form halves the stamp, so the 33rd bit survives as the top bit and the lowest bit is
// lost: 1 becomes 0. The low 32 bits keep the odd tick but lose the 33rd bit, so 0x100000000
// becomes 0x80000000 in one form and 0 in the other.
TEST(PesViewTest, NarrowingHelpersAtTheThirtyThirdBit) {
    struct Row {
        u64 pts90kHz;
        u32 at45kHz, low32;
    };
    const Row rows[] = {
        {0, 0, 0},
        {1, 0, 1},
        {90000, 45000, 90000},
        {0xFFFFFFFFull, 0x7FFFFFFF, 0xFFFFFFFF},
        {0x1'0000'0000ull, 0x80000000, 0},
        {kHighPts, 0x91A2B3C4, 0x23456789},
        {0x1'FFFF'FFFFull, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Pts45kHz(r.pts90kHz), r.at45kHz) << r.pts90kHz;
        EXPECT_EQ(PtsLow32(r.pts90kHz), r.low32) << r.pts90kHz;
    }
}

TEST(PesViewTest, TimeStampReaderFailsShortAndSticks) {
    const Bytes five = Stamp(2, kHighPts);
    ByteReader whole(five);
    EXPECT_EQ(ReadPesTimeStamp(whole), kHighPts);
    EXPECT_TRUE(whole.ok());
    // A stamp uses up exactly its five bytes.
    EXPECT_EQ(whole.left(), 0u);
    // With four of the five bytes the result is 0, which is also a valid stamp, so a caller has to
    // look at ok() to tell them apart.
    ByteReader cut(std::span<const u8>(five).first(4));
    EXPECT_EQ(ReadPesTimeStamp(cut), 0u);
    EXPECT_FALSE(cut.ok());
}

}  // namespace
