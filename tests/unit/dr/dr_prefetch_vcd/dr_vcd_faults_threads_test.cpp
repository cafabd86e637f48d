// Unreadable sectors: the reads halve down to one sector, each failure is an
// error event, and reading goes on 150 sectors further in the direction the
// reading moves; a position that would go below sector 0 ends the range.
#include "unit/dr/dr_prefetch_vcd/cd_read_log.h"
#include "unit/dr/dr_prefetch_vcd/dr_vcd_test_support.h"

namespace vcdtest {
namespace {

struct FaultCase {
    const char* name;
    Range range;
    u32 badFirst;
    u32 badCount;
    std::vector<CdRead> reads;  // the first reads of the command, in order
    bool allReads;              // `reads` are all of them
};

class UnreadableSectors : public VcdReaderTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    UnreadableSectors() { bufferBytes_ = 8 * 2340 + 100; }
    std::string Disc() override {
        const std::string cue = scratch_.path("plain.cue");
        WriteMadeDisc(cue, 400, {});
        return cue;
    }
    ScratchDir scratch_;
};

CdRead Ok(u32 sector, u32 count) { return {sector, count, 5, 120, true}; }
CdRead Bad(u32 sector, u32 count) { return {sector, count, 5, 120, false}; }

TEST_P(UnreadableSectors, ReadsHalveThenSkipInTheDirectionOfReading) {
    const FaultCase& c = GetParam();
    ASSERT_EQ(DriveFailSectors(c.badFirst, c.badCount), DRIVE_OK);
    ClearCdReads();
    events_.clear();
    const std::vector<Message> all = PlayToEnd(c.range);
    const std::vector<CdRead> reads = CdReads();
    ASSERT_GE(reads.size(), c.reads.size());
    EXPECT_EQ(std::vector<CdRead>(reads.begin(), reads.begin() + static_cast<long>(c.reads.size())), c.reads);
    if (c.allReads) {
        EXPECT_EQ(reads.size(), c.reads.size());
    }
    size_t failed = 0;
    for (const CdRead& r : reads) failed += !r.ok;
    EXPECT_EQ(events_.of(DR_EVENT_ERROR).size(), failed);
    EXPECT_EQ(failed, 4u) << "8, 4, 2 and 1 sectors, once";

    // Outside trick play every sector read goes out, the skipped ones not.
    const std::vector<Message> data = DataOf(all);
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(data.back().m.endOfStream, 1u);
    size_t readOk = 0;
    for (const CdRead& r : reads) readOk += r.ok ? r.count : 0;
    EXPECT_EQ(JoinedData(all).size(), c.range.trick ? 0 : readOk * kForm2Bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableSectors,
    ::testing::Values(FaultCase{"forward",
                                {0, 399},
                                16,
                                8,
                                {Ok(0, 8), Ok(8, 8), Bad(16, 8), Bad(16, 4), Bad(16, 2), Bad(16, 1),
                                 Ok(166, 1), Ok(167, 8)},
                                false},
                      // Trick play backward over sectors without I-frames steps back one
                      // buffer at a time; the skip goes back too, and the position that
                      // passes sector 0 ends the range.
                      FaultCase{"backward_trick",
                                {300, 0, 5, -1, 1},
                                184,
                                8,
                                {Ok(200, 8), Ok(192, 8), Bad(184, 8), Bad(184, 4), Bad(184, 2), Bad(184, 1),
                                 Ok(34, 1), Ok(33, 8), Ok(25, 8), Ok(17, 8), Ok(9, 8), Ok(1, 8)},
                                true},
                      // Without trick play the reading moves forward at any speed: the skip
                      // does so too, past the range's end.
                      FaultCase{"negative_speed_reading_forward",
                                {300, 0, 5, -1, 0},
                                216,
                                1,
                                {Ok(200, 8), Ok(208, 8), Bad(216, 8), Bad(216, 4), Bad(216, 2), Bad(216, 1)},
                                true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnreadableSectors, BackwardTrickPastSectorZeroEndsWithAnEmptyEndOfStream) {
    ClearCdReads();
    const std::vector<Message> data = DataOf(PlayToEnd({40, 0, 5, -2, 1}));
    // From 40 − 100, which is before the disc, reading starts at sector 0.
    const std::vector<CdRead> reads = CdReads();
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0], Ok(0, 8));
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].m.endOfStream, 1u);
    EXPECT_EQ(data[0].m.beginOfStream, 1u);
    EXPECT_EQ(data[0].m.payload, nullptr) << "no I-frame: the end of stream goes out without data";
}

}  // namespace
}  // namespace vcdtest
