// A running decoder whose base parse task has ended, so that the test takes
// the units off the queue in its place; and a small PG stream of three PES
// packets: a display set, a packet without time stamps and an object in
// three fragments.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "pg_rig.h"

class PgInput : public ::testing::Test {
protected:
    void SetUp() override {
        env_.set("pg_sw", "");
        ASSERT_EQ(rig_.create(&pg_), PG_STATUS_OK);
        parser_ = pg_->parsers[0];
        EndParseTask(parser_);
        ASSERT_EQ(PGRun(pg_, 0), PG_STATUS_OK);
    }
    void TearDown() override {
        EXPECT_EQ(PGStop(pg_), PG_STATUS_OK);
        EXPECT_EQ(PGDelete(pg_), PG_STATUS_OK);
    }
    u32 feed(const pes::Bytes& bytes) {
        return PGAddData(pg_, bytes.data(), static_cast<u32>(bytes.size()), 0);
    }

    EnvSwitches env_;
    PgRig rig_;
    LogCapture log_;
    tag_PGInfo* pg_ = nullptr;
    tag_PGPARSE* parser_ = nullptr;
};

struct PgStream {
    pes::Bytes bytes;
    std::vector<Unit> units;  // what the parser should receive
};

inline PgStream SmallStream() {
    using namespace pes;
    PgStream s;
    Bytes set;
    Append(set, Segment(kPgSegmentComposition, {0x07, 0x80, 0x04, 0x38, 0x10, 0, 1, 0x80, 0, 0, 0}));
    Append(set, Segment(kPgSegmentPalette, {0, 0, 1, 0x80, 0x80, 0x80, 0xFF}));
    Append(set, Segment(kPgSegmentEnd, {}));
    Header timed;
    timed.pts = 0x12345678;
    timed.dts = 0x12340000;
    Append(s.bytes, {0xAA, 0x00, 0x00});  // junk before the first start code
    Append(s.bytes, Packet(set, timed));
    s.units.push_back(Unit{0x12345678, 0x12340000, 3, 0, 0, set});

    Header untimed;
    untimed.stuffing = 2;
    const Bytes end = Segment(kPgSegmentEnd, {});
    Append(s.bytes, Packet(end, untimed));
    s.units.push_back(Unit{0, 0, 0, 0, 0, end});

    // 0x22000 bytes of code in three packets: full, full, then the rest.
    const u32 code = 0x22000;
    const u32 dataLength = code + 4;
    Bytes object = ObjectHeader(7, 0x80, dataLength, 640, 480);
    pes::Bytes codeBytes(code);
    for (u32 i = 0; i < code; ++i) codeBytes[i] = static_cast<u8>(i * 7 + 3);
    const u32 firstPart = 0xFFFF - 3 - 5 - kPgObjectHeaderBytes;
    const u32 secondPart = 0xFFFF - 3 - 1 - kPgFragmentHeaderBytes;
    Bytes first = object;
    first.insert(first.end(), codeBytes.begin(), codeBytes.begin() + firstPart);
    Append(s.bytes, FullPacket(first, 0, 0x2000));
    Bytes second = FragmentHeader(7, 0x00);
    second.insert(second.end(), codeBytes.begin() + firstPart, codeBytes.begin() + firstPart + secondPart);
    Append(s.bytes, FullPacket(second, 0));
    Bytes last = FragmentHeader(7, 0x40);
    last.insert(last.end(), codeBytes.begin() + firstPart + secondPart, codeBytes.end());
    Header lastHeader;
    lastHeader.pts = 0x2000;
    Append(s.bytes, Packet(last, lastHeader));
    Bytes joined = object;
    Append(joined, codeBytes);
    s.units.push_back(Unit{0x2000, 0, 2, 1, 0, joined});
    return s;
}
