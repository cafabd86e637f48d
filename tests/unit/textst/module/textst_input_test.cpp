// The preload: the writer's source packets in pieces of any size give the
// PES packets a reader collects; bytes between packets are dropped; input
// the buffer or the packet layout cannot hold is refused with a line.
#include <gtest/gtest.h>

#include <algorithm>

#include "recorders/log_capture.h"
#include "module_rig.h"
#include "fixtures/textst_stream.h"

namespace {

using namespace stream_build;

std::vector<u8> Collected(const ModuleRig& rig) {
    const tag_TextSTInfo* info = rig.info();
    return {info->streamBuffer, info->streamBuffer + info->collectedBytes};
}

// A source packet of `pid` carrying `payload` (at most 184 bytes) behind an
// adaptation field that pads it to the packet's end.
Bytes SourcePacket(u32 pid, const Bytes& payload, u8 control = 0x30) {
    Bytes p(192, 0xFF);
    p[4] = 0x47;
    p[5] = static_cast<u8>(pid >> 8 & 0x1F);
    p[6] = static_cast<u8>(pid);
    p[7] = control;
    std::size_t start = 8;
    if (control & 0x20) {
        p[8] = static_cast<u8>(183 - payload.size());
        start = 9 + p[8];
    }
    std::copy(payload.begin(), payload.end(), p.begin() + static_cast<std::ptrdiff_t>(start));
    return p;
}

TEST(TextSTInput, WriterSourcePacketsInPiecesGiveTheCollectedPes) {
    for (const char* name : textst_fixture::kStreams) {
        const std::vector<u8> ts = textst_fixture::ReadFile(textst_fixture::Dir() + "/" + name + ".m2ts");
        const std::vector<u8> pes = textst_fixture::CollectPes(ts);
        ASSERT_FALSE(pes.empty()) << name;
        for (const std::size_t packets : {1u, 2u, 3u, 7u, 1000u}) {
            SCOPED_TRACE(std::string(name) + " in pieces of " + std::to_string(packets) + " packets");
            ModuleRig rig;
            rig.create();
            for (std::size_t at = 0; at < ts.size(); at += packets * 192) {
                const std::size_t n = std::min(packets * 192, ts.size() - at);
                ASSERT_EQ(TextSTAddDataTS(rig.handle, ts.data() + at, static_cast<u32>(n)), 0);
            }
            EXPECT_EQ(Collected(rig), pes);
            EXPECT_EQ(rig.info()->bytesMissing, 0u);
        }
    }
}

// PES data split anywhere, with bytes between the packets that are no
// start code, collects the packets alone.
TEST(TextSTInput, PesInPiecesOfAnySizeWithBytesBetweenPackets) {
    const Bytes stream =
        textst_fixture::CollectPes(textst_fixture::ReadFile(textst_fixture::Dir() + "/styles.m2ts"));
    Bytes noisy;
    const Bytes junk{0x00, 0x00, 0x01, 0xE0, 0x47, 0x00, 0x00};  // a start code of another stream among them
    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t length = 6 + (stream[at + 4] << 8 | stream[at + 5]);
        noisy = noisy + junk +
                Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at),
                      stream.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    noisy = noisy + Bytes{0, 0, 1};  // fewer than 6 bytes behind the last packet
    for (const std::size_t piece : {1u, 2u, 5u, 6u, 7u, 64u, 183u, 1000u, 100000u}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        ModuleRig rig;
        rig.create();
        for (std::size_t at = 0; at < noisy.size(); at += piece) {
            const std::size_t n = std::min(piece, noisy.size() - at);
            ASSERT_EQ(TextSTAddData(rig.handle, noisy.data() + at, static_cast<u32>(n)), 0);
        }
        EXPECT_EQ(Collected(rig), stream);
    }
}

TEST(TextSTInput, PacketsOfOtherPidsOrWithoutPayloadAreSkipped) {
    const Bytes pes = Pes(Bytes(20, 0xAB));
    const Bytes ts = SourcePacket(0x1801, pes) + SourcePacket(0x1800, pes, 0x20) + SourcePacket(0x1800, pes) +
                     SourcePacket(0x1800, pes, 0x10);
    ModuleRig rig;
    rig.create();
    ASSERT_EQ(TextSTAddDataTS(rig.handle, ts.data(), static_cast<u32>(ts.size())), 0);
    // The packet without an adaptation field carries 184 bytes: the PES
    // packet and what follows it, which is no start code.
    EXPECT_EQ(Collected(rig), pes + pes);
}

TEST(TextSTInput, RefusedSourcePackets) {
    const Bytes pes = Pes(Bytes(20, 0xAB));
    Bytes misaligned = SourcePacket(0x1800, pes);
    misaligned[4] = 0x46;
    Bytes longField = SourcePacket(0x1800, pes);
    longField[8] = 184;
    struct Row {
        const char* name;
        Bytes ts;
        const char* logged;
        std::size_t kept;  // PES packets taken before the refusal
    };
    const Row rows[] = {
        {"sync byte", SourcePacket(0x1800, pes) + misaligned + SourcePacket(0x1800, pes),
         "TextSTAddDataTS: Data not aligned on TS!", 1},
        {"adaptation field", SourcePacket(0x1800, pes) + longField,
         "TextSTAddDataTS: Adaptation field of 184 bytes passes the packet's end!", 1},
        {"length", SourcePacket(0x1800, pes) + Bytes(100, 0),
         "TextSTAddDataTS: Length 292 is not a multiple of 192!", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ModuleRig rig;
        rig.create();
        LogCapture log;
        EXPECT_EQ(TextSTAddDataTS(rig.handle, row.ts.data(), static_cast<u32>(row.ts.size())), -1);
        EXPECT_TRUE(log.contains(row.logged)) << log.text();
        EXPECT_EQ(rig.info()->collectedBytes, row.kept * pes.size());
    }
    ModuleRig rig;
    rig.create();
    LogCapture log;
    EXPECT_EQ(TextSTAddDataTS(rig.handle, nullptr, 192), -5);
    EXPECT_EQ(TextSTAddData(rig.handle, nullptr, 6), -5);
    EXPECT_TRUE(log.contains("TextSTAddDataTS: Null pointer!"));
    EXPECT_TRUE(log.contains("TextSTAddData: Null pointer!"));
    EXPECT_EQ(TextSTAddDataTS(rig.handle, pes.data(), 0), 0);
}

// A packet that ends exactly with its call leaves nothing missing; one split
// over three calls is joined.
TEST(TextSTInput, PacketsEndingWithTheCallOrSpreadOverCalls) {
    const Bytes a = Pes(Bytes(10, 1));
    const Bytes b = Pes(Bytes(300, 2));
    ModuleRig rig;
    rig.create();
    ASSERT_EQ(TextSTAddData(rig.handle, a.data(), static_cast<u32>(a.size())), 0);
    EXPECT_EQ(rig.info()->bytesMissing, 0u);
    ASSERT_EQ(TextSTAddData(rig.handle, b.data(), 100), 0);
    EXPECT_EQ(rig.info()->bytesMissing, b.size() - 100);
    ASSERT_EQ(TextSTAddData(rig.handle, b.data() + 100, 100), 0);
    const Bytes tail = Bytes(b.begin() + 200, b.end()) + Bytes{9, 9} + a;
    ASSERT_EQ(TextSTAddData(rig.handle, tail.data(), static_cast<u32>(tail.size())), 0);
    EXPECT_EQ(Collected(rig), a + b + a);
}

// The buffer holds the first 524,288 bytes of a stream; the rest is refused
// and nothing is written past it.
TEST(TextSTInput, InputBeyondTheBufferIsRefused) {
    const Bytes packet = Pes(Bytes(65000, 7));
    ModuleRig rig;
    rig.create();
    LogCapture log;
    int result = 0;
    u32 calls = 0;
    while (result == 0 && calls < 20) {
        result = TextSTAddData(rig.handle, packet.data(), static_cast<u32>(packet.size()));
        ++calls;
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(calls, kTextSTBufferBytes / packet.size() + 1);
    EXPECT_TRUE(log.contains("TextSTAddData: Stream beyond 524288 bytes refused!")) << log.text();
    EXPECT_EQ(rig.info()->collectedBytes, (kTextSTBufferBytes / packet.size()) * packet.size());
    EXPECT_EQ(rig.info()->bytesMissing, 0u);
    ASSERT_EQ(TextSTFlush(rig.handle), 0);
    EXPECT_EQ(rig.info()->collectedBytes, 0u);
    EXPECT_TRUE(std::all_of(rig.info()->streamBuffer, rig.info()->streamBuffer + kTextSTBufferBytes,
                            [](u8 b) { return b == 0; }))
        << "the flush zeroes what was collected";
}

}  // namespace
