// Repeat modes and the jumps that keep or end them.
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "scenario_fixture.h"

namespace scen {
namespace {

// The repeat state of the handle as one value: the mode, then points A and B, each as an item and
// a time within that item. An empty Points is the cleared repeat.
struct Points {
    u32 mode, aItem, aTime, bItem, bTime;
};

Points Of(const tagPBC_HANDLE& h) {
    return {h.repeatMode, h.repeatAItem, h.repeatATime, h.repeatBItem, h.repeatBTime};
}

// Compares field by field, so that a failure names the value that differs.
void ExpectPoints(const tagPBC_HANDLE& h, const Points& want) {
    const Points got = Of(h);
    EXPECT_EQ(got.mode, want.mode);
    EXPECT_EQ(got.aItem, want.aItem);
    EXPECT_EQ(got.aTime, want.aTime);
    EXPECT_EQ(got.bItem, want.bItem);
    EXPECT_EQ(got.bTime, want.bTime);
}

TEST_F(ScenarioTest, PlaylistAndChapterRepeatTakeTheirPointsFromTheTables) {
    // The fixture plays at (1, 300000), but playlist repeat ignores the position: A is the first
    // item's IN time and B the last item's OUT time.
    ASSERT_EQ(PbcPbScenarioRepeat(&*h_, 3, 0, 0), 0);
    ExpectPoints(*h_, {3, 0, kIn0, 2, kOut2});

    struct Case {
        u32 chapter;
        int result;
        Points points;
    };
    // B is the start of the next chapter, with link points passed over: chapter 3 runs from (1,
    // 225000) to (2, 100000) although a link point lies at (1, 300000). Chapters 0 and 5 are not
    // in the table.
    const Case cases[] = {
        {1, 0, {4, 0, kIn0, 1, 0}},
        {3, 0, {4, 1, 225000, 2, 100000}},
        {4, 0, {4, 2, 100000, 2, kOut2}},  // the last chapter ends with its item
        {5, -1, {}},
        {0, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chapter);
        // Chapter repeat takes the current chapter from register 5, not from the play position.
        ASSERT_EQ(PbcRegSetPSR(5, c.chapter), 0);
        EXPECT_EQ(PbcPbScenarioRepeat(&*h_, 4, 0, 0), c.result);
        if (c.result == 0) ExpectPoints(*h_, c.points);
    }
    EXPECT_TRUE(log_.contains("PbcPbScenarioRepeeat: Current Entry mark not found!"));
}

TEST_F(ScenarioTest, PointBMustFollowPointA) {
    EXPECT_EQ(PbcPbScenarioRepeat(&*h_, 6, 0, 0), -1);
    EXPECT_TRUE(log_.contains("PbcPbScenarioRepeeat: Point A not set!"));

    struct Case {
        u16 item;
        u32 time;
        int result;
    };
    // A at (1, 300000).
    for (const Case& c : {Case{1, 299999, -1}, Case{0, 400000, -1}, Case{1, 300000, 0}, Case{2, 0, 0}}) {
        SCOPED_TRACE(c.item * 1000000 + c.time);
        Playing(1, 300000);
        // Point A is set anew on each pass, because an accepted B has turned mode 5 into mode 6. A
        // refused B leaves mode 5, so A still stands.
        ASSERT_EQ(PbcPbScenarioRepeat(&*h_, 5, 0, 0), 0);
        Playing(c.item, c.time);
        EXPECT_EQ(PbcPbScenarioRepeat(&*h_, 6, 0, 0), c.result);
        if (c.result == 0)
            ExpectPoints(*h_, {6, 1, 300000, c.item, c.time});
        else
            EXPECT_EQ(h_->repeatMode, 5u);
    }
    EXPECT_TRUE(log_.contains("PbcPbScenarioRepeeat: Invalid B point"));
}

TEST_F(ScenarioTest, PointBWhilePausedResumesPlay) {
    ASSERT_EQ(PbcPbScenarioRepeat(&*h_, 5, 0, 0), 0);
    h_->engineState = PBC_STATE_PAUSED;
    // Moves the position past A at 300000 within the same item; B is read from the registers even
    // while paused.
    ASSERT_EQ(PbcRegSetPSR(8, 400000), 0);
    ASSERT_EQ(PbcPbScenarioRepeat(&*h_, 6, 0, 0), 0);
    EXPECT_EQ(calls(), std::vector<std::string>{"PauseOff"});
}

TEST_F(ScenarioTest, OtherModesClearTheRepeat) {
    // 0x100 has the low byte 0 and so counts as mode 0.
    for (PbcParam mode : {PbcParam{0}, PbcParam{2}, PbcParam{7}, PbcParam{0x100}}) {
        SCOPED_TRACE(mode);
        // Gives each pass a repeat to clear, since the one before left all the points at zero.
        ASSERT_EQ(PbcPbScenarioRepeat(&*h_, 3, 0, 0), 0);
        h_->repeatJumpPending = 1;
        EXPECT_EQ(PbcPbScenarioRepeat(&*h_, mode, 0, 0), 0);
        ExpectPoints(*h_, {0, 0, 0, 0, 0});
        EXPECT_EQ(h_->repeatJumpPending, 0u);
    }
    // The mode is the byte the host passes: 0x103 is playlist repeat.
    h_->repeatJumpPending = 1;
    EXPECT_EQ(PbcPbScenarioRepeat(&*h_, 0x103, 0, 0), 0);
    EXPECT_EQ(h_->repeatMode, 3u);
    EXPECT_EQ(h_->repeatJumpPending, 1u) << "playlist repeat leaves a pending jump";

    h_->engineState = PBC_STATE_STOPPED;
    EXPECT_EQ(PbcPbScenarioRepeat(&*h_, 3, 0, 0), -1);
    EXPECT_TRUE(log_.contains("PbcPbScenarioRepeeat: not playing!"));
}

TEST_F(ScenarioTest, TheEndOfPlaylistInModeFiveBecomesPointBAndPlayReturnsToA) {
    Playing(0, 150000);
    ASSERT_EQ(PbcPbScenarioRepeat(&*h_, 5, 0, 0), 0);
    // 1000 ticks before the OUT time of the last item, 495000. This position, not the OUT time,
    // becomes B.
    Playing(2, 494000);
    h_->repeatJumpPending = 1;
    // The last argument, 1, marks the link as the jump of the repeat itself. Its target is point
    // A, not the item and time passed, which are both 0.
    ASSERT_EQ(PbcPbScenarioLinkMark(&*h_, 0, 0, 1), 0);
    ExpectPoints(*h_, {6, 0, 150000, 2, 494000});
    EXPECT_EQ(calls().front(), "Status 13");
    ASSERT_EQ(plays().size(), 1u);
    EXPECT_EQ(plays()[0].item, 0);
    EXPECT_EQ(plays()[0].time, 150000u);
    EXPECT_EQ(h_->repeatJumpPending, 0u);
    EXPECT_EQ(h_->repeatMode, 6u) << "the repeat jump keeps its repeat";

    // The jump back to A in A-B repeat.
    Reset();
    // Reset clears the doubles but not the handle, so mode 6 and both points are still in force.
    // Status 13 belongs to the change from mode 5 to 6 and is not raised again.
    Playing(2, 494000);
    ASSERT_EQ(PbcPbScenarioLinkMark(&*h_, 0, 0, 1), 0);
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "Status 13"), 0);
    ExpectPoints(*h_, {6, 0, 150000, 2, 494000});

    h_->repeatMode = 0;
    Reset();
    EXPECT_EQ(PbcPbScenarioLinkMark(&*h_, 0, 0, 1), -1);
    EXPECT_TRUE(log_.contains("PbcPbScenarioLinkMark: Repeat mode is off!"));
    EXPECT_TRUE(calls().empty());
}

TEST_F(ScenarioTest, AJumpEndsAChapterOrPointRepeatAndAnABRepeatItLeaves) {
    struct Case {
        const char* what;
        Points before;
        u32 toTicks;  // playlist time of the link
        bool kept;
    };
    // Each link goes to 700000, which is 250000 into item 1. An A-B repeat survives only if that
    // lies before B: a B at (1, 300000) keeps it, a B at (1, 250000) does not. With B at (0,
    // 400000) the later item decides, although 250000 is the smaller time.
    const Case cases[] = {
        {"playlist repeat", {3, 0, kIn0, 2, kOut2}, 700000, true},
        {"chapter repeat", {4, 1, 225000, 2, 100000}, 700000, false},
        {"point A only", {5, 1, 225000, 0, 0}, 700000, false},
        {"A-B, target before B", {6, 0, kIn0, 1, 300000}, 700000, true},
        {"A-B, target at B", {6, 0, kIn0, 1, 250000}, 700000, false},
        {"A-B, target in a later item", {6, 0, kIn0, 0, 400000}, 700000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The points are written straight into the handle, so that each case starts from its own
        // repeat whatever the last one left.
        h_->repeatMode = c.before.mode;
        h_->repeatAItem = c.before.aItem;
        h_->repeatATime = c.before.aTime;
        h_->repeatBItem = c.before.bItem;
        h_->repeatBTime = c.before.bTime;
        ASSERT_EQ(PbcPbScenarioLinkTime(&*h_, c.toTicks, 0, 0), 0);  // item 1 at 250000
        if (c.kept)
            ExpectPoints(*h_, c.before);
        else
            ExpectPoints(*h_, {0, 0, 0, 0, 0});
    }
}

}  // namespace
}  // namespace scen
