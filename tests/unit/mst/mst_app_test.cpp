// The manager's API, its channel table, and the input: PES framing at any
// split of the bytes, and every piece given back once, in order.
#include <gtest/gtest.h>

#include <numeric>

#include "oracles/ffprobe_text_packets.h"
#include "recorders/log_capture.h"
#include "unit/mst/mst_rig.h"

namespace msttest {
namespace {

constexpr u32 kRed = 0xFFFF0000;

TEST(MstApi, RefusalsAndBadHandles) {
    LogCapture log;
    void* out = reinterpret_cast<void*>(0x1);
    IDirectFB* dfb = reinterpret_cast<IDirectFB*>(0x2);
    struct Row {
        const char* name;
        u32 result;
        u32 expected;
    };
    const auto a = Attributes(2);
    const MST_DATA_ITEM item{nullptr, 0, nullptr, nullptr, nullptr};
    const Row rows[] = {
        {"create, no out", MSTCreate(nullptr, 1920, 1080, dfb), MST_STATUS_REFUSED},
        {"create, width 0", MSTCreate(&out, 0, 1080, dfb), MST_STATUS_REFUSED},
        {"create, height 0", MSTCreate(&out, 1920, 0, dfb), MST_STATUS_REFUSED},
        {"create, no DirectFB", MSTCreate(&out, 1920, 1080, nullptr), MST_STATUS_REFUSED},
        {"delete null", MSTDelete(nullptr), MST_STATUS_REFUSED},
        {"initialize null", MSTStreamInitialize(nullptr, 0xBD, &a), MST_STATUS_BAD_HANDLE},
        {"run null", MSTRun(nullptr, 512000), MST_STATUS_BAD_HANDLE},
        {"flush null", MSTFlush(nullptr), MST_STATUS_BAD_HANDLE},
        {"stop null", MSTStop(nullptr), MST_STATUS_BAD_HANDLE},
        {"add null", MSTAddData(nullptr, &item), MST_STATUS_BAD_HANDLE},
        {"activate 0", MSTStreamActivate(nullptr, 0), MST_STATUS_REFUSED},
        {"visibility 3", MSTShowHide(nullptr, 3), MST_STATUS_REFUSED},
        {"no attributes", MSTSetSubtitleRenderAttributes(nullptr, nullptr), MST_STATUS_REFUSED},
        {"time 0x80000001", MSTUpdateTimeStamp(nullptr, 0x80000001), MST_STATUS_REFUSED},
        {"time 0x80000000", MSTUpdateTimeStamp(nullptr, 0x80000000), MST_STATUS_OK},
        {"time 0xFFFFFFFF", MSTUpdateTimeStamp(nullptr, 0xFFFFFFFF), MST_STATUS_REFUSED},
    };
    for (const Row& row : rows) EXPECT_EQ(row.result, row.expected) << row.name;
    EXPECT_EQ(out, reinterpret_cast<void*>(0x1)) << "a refused create leaves the handle alone";
    EXPECT_EQ(log.count("invalid initialize values provided!"), 4u) << log.text();
    EXPECT_TRUE(log.contains("MSTDelete[")) << log.text();
    EXPECT_TRUE(log.contains("cannot set stream 0 active!")) << log.text();
    EXPECT_TRUE(log.contains("invalid visibility value 3!")) << log.text();
    EXPECT_TRUE(log.contains("font attributes must be provided!")) << log.text();
}

TEST(MstApi, ChannelRegistration) {
    MstRig rig;
    LogCapture log;
    void* m = nullptr;
    ASSERT_EQ(MSTCreate(&m, 1920, 1080, pDfb), MST_STATUS_OK);
    const auto text = Attributes(2);
    struct Row {
        const char* name;
        u32 id;
        u32 type;
        u32 expected;
        const char* line;
    };
    const Row rows[] = {
        {"first", 0xBD, 2, MST_STATUS_OK, nullptr},
        {"again", 0xBD, 2, MST_STATUS_REFUSED, "Trying to add a channel which is already open"},
        {"type 5", 0xC1, 5, MST_STATUS_REFUSED, "Unsupported subtitle type 5!"},
        {"XSUB", 0xC2, 0, MST_STATUS_OK, nullptr},
        {"XSUB without alpha", 0xC5, 1, MST_STATUS_OK, nullptr},
        {"SSA", 0xC3, 4, MST_STATUS_OK, nullptr},
    };
    for (const Row& row : rows) {
        log.clear();
        const auto a = Attributes(row.type);
        EXPECT_EQ(MSTStreamInitialize(m, row.id, &a), row.expected) << row.name;
        if (row.line) {
            EXPECT_TRUE(log.contains(row.line)) << row.name << ": " << log.text();
        }
    }
    // The XSUB channels have the real plug-in, the others the journal's.
    constexpr int kXsubChannels = 2;
    EXPECT_EQ(Journal().live(), 2) << "plug-ins of the two registered text channels";
    EXPECT_EQ(MSTStreamInitialize(m, 0xC4, nullptr), MST_STATUS_REFUSED);
    EXPECT_TRUE(log.contains("settings not provided!"));
    // A creator that makes nothing leaves the channel unregistered.
    const MST_PLUGIN_CREATOR xsub = mst::ExchangePluginCreator(
        1, [](const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES*, IDirectFB*, u32) -> MST_DECODER_PLUGIN* {
            return nullptr;
        });
    const auto plain = Attributes(1);
    EXPECT_EQ(MSTStreamInitialize(m, 0xC6, &plain), MST_STATUS_REFUSED);
    EXPECT_TRUE(log.contains("Failed to allocate subtitle decoder!")) << log.text();
    (void)mst::ExchangePluginCreator(1, xsub);

    // Sixteen channels fit; the seventeenth is refused aloud.
    for (u32 id = 0xD0; Journal().live() + kXsubChannels < 16; ++id)
        ASSERT_EQ(MSTStreamInitialize(m, id, &text), MST_STATUS_OK);
    log.clear();
    EXPECT_EQ(MSTStreamInitialize(m, 0xEF, &text), MST_STATUS_REFUSED);
    EXPECT_TRUE(log.contains("no free channel for stream 239!")) << log.text();
    EXPECT_EQ(Journal().live() + kXsubChannels, 16);

    ASSERT_EQ(MSTRun(m, 512000), MST_STATUS_OK);
    log.clear();
    EXPECT_EQ(MSTStreamInitialize(m, 0xEE, &text), MST_STATUS_REFUSED);
    EXPECT_TRUE(log.contains("all streams must be initialized before starting the MST!")) << log.text();
    // A stop forgets the channels and deletes the plug-ins; they can be registered anew.
    ASSERT_EQ(MSTStop(m), MST_STATUS_OK);
    EXPECT_EQ(Journal().live(), 0);
    EXPECT_EQ(MSTStreamInitialize(m, 0xBD, &text), MST_STATUS_OK);
    EXPECT_EQ(MSTDelete(m), MST_STATUS_OK);
    EXPECT_EQ(Journal().live(), 0) << "delete stops first";
}

// ---- framing ----

// One packet of the stream, and whether a registered channel gets it.
struct Chunk {
    Bytes bytes;
    int channel = -1;  // 0 stream A, 1 stream B, -1 none
    Bytes payload;
};

struct Stream {
    std::vector<Chunk> chunks;
    Bytes bytes() const {
        Bytes all;
        for (const Chunk& c : chunks) all.insert(all.end(), c.bytes.begin(), c.bytes.end());
        return all;
    }
    std::vector<Bytes> payloads(int channel) const {
        std::vector<Bytes> out;
        for (const Chunk& c : chunks)
            if (c.channel == channel) out.push_back(c.payload);
        return out;
    }
    // Cuts inside each packet's header, `into` bytes after its start.
    std::vector<size_t> cutsInsideHeaders(size_t into) const {
        std::vector<size_t> cuts;
        size_t left = 0;
        for (const Chunk& c : chunks) {
            if (c.channel < 0 || c.bytes.size() <= into) {
                left += c.bytes.size();
                continue;
            }
            cuts.push_back(left + into);
            left = c.bytes.size() - into;
        }
        return cuts;
    }
};

Chunk Packet(u8 id, int pts, const Bytes& payload) {
    return {Pes(id, pts, payload), id == kStreamA ? 0 : id == kStreamB ? 1 : -1, payload};
}

// Both streams interleaved, with what a file can throw in between: stray
// bytes, a packet of an unregistered id, a payload holding a start code, a
// packet without PTS, and a packet whose length cannot hold its header.
Stream Mixed() {
    Stream s;
    s.chunks.push_back(Packet(kStreamA, 1000, Payload('D', 10, kRed, "a1")));
    s.chunks.push_back({{0xFF, 0x00, 0x00, 0xFF, 0x12}, -1, {}});
    s.chunks.push_back(Packet(kStreamB, 1005, Payload('D', 10, kRed, "b1")));
    s.chunks.push_back(Packet(0xE0, 1010, Payload('D', 10, kRed, "video")));
    Bytes trap = Payload('D', 10, kRed, "a2");
    trap.insert(trap.end(), {0x00, 0x00, 0x01, 0xC0, 0x00, 0x03});
    s.chunks.push_back(Packet(kStreamA, 1020, trap));
    bdpes::Header damaged;
    damaged.streamId = kStreamB;
    damaged.pts = 1030;
    damaged.packetLength = 4;  // less than the header it announces
    s.chunks.push_back({bdpes::Packet(Payload('D', 10, kRed, "damaged"), damaged), -1, {}});
    s.chunks.push_back(Packet(kStreamB, -1, Payload('D', 10, kRed, "b-no-pts")));
    for (int i = 0; i < 6; ++i)
        s.chunks.push_back(
            Packet(i % 2 ? kStreamB : kStreamA, 1100 + i, Payload('D', 10, kRed, "x" + std::to_string(i))));
    s.chunks.push_back({{0x00, 0x00}, -1, {}});  // a start code that never completes
    return s;
}

// Packets of a few KiB each, padded with stray bytes to exactly 20,000.
Stream Large() {
    Stream s;
    for (int i = 0; i < 6; ++i) {
        Bytes payload = Payload('D', 10, kRed, "big" + std::to_string(i));
        payload.resize(2900, static_cast<u8>(i + 1));
        s.chunks.push_back(Packet(i % 2 ? kStreamB : kStreamA, 2000 + i, payload));
    }
    s.chunks.push_back({Bytes(20000 - s.bytes().size(), 0xFF), -1, {}});
    return s;
}

// The fixture's two text tracks as the repackager hands them to the
// consumer: ffprobe's packets, the SRT track under A and the ASS track
// under B, in the file's time order, then stray bytes to exactly 20,000 so
// that the large splits fall across its packets too.
Stream FromMkv() {
    Stream s;
    const std::string path = std::string(METANAV_FIXTURES_DIR) + "/subtitles/cues.mkv";
    const ffmedia::TextTrack srt = ffmedia::ProbeTextTrack(path, 1);
    const ffmedia::TextTrack ass = ffmedia::ProbeTextTrack(path, 2);
    EXPECT_FALSE(srt.packets.empty() || ass.packets.empty()) << "ffprobe found no text packets in " << path;
    EXPECT_FALSE(ass.header.empty()) << "no script header in " << path;
    struct Next {
        const ffmedia::TextTrack* track;
        u8 id;
        int channel;
        size_t at = 0;
    };
    Next tracks[] = {{&srt, kStreamA, 0}, {&ass, kStreamB, 1}};
    for (;;) {
        Next* next = nullptr;
        for (Next& t : tracks)
            if (t.at < t.track->packets.size() &&
                (!next || t.track->packets[t.at].ptsMs < next->track->packets[next->at].ptsMs))
                next = &t;
        if (!next) break;
        const ffmedia::TextPacket& p = next->track->packets[next->at++];
        const Bytes payload = ffmedia::TextPayload(*next->track, p);
        s.chunks.push_back({ffmedia::TextPes(next->id, p.ptsMs, payload), next->channel, payload});
    }
    EXPECT_LT(s.bytes().size(), 20000u);
    s.chunks.push_back({Bytes(20000 - std::min<size_t>(20000, s.bytes().size()), 0xFF), -1, {}});
    return s;
}

std::vector<Bytes> ParsedPayloads(u32 channelIndex) {
    std::vector<Bytes> out;
    for (const PluginEvent& e : Journal().parsed())
        if (e.channelIndex == channelIndex) out.push_back(e.payload);
    return out;
}

// The pieces the manager makes of the calls: 8192 bytes at most each.
std::vector<Given> Pieces(const Bytes& bytes, std::vector<size_t> cuts) {
    size_t sum = std::accumulate(cuts.begin(), cuts.end(), size_t{0});
    if (sum < bytes.size()) cuts.push_back(bytes.size() - sum);
    std::vector<Given> pieces;
    size_t at = 0;
    for (size_t cut : cuts) {
        for (size_t off = 0; off < cut; off += 8192)
            pieces.push_back({bytes.data() + at + off, static_cast<u32>(std::min<size_t>(8192, cut - off))});
        at += cut;
    }
    return pieces;
}

struct SplitCase {
    const char* name;
    Stream (*stream)();
    std::vector<size_t> (*cuts)(const Stream&);
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class MstFraming : public ::testing::TestWithParam<SplitCase> {};

TEST_P(MstFraming, FramesAndReleasesDoNotDependOnTheSplit) {
    const SplitCase& c = GetParam();
    MstRig rig;
    LogCapture log;
    const Stream stream = c.stream();
    const Bytes bytes = stream.bytes();
    const std::vector<size_t> cuts = c.cuts(stream);
    void* m = rig.start();
    ASSERT_EQ(MSTStreamActivate(m, kStreamA), MST_STATUS_OK);
    // Every frame is over as soon as it is parsed, so each gives its bytes back.
    ASSERT_EQ(MSTUpdateTimeStamp(m, 0x80000000), MST_STATUS_OK);

    // A pass between calls, so that each cut meets the parser where it falls.
    size_t at = 0;
    auto add = [&](size_t size) {
        EXPECT_EQ(rig.add(bytes.data() + at, static_cast<u32>(size)), MST_STATUS_OK) << "at " << at;
        at += size;
        MstRig::Passes(1);
    };
    for (size_t cut : cuts) add(cut);
    if (at < bytes.size()) add(bytes.size() - at);

    const size_t expected = stream.payloads(0).size() + stream.payloads(1).size();
    ASSERT_TRUE(WaitUntil([&] { return Journal().parsedCount() == expected; }))
        << Journal().parsedCount() << " of " << expected;
    ASSERT_EQ(MSTFlush(m), MST_STATUS_OK);
    EXPECT_EQ(ParsedPayloads(0), stream.payloads(0));
    EXPECT_EQ(ParsedPayloads(1), stream.payloads(1));
    EXPECT_EQ(rig.releases.given(), Pieces(bytes, cuts)) << "each piece once, in order";
    if (bytes.size() == 20000 && cuts.empty()) {
        std::vector<u32> sizes;
        for (const Given& g : rig.releases.given()) sizes.push_back(g.size);
        EXPECT_EQ(sizes, (std::vector<u32>{8192, 8192, 3616}));
    }
    EXPECT_FALSE(log.contains("memory leak")) << log.text();
    EXPECT_EQ(log.count("cannot hold a header"), c.stream == &Mixed ? 1u : 0u) << log.text();
}

INSTANTIATE_TEST_SUITE_P(
    Splits, MstFraming,
    ::testing::Values(
        SplitCase{"Whole", &Mixed, [](const Stream&) { return std::vector<size_t>{}; }},
        SplitCase{"OneByte", &Mixed,
                  [](const Stream& s) { return std::vector<size_t>(s.bytes().size(), 1); }},
        SplitCase{"InsidePesHeaders", &Mixed, [](const Stream& s) { return s.cutsInsideHeaders(7); }},
        SplitCase{"InsideStartCodes", &Mixed, [](const Stream& s) { return s.cutsInsideHeaders(2); }},
        SplitCase{"LargeInOneCall", &Large, [](const Stream&) { return std::vector<size_t>{}; }},
        SplitCase{"LargeInThreeCalls", &Large,
                  [](const Stream&) {
                      return std::vector<size_t>{8192, 8192, 3616};
                  }},
        SplitCase{"MkvWhole", &FromMkv, [](const Stream&) { return std::vector<size_t>{}; }},
        // A frame keeps its pieces until it ends, and the ring has 128
        // slots: the script header makes the ASS packets longer than that,
        // so only their heads come a byte at a time.
        SplitCase{"MkvOneByteHeads", &FromMkv,
                  [](const Stream& s) {
                      std::vector<size_t> cuts;
                      for (const Chunk& c : s.chunks) {
                          const size_t head = c.channel < 0 ? 0 : std::min<size_t>(24, c.bytes.size());
                          cuts.insert(cuts.end(), head, 1);
                          if (c.bytes.size() > head) cuts.push_back(c.bytes.size() - head);
                      }
                      return cuts;
                  }},
        SplitCase{"MkvInsidePesHeaders", &FromMkv, [](const Stream& s) { return s.cutsInsideHeaders(7); }},
        SplitCase{"MkvInThreeCalls", &FromMkv,
                  [](const Stream&) {
                      return std::vector<size_t>{8192, 8192, 3616};
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// With every slot of the ring live, a call is refused whole: nothing of it
// is queued, and it comes back once, after the pieces before it.
TEST(MstInput, FullRingRefusesTheWholeCallAndGivesItBackInOrder) {
    MstRig rig;
    LogCapture log;
    void* m = rig.start();
    ASSERT_EQ(MSTStreamActivate(m, kStreamA), MST_STATUS_OK);
    // No time yet: every frame waits, holding its piece.
    std::vector<Bytes> packets;
    for (int i = 0; i < 128; ++i) packets.push_back(Pes(kStreamA, 1000 + i, Payload('D', 10, kRed, "r")));
    for (int i = 0; i < 127; ++i)
        ASSERT_EQ(rig.add(packets[i].data(), static_cast<u32>(packets[i].size())), MST_STATUS_OK) << i;
    EXPECT_EQ(rig.add(packets[127].data(), static_cast<u32>(packets[127].size())), MST_STATUS_REFUSED);
    EXPECT_TRUE(log.contains("no room for")) << log.text();
    EXPECT_FALSE(log.contains("is set to")) << "no live slot is overwritten";
    MstRig::Passes(3);
    EXPECT_TRUE(rig.releases.given().empty()) << "nothing goes back early";
    ASSERT_EQ(MSTFlush(m), MST_STATUS_OK);
    std::vector<Given> expected;
    for (const Bytes& p : packets) expected.push_back({p.data(), static_cast<u32>(p.size())});
    EXPECT_EQ(rig.releases.given(), expected);
    EXPECT_FALSE(log.contains("memory leak")) << log.text();
    // Room again: the next call is taken.
    EXPECT_EQ(rig.add(packets[0].data(), static_cast<u32>(packets[0].size())), MST_STATUS_OK);
}

// A flush drops everything the manager holds; bytes that something else
// still references are reported with the three counters, and go back once
// that reference goes.
TEST(MstInput, FlushReportsBytesStillReferencedElsewhere) {
    MstRig rig;
    LogCapture log;
    void* m = rig.start();
    ASSERT_EQ(MSTStreamActivate(m, kStreamA), MST_STATUS_OK);
    const Bytes packet = Pes(kStreamA, 1000, Payload('H', 10, kRed, "held"));
    rig.feed(packet);
    ASSERT_EQ(MSTUpdateTimeStamp(m, 500), MST_STATUS_OK);
    ASSERT_TRUE(WaitUntil([] { return Journal().parsedCount() == 1; }));
    ASSERT_EQ(MSTFlush(m), MST_STATUS_OK);
    EXPECT_TRUE(
        log.contains("ERROR: MST memory leak detected! BufferedBytes:" + std::to_string(packet.size()) +
                     " PreviousInputAtomIndex:0 PendingInputAtomIndex:1"))
        << log.text();
    EXPECT_TRUE(rig.releases.given().empty());
    ASSERT_EQ(MSTStop(m), MST_STATUS_OK);
    ASSERT_EQ(HeldFrames().size(), 1u);
    batom_release(HeldFrames().front());
    HeldFrames().clear();
    EXPECT_EQ(rig.releases.given(), (std::vector<Given>{{packet.data(), static_cast<u32>(packet.size())}}));
    log.clear();
    ASSERT_EQ(MSTFlush(m), MST_STATUS_OK);
    EXPECT_FALSE(log.contains("memory leak")) << log.text();
}

TEST(MstInput, NotRunningGivesTheBufferBack) {
    MstRig rig;
    LogCapture log;
    void* m = nullptr;
    ASSERT_EQ(MSTCreate(&m, 1920, 1080, pDfb), MST_STATUS_OK);
    const Bytes packet = Pes(kStreamA, 1000, Payload('D', 10, kRed, "x"));
    const MST_DATA_ITEM item{packet.data(), static_cast<u32>(packet.size()), &rig.releases, nullptr,
                             &ReleaseLog::Release};
    EXPECT_EQ(MSTAddData(m, &item), MST_STATUS_REFUSED);
    EXPECT_EQ(rig.releases.given(), (std::vector<Given>{{packet.data(), static_cast<u32>(packet.size())}}));
    EXPECT_EQ(MSTDelete(m), MST_STATUS_OK);
}

}  // namespace
}  // namespace msttest
