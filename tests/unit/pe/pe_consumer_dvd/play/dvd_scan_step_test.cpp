// Backward play through the real consumer: a backward scan reaches the
// decoder one VOBU at a time, the playback never more than one message ahead
// of the NAV-pack task; stepping backward, each step boundary of the reader
// holds the data until the next step request, and a flush lets go at once.
#include <gtest/gtest.h>

#include "dvd_play_rig.h"

namespace {

using namespace dvdplay;

constexpr u64 kLook = 20000;  // ticks: one 20 ms poll of a waiting task

// What a backward scan to the previous VOBU, each read up to its first
// reference picture (or whole), reads of a cell from its last VOBU: sectors
// from .. to.
struct Piece {
    u32 from;
    u32 to;
};
std::vector<Piece> BackwardScan(const std::string& image, const TitleCell& c, bool whole = false) {
    std::vector<Piece> out;
    for (u32 n = c.cell.lastVobuStart; n >= c.cell.first && n <= c.cell.last && out.size() < 100;) {
        const dsi_t dsi = dvdtest::ReadNav(Sectors(image, n, n)).dsi;
        out.push_back(
            {n, std::min(n + (whole ? dsi.dsi_gi.vobu_ea : dsi.dsi_gi.vobu_1stref_ea), c.cell.last)});
        const u32 entry = dsi.vobu_sri.prev_vobu & 0x3FFFFFFF;
        if (entry == 0x3FFFFFFF || entry > n) break;
        n -= entry;
    }
    return out;
}

// The playback's bytes once piece i is read whole.
std::vector<u64> ReadUpTo(const std::vector<Piece>& pieces) {
    std::vector<u64> out;
    u64 total = 0;
    for (const Piece& p : pieces) out.push_back(total += u64{p.to - p.from + 1} * kSectorBytes);
    return out;
}

class BackwardPlay : public DvdPlayTest {
protected:
    void SetRate(u32 rate, u32 backward) {
        _tagPE_ISTREAMCTRL_PLAYRATE block{};
        ASSERT_EQ(PEiStreamCtrlConfigPlayRateParam(pe_, rate, backward, &block), 0u);
        ASSERT_EQ(PEiStreamCtrlSetRate(pe_, &block), 0);
    }
    // The cell of dvd.iso with the most VOBUs, or of three or more the one
    // with the most sectors.
    TitleCell LongestCell(bool bySectors = false) {
        TitleCell best{};
        const auto size = [&](const TitleCell& c) {
            return bySectors ? (c.navPacks.size() >= 3 ? c.cell.last - c.cell.first : 0) : c.navPacks.size();
        };
        for (const Title& t : Titles(Disc()))
            for (const TitleCell& c : t.cells)
                if (size(c) > size(best)) best = c;
        return best;
    }
    // How long a flush takes.
    u64 TimedFlush() {
        const u64 asked = OS_GetTicks64();
        EXPECT_EQ(PEiStreamCtrlFlush(pe_, PE_ISTREAMCTRL_INPUT_MAIN), 0);
        return OS_GetTicks64() - asked;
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
    const std::vector<u64> readUpTo = ReadUpTo(pieces);
    EXPECT_EQ(sd::Playback(1).bytes, readUpTo.back());
    for (size_t i = 0; i < packs.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "VOBU at " << pieces[i].from);
        EXPECT_EQ(packs[i].vobuStart(),
                  dvdtest::ReadNav(Sectors(Disc(), pieces[i].from, pieces[i].from)).pci.pci_gi.vobu_s_ptm);
        // When pack i reaches the navigator, the playback has at most read
        // the message after it.
        EXPECT_LE(packs[i].playbackBytes, readUpTo[std::min(i + 1, readUpTo.size() - 1)]);
    }
}

// Stepping backward: the navigator sets the step rate once per step, the
// reader sends whole VOBUs from the cell's last one back, each behind its
// step boundary.
TEST_F(BackwardPlay, EachStepBoundaryHoldsTheDataUntilTheNextStepAndAFlushLetsGo) {
    const u64 unheld = TimedFlush();
    const TitleCell cell = LongestCell();
    const std::vector<u64> readUpTo = ReadUpTo(BackwardScan(Disc(), cell, true));
    ASSERT_GE(readUpTo.size(), 3u);
    SetRate(1, 1);  // the step rate
    ASSERT_EQ(DRSetDVDSpeed(dr_, 21, 0), 0);
    ASSERT_EQ(Play(cell, 0, false, 1), 0);
    // The playback's bytes once they stopped growing.
    const auto settled = [&] {
        u64 bytes = sd::Playback(1).bytes;
        for (;;) {
            OS_TaskDelayMsec(500);
            const u64 now = sd::Playback(1).bytes;
            if (now == bytes) return now;
            bytes = now;
        }
    };
    EXPECT_EQ(settled(), 0u) << "held at the first boundary, before the last VOBU's data";
    for (size_t step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        SetRate(1, 1);
        EXPECT_EQ(settled(), readUpTo[step]) << "one more VOBU per step";
    }

    // The navigator stops the reader and flushes, as before a jump.
    ASSERT_EQ(DRStop(dr_), 0);
    EXPECT_LE(TimedFlush(), unheld + u64{100} * 1000 + kLook) << "the held data task lets go within 100 ms";
    SetRate(1000, 0);
    EXPECT_TRUE(WaitUntil([&] { return PoolFull(); }));
}

}  // namespace
