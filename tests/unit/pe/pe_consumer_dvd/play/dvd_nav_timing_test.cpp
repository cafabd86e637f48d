// When the NAV packs of a title reach the navigator with the stand-in
// decoder paced (virtual clock): the first pack after a start or a flush at
// once, every later one when the decoder presents its sync time (within one
// 20 ms look) or when the wall-clock estimate passes it by its margin; a
// flush during a wait drops the waiting pack; a flush under load gives every
// payload back.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "dvd_play_rig.h"

namespace {

using namespace dvdplay;

constexpr u64 kLook = 20000;       // ticks between two looks of the wait
constexpr u64 kSlack = 1000;       // one task hand-over on the virtual clock
constexpr u64 kMargin = 22500;     // 90 kHz: the wall-clock rule's margin
constexpr u64 kMaxPts = 1u << 31;  // no fixture time reaches this

// The sync time a pack is held for: the lower of its SCR and VOBU start.
u64 SyncPts(const NavPack& pack) { return std::min(pack.scr(), pack.vobuStart()); }

struct Presented {
    u64 pts;  // 90 kHz
    u64 at;   // ticks
};
// The pictures the main decoder presented from `since` on, in order.
std::vector<Presented> PicturesSince(u64 since) {
    std::vector<Presented> out;
    for (const sd::EventRecord& e : sd::Decoder(1).events)
        if (e.event == bdvd_decode_event_pts && e.ticks >= since) out.push_back({u64{e.data1} * 2, e.ticks});
    return out;
}
// When the decoder first presented a picture at or after `pts`; kMaxPts if never.
u64 PresentedAt(const std::vector<Presented>& pictures, u64 pts) {
    for (const Presented& p : pictures)
        if (p.pts >= pts) return p.at;
    return kMaxPts;
}

// Each pack after the first of a run: delivered no earlier than the first
// of (its sync time presented, the wall-clock estimate from the previous pack
// passing it by the margin; for the second pack of a run without the margin,
// which it may use while the clock stands still), and within one look after
// it. The first pack of a later cell may reach the task only after that: it
// comes behind the cell's clip record, which waits until the paced playback
// took the previous cell's last data; it still comes before its VOBU's
// pictures.
void ExpectPaced(const std::vector<NavPack>& packs, const std::vector<Presented>& pictures,
                 const std::set<size_t>& firstOfCell = {}) {
    for (size_t i = 1; i < packs.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "pack " << i << " at VOBU start " << packs[i].vobuStart());
        const u64 t = SyncPts(packs[i]);
        const u64 l = SyncPts(packs[i - 1]);
        const u64 margin = i == 1 ? 0 : kMargin;
        const u64 byClock = PresentedAt(pictures, t);
        const u64 byWallClock = packs[i - 1].at + (t + margin > l ? (t + margin - l) * 1000 / 90 : 0);
        const u64 due = std::min(byClock, byWallClock);
        EXPECT_GE(packs[i].at + kSlack, due);
        if (firstOfCell.contains(i))
            EXPECT_LT(packs[i].at, PresentedAt(pictures, packs[i].vobuStart()));
        else
            EXPECT_LE(packs[i].at, due + kLook + kSlack);
    }
}

class PacedPlay : public DvdPlayTest {
protected:
    PacedPlay() {
        pacing_ = sd::Pacing::Paced;
        withConfiguration_ = true;
    }
};

TEST_F(PacedPlay, EachPackComesWhenItsPicturesPresentTheFirstAtOnce) {
    const Title title = Titles(Disc()).front();
    const u64 started = OS_GetTicks64();
    PlayTitle(title);
    const std::vector<NavPack> packs = listener_.Packs();
    const std::vector<Presented> pictures = PicturesSince(started);
    ASSERT_GT(packs.size(), 4u);
    ASSERT_FALSE(pictures.empty());
    // At once: before the decoder got to its second picture.
    ASSERT_GE(pictures.size(), 2u);
    EXPECT_LT(packs.front().at, pictures[1].at) << "the first pack waits for nothing";
    std::set<size_t> firstOfCell;
    for (size_t i = 0, at = 0; i + 1 < title.cells.size(); ++i)
        firstOfCell.insert(at += title.cells[i].navPacks.size());
    ExpectPaced(packs, pictures, firstOfCell);
    // Paced for real: the packs spread as their times do.
    EXPECT_GE(packs.back().at - packs[1].at + kLook, (SyncPts(packs.back()) - SyncPts(packs[1])) * 1000 / 90);
}

TEST_F(PacedPlay, AFlushDuringAWaitDropsThatPackAndTheNextComesAtOnce) {
    const Title title = Titles(Disc()).front();
    ASSERT_GE(title.cells.size(), 2u);
    const TitleCell& first = title.cells[0];
    ASSERT_GE(first.navPacks.size(), 3u);
    ASSERT_EQ(Play(first, 0, false, 1), 0);
    ASSERT_TRUE(WaitUntil([&] { return listener_.Packs().size() >= 2; }, 10000));
    // A pause holds the next pack: the decoder clock stands still below it.
    ASSERT_EQ(PEiStreamCtrlPause(pe_), 0);
    const size_t before = listener_.Packs().size();
    OS_TaskDelayMsec(2000);
    ASSERT_EQ(listener_.Packs().size(), before) << "no pack while paused";
    ASSERT_LT(before, first.navPacks.size());
    const u32 waiting = first.navPacks[before];

    ASSERT_EQ(DRStop(dr_), 0);
    ASSERT_EQ(PEiStreamCtrlFlush(pe_, PE_ISTREAMCTRL_INPUT_MAIN), 0);
    ASSERT_EQ(PEiStreamCtrlResume(pe_), 0);
    const u64 flushed = OS_GetTicks64();
    listener_.Clear();
    ASSERT_EQ(Play(title.cells[1], 0, false, 2), 0);
    ASSERT_TRUE(WaitUntil([&] { return listener_.Count(PE_EVENT_END_OF_STREAM) > 0; }, 20000));

    // Only the second cell's packs after the flush: the waiting one is gone.
    const std::vector<NavPack> packs = listener_.Packs();
    ASSERT_EQ(packs.size(), title.cells[1].navPacks.size());
    const u32 waitingStart = dvdtest::ReadNav(Sectors(Disc(), waiting, waiting)).pci.pci_gi.vobu_s_ptm;
    for (const NavPack& p : packs) EXPECT_NE(p.vobuStart(), waitingStart);
    for (size_t i = 0; i < packs.size(); ++i) {
        const u32 sector = title.cells[1].navPacks[i];
        EXPECT_EQ(packs[i].vobuStart(),
                  dvdtest::ReadNav(Sectors(Disc(), sector, sector)).pci.pci_gi.vobu_s_ptm);
    }
    const std::vector<Presented> pictures = PicturesSince(flushed);
    ASSERT_GE(pictures.size(), 2u);
    EXPECT_LT(packs.front().at, pictures[1].at) << "the first pack after the flush waits for nothing";
    ExpectPaced(packs, pictures);
}

// Paused, so that the reader fills the streams, the demultiplexer and the
// playback with payloads; every payload is back in the pool after each flush.
TEST_F(PacedPlay, AFlushUnderLoadGivesEveryPayloadBack) {
    const Title title = Titles(Disc()).front();
    for (u32 round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        listener_.Clear();
        ASSERT_EQ(Play(title.cells[round % 2], 0, false, round + 1), 0);
        ASSERT_TRUE(WaitUntil([&] { return !listener_.Packs().empty(); }, 10000));
        ASSERT_EQ(PEiStreamCtrlPause(pe_), 0);
        OS_TaskDelayMsec(300);
        EXPECT_FALSE(PoolFull()) << "under load";
        ASSERT_EQ(DRStop(dr_), 0);
        ASSERT_EQ(PEiStreamCtrlFlush(pe_, PE_ISTREAMCTRL_INPUT_MAIN), 0);
        ASSERT_EQ(PEiStreamCtrlResume(pe_), 0);
        EXPECT_TRUE(WaitUntil([&] { return PoolFull(); }, 2000)) << "every payload back after the flush";
        EXPECT_EQ(sd::Playback(1).in_flight, 0u);
    }
}

}  // namespace
