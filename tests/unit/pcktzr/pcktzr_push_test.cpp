// What the pushes put on the stream: PES packets in pool buffers, the end of
// the stream, timing markers and flush, read back as a consumer takes them.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <numeric>
#include <set>
#include <string>

#include "cPEStreamMessage.h"
#include "dr/dr_base/dr.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "rigs/pcktzr_rig.h"
#include "unit/pcktzr/pcktzr_media.h"
#include "util/byte_reader.h"
#include "util/pes.h"

namespace {

using Taken = PcktzrRig::Taken;

// The PES packets of one buffer, in order.
std::vector<PesView> PacketsOf(const std::vector<u8>& bytes) {
    std::vector<PesView> packets;
    size_t at = 0;
    while (at < bytes.size()) {
        PesView pes(std::span<const u8>(bytes).subspan(at));
        // A zero length would give no usable step to the next packet, so the walk ends there or at
        // a bad prefix. Bytes after that point are dropped silently; a caller that cares must
        // compare sizes itself.
        if (!pes.prefixOk() || pes.packetLength() == 0) break;
        packets.push_back(pes);
        at += pes.packetBytes();
    }
    return packets;
}

TEST(PcktzrPush, HundredThousandBytesBecomeThreePacketsWithOneStamp) {
    OsLeakCheck leaks;
    {
        PcktzrRig rig;
        ASSERT_EQ(rig.Create(), 0);
        std::vector<u8> es = pcktzr_media::VideoEs();
        // Twice over: a second sequence header is as good as the first.
        es.insert(es.end(), es.begin(), es.end());
        ASSERT_GE(es.size(), 100000u);
        es.resize(100000);
        constexpr u32 kPts = 90000;
        ASSERT_EQ(PCKTZRPushPacket(rig.handle, 0xE0, kPts, es.data(), 100000, 0, 0), 0);
        // 100000 bytes split as 49138 + 49138 + 1724. Only the two full packets have gone out; the
        // short one leaves with the end of the stream pushed next.
        EXPECT_EQ(rig.stream->NumFull(), 2u) << "the last packet waits in its buffer";
        ASSERT_EQ(PCKTZRPushPacket(rig.handle, 0xE0, 0, nullptr, 0, 0, 1), 0);
        const std::vector<Taken> taken = rig.Drain();
        ASSERT_EQ(taken.size(), 3u);
        const u32 sizes[] = {49138, 49138, 1724};
        for (size_t i = 0; i < taken.size(); ++i) {
            SCOPED_TRACE("buffer " + std::to_string(i));
            const auto packets = PacketsOf(taken[i].bytes);
            ASSERT_EQ(packets.size(), 1u);
            EXPECT_EQ(packets[0].streamId(), 0xE0);
            EXPECT_TRUE(packets[0].hasPts());
            // The stamp was given once for the whole push, yet each packet cut from it carries it.
            EXPECT_EQ(packets[0].pts(), kPts);
            EXPECT_EQ(packets[0].payload().size(), sizes[i]);
            // Shows that nothing follows the packet in its buffer, which PacketsOf would not
            // report.
            EXPECT_EQ(taken[i].bytes.size(), packets[0].packetBytes());
            EXPECT_EQ(taken[i].message.endOfStream, i == 2 ? 1u : 0u);
            EXPECT_EQ(taken[i].message.infoFlag, 0u);
        }
        // ffprobe reads the stream's bytes as one MPEG-2 video stream whose
        // every stamp is the pushed one, carrying all the pushed bytes.
        const std::string path = pcktzr_media::Written(PcktzrRig::Joined(taken), "push100k.mpg");
        const auto streams = ffmedia::ProbeStreams(path);
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(streams[0].at("codec_name"), "mpeg2video");
        const auto packets = pcktzr_media::RawPackets(path);
        ASSERT_FALSE(packets.empty()) << "ffprobe listed no packet";
        u64 bytes = 0;
        std::set<std::string> stamps;
        for (const auto& p : packets) {
            bytes += std::stoull(p.at("size"));
            // RawPackets turns off the filling in of stamps, so a packet without one reads N/A and
            // is passed over. The set folds equal stamps together, so a size of one means they all
            // agree.
            if (p.at("pts") != "N/A") stamps.insert(p.at("pts"));
        }
        EXPECT_EQ(bytes, 100000u);
        const ffmedia::Rational tb = ffmedia::ParseRational(streams[0].at("time_base"));
        ASSERT_EQ(stamps.size(), 1u);
        // ffprobe counts in the stream's time base, so the stamp is brought to 90 kHz before it is
        // compared with the pushed one.
        EXPECT_EQ(ffmedia::To90k(std::stoll(*stamps.begin()), tb), kPts);
        EXPECT_EQ(rig.BuffersInUse(), 0u);
    }
    leaks.expectNothingLeft();
}

// One scenario: act drives the packetizer, then check gets what was drained afterwards. A failed
// ASSERT inside either one returns from that lambda only, so check still runs after an act that
// failed.
struct PushRow {
    const char* name;
    std::function<void(PcktzrRig&)> act;
    std::function<void(PcktzrRig&, const std::vector<Taken>&)> check;
};

// Shared by several rows. The const_cast at the calls only fits the parameter type; a push that
// wrote through it would be undefined behaviour.
const std::vector<u8> kThousand(1000, 0x5A);

const PushRow kRows[] = {
    {"pts 0 writes no stamp",
     [](PcktzrRig& r) {
         // Data and the end flag go in one call, so a single message must carry both.
         ASSERT_EQ(PCKTZRPushPacket(r.handle, 0xC0, 0, const_cast<u8*>(kThousand.data()), 1000, 0, 1), 0);
     },
     [](PcktzrRig&, const std::vector<Taken>& t) {
         ASSERT_EQ(t.size(), 1u);
         const auto packets = PacketsOf(t[0].bytes);
         ASSERT_EQ(packets.size(), 1u);
         EXPECT_FALSE(packets[0].hasPts());
         // Nine bytes is the PES header with no optional field: start code 3, stream id 1, length
         // 2, flags 2 and header length 1.
         EXPECT_EQ(packets[0].headerBytes(), 9u);
         EXPECT_EQ(packets[0].payload().size(), 1000u);
         EXPECT_EQ(t[0].message.endOfStream, 1u);
     }},
    {"the end of the stream alone sends an empty buffer",
     [](PcktzrRig& r) { ASSERT_EQ(PCKTZRPushPacket(r.handle, 0xE0, 0, nullptr, 0, 0, 1), 0); },
     [](PcktzrRig&, const std::vector<Taken>& t) {
         ASSERT_EQ(t.size(), 1u);
         // The end still travels in a real pool buffer with no bytes in it, so a consumer has a
         // payload to give back here too.
         EXPECT_NE(t[0].message.payload, nullptr);
         EXPECT_TRUE(t[0].bytes.empty());
         EXPECT_EQ(t[0].message.endOfStream, 1u);
     }},
    {"small pushes share a buffer, one packet each",
     [](PcktzrRig& r) {
         for (int i = 0; i < 3; ++i)
             ASSERT_EQ(PCKTZRPushPacket(r.handle, 0xE0, 3000 * (i + 1), const_cast<u8*>(kThousand.data()),
                                        1000, 0, 0),
                       0);
         // Three packets of about a thousand bytes come nowhere near filling the buffer, so
         // nothing is sent until the end of the stream pushes it out.
         EXPECT_EQ(r.stream->NumFull(), 0u);
         ASSERT_EQ(PCKTZRPushPacket(r.handle, 0xE0, 0, nullptr, 0, 0, 1), 0);
     },
     [](PcktzrRig&, const std::vector<Taken>& t) {
         ASSERT_EQ(t.size(), 1u);
         const auto packets = PacketsOf(t[0].bytes);
         ASSERT_EQ(packets.size(), 3u);
         for (size_t i = 0; i < 3; ++i) EXPECT_EQ(packets[i].pts(), 3000 * (i + 1));
     }},
    {"a timing marker first sends the partly filled buffer",
     [](PcktzrRig& r) {
         // Left unsent on purpose: the marker has to push this data out ahead of itself, or the
         // two would arrive out of order.
         ASSERT_EQ(PCKTZRPushPacket(r.handle, 0xE0, 0, const_cast<u8*>(kThousand.data()), 1000, 0, 0), 0);
         ASSERT_EQ(PCKTZRPushTimingMarker(r.handle, 0x1234, 0x5678), 0);
     },
     [](PcktzrRig&, const std::vector<Taken>& t) {
         ASSERT_EQ(t.size(), 2u);
         EXPECT_EQ(t[0].message.infoFlag, 0u);
         EXPECT_EQ(PacketsOf(t[0].bytes).size(), 1u);
         EXPECT_EQ(t[1].message.infoFlag, 1u);
         // The marker's layout: a little-endian type, two single bytes that are both 1, two bytes
         // passed over, then the two pushed values in little-endian order.
         ByteReader in(t[1].bytes);
         EXPECT_EQ(in.le32(), kInfoTimingInformation);
         EXPECT_EQ(in.be8(), 1u);
         EXPECT_EQ(in.be8(), 1u);
         in.skip(2);
         EXPECT_EQ(in.le32(), 0x1234u);
         EXPECT_EQ(in.le32(), 0x5678u);
         EXPECT_TRUE(in.ok());
     }},
    {"flush with nothing kept empties the stream and drops the buffer",
     [](PcktzrRig& r) {
         std::vector<u8> data(3 * 49138, 0x11);
         ASSERT_EQ(PCKTZRPushPacket(r.handle, 0xE0, 0, data.data(), static_cast<u32>(data.size()), 0, 0), 0);
         // The third chunk fills its buffer exactly and still waits there, so the flush has both
         // queued messages and a held buffer to drop.
         ASSERT_EQ(r.stream->NumFull(), 2u);
         ASSERT_EQ(PCKTZRFlush(r.handle, 0, nullptr), 0);
         EXPECT_EQ(r.stream->NumFull(), 0u);
         EXPECT_EQ(r.BuffersInUse(), 0u);
     },
     [](PcktzrRig&, const std::vector<Taken>& t) { EXPECT_TRUE(t.empty()); }},
    {"flush keeps the oldest messages",
     [](PcktzrRig& r) {
         std::vector<u8> data(4 * 49138, 0x22);
         // Marks the first byte of each chunk with its index, so the first payload byte tells
         // which buffer outlived the flush.
         for (size_t i = 0; i < 4; ++i) data[i * 49138] = static_cast<u8>(i);
         ASSERT_EQ(PCKTZRPushPacket(r.handle, 0xE0, 0, data.data(), static_cast<u32>(data.size()), 0, 0), 0);
         // Three messages are queued and the fourth chunk is still held. Keeping one must drop the
         // two newer messages and the held buffer.
         ASSERT_EQ(PCKTZRFlush(r.handle, 1, nullptr), 0);
     },
     [](PcktzrRig&, const std::vector<Taken>& t) {
         ASSERT_EQ(t.size(), 1u);
         const auto packets = PacketsOf(t[0].bytes);
         ASSERT_EQ(packets.size(), 1u);
         EXPECT_EQ(packets[0].payload()[0], 0u) << "the first buffer stayed";
     }},
};

class PcktzrPushRows : public testing::TestWithParam<PushRow> {};

TEST_P(PcktzrPushRows, SendsWhatTheRowSays) {
    OsLeakCheck leaks;
    {
        PcktzrRig rig;
        ASSERT_EQ(rig.Create(), 0);
        GetParam().act(rig);
        // Draining comes before the delete, so the buffers the consumer took are already back when
        // the count below is made.
        GetParam().check(rig, rig.Drain());
        rig.Delete();
        EXPECT_EQ(rig.BuffersInUse(), 0u);
        EXPECT_EQ(rig.HeaderEvents(), 0u) << "nothing was shown to the parser";
    }
    // Checked outside the inner scope, once the rig has been destroyed and its own resources no
    // longer count.
    leaks.expectNothingLeft();
}

// googletest accepts only letters, digits and underscores in a parameter name, so "pts 0 writes no
// stamp" becomes "pts_0_writes_no_stamp". Row names must stay distinct after this change. The cast
// is needed because isalnum is undefined for negative values.
INSTANTIATE_TEST_SUITE_P(Rows, PcktzrPushRows, testing::ValuesIn(kRows), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

TEST(PcktzrPush, RefusalsChangeNothing) {
    LogCapture log;
    PcktzrRig rig;
    ASSERT_EQ(rig.Create(), 0);
    // The end flag is set as well, to show that a bad buffer refuses the whole call and not just
    // its data.
    EXPECT_EQ(PCKTZRPushPacket(rig.handle, 0xE0, 0, nullptr, 10, 0, 1), -4);
    EXPECT_TRUE(log.contains("PCKTZRPushPacket: non-zero size with null buffer"));
    EXPECT_EQ(rig.stream->NumFull(), 0u) << "the end of the stream was not sent either";
    EXPECT_EQ(rig.BuffersInUse(), 0u);

    struct NullRow {
        const char* name;
        std::function<int()> call;
        int result;
    };
    // The code for a null handle differs by function: -4 from the pushes and the callback switch,
    // -1 from flush and re-engage.
    const NullRow rows[] = {
        {"PCKTZRPushPacket", [] { return PCKTZRPushPacket(nullptr, 0xE0, 0, nullptr, 0, 0, 0); }, -4},
        {"PCKTZRPushTimingMarker", [] { return PCKTZRPushTimingMarker(nullptr, 1, 2); }, -4},
        {"PCKTZRFlush", [] { return PCKTZRFlush(nullptr, 0, nullptr); }, -1},
        {"PCKTZRReengage", [] { return PCKTZRReengage(nullptr); }, -1},
        {"PCKTZRCallbackEnable", [] { return PCKTZRCallbackEnable(nullptr, 1); }, -4},
    };
    for (const NullRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared for each row so that a line logged by an earlier call can't satisfy this one.
        log.clear();
        EXPECT_EQ(row.call(), row.result);
        EXPECT_TRUE(log.contains(std::string(row.name) + ": NULL PCKTZR_HANDLE"));
    }
    log.clear();
    EXPECT_EQ(PCKTZRDelete(nullptr), -1);
    EXPECT_FALSE(log.contains("NULL PCKTZR_HANDLE")) << "the delete says nothing";
    EXPECT_EQ(PCKTZRCreate(nullptr, nullptr), -1);
    PCKTZR_HANDLE h = reinterpret_cast<PCKTZR_HANDLE>(1);
    _tagPCKTZR_PARAMS none{};
    EXPECT_EQ(PCKTZRCreate(&h, &none), -1) << "no stream";
    EXPECT_EQ(h, nullptr);
}

// The full callback fires on a send that finds the stream at its full level;
// the resume callback once the consumer drains it to the resume level, and
// at once on a re-engage of a stream already that low.
TEST(PcktzrPush, FullAndResumeCallbacks) {
    PcktzrRig::Options o;
    o.depth = 10;
    // The levels are percentages of the depth: 50 of 10 messages is 5, and 20 is 2.
    o.fullLevel = 50;    // 5 messages
    o.resumeLevel = 20;  // 2 messages
    PcktzrRig rig(o);
    ASSERT_EQ(rig.Create(), 0);
    std::vector<u8> data(7 * 49138, 0x33);
    ASSERT_EQ(PCKTZRPushPacket(rig.handle, 0xE0, 0, data.data(), static_cast<u32>(data.size()), 0, 0), 0);
    // Seven chunks make six sends, as the last one waits in its buffer.
    EXPECT_EQ(rig.stream->NumFull(), 6u);
    EXPECT_EQ(rig.fullCalls(), 1u) << "the sixth send found five queued";
    EXPECT_EQ(rig.resumeCalls(), 0u) << "sending alone never says resume";
    (void)rig.Drain(3);
    EXPECT_EQ(rig.resumeCalls(), 0u) << "three left, above the resume level";
    (void)rig.Drain();
    // This drain takes the level from three down to zero, through 2, 1 and 0, all at or below the
    // resume level, yet the callback comes once. It needs a re-engage before it can fire again.
    EXPECT_EQ(rig.resumeCalls(), 1u) << "one-shot";
    ASSERT_EQ(PCKTZRReengage(rig.handle), 0);
    EXPECT_EQ(rig.resumeCalls(), 2u) << "the stream is already empty";
    ASSERT_EQ(PCKTZRCallbackEnable(rig.handle, 0), 0);
    ASSERT_EQ(PCKTZRReengage(rig.handle), 0);
    EXPECT_EQ(rig.resumeCalls(), 2u) << "callbacks off";
    // The seventh chunk was never sent, so no drain could take it; the flush drops it.
    ASSERT_EQ(PCKTZRFlush(rig.handle, 0, nullptr), 0);
}

}  // namespace
