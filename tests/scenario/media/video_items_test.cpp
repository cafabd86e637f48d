// Moving between the items of a video playlist: next, previous and go-to
// with the play modes, go-to-time, repeat and random.
#include <gtest/gtest.h>

#include "video_scenario.h"

namespace {

using scenario::Event;
using video_scenario::VideoScenario;

// Drives a playing three-item playlist with navigation commands and checks both the status event
// each one sends and what the navigator then answers to queries. SetUp leaves item 1 playing, so
// the tests count their moves from there. Answered notes the event count before it gives a
// command, so an older status cannot satisfy it.
class VideoItems : public VideoScenario {
protected:
    // The base SetUp must come first, and the items are added before Start hands the playlist to
    // the navigation. A failed assertion here keeps the test body from running.
    void SetUp() override {
        VideoScenario::SetUp();
        Add({"clip.mp4", "clip.mkv", "clip.avi"});
        ASSERT_TRUE(Start());
        ASSERT_TRUE(Play());
    }
};

TEST_F(VideoItems, NextPreviousAndGoToWithoutPlayModes) {
    // The status carries 0 for a forward move or 1 for a backward one, then the new item counted
    // from 1.
    ASSERT_TRUE(Answered(ZEBU_COMMAND_NEXT_CHAPTER, 0, {USR_EVENT_CHAPTER_CHANGE, 0, 2}));
    ASSERT_TRUE(Answered(ZEBU_COMMAND_PREV_CHAPTER, 0, {USR_EVENT_CHAPTER_CHANGE, 1, 1}));
    ASSERT_TRUE(Answered(ZEBU_COMMAND_GOTO_CHAPTER, 3, {USR_EVENT_CHAPTER_CHANGE, 0, 3}));
    EXPECT_EQ(Query(NAVGET_CURRENT_CHAPTER), 3u);
    // Valid items are 1 to 3, so 0 and 4 are refused and item 3 plays on; the go-to 2 below
    // therefore reports a backward move.
    ASSERT_TRUE(Answered(ZEBU_COMMAND_GOTO_CHAPTER, 0, {USR_EVENT_PROHIBITED, 0, 0}));
    ASSERT_TRUE(Answered(ZEBU_COMMAND_GOTO_CHAPTER, 4, {USR_EVENT_PROHIBITED, 0, 0}));
    ASSERT_TRUE(Answered(ZEBU_COMMAND_GOTO_CHAPTER, 2, {USR_EVENT_CHAPTER_CHANGE, 1, 2}));
    ASSERT_TRUE(Answered(ZEBU_COMMAND_NEXT_CHAPTER, 0, {USR_EVENT_CHAPTER_CHANGE, 0, 3}));
    // At the last item with no play mode: stopped, the playlist rewound.
    ASSERT_TRUE(Answered(ZEBU_COMMAND_NEXT_CHAPTER, 0, {USR_EVENT_STOPPED, 0, 0}));
    EXPECT_EQ(Query(NAVGET_NAV_STATE), 3u);
    ASSERT_TRUE(Play());
    EXPECT_EQ(Query(NAVGET_CURRENT_CHAPTER), 1u);
    // At the first item, previous stops too.
    ASSERT_TRUE(Answered(ZEBU_COMMAND_PREV_CHAPTER, 0, {USR_EVENT_STOPPED, 0, 0}));
}

TEST_F(VideoItems, LoopItemLoopAndShuffle) {
    ASSERT_TRUE(Answered(ZEBU_COMMAND_REPEAT, 1, {USR_EVENT_REPEAT, 1, 0}));
    EXPECT_EQ(Query(NAVGET_REPEAT_MODE), 1u);
    // Previous at the first item with loop on plays the last.
    ASSERT_TRUE(Answered(ZEBU_COMMAND_PREV_CHAPTER, 0, {USR_EVENT_CHAPTER_CHANGE, 1, 3}));
    // The direction follows the command, not the numbers: next from item 3 wraps to 1 and still
    // reports 0.
    ASSERT_TRUE(Answered(ZEBU_COMMAND_NEXT_CHAPTER, 0, {USR_EVENT_CHAPTER_CHANGE, 0, 1}));
    ASSERT_TRUE(Answered(ZEBU_COMMAND_REPEAT, 4, {USR_EVENT_REPEAT, 4, 0}));
    EXPECT_EQ(Query(NAVGET_REPEAT_MODE), 4u);
    // Mode 4 keeps next on the same item, so the change reports item 1 again.
    ASSERT_TRUE(Answered(ZEBU_COMMAND_NEXT_CHAPTER, 0, {USR_EVENT_CHAPTER_CHANGE, 0, 1}));
    ASSERT_TRUE(Answered(ZEBU_COMMAND_REPEAT, 0, {USR_EVENT_REPEAT, 0, 0}));
    EXPECT_EQ(Query(NAVGET_REPEAT_MODE), 0u);
    // Random is a toggle: the same command with parameter 0 reports 1 here and 0 at the end.
    ASSERT_TRUE(Answered(ZEBU_COMMAND_RANDOM, 0, {USR_EVENT_RANDOM, 1, 0}));
    EXPECT_EQ(Query(NAVGET_IS_RANDOM_PLAYBACK_ON), 1u);
    for (int i = 0; i < 3; ++i) {
        const u32 before = Query(NAVGET_CURRENT_CHAPTER);
        // Marked anew in each round, or the previous round's change would end the wait at once.
        const size_t from = EventCount();
        ASSERT_EQ(Command(ZEBU_COMMAND_NEXT_CHAPTER), 0u);
        ASSERT_TRUE(WaitFor([&] { return !EventsOf({USR_EVENT_CHAPTER_CHANGE}, from).empty(); }));
        EXPECT_NE(Query(NAVGET_CURRENT_CHAPTER), before) << "a shuffled next plays another item";
    }
    ASSERT_TRUE(Answered(ZEBU_COMMAND_RANDOM, 0, {USR_EVENT_RANDOM, 0, 0}));
}

TEST_F(VideoItems, RepeatSendsOnlyChanges) {
    ASSERT_TRUE(Answered(ZEBU_COMMAND_REPEAT, 1, {USR_EVENT_REPEAT, 1, 0}));
    const size_t from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_REPEAT, 1), 0u);  // already looping
    ASSERT_EQ(Command(ZEBU_COMMAND_REPEAT, 7), 0u);  // no such mode
    ASSERT_TRUE(Answered(ZEBU_COMMAND_REPEAT, 0, {USR_EVENT_REPEAT, 0, 0}));
    ASSERT_EQ(Command(ZEBU_COMMAND_REPEAT, 0), 0u);  // nothing on
    // Ignored commands also return 0, so only a quiet stretch of time shows that they sent
    // nothing.
    Run(500);
    EXPECT_EQ(EventsOf({USR_EVENT_REPEAT}, from), (std::vector<Event>{{USR_EVENT_REPEAT, 0, 0}}));
}

TEST_F(VideoItems, GoToTime) {
    ASSERT_TRUE(Answered(ZEBU_COMMAND_GOTO_TIME, 2, {USR_EVENT_TIME_SEARCH, 0, 0}));
    ASSERT_TRUE(WaitFor([&] { return Query(NAVGET_PLAY_TIME, 0) >= 2; }));
    // Past the end of the three-second file: refused.
    ASSERT_TRUE(Answered(ZEBU_COMMAND_GOTO_TIME, 3, {USR_EVENT_PROHIBITED, 0, 0}));
    // The largest u32 must count as past the end too, not as -1.
    ASSERT_TRUE(Answered(ZEBU_COMMAND_GOTO_TIME, 0xFFFFFFFFu, {USR_EVENT_PROHIBITED, 0, 0}));
    EXPECT_EQ(Query(NAVGET_PLAY_TIME, 5), 3u);
}

}  // namespace
