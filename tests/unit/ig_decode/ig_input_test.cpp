// IG PES input: units found in pieces of any size, segments joined across
// packets, the ring's wrap to offset 1 and the refusals of bad input.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rigs/ig_parse_task_end.h"
#include "ig_pes.h"
#include "ig_rig.h"

namespace {

using igpes::Bytes;

// What one queue message announced, with its data copied out. The copy stays valid after the
// message is released and the ring space is written again.
struct Unit {
    u32 pts = 0;
    u32 dts = 0;
    u8 flags = 0;
    u8 reassembled = 0;
    Bytes bytes;
    bool operator==(const Unit& o) const {
        return pts == o.pts && dts == o.dts && flags == o.flags && reassembled == o.reassembled &&
               bytes == o.bytes;
    }
};

// A running 1-plane decoder whose base parse task has ended, so that the
// test takes the units off the queue in its place.
class IgInput : public ::testing::Test {
protected:
    void SetUp() override {
        info_ = rig_.make();
        ASSERT_NE(info_, nullptr);
        parser_ = info_->parsers[0];
        // Ended before the decoder runs and before any data arrives; otherwise the task could take
        // units off the queue that take() is meant to return.
        IgEndParseTask(info_, parser_);
        ASSERT_EQ(IGRun(info_, false), IG_STATUS_OK);
    }


    u32 feed(const Bytes& bytes) {
        return IGAddData(info_, bytes.data(), static_cast<u32>(bytes.size()), false);
    }

    // Takes every queued unit and reads past it, as the parse task does.
    std::vector<Unit> take() {
        std::vector<Unit> units;
        // Does not wait, so the loop ends at the first empty queue. This works because the tests
        // expect units to be queued by the time IGAddData() returns.
        while (u8* raw = parser_->queue->ReceiveMsg(OS_NO_WAIT)) {
            const auto* m = reinterpret_cast<const IGParseMessage*>(raw);
            // The copy and both offsets are taken before ReleaseMsg(), as the message must not be
            // read after that.
            units.push_back(
                Unit{m->pts, m->dts, m->ptsDtsFlags, m->reassembled, Bytes(m->data, m->data + m->count)});
            lastOffset_ = static_cast<u32>(m->data - parser_->ring);
            // Moves the read position past this unit, so the ring space it used counts as free for
            // the data that follows.
            parser_->readOffset = static_cast<u32>(m->data + m->count - parser_->ring);
            parser_->queue->ReleaseMsg(raw);
        }
        return units;
    }

    IgRig rig_;
    LogCapture log_;
    tag_IGInfo* info_ = nullptr;
    tag_IGPARSE* parser_ = nullptr;
    u32 lastOffset_ = 0;
};

// An input and the units it must give, in order, so that different ways of feeding it can be held
// to the same result.
struct Stream {
    Bytes bytes;
    std::vector<Unit> units;
};

// A bounded packet of whole segments, an object over three packets and a
// composition over two.
Stream SmallStream() {
    using namespace igpes;
    Stream s;
    Bytes set = Segment(0x14, {0, 0, 1, 0x80, 0x80, 0x80, 0xFF});
    Append(set, Segment(0x80, {}));
    // Both times are present here, which gives flags 3 in the expected unit; the packets with only
    // a PTS give 2.
    Header timed;
    timed.pts = 0x12345678;
    timed.dts = 0x12340000;
    Append(s.bytes, {0xAA, 0x00, 0x00});  // junk before the first start code
    Append(s.bytes, Packet(set, timed));
    // The two segments arrive as one unit because the packet is bounded: its payload is passed on
    // as it is, not reassembled.
    s.units.push_back(Unit{0x12345678, 0x12340000, 3, 0, set});

    Header first;
    first.pts = 0x2000;
    first.unbounded = true;
    // Every packet carries a PTS: a header without header data is refused.
    Header middle;
    middle.pts = 0x2000;
    middle.unbounded = true;
    // The object start takes 14 bytes and a continuation 7, so each part is cut to make its
    // unbounded packet exactly full. The rest goes into a bounded third packet.
    const u32 part1 = UnboundedPayload(first) - 14;
    const u32 part2 = UnboundedPayload(middle) - 7;
    const u32 part3 = 0x1234;
    const Bytes code = Pattern(part1 + part2 + part3, 3);
    // The declared length covers all three parts of the code plus the 4 bytes of width and height.
    const Bytes objectStart = ObjectStart(7, 0x80, part1 + part2 + part3 + 4, 640, 480);
    Bytes p1 = objectStart;
    p1.insert(p1.end(), code.begin(), code.begin() + part1);
    Append(s.bytes, Packet(p1, first));
    Bytes p2 = ObjectContinuation(7, 0x00);
    p2.insert(p2.end(), code.begin() + part1, code.begin() + part1 + part2);
    Append(s.bytes, Packet(p2, middle));
    Bytes p3 = ObjectContinuation(7, 0x40);
    p3.insert(p3.end(), code.begin() + part1 + part2, code.end());
    Append(s.bytes, Packet(p3, Header{0x3000}));
    // The joined unit is the start of the object followed by the code alone, without the 7 bytes
    // of each continuation. It keeps the first packet's PTS, 0x2000, not the last one's 0x3000.
    Bytes object = objectStart;
    Append(object, code);
    s.units.push_back(Unit{0x2000, 0, 2, 1, object});

    Header ics;
    ics.pts = 0x4000;
    ics.unbounded = true;
    // The composition start takes 15 bytes; the remaining space is filled, and the last 100 bytes
    // of the body are left for the second packet.
    const u32 icsPart1 = UnboundedPayload(ics) - 15;
    const Bytes body = Pattern(icsPart1 + 100, 9);
    const Bytes icsStart = CompositionStart(0x80, static_cast<u32>(body.size()));
    Bytes c1 = icsStart;
    c1.insert(c1.end(), body.begin(), body.begin() + icsPart1);
    Append(s.bytes, Packet(c1, ics));
    Bytes c2 = CompositionContinuation(0x40);
    c2.insert(c2.end(), body.begin() + icsPart1, body.end());
    Append(s.bytes, Packet(c2, Header{0x4000}));
    Bytes composition = icsStart;
    Append(composition, body);
    s.units.push_back(Unit{0x4000, 0, 2, 1, composition});
    return s;
}

TEST_F(IgInput, PiecesSplitAnywhereGiveTheUnitsOfTheWholeStream) {
    const Stream s = SmallStream();
    // Fed in one piece first, so that a failure here points to the stream itself and not to the
    // splitting.
    ASSERT_EQ(feed(s.bytes), IG_STATUS_OK) << log_.text();
    ASSERT_EQ(take(), s.units);

    const u32 firstPacket = 3 + 9 + 10 + 10;
    const std::vector<std::vector<u32>> splits = {
        {1, 2, 3, 4, 5, 6},                                   // junk and the start code byte by byte
        {4, 8, 12, 16},                                       // inside the start code and the PES header
        {firstPacket - 1, firstPacket + 1, firstPacket + 9},  // around the second start code
        {firstPacket + 9 + 3, firstPacket + 9 + 10, firstPacket + 9 + 14},  // inside the look-ahead
        {0x10005, 0x10010, 0x10020, 0x10030},  // the second and third object packets
        {static_cast<u32>(s.bytes.size()) - 120,
         static_cast<u32>(s.bytes.size()) - 100},  // composition's end
    };
    // Each list holds offsets into the stream and must be rising, because a piece is at - from
    // bytes long and unsigned. {4, 8, 12, 16} gives four pieces of 4 bytes and then the rest. The
    // decoder is not reset between lists.
    for (const auto& points : splits) {
        SCOPED_TRACE(::testing::PrintToString(points));
        u32 from = 0;
        for (u32 at : points) {
            ASSERT_EQ(IGAddData(info_, s.bytes.data() + from, at - from, false), IG_STATUS_OK);
            from = at;
        }
        ASSERT_EQ(IGAddData(info_, s.bytes.data() + from, static_cast<u32>(s.bytes.size()) - from, false),
                  IG_STATUS_OK);
        EXPECT_EQ(take(), s.units);
    }
}

TEST_F(IgInput, RingWrapsToOffsetOne) {
    const Bytes packet = igpes::Packet(igpes::Pattern(300, 1), igpes::Header{0x100});
    // Equal offsets make the ring empty with 100 bytes left before its end. The 300-byte payload
    // does not fit there and has to stay in one piece, so it goes to the front.
    parser_->input.writeOffset = kIgRingBytes - 100;
    parser_->readOffset = kIgRingBytes - 100;
    ASSERT_EQ(feed(packet), IG_STATUS_OK);
    const auto units = take();
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(lastOffset_, 1u);
    EXPECT_EQ(units[0].bytes, igpes::Pattern(300, 1));
}

TEST_F(IgInput, BadInputIsRefusedAndTheViewResynchronises) {
    using namespace igpes;
    struct Row {
        const char* name;
        Bytes bytes;
        const char* logged;
    };
    Header zeroLength;
    zeroLength.headerDataLength = 0;
    Header unaligned;
    unaligned.pts = 0x100;
    unaligned.aligned = false;
    Header unbounded;
    unbounded.pts = 0x100;
    unbounded.unbounded = true;
    Bytes continuation = ObjectContinuation(1, 0x40);
    // Padded to the full payload of an unbounded packet, so the row fails for the missing first
    // part and not for a short packet. The next two rows are padded likewise.
    continuation.resize(UnboundedPayload(unbounded), 0);
    Bytes huge = ObjectStart(1, 0x80, 0xFFFFFF, 4000, 4000);
    huge.resize(UnboundedPayload(unbounded), 0);
    Bytes wrongType = Segment(0x16, Bytes(20, 0));
    wrongType.resize(UnboundedPayload(unbounded), 0);
    const Row rows[] = {
        {"header data length 0", Packet({0x80, 0, 0}, zeroLength),
         "IGAssemblePesHeader(): Exited Assemble PES header incorrectly"},
        {"not aligned", Packet({0x80, 0, 0}, unaligned), "IGReadPESHeader(): IG Segment not aligned"},
        {"continuation without its first part", Packet(continuation, unbounded),
         "continuation without its first part"},
        {"object larger than the ring", Packet(huge, unbounded), "does not fit the parse buffer"},
        {"neither object nor composition", Packet(wrongType, unbounded),
         "the data must be a Object Definition Segment"},
    };
    const Stream good = SmallStream();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(feed(row.bytes), IG_STATUS_FAILURE);
        // The log is not cleared between rows, so every row needs a text that no earlier row could
        // have logged.
        EXPECT_TRUE(log_.contains(row.logged)) << log_.text();
        EXPECT_TRUE(take().empty());
        // The same decoder must then take a whole good stream, which shows that nothing of the
        // refused packet is left in its state.
        ASSERT_EQ(feed(good.bytes), IG_STATUS_OK);
        EXPECT_EQ(take(), good.units);
    }
    EXPECT_TRUE(log_.contains("IGAddData(): Error in pes header"));
    EXPECT_TRUE(log_.contains("IGAddData(): IG error adddata"));
}

TEST_F(IgInput, DataOnlyWhileRunningAndForItsViews) {
    const Stream s = SmallStream();
    // The decoder has one plane, so data marked as dependent has no view to go to.
    EXPECT_EQ(IGAddData(info_, s.bytes.data(), 10, true), IG_STATUS_FAILURE);
    EXPECT_TRUE(log_.contains("IGAddData: Cannot add dependent data while in 1-plane mode"));
    EXPECT_EQ(IGAddData(nullptr, s.bytes.data(), 10, false), IG_STATUS_INVALID_HANDLE);
    // An empty piece is accepted while running. It comes before the stop below, after which the
    // call is refused.
    EXPECT_EQ(IGAddData(info_, s.bytes.data(), 0, false), IG_STATUS_OK);
    ASSERT_EQ(IGStop(info_), IG_STATUS_OK);
    EXPECT_EQ(feed(s.bytes), IG_STATUS_NOT_RUNNING);
    EXPECT_TRUE(log_.contains("IGAddData(): IG_STATUS_NOT_RUNNING"));
    // Also covers the calls above: none of them may have queued a unit.
    EXPECT_TRUE(take().empty());
}

}  // namespace
