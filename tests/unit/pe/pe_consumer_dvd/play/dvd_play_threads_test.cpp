// The DVD path on the real clock (and under ThreadSanitizer): every title of
// dvd.iso through the prefetcher, the DVD consumer's tasks and the
// free-running stand-in decoder, with a flush in the middle of a title and a
// reset while the engine runs and the NAV-pack task is busy.
#include <gtest/gtest.h>

#include "dvd_play_rig.h"

namespace {

using namespace dvdplay;

class ThreadedPlay : public DvdPlayTest {};

TEST_F(ThreadedPlay, EveryTitlePlaysWholeThenAFlushMidTitleGivesEverythingBack) {
    const std::vector<Title> titles = Titles(Disc());
    ASSERT_FALSE(titles.empty());
    u64 bytes = 0;
    size_t packs = 0;
    for (const Title& title : titles) {
        PlayTitle(title);
        bytes += u64{title.sectors()} * kSectorBytes;
        for (const TitleCell& c : title.cells) packs += c.navPacks.size();
        EXPECT_TRUE(WaitUntil([&] { return sd::Playback(1).bytes == bytes; })) << "the title's every byte";
        EXPECT_EQ(listener_.Packs().size(), packs);
    }
    ASSERT_EQ(Play(titles.front().cells.front(), 0, false, 99), 0);
    ASSERT_TRUE(WaitUntil([&] { return listener_.Packs().size() > packs; }));
    ASSERT_EQ(DRStop(dr_), 0);
    ASSERT_EQ(PEiStreamCtrlFlush(pe_, PE_ISTREAMCTRL_INPUT_MAIN), 0);
    EXPECT_TRUE(WaitUntil([&] { return PoolFull(); })) << "every payload back after the flush";
}

// A reset without a stop while the engine runs and data and packs are on
// their way (the playback holds its fourth buffer, so the rest queue behind
// it): it returns, a second one is refused, and once the reader has stopped
// every payload is back.
TEST_F(ThreadedPlay, AResetWhilePlayingReturns) {
    const Title title = Titles(Disc()).front();
    sd::HoldBuffer(1, 4);
    ASSERT_EQ(Play(title.cells.front(), 0, false, 1), 0);
    ASSERT_TRUE(WaitUntil([&] { return !listener_.Packs().empty() && sd::Playback(1).in_flight > 0; }));
    ASSERT_EQ(play::State(pe_), 3);
    ASSERT_NE(globalPayloadManager->GetPayloadStatus(), 0u) << "nothing in flight to take down";
    EXPECT_EQ(PEiStreamCtrlReset(pe_), 0);
    EXPECT_EQ(static_cast<u32>(PEiStreamCtrlReset(pe_)), 0x80000009u);
    ASSERT_EQ(DRStop(dr_), 0);
    EXPECT_TRUE(WaitUntil([&] { return PoolFull(); })) << "every payload back after the reset";
}

}  // namespace
