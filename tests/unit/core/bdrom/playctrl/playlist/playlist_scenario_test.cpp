// Where playback goes on the host's commands, played end to end on
// playlists/'s playlist 00005 (three items; entry marks at 0 s of item 0,
// 1.5 s of item 1 and 0 s of item 2; link points at 1 s of item 0 and 2 s of
// item 2): skips between chapters, starts by time with the half-second rule,
// hold and continue, suspend and resume, and stop.
#include "engine_calls_log.h"
#include "playlist_rig.h"

namespace pbcplay {
namespace {

constexpr u32 kMarks = 5;
constexpr u32 kHalfSecond = 22500;

class PlaylistScenario : public PlaylistTest {
protected:
    std::string Tree() const override { return TreePath("playlists"); }

    struct Range {
        u32 in, out;
    };
    Range Item(u16 n) {
        tagPLAYITEM_db* item = nullptr;
        EXPECT_EQ(MPLSGetPlayItem(n, &item), 0);
        return item ? Range{item->IN_time, item->OUT_time} : Range{};
    }
    // The last main-path command given to the reader.
    DrPlayCall LastMainPlay() {
        DrPlayCall last{};
        for (const DrPlayCall& c : DrPlayCalls())
            if (c.stream == 0) last = c;
        return last;
    }
    void StartAndWaitForItem(u32 playlist, u16 item) {
        ASSERT_EQ(PlayCtrlPlayPLPlayItem(playlist, item), 0);
        ASSERT_TRUE(WaitUntil([&] { return (Psr(7) & 0xFFFF) == item && Psr(8) != 0xFFFFFFFF; }, 60000))
            << Story();
    }
};

TEST_F(PlaylistScenario, SkipsGoFromChapterToChapter) {
    StartAndWaitForItem(kMarks, 0);
    ClearDrPlayCalls();
    u32 chapter = 0;
    ASSERT_EQ(PlayCtrlSkipToNextPoint(&chapter, 1), 0);
    EXPECT_EQ(chapter, 1u);
    DrPlayCall jump = LastMainPlay();
    EXPECT_EQ(jump.playItem, 1u);
    EXPECT_EQ(jump.inTime, Item(1).in + 67500);
    ASSERT_TRUE(WaitUntil([&] { return (Psr(5) & 0xFFFF) == 2; }, 60000)) << Story();

    ASSERT_EQ(PlayCtrlSkipToNextPoint(&chapter, 1), 0);
    EXPECT_EQ(chapter, 2u);
    EXPECT_EQ(LastMainPlay().playItem, 2u);
    EXPECT_EQ(LastMainPlay().inTime, Item(2).in);
    ASSERT_TRUE(WaitUntil([&] { return (Psr(5) & 0xFFFF) == 3; }, 60000)) << Story();

    // The last chapter has no next; playback goes on where it is.
    ClearDrPlayCalls();
    EXPECT_EQ(PlayCtrlSkipToNextPoint(&chapter, 1), -1);
    EXPECT_TRUE(DrPlayCalls().empty());
    // Back to the start of the chapter before (the link points between do
    // not count), then the playlist runs to its end from there.
    ASSERT_EQ(PlayCtrlSkipToPrevPoint(&chapter, 1), 0);
    EXPECT_EQ(LastMainPlay().playItem, 1u);
    EXPECT_EQ(LastMainPlay().inTime, Item(1).in + 67500);
    ASSERT_TRUE(WaitForPlayCtrl(PLAYCTRL_EVENT_PLAYLIST_COMPLETE, 1, 60000)) << Story();
}

TEST_F(PlaylistScenario, AStartByTimeInAnItemsLastHalfSecondStartsTheNextItem) {
    ASSERT_EQ(MPLSLoad(kMarks, "/mnt/cdrom/BDMV/PLAYLIST/", "/mnt/cdrom/BDMV/BACKUP/PLAYLIST/"), 0);
    const Range first = Item(0);
    const u32 length = first.out - first.in;
    struct Case {
        u32 ticks;
        u32 item;
        u32 in;
    };
    const Case cases[] = {
        {length - kHalfSecond + 4500, 1, Item(1).in},                              // 0.4 s before its end
        {length - kHalfSecond - 4500, 0, first.in + length - kHalfSecond - 4500},  // 0.6 s before
        {0, 0, first.in},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        ClearDrPlayCalls();
        ASSERT_EQ(PlayCtrlPlayPLTimeInTicks(kMarks, c.ticks, 0), 0);
        const DrPlayCall start = LastMainPlay();
        EXPECT_EQ(start.playItem, c.item);
        EXPECT_EQ(start.inTime, c.in);
    }
    // At or beyond the end of the playlist nothing starts.
    u32 total = 0;
    for (u16 i = 0; i < 3; ++i) total += Item(i).out - Item(i).in;
    EXPECT_EQ(PlayCtrlPlayPLTimeInTicks(kMarks, total, 0), -1);
}

TEST_F(PlaylistScenario, HoldContinueSuspendResumeAndStop) {
    StartAndWaitForItem(kMarks, 1);
    ASSERT_EQ(PlayCtrlHold(), 0);
    EXPECT_EQ(PlayCtrlGetState(), static_cast<u32>(PBC_STATE_HELD));
    const u32 heldAt = Psr(8);
    ClearDrPlayCalls();
    ASSERT_EQ(PlayCtrlContinue(), 0);
    EXPECT_EQ(PlayCtrlGetState(), static_cast<u32>(PBC_STATE_PLAYING));
    EXPECT_EQ(LastMainPlay().playItem, 1u);
    EXPECT_EQ(LastMainPlay().inTime, heldAt);

    // Suspend keeps the registers for the resume, which plays on from there.
    ASSERT_TRUE(WaitUntil([&] { return Psr(8) > heldAt; }, 60000)) << Story();
    ASSERT_EQ(PlayCtrlSuspend(), 0);
    EXPECT_EQ(PlayCtrlGetState(), static_cast<u32>(PBC_STATE_STOPPED));
    const u32 item = Psr(7) & 0xFFFF;
    const u32 at = Psr(8);
    ClearDrPlayCalls();
    ASSERT_EQ(PlayCtrlResume(), 0);
    EXPECT_EQ(PlayCtrlGetState(), static_cast<u32>(PBC_STATE_PLAYING));
    EXPECT_EQ(LastMainPlay().playItem, item);
    EXPECT_EQ(LastMainPlay().inTime, at);
    EXPECT_EQ(PlayCtrlResume(), -1) << "the backup is used up";

    reports_.Clear();
    ASSERT_EQ(PlayCtrlStop(), 0);
    EXPECT_EQ(PlayCtrlGetState(), static_cast<u32>(PBC_STATE_STOPPED));
    EXPECT_EQ(reports_.Of(Report::PlayCtrl, PLAYCTRL_EVENT_STOPPED).size(), 1u);
    // Nothing of the stopped playlist completes it afterwards.
    OS_TaskDelayMsec(3000);
    EXPECT_TRUE(reports_.Of(Report::PlayCtrl, PLAYCTRL_EVENT_PLAYLIST_COMPLETE).empty()) << Story();
    EXPECT_TRUE(ItemsBegun().empty()) << Story();
}

}  // namespace
}  // namespace pbcplay
