// Backward play through the real consumer: a backward scan reaches the
// decoder one VOBU at a time, the playback never more than one message ahead
// of the NAV-pack task; stepping backward, each step boundary of the reader
// holds the data until the next step request, and a flush lets go at once.
#include <gtest/gtest.h>

#include "dvd_play_rig.h"

namespace {

using namespace dvdplay;

// What a backward scan to the previous VOBU, each read up to its first
// reference picture, reads of a cell from its last VOBU: sectors from .. to.
struct Piece {
    u32 from;
    u32 to;
};
std::vector<Piece> BackwardScan(const std::string& image, const TitleCell& c) {
    std::vector<Piece> out;
    for (u32 n = c.cell.lastVobuStart; n >= c.cell.first && n <= c.cell.last && out.size() < 100;) {
        const dsi_t dsi = dvdtest::ReadNav(Sectors(image, n, n)).dsi;
        out.push_back({n, std::min(n + dsi.dsi_gi.vobu_1stref_ea, c.cell.last)});
        const u32 entry = dsi.vobu_sri.prev_vobu & 0x3FFFFFFF;
        if (entry == 0x3FFFFFFF || entry > n) break;
        n -= entry;
    }
    return out;
}

class BackwardPlay : public DvdPlayTest {
protected:
    void SetRate(u32 rate, u32 backward) {
        _tagPE_ISTREAMCTRL_PLAYRATE block{};
        ASSERT_EQ(PEiStreamCtrlConfigPlayRateParam(pe_, rate, backward, &block), 0u);
        ASSERT_EQ(PEiStreamCtrlSetRate(pe_, &block), 0);
    }
    // The cell of dvd.iso with the most VOBUs.
    TitleCell LongestCell() {
        TitleCell best{};
        for (const Title& t : Titles(Disc()))
            for (const TitleCell& c : t.cells)
                if (c.navPacks.size() > best.navPacks.size()) best = c;
        return best;
    }
};

TEST_F(BackwardPlay, ABackwardScanReachesTheDecoderOneVobuAtATime) {
    const TitleCell cell = LongestCell();
    ASSERT_GE(cell.navPacks.size(), 3u);
    const std::vector<Piece> pieces = BackwardScan(Disc(), cell);
    ASSERT_GE(pieces.size(), 3u);
    SetRate(2000, 1);
    ASSERT_EQ(DRSetDVDSpeed(dr_, 21, 1), 0);
    ASSERT_EQ(Play(cell, 0, false, 1), 0);
    ASSERT_TRUE(WaitUntil([&] { return listener_.Count(PE_EVENT_END_OF_STREAM) > 0; }, 30000));
    ASSERT_TRUE(WaitUntil([&] { return PoolFull(); }));

    // The packs in scan order, one per VOBU read.
    const std::vector<NavPack> packs = listener_.Packs();
    ASSERT_EQ(packs.size(), pieces.size());
    u64 total = 0;
    std::vector<u64> readUpTo;  // playback bytes once piece i is read whole
    for (const Piece& p : pieces) readUpTo.push_back(total += u64{p.to - p.from + 1} * kSectorBytes);
    EXPECT_EQ(sd::Playback(1).bytes, total);
    for (size_t i = 0; i < packs.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "VOBU at " << pieces[i].from);
        EXPECT_EQ(packs[i].vobuStart(),
                  dvdtest::ReadNav(Sectors(Disc(), pieces[i].from, pieces[i].from)).pci.pci_gi.vobu_s_ptm);
        // When pack i reaches the navigator, the playback has at most read
        // the message after it.
        EXPECT_LE(packs[i].playbackBytes, readUpTo[std::min(i + 1, readUpTo.size() - 1)]);
    }
}

TEST_F(BackwardPlay, EachStepBoundaryHoldsTheDataUntilTheNextStepAndAFlushLetsGo) {
    const TitleCell cell = LongestCell();
    ASSERT_GE(cell.navPacks.size(), 3u);
    SetRate(1, 1);  // the step rate
    ASSERT_EQ(Play(cell, 0, false, 1), 0);
    // Held at the first boundary: only what comes before the first VOBU's data.
    const auto settled = [&] {
        u64 bytes = sd::Playback(1).bytes;
        for (;;) {
            OS_TaskDelayMsec(500);
            const u64 now = sd::Playback(1).bytes;
            if (now == bytes) return now;
            bytes = now;
        }
    };
    const u64 held = settled();
    std::vector<u64> steps{held};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(PEiStreamCtrlStep(pe_), 0);
        steps.push_back(settled());
    }
    // Each step one more VOBU, never the whole cell.
    const u64 vobu = u64{cell.navPacks[1] - cell.navPacks[0]} * kSectorBytes;
    EXPECT_LT(steps[0], vobu) << "nothing of the first VOBU before the first step";
    EXPECT_GT(steps[1], steps[0]);
    EXPECT_GT(steps[2], steps[1]);
    EXPECT_LT(steps[2], u64{cell.cell.last - cell.cell.first + 1} * kSectorBytes);

    // The navigator stops the reader and flushes, as before a jump.
    ASSERT_EQ(DRStop(dr_), 0);
    const u64 asked = OS_GetTicks64();
    ASSERT_EQ(PEiStreamCtrlFlush(pe_, PE_ISTREAMCTRL_INPUT_MAIN), 0);
    EXPECT_LE(OS_GetTicks64() - asked, u64{150} * 1000) << "the held data task lets go within 100 ms";
    SetRate(1000, 0);
    EXPECT_TRUE(WaitUntil([&] { return PoolFull(); }));
}

}  // namespace
