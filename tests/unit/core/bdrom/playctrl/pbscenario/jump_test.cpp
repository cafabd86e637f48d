// Jumps inside the playing playlist: what the common jump does to the reader,
// the decoders, the rate and the engine, and where links by play item, time
// and mark land.
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "scenario_fixture.h"

namespace scen {
namespace {

using Calls = std::vector<std::string>;

TEST_F(ScenarioTest, AJumpCutsTheMainStreamAndStartsTheTargetAsANewHead) {
    struct Case {
        u32 rate, backward;
        bool rateEvent;
    };
    for (const Case& c : {Case{1000, 0, false}, Case{4000, 0, true}, Case{1000, 1, true}}) {
        SCOPED_TRACE(c.rate + c.backward);
        Reset();
        events_.clear();
        Playing(0, 150000);
        h_->playRate = c.rate;
        h_->playBackward = c.backward;
        h_->stillCountdown = 3;
        h_->abortPending = 0;
        ASSERT_EQ(PbcPbScenarioLinkPI(&*h_, 1, 0, 0), 0);
        EXPECT_EQ(calls(),
                  (Calls{"DRStopStream 0", "DRQueueControl 0 2", "Flush 0", "StillOff", "ResumeStream 0",
                         "ResumeStream 1", "NotifyRate 1000", "Flush 3", "PlayPlayitem"}));
        ASSERT_EQ(plays().size(), 1u);
        const PlayCall& p = plays()[0];
        EXPECT_EQ(p.previous, 0);
        EXPECT_EQ(p.item, 1);
        EXPECT_EQ(p.time, kIn1);
        EXPECT_EQ(p.backward, 0u);
        EXPECT_EQ(p.rate, 1000u);
        EXPECT_EQ(p.index, 0);
        EXPECT_EQ(p.advanceRing, 1u);
        EXPECT_EQ(p.configure, 0u);
        EXPECT_EQ(p.notifySuppressed, 0u);
        EXPECT_EQ(p.connection, 0u);
        EXPECT_EQ(h_->abortPending, 1u);
        EXPECT_EQ(h_->jumpInProgress, 1u);
        EXPECT_EQ(h_->stillCountdown, 0u);
        EXPECT_EQ(h_->engineState, PBC_STATE_PLAYING);
        EXPECT_EQ(Queued(), std::vector<uintptr_t>{PBCENGINE_MSGTYPE_ABORT_COMPLETE});
        ASSERT_FALSE(events_.empty());
        EXPECT_EQ(events_[0].event, PLAYCTRL_EVENT_JUMP);
        EXPECT_EQ(events_[0].value, kIn1);
        EXPECT_EQ(Raised(PLAYCTRL_EVENT_RATE_CHANGE), c.rateEvent);
        if (c.rateEvent) {
            EXPECT_EQ(events_.back().value, 1000u);
        }
    }
}

TEST_F(ScenarioTest, TheMarkInForceAtTheTargetIsPrimed) {
    struct Case {
        u32 ticks;     // playlist time
        u16 lastMark;  // 65535: the target is the mark itself
    };
    // 450000 is chapter 2's mark (table position 2); 700000 lies after chapter
    // 3's mark (position 3) and before the link point at 300000 of item 1.
    for (const Case& c : {Case{450000, 65535}, Case{700000, 3}, Case{100000, 0}}) {
        SCOPED_TRACE(c.ticks);
        ASSERT_EQ(PbcPbScenarioLinkTime(&*h_, c.ticks, 0, 0), 0);
        EXPECT_EQ(h_->lastMarkIndex, c.lastMark);
    }
}

TEST_F(ScenarioTest, AFailingReaderStopEndsTheJumpBeforeAnythingStarts) {
    script().drStopStreamResult = -1;
    EXPECT_EQ(PbcPbScenarioLinkPI(&*h_, 2, 0, 0), -1);
    EXPECT_TRUE(log_.contains("pbcpbscenarioLink: Failed to stop DR"));
    EXPECT_TRUE(plays().empty());
    EXPECT_TRUE(Queued().empty());
    EXPECT_FALSE(Raised(PLAYCTRL_EVENT_JUMP));
}

TEST_F(ScenarioTest, AFailedItemStartIsTheJumpsFailure) {
    script().playItemResult = -1;
    EXPECT_EQ(PbcPbScenarioLinkPI(&*h_, 2, 0, 0), -1);
    EXPECT_TRUE(log_.contains("pbcpbscenarioLink: Failed to play playitem"));
}

// The playlist with a stereoscopic table: the dependent view of items 0 and
// 2 comes from a sub path, item 1's from the item's own clip.
mplsfix::File Stereoscopic() {
    using namespace mplsfix;
    File f = ThreeItems();
    for (PlayItem& item : f.items) item.stn.pv = {video(0x1011, 6, 6)};
    f.paths = {{.type = 8, .items = {SubPlayItem{}}}};
    auto table = [](bool fromSubPath) {
        SsTable t;
        t.video = {{fromSubPath ? onSubPath(video(0x1012, 6, 6), 2, 0, 0) : video(0x1012, 6, 6), 1}};
        return t;
    };
    f.ext = std::vector<ExtEntry>{{2, 1, stnTablesSS({table(true), table(false), table(true)})}};
    return f;
}

TEST_F(ScenarioTest, ADependentViewReadFromASubPathIsFlushedToo) {
    Load(Stereoscopic());
    struct Case {
        u32 playSS;
        PbcParam item;
        bool flushed;
    };
    for (const Case& c : {Case{1, 2, true}, Case{1, 1, false}, Case{0, 2, false}}) {
        SCOPED_TRACE(c.item + 10 * c.playSS);
        Reset();
        script().playSSVideo = c.playSS;
        ASSERT_EQ(PbcPbScenarioLinkPI(&*h_, c.item, 0, 0), 0);
        EXPECT_EQ(std::count(calls().begin(), calls().end(), "Flush 1"), c.flushed ? 1 : 0);
    }
}

TEST_F(ScenarioTest, StereoscopicTrickPlayGetsItsVideoBack) {
    script().outputMode = 1;
    h_->videoBBFlags = 0x2;
    ASSERT_EQ(PbcPbScenarioLinkPI(&*h_, 2, 0, 0), 0);
    EXPECT_NE(std::find(calls().begin(), calls().end(), "SelectVideo 2"), calls().end());

    Reset();
    script().outputMode = 1;
    script().selectVideoResult = -1;
    EXPECT_EQ(PbcPbScenarioLinkPI(&*h_, 2, 0, 0), -1);
    EXPECT_TRUE(log_.contains("Failed to select video stream"));
    EXPECT_TRUE(plays().empty());

    // Without the trick-play base view, or in 2D output, the video stays.
    for (u32 mode : {0u, 1u}) {
        Reset();
        script().outputMode = mode;
        h_->videoBBFlags = mode ? 0x1 : 0x2;
        ASSERT_EQ(PbcPbScenarioLinkPI(&*h_, 2, 0, 0), 0);
        EXPECT_EQ(std::count(calls().begin(), calls().end(), "SelectVideo 2"), 0);
    }
}

TEST_F(ScenarioTest, LinkByPlayItemLandsAtItsInTime) {
    ASSERT_EQ(PbcPbScenarioLinkPI(&*h_, 2, 0, 0), 0);
    ASSERT_EQ(plays().size(), 1u);
    EXPECT_EQ(plays()[0].item, 2);
    EXPECT_EQ(plays()[0].time, kIn2);

    Reset();
    for (PbcParam item : {PbcParam{3}, PbcParam{65535}, PbcParam{0x10001}}) {
        EXPECT_EQ(PbcPbScenarioLinkPI(&*h_, item, 0, 0), -1);
    }
    EXPECT_TRUE(log_.contains("PbcPbScenarioLinkPI: Failed to get playitem info"));
    EXPECT_TRUE(calls().empty()) << "a refused link touches nothing";
}

TEST_F(ScenarioTest, TimeSearchFindsTheItemAndTimeOfAPlaylistTime) {
    struct Case {
        u32 ticks, timeSearch, keepSpeed;
        int result;
        u16 item;
        u32 time;
        bool normalSpeed;  // the jump resets the speed (and raises event 7)
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, kIn0, true},
        {449999, 0, 0, 0, 0, kOut0 - 1, true},
        {450000, 0, 0, 0, 1, kIn1, true},
        {1000000, 0, 1, 0, 2, kIn2 + 100000, false},
        // Time search into an item that may not be entered midway: its IN time,
        // and the speed is reset even when it was to be kept.
        {1000000, 1, 1, 0, 2, kIn2, true},
        {1349999, 0, 0, 0, 2, kOut2 - 1, true},
        {1350000, 0, 0, -1, 0, 0, false},
        {0xFFFFFFFF, 0, 0, -1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        Reset();
        events_.clear();
        EXPECT_EQ(PbcPbScenarioLinkTime(&*h_, c.ticks, c.timeSearch, c.keepSpeed), c.result);
        if (c.result != 0) {
            EXPECT_TRUE(log_.contains("PbcPbScenarioLinkTime: Time out of range of title!"));
            EXPECT_TRUE(calls().empty());
            continue;
        }
        ASSERT_EQ(plays().size(), 1u);
        EXPECT_EQ(plays()[0].item, c.item);
        EXPECT_EQ(plays()[0].time, c.time);
        EXPECT_EQ(Raised(PLAYCTRL_EVENT_JUMP), c.normalSpeed);
    }
}

TEST_F(ScenarioTest, KeepSpeedLeavesRateAndDirection) {
    h_->playRate = 2000;
    h_->playBackward = 1;
    ASSERT_EQ(PbcPbScenarioLinkTime(&*h_, 500000, 0, 1), 0);
    EXPECT_EQ(h_->playRate, 2000u);
    EXPECT_EQ(h_->playBackward, 1u);
    ASSERT_EQ(plays().size(), 1u);
    EXPECT_EQ(plays()[0].rate, 2000u);
    EXPECT_EQ(plays()[0].backward, 1u);
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "ResumeStream 0"), 0);
}

TEST_F(ScenarioTest, LinkByMarkFindsChaptersAmongLinkPoints) {
    struct Case {
        u32 mark, kind;
        int result;
        u16 item;
        u32 time;
    };
    const Case cases[] = {
        {3, 1, 0, 1, 225000},                      // the third entry mark, with a link point before it
        {1, 1, 0, 0, kIn0},   {4, 1, 0, 2, kIn2},  // a chapter in an item that may not be entered midway
        {5, 1, -1, 0, 0},     {0, 1, -1, 0, 0},
        {1, 0, 0, 0, 200000},  // index 1 of the table: the link point
        {5, 0, 0, 2, 100000},  // by index the mark's own time, even there
        {6, 0, -1, 0, 0},     {0xFFFFFFFF, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mark << " kind " << c.kind);
        Reset();
        EXPECT_EQ(PbcPbScenarioLinkMark(&*h_, c.mark, c.kind, 0), c.result);
        if (c.result != 0) {
            EXPECT_TRUE(log_.contains("PbcPbScenarioLinkMark: specified entry mark not found!"));
            EXPECT_TRUE(calls().empty());
            continue;
        }
        ASSERT_EQ(plays().size(), 1u);
        EXPECT_EQ(plays()[0].item, c.item);
        EXPECT_EQ(plays()[0].time, c.time);
    }
}

TEST_F(ScenarioTest, ARandomPlaylistTakesNoChapterLinksAndNoTimeSearch) {
    Load(ThreeItems(2, 5));
    EXPECT_EQ(PbcPbScenarioLinkMark(&*h_, 1, 1, 0), -1);
    EXPECT_TRUE(log_.contains("PbcPbScenarioLinkMark: Operation invalid!"));
    EXPECT_EQ(PbcPbScenarioLinkTime(&*h_, 1000, 1, 0), -1);
    EXPECT_TRUE(log_.contains("PbcPbScenarioLinkTime: Time Search not allowed!"));
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(PbcPbScenarioLinkMark(&*h_, 1, 0, 0), 0);
    EXPECT_EQ(PbcPbScenarioLinkTime(&*h_, 1000, 0, 0), 0);
}

}  // namespace
}  // namespace scen
