// The Video CD prefetcher on the fixture discs: a sequence track read as
// Mode 2 Form 2 gives vcdxrip's extraction of the sequence, framed by the
// zero-filled margin sectors of the track, and the messages end where the
// sub-headers say.
#include <algorithm>

#include "unit/dr/dr_prefetch_vcd/dr_vcd_test_support.h"

namespace vcdtest {
namespace {

struct SequenceCase {
    const char* cue;
    const char* ripped;  // vcdxrip's file of the track's sequence
    u32 before;          // margin sectors before the sequence, zero-filled
    u32 after;
};

class Form2Track : public VcdReaderTest, public ::testing::WithParamInterface<SequenceCase> {
protected:
    std::string Disc() override { return FixturePath(GetParam().cue); }
};

bool AllZero(const std::vector<u8>& bytes, size_t from, size_t count) {
    return std::all_of(bytes.begin() + static_cast<long>(from),
                       bytes.begin() + static_cast<long>(from + count), [](u8 b) { return b == 0; });
}

TEST_P(Form2Track, SentBytesAreTheSequenceBetweenItsMargins) {
    const SequenceCase& c = GetParam();
    const Tracks tracks = ReadTracks(drive_);
    ASSERT_GE(tracks.starts.size(), 3u);
    const std::vector<u8> sequence = RippedDisc(Disc()).bytes(c.ripped);
    ASSERT_FALSE(sequence.empty());
    ASSERT_EQ(sequence.size() % kForm2Bytes, 0u);

    const std::vector<Message> all = PlayToEnd({tracks.first(2), tracks.last(2)});
    const std::vector<u8> sent = JoinedData(all);
    const size_t before = static_cast<size_t>(c.before) * kForm2Bytes;
    const size_t after = static_cast<size_t>(c.after) * kForm2Bytes;
    ASSERT_EQ(sent.size(), before + sequence.size() + after);
    EXPECT_TRUE(AllZero(sent, 0, before));
    EXPECT_TRUE(AllZero(sent, sent.size() - after, after));
    EXPECT_TRUE(std::equal(sequence.begin(), sequence.end(), sent.begin() + static_cast<long>(before)));

    const std::vector<Message> data = DataOf(all);
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(data.front().m.beginOfStream, 1u);
    EXPECT_EQ(data.front().m.flushFlag, 1u);
    EXPECT_EQ(data.back().m.endOfStream, 1u);
    for (size_t i = 0; i + 1 < data.size(); ++i) EXPECT_EQ(data[i].m.endOfStream, 0u) << i;
    EXPECT_EQ(data.front().tag, tracks.first(2));
}

INSTANTIATE_TEST_SUITE_P(Discs, Form2Track,
                         ::testing::Values(SequenceCase{"vcd.cue", "avseq01.mpg", 30, 45},
                                           SequenceCase{"svcd.cue", "avseq01.mpg", 0, 0}),
                         [](const auto& info) {
                             return std::string(info.param.cue[0] == 'v' ? "Vcd" : "Svcd");
                         });

}  // namespace
}  // namespace vcdtest
