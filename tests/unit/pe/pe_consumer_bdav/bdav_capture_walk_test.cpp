// The capture's walk over its channel's batches, apart from the consumer:
// only the payload of video PES packets is collected, bounded packets across
// batch ends, unbounded ones up to the next video PES header, and a batch
// that would pass 4 MiB is dropped with every later one.
#include <gtest/gtest.h>

#include <vector>

#include "pe/pe_consumer_bdav/pe_consumer_bdav_capture_walk.h"
#include "recorders/log_capture.h"

namespace {

using Bytes = std::vector<u8>;

// A video PES packet: its length field says `length` (0: unbounded), its
// header carries `headerData` bytes of optional fields, then the payload.
Bytes Pes(const Bytes& payload, u32 headerData = 5, bool bounded = true) {
    const u32 length = bounded ? 3 + headerData + static_cast<u32>(payload.size()) : 0;
    Bytes b = {0x00,
               0x00,
               0x01,
               0xE0,
               static_cast<u8>(length >> 8),
               static_cast<u8>(length),
               0x80,
               0x80,
               static_cast<u8>(headerData)};
    b.insert(b.end(), headerData, 0xFF);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes Counting(u8 from, size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<u8>(from + i);
    return b;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class CaptureWalk : public ::testing::Test {
protected:
    // Each batch through the walk; the bytes collected.
    Bytes Collect(const std::vector<Bytes>& batches) {
        for (const Bytes& b : batches) BdavCaptureLoad(walk, b.data(), static_cast<u32>(b.size()));
        return {buffer.begin(), buffer.begin() + walk.fill};
    }

    Bytes buffer = Bytes(kBdavCaptureBufferBytes);
    BdavCaptureWalk walk{buffer.data()};
};

TEST_F(CaptureWalk, PayloadsOfBoundedAndUnboundedPackets) {
    const Bytes a = Counting(0x10, 40), b = Counting(0x60, 30), c = Counting(0xA0, 25);
    struct Case {
        const char* what;
        std::vector<Bytes> batches;
        Bytes collected;
    };
    const Bytes two = Join({Pes(a), Pes(b)});
    const Bytes unbounded = Join({Pes(a, 5, false), Pes(b)});
    const Case cases[] = {
        {"two packets in one batch", {two}, Join({a, b})},
        {"a payload split over three batches",
         {Bytes(two.begin(), two.begin() + 20), Bytes(two.begin() + 20, two.begin() + 30),
          Bytes(two.begin() + 30, two.end())},
         Join({a, b})},
        {"a header split after its ninth byte",
         {Bytes(two.begin(), two.begin() + 11), Bytes(two.begin() + 11, two.end())},
         Join({a, b})},
        {"header data of no bytes", {Pes(c, 0)}, c},
        {"an unbounded packet up to the next header", {unbounded}, Join({a, b})},
        {"an unbounded packet across batches",
         {Bytes(unbounded.begin(), unbounded.begin() + 30), Bytes(unbounded.begin() + 30, unbounded.end())},
         Join({a, b})},
        {"bytes before the first header are dropped", {Join({Counting(0x01, 7), Pes(c)})}, c},
        {"other stream ids are not headers",
         {Join({Bytes{0x00, 0x00, 0x01, 0xC0, 0, 3, 0x80, 0, 0}, Pes(c)})},
         c},
        {"up to five trailing bytes outside a packet are dropped", {Join({Pes(c), Counting(0x01, 5)})}, c},
        {"trailing bytes after an unbounded packet are kept",
         {Join({Pes(c, 5, false), Counting(0x01, 5)})},
         Join({c, Counting(0x01, 5)})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        walk = BdavCaptureWalk{buffer.data()};
        EXPECT_EQ(Collect(k.batches), k.collected);
        EXPECT_EQ(walk.pesRemaining, 0u);
    }
}

// Lengths from the disc that do not add up move nothing outside the batch.
TEST_F(CaptureWalk, LengthsThatDoNotAddUp) {
    Bytes shortPacket = Pes(Counting(0x10, 8), 5);
    shortPacket[5] = 4;  // a length shorter than the header it counts
    EXPECT_EQ(Collect({Join({shortPacket, Pes(Counting(0x40, 4))})}), Counting(0x40, 4))
        << "the packet ends where its length says, inside its header: what follows is outside any packet";

    walk = BdavCaptureWalk{buffer.data()};
    EXPECT_EQ(Collect({Bytes{0x00, 0x00, 0x01, 0xE0, 0x00, 0x20, 0x80}}), Bytes{})
        << "a header cut before its data length is left out";

    walk = BdavCaptureWalk{buffer.data()};
    Bytes longHeader = Pes(Counting(0x10, 4), 200);
    longHeader.resize(40);
    EXPECT_EQ(Collect({longHeader, Join({Bytes(169, 0xFF), Counting(0x10, 4)})}), Counting(0x10, 4))
        << "header bytes in the next batch are skipped there";

    walk = BdavCaptureWalk{buffer.data()};
    Bytes big = Pes(Counting(0x10, 10));
    big[4] = 0xFF;
    big[5] = 0xFF;
    EXPECT_EQ(Collect({big}), Counting(0x10, 10));
    EXPECT_EQ(walk.pesRemaining, 0xFFFFu - 8 - 10) << "the rest is awaited in the next batches";
}

// Exactly 4 MiB are collected; the batch that would pass it is dropped whole,
// and so is every batch after it.
TEST_F(CaptureWalk, FourMebibytesAndNotOneBatchMore) {
    // A packet whose last 9 payload bytes come in a batch of their own.
    Bytes head = Pes(Bytes(0x8000, 0x11), 0);
    head.resize(0x8000);
    walk.fill = kBdavCaptureBufferBytes - 0x8000;
    Collect({head});
    EXPECT_EQ(walk.fill, kBdavCaptureBufferBytes - 9);
    EXPECT_EQ(walk.pesRemaining, 9u);
    Collect({Bytes(9, 0x22)});
    EXPECT_EQ(walk.fill, kBdavCaptureBufferBytes) << "a batch that fits exactly";
    EXPECT_FALSE(walk.overflow);
    {
        LogCapture log;
        Collect({Bytes{0x33}});
        EXPECT_TRUE(log.contains(">>> cPEConsumer_BDAV::VideoCaptureTask() - Buffer overflow <<<"));
    }
    EXPECT_TRUE(walk.overflow);
    walk.fill = 0;
    Collect({Pes(Counting(1, 4))});
    EXPECT_EQ(walk.fill, 0u) << "nothing after the overflow";
}

// The picture starts at the first sequence header: what comes before it is
// the tail of the section before.
TEST(CapturePicture, StartsAtTheFirstSequenceHeader) {
    struct Case {
        const char* what;
        Bytes collected;
        u32 at;
    };
    const Case cases[] = {
        {"at the start", {0x00, 0x00, 0x01, 0xB3, 0x2D, 0x01, 0xE0}, 0},
        {"behind a picture's tail", {0x00, 0x00, 0x01, 0x00, 0x11, 0x00, 0x00, 0x01, 0xB3, 0x2D}, 5},
        {"none", {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01}, 7},
        {"nothing", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes buffer = c.collected;
        buffer.resize(buffer.size() + 4, 0xB3);  // past the fill: not looked at
        BdavCaptureWalk walk{buffer.data()};
        walk.fill = static_cast<u32>(c.collected.size());
        EXPECT_EQ(BdavCapturePictureAt(walk), c.at);
    }
}

}  // namespace
