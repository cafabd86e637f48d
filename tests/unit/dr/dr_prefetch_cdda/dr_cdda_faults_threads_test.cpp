// The audio CD prefetcher when the disc or the command is not what normal
// play expects: unreadable sectors in both directions of play, a tray opened
// while reading, no Q data, ranges that start outside themselves and pool
// buffers smaller than a read.
#include <gtest/gtest.h>

#include <functional>

#include "dr_cdda_test_support.h"

namespace {

using cddatest::Bad;
using cddatest::BinSectors;
using cddatest::CdRead;
using cddatest::CdReads;
using cddatest::Command;
using cddatest::Every;
using cddatest::Message;
using cddatest::Ok;
using cddatest::Reads;

struct FaultCase {
    const char* name;
    std::function<void()> fault;
    Command command;
    std::vector<CdRead> reads;
    u32 emptyBuffers;  // data messages that went out without data
};

// Failures name the case, not its bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class CddaFaults : public cddatest::CddaReaderTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(CddaFaults, HalvesTheReadDownToOneSectorThenSkipsTwoSecondsInTheDirectionOfPlay) {
    const FaultCase& c = GetParam();
    c.fault();
    const std::vector<Message> all = PlayToEnd(c.command);
    EXPECT_EQ(CdReads(), c.reads);
    EXPECT_EQ(cddatest::JoinedData(all), cddatest::ReadData(c.reads));

    u32 failed = 0;
    for (const CdRead& r : c.reads) failed += r.failed;
    EXPECT_EQ(events_.of(DR_EVENT_ERROR), std::vector<intptr_t>(failed, 0));
    EXPECT_EQ(log_.count("\n\nDR: LoaderCDRead Error, sector = "), failed);

    const std::vector<Message> data = cddatest::DataOf(all);
    u32 empty = 0;
    for (const Message& m : data) empty += m.bytes.empty();
    EXPECT_EQ(empty, c.emptyBuffers);
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(data.back().m.endOfStream, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Unreadable, CddaFaults,
    ::testing::Values(
        // Reads of 8, 4, 2 and 1 fail at 16; the buffer goes out empty, the
        // next one starts 150 on with the reduced count.
        FaultCase{"Forward",
                  [] { DriveFailSectors(16, 1); },
                  {0, 200},
                  Reads({{Ok(0, 8), Ok(8, 8), Bad(16, 8), Bad(16, 4), Bad(16, 2), Bad(16, 1), Ok(166, 1)},
                         Every(167, 8, 8, 4),
                         {Ok(199, 2)}}),
                  1},
        // Backward the skip goes 150 back: forward it would return to the
        // bad sector.
        FaultCase{"Backward",
                  [] { DriveFailSectors(192, 1); },
                  {400, 0, -1},
                  Reads({Every(384, 16, -16, 12),
                         {Bad(192, 16), Bad(192, 8), Bad(192, 4), Bad(192, 2), Bad(192, 1), Ok(42, 1),
                          Ok(11, 16)}}),
                  1},
        // A half read that works goes out with what it read; the next buffer
        // starts with the half count.
        FaultCase{"HalfReadable",
                  [] { DriveFailSectors(20, 1); },
                  {0, 40},
                  {Ok(0, 8), Ok(8, 8), Bad(16, 8), Ok(16, 4), Bad(20, 4), Bad(20, 2), Bad(20, 1)},
                  1},
        // Every read fails once the tray has opened: the range still ends.
        FaultCase{"TrayOpened",
                  [] { DriveOpenTrayDuringNextRead(); },
                  {0, 400},
                  {Bad(0, 8), Bad(0, 4), Bad(0, 2), Bad(0, 1), Bad(150, 1), Bad(300, 8), Bad(300, 4),
                   Bad(300, 2), Bad(300, 1)},
                  3}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class CddaCommands : public cddatest::CddaReaderTest {};

// Positions are signed: a backward start 16 sectors early below sector 0,
// or a start beyond the end, reads nothing (no wrap to the far end of the
// disc) and only ends the stream.
TEST_F(CddaCommands, ARangeWhoseFirstReadLiesOutsideItOnlyEndsTheStream) {
    const Command cases[] = {{10, 0, -1}, {15, 0, -4}, {300, 200, 1}, {300, 200, 2}};
    for (const Command& c : cases) {
        SCOPED_TRACE(c.start);
        SCOPED_TRACE(c.speed);
        const std::vector<Message> data = cddatest::DataOf(PlayToEnd(c));
        EXPECT_TRUE(CdReads().empty());
        ASSERT_EQ(data.size(), 1u);
        EXPECT_TRUE(data[0].bytes.empty());
        EXPECT_EQ(data[0].m.beginOfStream, 1u);
        EXPECT_EQ(data[0].m.endOfStream, 1u);
    }
    EXPECT_TRUE(events_.of(DR_EVENT_ERROR).empty());
}

TEST_F(CddaCommands, WithoutQDataTheBuffersGoOutAlone) {
    DriveSetNoSubChannel(1);
    const std::vector<Message> all = PlayToEnd({0, 40});
    EXPECT_TRUE(cddatest::InfoOf(all, kInfoCdSubchannelQ).empty());
    EXPECT_EQ(all.size(), 6u);
    EXPECT_EQ(cddatest::JoinedData(all), BinSectors(0, 41));
    EXPECT_FALSE(log_.contains("LoaderReadSubChannel Error"));
}

// Buffers of four sectors: every read is held to the buffer, also the
// 16-sector reads of fast play, which then skip the same 16 sectors.
class CddaSmallBuffers : public cddatest::CddaReaderTest {
protected:
    CddaSmallBuffers() { bufferBytes_ = 4 * kCddaSectorBytes + 100; }
};

TEST_F(CddaSmallBuffers, ReadsNoMoreThanABufferHolds) {
    struct Small {
        Command command;
        std::vector<CdRead> reads;
    };
    const Small cases[] = {
        {{0, 20}, {Ok(0, 4), Ok(4, 4), Ok(8, 4), Ok(12, 4), Ok(16, 4), Ok(20, 1)}},
        {{0, 100, 2}, Every(0, 4, 20, 6)},
    };
    for (const Small& c : cases) {
        SCOPED_TRACE(c.command.speed);
        const std::vector<Message> all = PlayToEnd(c.command);
        EXPECT_EQ(CdReads(), c.reads);
        EXPECT_EQ(cddatest::JoinedData(all), cddatest::ReadData(c.reads));
    }
    EXPECT_TRUE(events_.of(DR_EVENT_ERROR).empty());
    EXPECT_FALSE(log_.contains("ATTEMPT TO WRITE PAST END OF BUFFER"));
}

}  // namespace
