// The audio CD prefetcher playing ranges of cdda.cue in the navigator's
// place: which sectors it reads at each speed and addressing, what each data
// message holds, the Q message before it and the buffer's tag word, and
// the commands it refuses.
#include <gtest/gtest.h>

#include "dr/dr_base/cd_address.h"
#include "dr_cdda_test_support.h"

namespace {

using cddatest::BinSectors;
using cddatest::CdRead;
using cddatest::CdReads;
using cddatest::Command;
using cddatest::Every;
using cddatest::Message;
using cddatest::Ok;
using cddatest::Reads;

struct Case {
    const char* name;
    Command command;
    std::vector<CdRead> reads;   // each one buffer, in order
    i32 played = 0;              // DRPlay's answer
    const char* line = nullptr;  // the prefetcher's log line of a refused command
};

// The track of a sector of cdda.cue (track 2's pregap counts as track 2).
u8 TrackOf(u32 sector) { return sector < 225 ? 1 : sector < 450 ? 2 : 3; }

// Failures name the case, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CddaPlay : public cddatest::CddaReaderTest, public ::testing::WithParamInterface<Case> {};

TEST_P(CddaPlay, ReadsTheRangeAndSendsEachBufferAfterItsQMessage) {
    const Case& c = GetParam();
    const std::vector<Message> all = PlayToEnd(c.command, c.played, c.reads.empty());
    EXPECT_EQ(CdReads(), c.reads);
    EXPECT_TRUE(!c.line || log_.contains(c.line)) << c.line;
    // A refused command sends nothing at all.
    EXPECT_TRUE(!c.reads.empty() || all.empty());

    // Each data message with the Q message just before it.
    std::vector<std::pair<Message, Message>> sent;
    for (size_t i = 0; i < all.size(); ++i) {
        if (!all[i].data()) continue;
        ASSERT_GT(i, 0u);
        ASSERT_EQ(all[i - 1].infoKind(), kInfoCdSubchannelQ) << "message " << i << " follows a Q message";
        sent.emplace_back(all[i - 1], all[i]);
    }
    ASSERT_EQ(sent.size(), c.reads.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        const CdRead& r = c.reads[i];
        const auto& [info, m] = sent[i];
        EXPECT_EQ(m.bytes, BinSectors(r.sector, r.count));
        EXPECT_EQ(m.tag, c.command.addressFormat == 0 ? CdMsfFromSector(r.sector) : r.sector);
        EXPECT_EQ(m.m.beginOfStream, i == 0 ? 1u : 0u);
        // Mode 1 continues the stream of the command before: no flush point.
        EXPECT_EQ(m.m.flushFlag, i == 0 && c.command.mode != 1 ? 1u : 0u);
        EXPECT_EQ(m.m.endOfStream, i + 1 == sent.size() ? 1u : 0u);
        EXPECT_EQ(m.m.context, nullptr);

        u32 header[3];
        ASSERT_EQ(info.bytes.size(), sizeof header + 12);
        std::memcpy(header, info.bytes.data(), sizeof header);
        EXPECT_EQ(header[1], 12u);
        EXPECT_EQ(header[2], 0u);
        EXPECT_EQ(info.m.context, nullptr);
        // The drive's position: the last sector read, in MSF, and its track.
        const u32 last = r.sector + r.count - 1;
        const u32 msf = CdMsfFromSector(last);
        const std::vector<u8> q = info.q();
        EXPECT_EQ(q[2], TrackOf(last));
        EXPECT_EQ((std::vector<u8>{q[4], q[5], q[6], q[7]}),
                  (std::vector<u8>{0, static_cast<u8>(msf >> 16), static_cast<u8>(msf >> 8),
                                   static_cast<u8>(msf)}));
    }
    EXPECT_TRUE(PoolFull());
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, CddaPlay,
    ::testing::Values(
        // 00:02:00 to 00:04:00: sectors 0 to 150, eight at a time, seven in the last.
        Case{"Msf", {0x000200, 0x000400, 1, 0}, Reads({Every(0, 8, 8, 18), {Ok(144, 7)}})},
        Case{"Sectors", {200, 260, 1, 1}, Reads({Every(200, 8, 8, 7), {Ok(256, 5)}})},
        // 16 read, 16 skipped; the read that passes the end carries it.
        Case{"DoubleSpeed", {0, 150, 2, 1}, Every(0, 16, 32, 5)},
        Case{"DoubleSpeedMsf", {0x000200, 0x000400, 2, 0}, Every(0, 16, 32, 5)},
        // Back 16 per 16 read, from 16 below the start, until below sector 0.
        Case{"Backward", {749, 0, -1, 1}, Every(733, 16, -16, 46)},
        Case{"BackwardFast", {700, 300, -3, 1}, Every(684, 16, -48, 9)},
        // A times at or below 00:02:00 is sector 0.
        Case{"MsfInThePregap", {0x000100, 0x000205, 1, 0}, {Ok(0, 6)}},
        Case{"QueuedMode", {0, 20, 1, 1, 1, 1}, Reads({Every(0, 8, 8, 2), {Ok(16, 5)}})},
        Case{"CdRomSectorKind", {0, 100, 1, 1, 5}, {}, 0, "Sector Type doesn't exist for CDDA playback"},
        Case{"SectorKindZero", {0, 100, 1, 1, 0}, {}, 0, "Sector Type doesn't exist for CDDA playback"},
        Case{"Addressing2", {0, 100, 1, 2, 1}, {}, -4},
        // Speed 0 would read the same sectors until a stop.
        Case{"SpeedZero", {100, 0, 0, 1}, {}, 0, "DRPrefetch_CDDA: speed 0 does not move, command refused"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
