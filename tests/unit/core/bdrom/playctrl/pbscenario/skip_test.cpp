// Mark navigation: next, previous and restart over chapters alone or over
// chapters and link points, in playlist order and in a random order.
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "scenario_fixture.h"

namespace scen {
namespace {

// Selects which of the three handlers Skip calls, so that one table can cover them all.
enum Op { Next, Prev, Restart };

// The handlers take the address of the result as an integer parameter, so a null pointer arrives
// as 0. Restart leaves the switch and is served by the last return, which gives every path a
// value.
int Skip(tagPBC_HANDLE* h, Op op, u32* result, u8 mask) {
    const auto p = reinterpret_cast<PbcParam>(result);
    switch (op) {
        case Next:
            return PbcPbScenarioSkipNext(h, p, mask, 0);
        case Prev:
            return PbcPbScenarioSkipPrev(h, p, mask, 0);
        case Restart:
            break;
    }
    return PbcPbScenarioRestartPoint(h, p, mask, 0);
}

// One skip and its outcome. Mask 1 stops at chapters only, mask 3 at link points too. Times are
// item times, and reported is the zero-based number of the target among the marks the mask admits:
// (1, 225000) is 2 with mask 1 and 3 with mask 3.
struct Case {
    const char* what;
    Op op;
    u8 mask;
    u16 item;
    u32 time;  // the position
    int result;
    u16 toItem;
    u32 toTime;
    u32 reported;
};

TEST_F(ScenarioTest, SequentialPlaylistSkipsByTableOrder) {
    // Previous counts back from the latest mark of either type. At (1, 350000) that is the link
    // point at 300000, so the chapter before it is chapter 3 itself, at 225000; at (1, 250000) it
    // is chapter 3, so the skip reaches chapter 2. Chapter 4 lies at (2, 100000), but item 2 can
    // be entered only at its IN time, so jumps to it land on kIn2.
    const Case cases[] = {
        {"next chapter", Next, 1, 0, 150000, 0, 1, 0, 1},
        {"next mark is the link point", Next, 3, 0, 150000, 0, 0, 200000, 1},
        {"next into an item entered only at its start", Next, 1, 1, 350000, 0, 2, kIn2, 3},
        {"no next after the last chapter", Next, 1, 2, 200000, -1, 0, 0, 0},
        {"previous in the first chapter", Prev, 1, 0, 150000, -1, 0, 0, 0},
        {"previous after chapter 1's link point", Prev, 1, 0, 300000, 0, 0, kIn0, 0},
        {"previous in chapter 3 goes to chapter 2", Prev, 1, 1, 250000, 0, 1, 0, 1},
        {"previous after a link point goes to the chapter's start", Prev, 1, 1, 350000, 0, 1, 225000, 2},
        {"previous over every mark", Prev, 3, 1, 350000, 0, 1, 225000, 3},
        {"restart chapter 3", Restart, 1, 1, 350000, 0, 1, 225000, 2},
        {"restart at the link point", Restart, 3, 1, 350000, 0, 1, 300000, 4},
        {"restart in the last chapter", Restart, 1, 2, 400000, 0, 2, kIn2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Playing(c.item, c.time);
        // A value no case reports, so that a write on a failed skip would show.
        u32 reported = 0xABCD;
        EXPECT_EQ(Skip(&*h_, c.op, &reported, c.mask), c.result);
        if (c.result != 0) {
            EXPECT_TRUE(calls().empty()) << "playback goes on untouched";
            EXPECT_EQ(reported, 0xABCDu);
            continue;
        }
        ASSERT_EQ(plays().size(), 1u);
        EXPECT_EQ(plays()[0].item, c.toItem);
        EXPECT_EQ(plays()[0].time, c.toTime);
        EXPECT_EQ(plays()[0].index, 255);
        EXPECT_EQ(reported, c.reported);
    }
}

TEST_F(ScenarioTest, ASkipWithoutAResultPointerStillJumps) {
    Playing(0, 150000);
    // The 0 in place of the address means that no mark number is wanted; the jump itself must not
    // depend on it.
    EXPECT_EQ(PbcPbScenarioSkipNext(&*h_, 0, 1, 0), 0);
    EXPECT_EQ(plays().size(), 1u);
}

TEST_F(ScenarioTest, RandomPlaylistSkipsWithinTheItemOrAlongTheDrawnOrder) {
    struct RCase {
        const char* what;
        Op op;
        u16 item;
        u32 time;
        u8 index;        // the current random/shuffle index
        u16 next, prev;  // what the order gives
        int result;
        u16 toItem;
        u32 toTime;
        u8 toIndex;
    };
    // The index follows the item: it stays within an item, goes from 3 to 4 into the next one
    // drawn and from 2 to 1 into the one before. At index 0 there is no previous, even though the
    // script offers item 2. At (1, 250000) only a link point is left in the item, so next chapter
    // has to leave it.
    const RCase cases[] = {
        {"next chapter in the same item", Next, 1, 100000, 3, 0, 0, 0, 1, 225000, 3},
        {"next chapter in the next item drawn", Next, 1, 250000, 3, 0, 65535, 0, 0, kIn0, 4},
        {"next when nothing is drawn next", Next, 1, 250000, 3, 65535, 0, -1, 0, 0, 0},
        {"previous chapter in the same item", Prev, 1, 250000, 2, 0, 0, 0, 1, 0, 2},
        {"previous goes to the last chapter of the item before", Prev, 1, 100000, 2, 0, 2, 0, 2, kIn2, 1},
        {"no previous at the first item drawn", Prev, 1, 100000, 0, 0, 2, -1, 0, 0, 0},
        {"restart in the item", Restart, 2, 200000, 2, 0, 0, 0, 2, kIn2, 2},
    };
    for (const RCase& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        // Replaces the fixture's sequential playlist with one of playback type 3, under the same
        // number 1.
        Load(ThreeItems(3, 3));
        Playing(c.item, c.time);
        // The script is filled after Reset, which would otherwise wipe these answers.
        script().shuffleIndex = c.index;
        script().nextItem = c.next;
        script().prevItem = c.prev;
        u32 reported = 0;
        EXPECT_EQ(Skip(&*h_, c.op, &reported, 1), c.result);
        if (c.result != 0) {
            EXPECT_TRUE(plays().empty());
            continue;
        }
        ASSERT_EQ(plays().size(), 1u);
        EXPECT_EQ(plays()[0].item, c.toItem);
        EXPECT_EQ(plays()[0].time, c.toTime);
        EXPECT_EQ(plays()[0].index, c.toIndex);
    }
}

TEST_F(ScenarioTest, MarkNavigationNeedsPlayback) {
    h_->engineState = PBC_STATE_STOPPED;
    // The null result pointer does no harm here, since the state is refused before any jump.
    for (Op op : {Next, Prev, Restart}) EXPECT_EQ(Skip(&*h_, op, nullptr, 1), -1);
    EXPECT_TRUE(log_.contains("PbcPbScenarioSkipNext: not playing!"));
    EXPECT_TRUE(log_.contains("PbcPbScenarioSkipPrev: not playing!"));
    EXPECT_TRUE(log_.contains("PbcPbScenarioRestartPoint: not playing!"));
    EXPECT_TRUE(calls().empty());
}

TEST_F(ScenarioTest, AFailedJumpIsReportedAndLeavesTheResultAlone) {
    // The mark is found and the jump is attempted; only the play item call fails. The mark number
    // may therefore be written only after the jump has succeeded.
    script().playItemResult = -1;
    Playing(0, 150000);
    u32 reported = 77;
    EXPECT_EQ(PbcPbScenarioSkipNext(&*h_, reinterpret_cast<PbcParam>(&reported), 1, 0), -1);
    EXPECT_TRUE(log_.contains("PbcPbScenarioSkipNext: pbcpbscenarioLink() FAILED!"));
    EXPECT_EQ(reported, 77u);
}

}  // namespace
}  // namespace scen
