// Trick play on the Video CD fixture: only buffers in which an I-frame begins
// go out, each holding an I-frame that ffprobe lists in vcdxrip's extraction
// of the sequences, and reading jumps speed x 100 sectors from the buffer in
// which the I-frame began; a buffer without one at negative speed steps back.
#include <algorithm>

#include "unit/dr/dr_prefetch_vcd/cd_read_log.h"
#include "unit/dr/dr_prefetch_vcd/dr_vcd_test_support.h"

namespace vcdtest {
namespace {

struct Sequence {
    std::vector<u8> bytes;
    std::vector<FrameExtent> iframes;
};

class TrickPlay : public VcdReaderTest {
protected:
    void SetUp() override {
        VcdReaderTest::SetUp();
        if (HasFatalFailure()) return;
        tracks_ = ReadTracks(drive_);
        ASSERT_EQ(tracks_.starts.size(), 3u);
        const RippedDisc ripped(Disc());
        for (const char* name : {"avseq01.mpg", "avseq02.mpg"}) {
            sequences_.push_back({ripped.bytes(name), IFrames(ripped.path(name))});
            ASSERT_FALSE(sequences_.back().iframes.empty()) << name;
        }
    }

    // Every message with data lies in one of the sequences (its zero-filled
    // margin sectors aside) and holds (part of) an I-frame ffprobe lists;
    // the starts of at least two of them are sent.
    void ExpectEachHoldsAListedIFrame(const std::vector<Message>& data) {
        u32 starts = 0;
        for (const Message& m : data) {
            if (!m.m.payload) continue;
            size_t skip = 0;
            while (skip + kForm2Bytes <= m.bytes.size() &&
                   std::all_of(m.bytes.begin() + static_cast<long>(skip),
                               m.bytes.begin() + static_cast<long>(skip + kForm2Bytes),
                               [](u8 b) { return b == 0; }))
                skip += kForm2Bytes;
            ASSERT_LT(skip, m.bytes.size()) << "message at " << m.tag << " holds only margin sectors";
            bool holds = false;
            bool located = false;
            for (const Sequence& s : sequences_) {
                const auto at = std::search(s.bytes.begin(), s.bytes.end(),
                                            m.bytes.begin() + static_cast<long>(skip), m.bytes.end());
                if (at == s.bytes.end()) continue;
                located = true;
                const u64 from = static_cast<u64>(at - s.bytes.begin());
                const u64 to = from + (m.bytes.size() - skip);
                for (const FrameExtent& f : s.iframes) {
                    holds |= f.from < to && f.to > from;
                    starts += f.from >= from && f.from < to;
                }
            }
            EXPECT_TRUE(located) << "message at " << m.tag << " is not sequence data";
            EXPECT_TRUE(holds) << "message at " << m.tag << " holds no I-frame ffprobe lists";
        }
        EXPECT_GE(starts, 2u);
    }

    Tracks tracks_;
    std::vector<Sequence> sequences_;
};

std::vector<u32> TagsOf(const std::vector<Message>& data) {
    std::vector<u32> tags;
    for (const Message& m : data)
        if (m.m.payload) tags.push_back(m.tag);
    return tags;
}
bool Has(const std::vector<u32>& v, i64 x) { return std::find(v.begin(), v.end(), x) != v.end(); }

TEST_F(TrickPlay, ForwardAtSpeedThreeSendsIFramesAndJumpsThreeHundredSectors) {
    ClearCdReads();
    const std::vector<Message> data = DataOf(PlayToEnd({tracks_.first(2), tracks_.leadOut - 1, 5, 3, 1}));
    const std::vector<u32> tags = TagsOf(data);
    ASSERT_GE(tags.size(), 2u);
    ExpectEachHoldsAListedIFrame(data);
    EXPECT_EQ(data.back().m.endOfStream, 1u);

    const std::vector<CdRead> reads = CdReads();
    u32 jumps = 0;
    for (size_t i = 1; i < reads.size(); ++i) {
        const i64 r = reads[i - 1].sector;
        const i64 next = reads[i].sector;
        if (next > r && next <= r + reads[i - 1].count) continue;  // read on
        ++jumps;
        EXPECT_TRUE(Has(tags, next - 300))
            << "a jump to " << next << " is 300 sectors past no I-frame's buffer";
    }
    EXPECT_GE(jumps, 2u);
}

TEST_F(TrickPlay, BackwardAtSpeedMinusTwoStepsBackAndJumpsTwoHundredSectors) {
    ClearCdReads();
    const std::vector<Message> data = DataOf(PlayToEnd({tracks_.leadOut - 1, tracks_.first(2), 5, -2, 1}));
    const std::vector<u32> tags = TagsOf(data);
    ASSERT_GE(tags.size(), 2u);
    ExpectEachHoldsAListedIFrame(data);
    EXPECT_EQ(data.back().m.endOfStream, 1u);

    const std::vector<CdRead> reads = CdReads();
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads.front().sector, tracks_.leadOut - 1 - 100) << "backward play starts 100 sectors before";
    // Buffers go out in the order they were read, each after one read (no
    // read fails here): which reads were sent.
    std::vector<bool> sent(reads.size(), false);
    for (size_t i = 0, next = 0; i < reads.size() && next < tags.size(); ++i)
        if (reads[i].sector == tags[next]) sent[i] = true, ++next;
    u32 jumps = 0;
    u32 stepsBack = 0;
    i64 iframeStart = -1;  // the buffer in which the I-frame being sent began
    for (size_t i = 1; i < reads.size(); ++i) {
        const i64 r = reads[i - 1].sector;
        const i64 next = reads[i].sector;
        const i64 c = reads[i - 1].count;
        if (sent[i - 1] && (i < 2 || !sent[i - 2] || iframeStart < 0)) iframeStart = r;
        if (sent[i - 1] && next > r && next <= r + c) continue;  // the I-frame goes on in the next buffer
        if (sent[i - 1]) {
            EXPECT_EQ(next, iframeStart - 200) << "after the I-frame that began at " << iframeStart;
            ++jumps;
            iframeStart = -1;
            continue;
        }
        EXPECT_TRUE(next < r && next >= r - c) << "from " << r << " to " << next << " is not one buffer back";
        ++stepsBack;
    }
    // The jump after the last I-frame leaves the range: no read follows it.
    EXPECT_GE(jumps, 1u);
    EXPECT_GE(stepsBack, 1u);
}

}  // namespace
}  // namespace vcdtest
