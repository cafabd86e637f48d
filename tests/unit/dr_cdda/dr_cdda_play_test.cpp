// The audio CD prefetcher playing ranges of cdda.cue in the navigator's
// place: which sectors it reads at each speed and addressing, what each data
// message holds, the Q message before it and the buffer's tag word.
#include <gtest/gtest.h>

#include "dr/dr_base/cd_address.h"
#include "dr_cdda_test_support.h"

namespace {

using cddatest::BinSectors;
using cddatest::CdRead;
using cddatest::CdReads;
using cddatest::Command;
using cddatest::Message;

struct Case {
    const char* name;
    Command command;
    std::vector<CdRead> reads;  // each one buffer, in order
};

// Reads of `count` sectors from `first` on, every `stride` sectors, `n` times.
std::vector<CdRead> Run(i64 first, u32 count, i64 stride, u32 n) {
    std::vector<CdRead> out;
    for (u32 i = 0; i < n; ++i) out.push_back({static_cast<u32>(first + stride * i), count, false});
    return out;
}

std::vector<CdRead> Join(std::vector<CdRead> a, const std::vector<CdRead>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The track of a sector of cdda.cue (track 2's pregap counts as track 2).
u8 TrackOf(u32 sector) { return sector < 225 ? 1 : sector < 450 ? 2 : 3; }

class CddaPlay : public cddatest::CddaReaderTest, public ::testing::WithParamInterface<Case> {};

TEST_P(CddaPlay, ReadsTheRangeAndSendsEachBufferAfterItsQMessage) {
    const Case& c = GetParam();
    const std::vector<Message> all = PlayToEnd(c.command);
    EXPECT_EQ(CdReads(), c.reads);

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
        EXPECT_EQ(m.m.flushFlag, i == 0 ? 1u : 0u);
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
                  (std::vector<u8>{0, static_cast<u8>(msf >> 16), static_cast<u8>(msf >> 8), static_cast<u8>(msf)}));
    }
    EXPECT_TRUE(PoolFull());
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, CddaPlay,
    ::testing::Values(
        // 00:02:00 to 00:04:00: sectors 0 to 150, eight at a time, seven in the last.
        Case{"Msf", {0x000200, 0x000400, 1, 0}, Join(Run(0, 8, 8, 18), {{144, 7, false}})},
        Case{"Sectors", {200, 260, 1, 1}, Join(Run(200, 8, 8, 7), {{256, 5, false}})},
        // 16 read, 16 skipped; the read that passes the end carries it.
        Case{"DoubleSpeed", {0, 150, 2, 1}, Run(0, 16, 32, 5)},
        Case{"DoubleSpeedMsf", {0x000200, 0x000400, 2, 0}, Run(0, 16, 32, 5)},
        // Back 16 per 16 read, from 16 below the start, until below sector 0.
        Case{"Backward", {749, 0, -1, 1}, Run(733, 16, -16, 46)},
        Case{"BackwardFast", {700, 300, -3, 1}, Run(684, 16, -48, 9)},
        // A times at or below 00:02:00 is sector 0.
        Case{"MsfInThePregap", {0x000100, 0x000205, 1, 0}, {{0, 6, false}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
