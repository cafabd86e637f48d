// The members' further refusal conditions at their boundaries, the point
// operations' out-parameter, and refusals with no BD-J module to tell.
#include "uoctrl_fixture.h"

namespace {

using Commands = std::vector<std::string>;

// What a refusal looks like to the player and to BD-J: Refused(2) expects system event 13 with
// operation 2, sent while the semaphore is held, and no player command at all.
Commands Refused(int k) { return {"take", "sem:SystemEvent 13 " + std::to_string(k) + " 0", "give"}; }
Commands Made(const std::string& call) { return {"take", "sem:" + call, "give"}; }

struct Case {
    const char* what;
    i32 result;
    Commands commands;
};

// Queries are left out of the compared list, so a row states only what was commanded. The depth
// check catches a return path that takes the semaphore without giving it back, which would leave
// it at 1.
void Expect(const Case& c, i32 result) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(uodoubles::Commands(), c.commands);
    EXPECT_EQ(uodoubles::SemaphoreDepth(), 0);
}

TEST_F(UOCtrlTest, ChapterSearchStaysWithinTheEntryMarks) {
    uodoubles::Answers().entryMarks = 5;
    const struct {
        u32 chapter;
        Case expected;
    } cases[] = {
        {0, {"chapter 0", 1, Refused(2)}},
        {6, {"one past the last", 1, Refused(2)}},
        {5, {"the last", 0, Made("LinkMark 5 1")}},
        {1, {"the first", 0, Made("LinkMark 1 1")}},
    };
    for (const auto& c : cases) {
        uodoubles::Reset();
        // Reset puts the answers back to their defaults, so the count has to be set again after it
        // in each round.
        uodoubles::Answers().entryMarks = 5;
        Expect(c.expected, UOCtrlChapterSearch(c.chapter));
    }
    // The count is the entry marks', read under the semaphore after the mask.
    EXPECT_EQ(uodoubles::Calls(), (Commands{"take", "sem:GetUOPMaskTable", "sem:GetNumberOfMarks 1",
                                            "sem:LinkMark 1 1", "give"}));
}

TEST_F(UOCtrlTest, TimeSearchStopsBeforeTheDurationInWholeSeconds) {
    const struct {
        u32 seconds;
        Case expected;
    } cases[] = {
        {100, {"the duration with its fraction dropped", 1, Refused(3)}},
        {101, {"past the duration", 1, Refused(3)}},
        {99, {"one second less", 0, Made("TimeSearch 99 1")}},
        {0, {"the start", 0, Made("TimeSearch 0 1")}},
    };
    for (const auto& c : cases) {
        uodoubles::Reset();
        // At 45000 ticks a second this is 4544999 ticks, which whole-number division turns into
        // 100. A search to 100 is therefore refused although the playlist runs on for almost
        // another second, and 99 is the last second accepted.
        uodoubles::Answers().durationTicks = 45000u * 100 + 44999;  // 100.99 s
        // The search needs the current playlist from PSR 6; without this entry each row would fail
        // as in the next test.
        uodoubles::Answers().psr[6] = 3;
        Expect(c.expected, UOCtrlTimeSearch(c.seconds));
    }
}

TEST_F(UOCtrlTest, TimeSearchWithoutTheCurrentPlaylistFails) {
    // PSR 6 is not readable (the doubles answer only listed registers).
    EXPECT_EQ(UOCtrlTimeSearch(10), -1);
    // A failure is not a refusal: BD-J gets no event and the player no search, but the semaphore
    // is still given back.
    EXPECT_EQ(uodoubles::Commands(), (Commands{"take", "give"}));
    EXPECT_EQ(log_.count("UOCtrlTimeSearch: Failed to get current playlist id!"), 1u);
    EXPECT_FALSE(log_.contains("Failed to play time!"));
}

TEST_F(UOCtrlTest, BrowsableSlideShowMovesOnlyForwardAtNormalSpeed) {
    const struct {
        u8 applicationType;
        bool forward;
        u32 speed;
        Case expected;
    } cases[] = {
        {3, true, 1000, {"slide show, forward at 1000", 0, Made("ForwardPlay 1000")}},
        {3, true, 2000, {"slide show, forward at 2000", 1, Refused(11)}},
        {3, true, 500, {"slide show, forward at 500", 1, Refused(11)}},
        {3, false, 1000, {"slide show, backward at 1000", 1, Refused(12)}},
        {2, true, 2000, {"time-based slide show, forward at 2000", 0, Made("ForwardPlay 2000")}},
        {1, false, 2000, {"movie, backward at 2000", 0, Made("BackwardPlay 2000")}},
    };
    for (const auto& c : cases) {
        uodoubles::Reset();
        uodoubles::Answers().applicationType = c.applicationType;
        Expect(c.expected, c.forward ? UOCtrlForwardPlay(c.speed) : UOCtrlBackwardPlay(c.speed));
    }
}

TEST_F(UOCtrlTest, SubtitleChangeToStreamZeroOnlyHidesThem) {
    EXPECT_EQ(UOCtrlPGandSTChange(0), 0);
    EXPECT_EQ(uodoubles::Commands(), Made("SubtitleDisplayOff"));
}

TEST_F(UOCtrlTest, AngleChangeDuringABRepeatIsRefusedSilently) {
    // Mode 6 blocks the angle change and mode 5 does not. The check comes before the semaphore is
    // taken, which is why the query below stands without the "sem:" prefix.
    uodoubles::Answers().repeatMode = 6;
    EXPECT_EQ(UOCtrlAngleChange(2), 1);
    // Not even the mask is read, and BD-J hears nothing.
    EXPECT_EQ(uodoubles::Calls(), (Commands{"GetRepeatMode"}));

    uodoubles::Reset();
    uodoubles::Answers().repeatMode = 5;  // only point A set
    EXPECT_EQ(UOCtrlAngleChange(2), 0);
    EXPECT_EQ(uodoubles::Commands(), Made("AngleChange 2"));
}

TEST_F(UOCtrlTest, PointOperationsHandBackThePointAndRefuseOnlyTheirOwnBit) {
    // Bit 59 is user operation 4: skip to next point alone.
    uodoubles::Answers().mask = u64{1} << 59;
    uodoubles::Answers().pointWritten = 9;
    u32 point = 0;
    EXPECT_EQ(UOCtrlSkipToNextPoint(&point), 1);
    EXPECT_EQ(uodoubles::Commands(), Refused(4));
    EXPECT_EQ(point, 0u);

    uodoubles::Reset();
    uodoubles::Answers().mask = u64{1} << 59;
    uodoubles::Answers().pointWritten = 9;
    EXPECT_EQ(UOCtrlSkipToPrevPoint(&point), 0);
    EXPECT_EQ(point, 9u);
    EXPECT_EQ(UOCtrlRestartPoint(&point), 0);
}

TEST_F(UOCtrlTest, RefusalWithoutAnOpenBDJModuleMakesNoBDJCall) {
    bdjModuleOpen = 0;
    bdj_handle = BDJ_NO_HANDLE;
    uodoubles::Answers().mask = ~u64{0};
    u32 point = 0;
    EXPECT_EQ(UOCtrlPauseOn(), 1);
    uodoubles::Fail("SkipToNextPoint");
    uodoubles::Answers().mask = 0;
    // Here the mask allows the skip but the player call itself fails, and the result is still 1
    // rather than -1.
    EXPECT_EQ(UOCtrlSkipToNextPoint(&point), 1);
    // There is no reset between the two refusals, so this covers both. Searching inside the line
    // finds an event with or without the "sem:" prefix, and one sent to a wrong handle too.
    for (const std::string& line : uodoubles::Calls()) EXPECT_EQ(line.find("SystemEvent"), std::string::npos);
    EXPECT_EQ(uodoubles::SemaphoreDepth(), 0);
}

}  // namespace
