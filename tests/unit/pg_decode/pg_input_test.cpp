// PES input: units from pieces of any size, refused input with its resync,
// and the ring's wrap to offset 1.
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "pg_input_fixture.h"

namespace {

using namespace pes;

// Where the stream's landmarks are, for split points that land inside them.
struct Split {
    const char* name;
    std::vector<u32> points;  // ascending offsets where a new call starts
};

// Gives from, from + step and so on, always below `to`: Every(4093, 4093, size) starts with 4093
// and 8186. The result is empty when `from` is not below `to`, and `step` must not be 0, or the
// loop would not end.
std::vector<u32> Every(u32 step, u32 from, u32 to) {
    std::vector<u32> p;
    for (u32 at = from; at < to; at += step) p.push_back(at);
    return p;
}

TEST_F(PgInput, SplitAnywhereGivesTheUnitsOfTheWholeStream) {
    const PgStream stream = SmallStream();
    const u32 size = static_cast<u32>(stream.bytes.size());
    const u32 firstStart = 3;                                        // 00 00 01 BD of the first packet
    const u32 secondStart = firstStart + 9 + 10 + 11 + 14 + 10 + 3;  // after the display set
    const u32 objectStart = secondStart + 9 + 2 + 3;
    const Split splits[] = {
        {"whole", {}},
        {"inside the first start code", {firstStart + 1, firstStart + 2, firstStart + 3}},
        {"start code after one and after three bytes", {secondStart + 1, objectStart + 3}},
        {"header over three calls", {firstStart + 5, firstStart + 8, firstStart + 12}},
        {"inside the object header", {objectStart + 14 + 3, objectStart + 14 + 10}},
        {"byte by byte through two packets", Every(1, 1, objectStart + 40)},
        {"every 4093 bytes", Every(4093, 4093, size)},
    };
    // Every split runs on the same decoder without a restart, so each pass also checks that the
    // one before left the input ready for a stream that begins with junk.
    for (const Split& split : splits) {
        SCOPED_TRACE(split.name);
        u32 at = 0;
        std::vector<u32> ends = split.points;
        // The end of the stream closes the last piece; a split without points therefore becomes a
        // single call with everything.
        ends.push_back(size);
        for (u32 end : ends) {
            ASSERT_EQ(PGAddData(pg_, stream.bytes.data() + at, end - at, 0), PG_STATUS_OK);
            at = end;
        }
        // Taking the units also empties the queue for the next split.
        EXPECT_EQ(TakeUnits(parser_), stream.units);
    }
    EXPECT_FALSE(log_.contains("PGAddData:")) << log_.text();
}

// A refused piece of input followed by a good packet, in one call or two.
struct Refusal {
    const char* name;
    Bytes bad;
    // False appends the good packet to the bad bytes, so the input has to find the next start code
    // within the same call; true hands it over in a call of its own.
    bool goodInNextCall;
    // Result of the call that carries the bad bytes. Refused input can still give PG_STATUS_OK, so
    // the log text is what shows the refusal.
    u32 result;
    const char* logged;
};

TEST_F(PgInput, RefusedInputIsLoggedAndTheInputResynchronises) {
    Header noStamps;
    // One stuffing byte keeps the header data length above 0; otherwise the packet would be
    // refused for the reason of the first row.
    noStamps.stuffing = 1;
    Header tooLong;
    // The packet claims 4 bytes after its length field, but the header needs 6: 3 fixed bytes and
    // 3 of stuffing.
    tooLong.lengthOverride = 4;
    tooLong.stuffing = 3;
    Header noHeaderData;  // header data length 0
    // 0x20000 bytes do not fit one PES packet, so the object stays open after this fragment, which
    // the row with two first fragments relies on.
    const Bytes first = ObjectHeader(1, 0x80, 0x20000, 40, 20);
    Bytes oversized = ObjectHeader(2, 0x80, 0xFFFFFF, 4000, 4000);
    Bytes overlong = ObjectHeader(3, 0xC0, 100, 10, 10);  // 100 declared, a full packet carried
    // Object 4 has to be open first, or the short packet after it would be refused as a fragment
    // without its first.
    Bytes shortTail = FullPacket(ObjectHeader(4, 0x80, 0x20000, 10, 10), 0);
    Append(shortTail, Packet({0x15, 0, 0}, noStamps));  // a continuation of 3 bytes
    Bytes twoFirsts = FullPacket(first, 0);
    Append(twoFirsts, FullPacket(ObjectHeader(5, 0x80, 500, 10, 10), 0));
    const Refusal rows[] = {
        {"header data length 0", Packet({0x80, 0, 0}, noHeaderData), true, PG_STATUS_FAILURE,
         "Exited Assemble PES header incorrectly"},
        {"header longer than its packet", Packet({}, tooLong), false, PG_STATUS_OK,
         "PES header longer than its packet"},
        {"palette in a full packet", FullPacket(Segment(kPgSegmentPalette, {0, 0}), 0), true, PG_STATUS_OK,
         "segment 0x14 in a full or continued packet"},
        {"fragment without its first", FullPacket(FragmentHeader(6, 0x00), 0), false, PG_STATUS_OK,
         "object fragment without its first fragment"},
        {"second first fragment", twoFirsts, false, PG_STATUS_OK,
         "first fragment of an object while one is open"},
        {"object larger than the ring", FullPacket(oversized, 0), false, PG_STATUS_OK,
         "object larger than the parse buffer"},
        {"fragment longer than its object", FullPacket(overlong, 0), false, PG_STATUS_OK,
         "unit larger than the room reserved for it"},
        {"continuation shorter than its header", shortTail, false, PG_STATUS_OK,
         "object fragment shorter than its header"},
    };
    Header timed;
    timed.pts = 0x4000;
    const Bytes set = Segment(kPgSegmentEnd, {});
    const Bytes good = Packet(set, timed);
    for (const Refusal& row : rows) {
        SCOPED_TRACE(row.name);
        log_.clear();
        // A time other than 0 makes the reset visible: the check below expects it back at 0.
        ASSERT_EQ(PGUpdateTimeStamp(pg_, 0x1000, 0), PG_STATUS_OK);
        // Taken before the bad bytes go in, since a refusal has to move the write position back to
        // here.
        const u32 writeBefore = parser_->input.writeOffset;
        Bytes call = row.bad;
        if (!row.goodInNextCall) Append(call, good);
        EXPECT_EQ(feed(call), row.result);
        EXPECT_TRUE(log_.contains(row.logged)) << log_.text();
        EXPECT_EQ(pg_->currentTime, 0u) << "the reset forgets the time until the next time stamp";
        if (row.goodInNextCall) {
            EXPECT_EQ(feed(good), PG_STATUS_OK);
        }
        const std::vector<Unit> units = TakeUnits(parser_);
        ASSERT_EQ(units.size(), 1u);
        // Flags 2 stand for a PTS without a DTS; a packet with both gives 3.
        EXPECT_EQ(units[0], (Unit{0x4000, 0, 2, 0, 0, set}));
        EXPECT_EQ(units[0].offset, writeBefore) << "nothing of the refused input stays in the ring";
    }
}

// The write position moves on by the 1000 payload bytes, while room is asked for 1008 (the
// payload, 3 fixed header bytes and 5 of PTS). At 3001 the unit still fits, ending at 4009; at
// 4001 it would end at 5009. Taking the units after each feed lets the wrap go ahead without a
// wait.
TEST_F(PgInput, UnitsThatDoNotFitBeforeTheEndStartAtOffsetOne) {
    parser_->parseBufferSize = 4096;
    Header h;
    h.pts = 0x100;
    const Bytes payload(1000, 0x5A);
    const Bytes packet = Packet(payload, h);
    std::vector<u32> offsets;
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(feed(packet), PG_STATUS_OK);
        for (const Unit& u : TakeUnits(parser_)) {
            EXPECT_EQ(u.bytes, payload);
            offsets.push_back(u.offset);
        }
    }
    // Each unit reserves its PES packet length (1008); the fifth does not fit
    // before 4096, so it goes to 1 once the parser has read everything.
    EXPECT_EQ(offsets, (std::vector<u32>{1, 1001, 2001, 3001, 1, 1001}));
}

// Three inputs that must queue nothing: data for view 1 while running with one plane, a call of
// length 0, which is accepted, and data for a stopped decoder. The second PGRun shows that the
// packet refused while stopped does not turn up later, and leaves the decoder running for
// TearDown.
TEST_F(PgInput, DependentDataAndStoppedDecoderAreRefused) {
    const Bytes packet = Packet(Segment(kPgSegmentEnd, {}), Header{0x10, -1, 0, -1});
    EXPECT_EQ(PGAddData(pg_, packet.data(), static_cast<u32>(packet.size()), 1), PG_STATUS_FAILURE);
    EXPECT_TRUE(log_.contains("PGAddData: Cannot add dependent data while in 1-plane mode"));
    EXPECT_EQ(PGAddData(pg_, packet.data(), 0, 0), PG_STATUS_OK);
    EXPECT_TRUE(TakeUnits(parser_).empty());
    ASSERT_EQ(PGStop(pg_), PG_STATUS_OK);
    EXPECT_EQ(feed(packet), PG_STATUS_NOT_RUNNING);
    ASSERT_EQ(PGRun(pg_, 0), PG_STATUS_OK);
    EXPECT_TRUE(TakeUnits(parser_).empty());
}

}  // namespace
