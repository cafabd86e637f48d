// The Video CD prefetcher on discs written by the test and on the fixtures:
// which sectors the Form 2 walk keeps and where its messages end, the tag
// words of both addressings, the other sector kinds and the refused ones, and
// a stop in the middle of a command.
#include "dr/dr_base/cd_address.h"
#include "unit/dr/dr_prefetch_vcd/cd_read_log.h"
#include "unit/dr/dr_prefetch_vcd/dr_vcd_test_support.h"

namespace vcdtest {
namespace {

// 40 sectors read eight to a buffer.
class MadeDisc : public VcdReaderTest {
protected:
    MadeDisc() { bufferBytes_ = 8 * 2340 + 100; }
    std::string Disc() override {
        const std::string cue = scratch_.path("made.cue");
        WriteMadeDisc(cue, 40,
                      {{2, {1, 0x20, 0x00}},     // Form 2 and nothing else: padding
                       {3, {0, 0x60, 0x1F}},     // channel 0, coding 0x1F: padding
                       {4, {0, 0x60, 0x1E}},     // channel 0, other coding: kept
                       {6, {1, 0x72, 0x0F}},     // trigger
                       {9, {2, 0x63, 0x0F}},     // end of record, channel 2
                       {12, {0, 0xE2, 0x0F}},    // end of file on channel 0: no end
                       {14, {3, 0xE2, 0x0F}},    // end of file, channel 3
                       {20, {0, 0x61, 0x00}}});  // end of record on channel 0: no end
        return cue;
    }
    ScratchDir scratch_;
};

struct Expected {
    u32 tag;  // first sector of the buffer
    std::vector<u32> sectors;
    u32 channel;
    u32 trigger;
};

TEST_F(MadeDisc, Form2WalkKeepsProgramSectorsAndEndsMessagesAtTriggersAndChannelEnds) {
    const std::vector<Expected> expected = {
        {0, {0, 1, 4, 5, 6}, 0, 1},
        {7, {7, 8, 9}, 2, 0},
        {10, {10, 11, 12, 13, 14}, 3, 0},
        {15, {15, 16, 17, 18, 19, 20, 21, 22}, 0, 0},
        {23, {23, 24, 25, 26, 27, 28, 29, 30}, 0, 0},
        {31, {31, 32, 33, 34, 35, 36, 37, 38}, 0, 0},
        {39, {39}, 0, 0},
    };
    for (const u32 addressing : {1u, 0u}) {
        SCOPED_TRACE(addressing ? "sector addressing" : "MSF addressing");
        const bool msf = addressing == 0;
        ClearCdReads();
        const std::vector<Message> data = DataOf(PlayToEnd(
            {msf ? CdMsfFromSector(0) : 0, msf ? CdMsfFromSector(39) : 39, 5, 1, 0, 0, addressing}));
        ASSERT_EQ(data.size(), expected.size());
        for (size_t i = 0; i < data.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(data[i].tag, msf ? CdMsfFromSector(expected[i].tag) : expected[i].tag);
            EXPECT_EQ(SectorsOf(data[i].bytes), expected[i].sectors);
            EXPECT_EQ(data[i].m.pictureKind, expected[i].channel);
            EXPECT_EQ(data[i].m.word6, expected[i].trigger);
            EXPECT_EQ(data[i].m.endOfStream, i + 1 == data.size() ? 1u : 0u);
            EXPECT_EQ(data[i].m.beginOfStream, i == 0 ? 1u : 0u);
            EXPECT_EQ(data[i].m.context, nullptr);
        }
        for (const CdRead& r : CdReads()) {
            EXPECT_EQ(r.type, u32{LOADER_CD_TYPE_MODE2_FORM2});
            EXPECT_EQ(r.flags, u32{LOADER_CD_FLAGS_HEADERS_EDC});
        }
    }
}

TEST_F(MadeDisc, TimingInformationComesFirst) {
    const std::vector<Message> all = PlayToEnd({0, 39});
    ASSERT_FALSE(all.empty());
    ASSERT_TRUE(all.front().info());
    const tagDR_TIMING_INFO t = all.front().timing();
    EXPECT_EQ(t.type, kInfoTimingInformation);
    EXPECT_EQ(t.firstCode, 1);
    EXPECT_EQ(t.secondCode, 1);
    EXPECT_EQ(t.start, 0u);
    EXPECT_EQ(t.end, 0xFFFFFFFFu);
    EXPECT_EQ(InfoOf(all, kInfoTimingInformation).size(), 1u);
}

TEST_F(MadeDisc, SectorKindsThatDoNotExistAreRefused) {
    for (const u32 kind : {0u, 6u, 9u}) {
        SCOPED_TRACE(kind);
        log_.clear();
        ClearCdReads();
        EXPECT_TRUE(PlayToEnd({0, 39, kind}).empty());
        EXPECT_TRUE(log_.contains("Sector Type doesn't exist"));
        EXPECT_TRUE(CdReads().empty());
    }
}

TEST_F(MadeDisc, RangeEndingBeforeItsStartSendsOnlyItsEndOfStream) {
    ClearCdReads();
    const std::vector<Message> data = DataOf(PlayToEnd({30, 20}));
    EXPECT_TRUE(CdReads().empty());
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].m.endOfStream, 1u);
    EXPECT_EQ(data[0].m.beginOfStream, 1u);
    EXPECT_EQ(data[0].m.payload, nullptr);
}

TEST_F(MadeDisc, StopInTheMiddleGivesEveryBufferBack) {
    collector_->stall(true);
    ASSERT_EQ(Play({0, 39}), 0);
    ASSERT_TRUE(WaitUntil([&] { return !CdReads().empty() && !PoolFull(); }));
    EXPECT_EQ(DRStop(h_), 0);
    collector_->stall(false);
    EXPECT_TRUE(WaitUntil([&] { return Idle(); })) << "every buffer back after the stop";
}

// The other sector kinds go out as read, in buffers of as many whole sectors
// as fit.
struct KindCase {
    const char* cue;
    u32 kind;
    u32 first;
    u32 last;
    u32 bytes;   // per sector
    u32 offset;  // of those bytes in the image's 2352-byte sector
};

class SectorKind : public VcdReaderTest, public ::testing::WithParamInterface<KindCase> {
protected:
    std::string Disc() override { return FixturePath(GetParam().cue); }
};

TEST_P(SectorKind, SectorsGoOutAsTheImageHoldsThem) {
    const KindCase& c = GetParam();
    const std::string bin = Disc().substr(0, Disc().size() - 4) + ".bin";
    const std::vector<u8> image = FileBytes(bin);
    std::vector<u8> expected;
    for (u32 s = c.first; s <= c.last; ++s) {
        const auto at = image.begin() + static_cast<long>(static_cast<size_t>(s) * 2352 + c.offset);
        expected.insert(expected.end(), at, at + c.bytes);
    }
    ClearCdReads();
    const std::vector<Message> data = DataOf(PlayToEnd({c.first, c.last, c.kind}));
    EXPECT_EQ(JoinedData(data), expected);
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(data.back().m.endOfStream, 1u);
    for (const Message& m : data) EXPECT_LE(m.bytes.size(), bufferBytes_ / c.bytes * c.bytes);
    for (const CdRead& r : CdReads()) EXPECT_EQ(r.flags, u32{LOADER_CD_FLAGS_USER_DATA});
}

INSTANTIATE_TEST_SUITE_P(Kinds, SectorKind,
                         ::testing::Values(KindCase{"cdda.cue", 1, 10, 40, 2352, 0},
                                           KindCase{"vcd.cue", 3, 600, 640, 2336, 16},
                                           KindCase{"vcd.cue", 4, 16, 40, 2048, 24}),
                         [](const auto& info) { return "Kind" + std::to_string(info.param.kind); });

// Buffers too small for one sector cannot carry the range; the stream still
// ends, so that whoever waits for its end is not left waiting.
class TinyBuffers : public VcdReaderTest {
protected:
    TinyBuffers() { bufferBytes_ = 1024; }
};

TEST_F(TinyBuffers, TheCommandEndsItsStreamWithoutData) {
    const std::vector<Message> all = PlayToEnd({600, 640, LOADER_CD_TYPE_MODE2});
    EXPECT_TRUE(log_.contains("DRPrefetch_VCD: a pool buffer of 1024 bytes holds no sector"));
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().m.endOfStream, 1u);
    for (const Message& m : all) {
        if (m.data()) {
            EXPECT_TRUE(m.bytes.empty());
        }
    }
}

}  // namespace
}  // namespace vcdtest
