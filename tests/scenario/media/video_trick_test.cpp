// Trick play of a video file: the rate ladders with their status events, in
// place where the engine's rate class allows it and through a restart of the
// reader where it does not; slow, backward and single step.
#include <gtest/gtest.h>

#include "recorders/log_capture.h"
#include "video_scenario.h"

namespace {

using scenario::Event;
using video_scenario::VideoScenario;

class VideoTrick : public VideoScenario {
protected:
    LogCapture log_;
    // A reader restart rebuilds the play request and logs its block size.
    size_t Restarts() const { return log_.count("changePlayRate: BlockSize suggested="); }
};

TEST_F(VideoTrick, LaddersSlowBackwardAndStep) {
    AddLong("long.mp4", 30);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Play());
    struct Row {
        u32 command;
        u32 parameter;
        Event status;
        bool restarts;
    };
    const Row rows[] = {
        {ZEBU_COMMAND_FWD_PLAY, 2000, {USR_EVENT_FAST_FORWARD, 2000, 0}, false},
        {ZEBU_COMMAND_FWD_PLAY, 4000, {USR_EVENT_FAST_FORWARD, 4000, 0}, true},
        // Pause during fast play restarts the reader paused; normal play then resumes in place.
        {ZEBU_COMMAND_PAUSE_ON, 0, {USR_EVENT_PAUSED, 0, 0}, true},
        {ZEBU_COMMAND_PAUSE_OFF, 0, {USR_EVENT_PLAYING, 0, 0}, false},
        {ZEBU_COMMAND_FWD_PLAY, 8000, {USR_EVENT_FAST_FORWARD, 8000, 0}, true},
        {ZEBU_COMMAND_PAUSE_OFF, 0, {USR_EVENT_PLAYING, 0, 0}, true},
        {ZEBU_COMMAND_FWD_PLAY, 500, {USR_EVENT_SLOW_FORWARD, 500, 0}, false},
        {ZEBU_COMMAND_PAUSE_OFF, 0, {USR_EVENT_PLAYING, 0, 0}, false},
        {ZEBU_COMMAND_BWD_PLAY, 500, {USR_EVENT_SLOW_BACKWARD, 500, 0}, true},
        {ZEBU_COMMAND_BWD_PLAY, 500, {USR_EVENT_SLOW_BACKWARD, 250, 0}, false},
        {ZEBU_COMMAND_BWD_PLAY, 2000, {USR_EVENT_FAST_BACKWARD, 2000, 0}, true},
        {ZEBU_COMMAND_PAUSE_OFF, 0, {USR_EVENT_PLAYING, 0, 0}, true},
        {ZEBU_COMMAND_PAUSE_ON, 0, {USR_EVENT_PAUSED, 0, 0}, false},
        {14, 0, {USR_EVENT_STEP_FORWARD, 1, 0}, false},
        {ZEBU_COMMAND_PAUSE_OFF, 0, {USR_EVENT_PLAYING, 0, 0}, false},
    };
    for (const Row& row : rows) {
        // Trick play waits for the first picture of the last change.
        Run(300);
        const size_t restarts = Restarts();
        ASSERT_TRUE(Answered(row.command, row.parameter, row.status)) << row.command << " " << row.parameter;
        EXPECT_EQ(Restarts() > restarts, row.restarts) << row.command << " " << row.parameter;
    }
    EXPECT_EQ(Query(NAVGET_PLAY_RATE), 1000u);
}

// A file whose header allows no trick play refuses fast play with status 0
// and changes nothing; slow play still works.
TEST_F(VideoTrick, WithoutTrickCapabilityFastPlayIsRefused) {
    Add({"clip.mpg"});
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Play());
    Run(300);
    ASSERT_TRUE(Answered(ZEBU_COMMAND_BWD_PLAY, 2000, {USR_EVENT_PROHIBITED, 0, 0}));
    EXPECT_EQ(Query(NAVGET_PLAY_RATE), 1000u);
    ASSERT_TRUE(Answered(ZEBU_COMMAND_FWD_PLAY, 2000, {USR_EVENT_FAST_FORWARD, 2000, 0}));
    Run(300);
    // Capability 1 allows fast forward only from normal speed or below.
    ASSERT_TRUE(Answered(ZEBU_COMMAND_FWD_PLAY, 4000, {USR_EVENT_PROHIBITED, 0, 0}));
    EXPECT_EQ(Query(NAVGET_PLAY_RATE), 2000u);
}

// Backward play that reaches the start of the item plays it again from its
// start at normal speed, with status 2.
TEST_F(VideoTrick, BackwardToTheStartRestartsTheItem) {
    AddLong("long.mp4", 20);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Play());
    ASSERT_TRUE(WaitFor([&] { return Query(NAVGET_PLAY_TIME, 0) >= 2; }));
    ASSERT_TRUE(Answered(ZEBU_COMMAND_BWD_PLAY, 4000, {USR_EVENT_FAST_BACKWARD, 4000, 0}));
    const size_t from = EventCount();
    ASSERT_TRUE(Await({USR_EVENT_PLAYING, 0, 0}, from, 40000));
    EXPECT_EQ(Query(NAVGET_PLAY_RATE), 1000u);
    EXPECT_EQ(Query(NAVGET_CURRENT_CHAPTER), 1u);
    EXPECT_EQ(EventsOf({USR_EVENT_STOPPED}, from), std::vector<Event>{});
}

}  // namespace
