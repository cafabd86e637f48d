// The program-stream parser stepped over buffers by hand: deliveries,
// timestamps, the header skips, the error lines and recovery, and a stream
// cut at every byte parsing the same as whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorders/log_capture.h"
#include "rigs/ps_parser_driver.h"
#include "unit/demux/ps_writer.h"

namespace {

using namespace pswriter;

Bytes Whole(PsParserDriver& driver, Bytes stream) {
    driver.Feed(stream.data(), static_cast<u32>(stream.size()));
    return stream;
}

Pes SubPicture(u8 sub, u32 size, u64 pts) {
    Pes p;
    p.streamId = 0xBD;
    p.pts = pts;
    p.subStream = sub;
    p.payload = Payload(size, 0x30);
    return p;
}

// Private stream 1's sub-stream header: 3 bytes after 0x80-0x87, 6 after
// 0xA0-0xA7, none otherwise; audio and video have no sub-stream at all.
TEST(PsParser, DeliversThePayloadBehindEachPacketsHeaders) {
    struct Case {
        const char* name;
        Pes pes;
        u8 wantSub;
    };
    const Bytes payload = Payload(40);
    auto priv = [&](u8 sub, u32 headerBytes) {
        Pes p;
        p.streamId = 0xBD;
        p.pts = 0x1'2345'6789;
        p.subStream = sub;
        p.subHeader = Bytes(headerBytes, 0x01);
        p.payload = payload;
        return p;
    };
    Pes video;
    video.streamId = 0xE0;
    video.pts = 0x1'0000'1000;
    video.dts = 0x0'FFFF'F000;
    video.extraHeader = 3;
    video.payload = payload;
    Pes audio;
    audio.streamId = 0xC0;
    audio.pts = 90000;
    audio.payload = payload;
    const Case cases[] = {
        {"LPCM 0xA1 skips 6", priv(0xA1, 6), 0xA1},
        {"AC-3 0x82 skips 3", priv(0x82, 3), 0x82},
        {"DTS 0x87 skips 3", priv(0x87, 3), 0x87},
        {"sub-picture 0x20 skips none", priv(0x20, 0), 0x20},
        {"video with DTS", video, 0xFF},
        {"MPEG audio", audio, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PsParserDriver driver;
        driver.Want(c.pes.streamId, c.wantSub);
        Whole(driver, Concat({Pack2(3), SystemHeader(), Pes2(c.pes)}));
        ASSERT_EQ(driver.packets.size(), 1u);
        const ParsedPacket& got = driver.packets[0];
        EXPECT_EQ(got.bytes, payload);
        EXPECT_EQ(got.streamId, c.pes.streamId);
        EXPECT_EQ(got.subStreamId, c.wantSub);
        EXPECT_TRUE(got.ptsValid);
        EXPECT_EQ(got.pts, static_cast<u32>(*c.pes.pts)) << "low 32 bits of the 33-bit value";
        EXPECT_EQ(got.dtsValid, c.pes.dts.has_value());
        if (c.pes.dts) {
            EXPECT_EQ(got.dts, static_cast<u32>(*c.pes.dts));
        }
        EXPECT_EQ(driver.counters.errorCount, 0u);
    }
}

TEST(PsParser, RoutesBySubStreamAndSkipsTheRest) {
    PsParserDriver driver;
    driver.Want(0xBD, 0x21);
    Whole(driver, Concat({Pack2(), SystemHeader(), Pes2(SubPicture(0x20, 30, 1000)),
                          Pes2(SubPicture(0x21, 31, 2000)), Pes2(SubPicture(0x22, 32, 3000))}));
    ASSERT_EQ(driver.packets.size(), 1u);
    EXPECT_EQ(driver.packets[0].bytes.size(), 31u);
    EXPECT_EQ(driver.packets[0].pts, 2000u);
}

// After a reset packets are parsed, but none goes out before a system header.
TEST(PsParser, DeliversNothingBeforeTheFirstSystemHeader) {
    PsParserDriver driver;
    driver.Want(0xBD, 0x20);
    Whole(driver, Concat({Pack2(), Pes2(SubPicture(0x20, 10, 1)), Pack2(), SystemHeader(),
                          Pes2(SubPicture(0x20, 11, 2))}));
    ASSERT_EQ(driver.packets.size(), 1u);
    EXPECT_EQ(driver.packets[0].pts, 2u);

    driver.parser.Reset();
    driver.packets.clear();
    Whole(driver,
          Concat({Pack2(), Pes2(SubPicture(0x20, 12, 3)), SystemHeader(), Pes2(SubPicture(0x20, 13, 4))}));
    ASSERT_EQ(driver.packets.size(), 1u) << "a reset forgets the system header";
    EXPECT_EQ(driver.packets[0].pts, 4u);
}

// Bytes inside a packet skipped by its length are never searched: a start
// code hidden in them is not found.
TEST(PsParser, SkipsProgramStreamMapAndPaddingByTheirLength) {
    for (u8 id : {u8{0xBC}, u8{0xBE}}) {
        SCOPED_TRACE(static_cast<int>(id));
        const Bytes inside = Pes2(SubPicture(0x20, 8, 7));
        Bytes hidden;
        StartCode(hidden, id);
        Put16(hidden, static_cast<u32>(inside.size()));
        Put(hidden, inside);
        PsParserDriver driver;
        driver.Want(0xBD, 0x20);
        driver.Want(id, 0xFF);  // routed or not, these are skipped
        LogCapture log;
        Whole(driver, Concat({Pack2(), SystemHeader(), hidden, Pes2(SubPicture(0x20, 9, 8))}));
        ASSERT_EQ(driver.packets.size(), 1u);
        EXPECT_EQ(driver.packets[0].pts, 8u);
        EXPECT_FALSE(log.contains("Invalid"));
        EXPECT_EQ(driver.counters.errorCount, 0u);
    }
}

// Unlisted start codes are logged and passed over byte by byte; finding the
// next real one counts one resynchronisation.
TEST(PsParser, PassesOverInvalidStartCodesAndCountsTheResync) {
    for (u8 id : {u8{0xB9}, u8{0xB3}, u8{0xF0}}) {
        SCOPED_TRACE(static_cast<int>(id));
        PsParserDriver driver;
        driver.Want(0xBD, 0x20);
        LogCapture log;
        Bytes junk;
        StartCode(junk, id);
        Put(junk, {0x00, 0x00, 0x01});  // a start-code prefix cut short by the next one
        Whole(driver, Concat({Pack2(), SystemHeader(), junk, Pes2(SubPicture(0x20, 9, 8))}));
        char line[64];
        std::snprintf(line, sizeof line, "MPEG_IsStartCodeValid: Invalid (0x000001%02x)", id);
        EXPECT_TRUE(log.contains(line)) << log.text();
        ASSERT_EQ(driver.packets.size(), 1u);
        EXPECT_EQ(driver.counters.errorCount, 1u);
        EXPECT_EQ(driver.counters.lastStartCode, 0x1BDu);
    }
}

// Each syntax error is logged and ends the packet; a length that would take
// a count below zero drops the rest of the buffer and forgets the system
// header. In every case the next buffer parses again.
TEST(PsParser, LogsSyntaxErrorsAndRecoversAtTheNextBuffer) {
    struct Case {
        const char* name;
        Bytes bad;
        std::vector<const char*> lines;
        bool recovery;  // the rest of the buffer is dropped, the system header forgotten
    };
    Pes badMarker = SubPicture(0x20, 8, 1);
    badMarker.marker = 0x40;
    Pes badVideoMarker;
    badVideoMarker.payload = Payload(8);
    badVideoMarker.marker = 0xC0;
    Pes badPts;
    badPts.pts = 5;
    badPts.payload = Payload(8);
    Bytes badPtsBytes = Pes2(badPts);
    badPtsBytes[9] = 0x11;  // first PTS byte: 0001 where 0010 belongs
    Pes badPtsDts = SubPicture(0x20, 8, 5);
    badPtsDts.dts = 4;
    Bytes badPtsDtsBytes = Pes2(badPtsDts);
    badPtsDtsBytes[9] = 0x41;
    Pes longHeader = SubPicture(0x20, 4, 1);
    longHeader.headerLength = 200;
    Pes shortHeader = SubPicture(0x20, 4, 1);
    shortHeader.headerLength = 2;  // five PTS bytes announced
    Pes shortLpcm = SubPicture(0xA1, 0, 1);
    shortLpcm.subHeader = {0x01, 0x02};  // six header bytes belong here
    Pes shortPacket = SubPicture(0x20, 4, 1);
    shortPacket.packetLength = 2;  // not even the flags fit
    const Case cases[] = {
        {"pack header marker", Pack2(0, 0x04), {"PACK_HEADER: Error #2!"}, false},
        {"private stream 1 marker", Pes2(badMarker), {"PRIVATE_STREAM_1: Error #2!"}, false},
        {"data stream marker", Pes2(badVideoMarker), {"DATA_STREAM: Error #2!"}, false},
        {"PTS prefix", badPtsBytes, {"MPEG2_ReadAndSkipPTSDTS: PTS error!", "DATA_STREAM: Error #1!"}, false},
        {"PTS-DTS prefix",
         badPtsDtsBytes,
         {"MPEG2_ReadAndSkipPTSDTS: PTS-DTS error!", "PRIVATE_STREAM_1: Error #1!"},
         false},
        {"header longer than the packet",
         Pes2(longHeader),
         {"**** Packet data length is negative", "MPEG_DemuxErrorRecovery: Begin",
          "MPEG_DemuxErrorRecovery: End"},
         true},
        {"timestamps longer than the header",
         Pes2(shortHeader),
         {"**** PES header data length is negative"},
         true},
        {"sub-stream header past the packet", Pes2(shortLpcm), {"**** Packet data length is negative"}, true},
        {"flags past the packet", Pes2(shortPacket), {"**** Packet data length is negative"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PsParserDriver driver;
        driver.Want(0xBD, 0x20);
        driver.Want(0xBD, 0xA1);
        driver.Want(0xE0, 0xFF);
        LogCapture log;
        // Same buffer after the bad packet: lost on a recovery, found otherwise.
        Whole(driver, Concat({Pack2(), SystemHeader(), c.bad, Pes2(SubPicture(0x20, 9, 77))}));
        for (const char* line : c.lines) EXPECT_TRUE(log.contains(line)) << line << "\n" << log.text();
        if (c.recovery) {
            EXPECT_TRUE(driver.packets.empty());
            EXPECT_EQ(driver.counters.errorCount, 1u);
            EXPECT_EQ(driver.parser.state(), cPSParser::kSearch);
            EXPECT_FALSE(driver.parser.systemHeaderSeen());
        } else {
            ASSERT_EQ(driver.packets.size(), 1u);
            EXPECT_EQ(driver.packets[0].pts, 77u);
        }
        driver.packets.clear();
        Whole(driver, Concat({Pack2(), SystemHeader(), Pes2(SubPicture(0x20, 9, 78))}));
        ASSERT_EQ(driver.packets.size(), 1u);
        EXPECT_EQ(driver.packets[0].pts, 78u);
    }
}

TEST(PsParser, ReadsMpeg1Syntax) {
    PsParserDriver driver(true);
    driver.Want(0xC0, 0xFF);
    driver.Want(0xE0, 0xFF);
    LogCapture log;
    const Bytes a = Payload(20), b = Payload(21), c = Payload(22);
    Bytes badMarker = Pes1(0xC0, Payload(5), 9);
    badMarker[6] = 0x50;  // neither stuffing, STD, a timestamp nor 0x0F
    Whole(driver, Concat({Pack1(), SystemHeader(), Pes1(0xC0, a, 0x1'8000'0001, {}, 3, true),
                          Pes1(0xE0, b, 3003, 0x1'0000'0000), Pes1(0xC0, c), Pack1(0x44), badMarker,
                          Pes1(0xE0, b, 9)}));
    EXPECT_TRUE(log.contains("PACK_HEADER: Error #2!")) << "an MPEG-2 pack header in an MPEG-1 stream";
    EXPECT_TRUE(log.contains("DATA_STREAM: Error!"));
    ASSERT_EQ(driver.packets.size(), 4u);
    EXPECT_EQ(driver.packets[0], (ParsedPacket{0xC0, 0xFF, true, 0x8000'0001, false, 0, a}));
    EXPECT_EQ(driver.packets[1], (ParsedPacket{0xE0, 0xFF, true, 3003, true, 0, b}));
    EXPECT_EQ(driver.packets[2], (ParsedPacket{0xC0, 0xFF, false, 0, false, 0, c}));
    EXPECT_EQ(driver.packets[3].pts, 9u);
}

// Every field may straddle two buffers: a stream cut before any one byte, or
// into single bytes, parses as the whole stream does.
TEST(PsParser, ParsesTheSameWhereverTheStreamIsCut) {
    Pes lpcm = SubPicture(0xA1, 50, 0x1'2345'6789);
    lpcm.subHeader = Bytes(6, 0x01);
    Pes video;
    video.pts = 0x1'0000'1000;
    video.dts = 0x0'0000'2000;
    video.extraHeader = 2;
    video.payload = Payload(60);
    struct Case {
        const char* name;
        bool mpeg1;
        Bytes stream;
    };
    const Case cases[] = {
        {"MPEG-2", false,
         Concat({Pack2(2), SystemHeader(), Skipped(0xBE, 20), Pes2(lpcm), NavPack(), Pes2(video),
                 Pes2(SubPicture(0x20, 33, 1))})},
        {"MPEG-1", true,
         Concat({Pack1(), SystemHeader(), Pes1(0xC0, Payload(30), 77, {}, 2, true),
                 Pes1(0xE0, Payload(40), 5, 4), Pes1(0xC0, Payload(9))})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parse = [&](const std::vector<size_t>& cuts) {
            PsParserDriver driver(c.mpeg1);
            driver.WantEverything();
            driver.FeedCut(c.stream, cuts);
            EXPECT_EQ(driver.counters.errorCount, 0u);
            return driver.packets;
        };
        const std::vector<ParsedPacket> whole = parse({});
        ASSERT_GE(whole.size(), 3u);
        for (size_t at = 1; at < c.stream.size(); ++at) {
            SCOPED_TRACE(at);
            ASSERT_EQ(parse({at}), whole);
        }
        std::vector<size_t> everyByte;
        for (size_t at = 1; at < c.stream.size(); ++at) everyByte.push_back(at);
        EXPECT_EQ(parse(everyByte), whole);
    }
}

}  // namespace
