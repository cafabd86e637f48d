// Stop and resume: the item the host stopped is resumed where it stopped,
// with status 38, by the next play of the same location.
#include <gtest/gtest.h>

#include "video_scenario.h"

namespace {

using scenario::Event;
using video_scenario::VideoScenario;

class VideoResume : public VideoScenario {
protected:
    // A 20-second item listed twice, so that the play after a stop takes the
    // same location again; played for three seconds and stopped there.
    ::testing::AssertionResult StoppedAtThreeSeconds() {
        AddLong("long.mp4", 20);
        playlist_->addItem(std::string("file://") + video_scenario::kStick + "/long.mp4", STREAMING_MEDIA_MP4);
        if (::testing::AssertionResult started = Start(); !started) return started;
        if (::testing::AssertionResult played = Play(); !played) return played;
        if (!WaitFor([&] { return Query(NAVGET_PLAY_TIME, 0) >= 3; }))
            return ::testing::AssertionFailure() << "the item did not reach three seconds";
        return Answered(ZEBU_COMMAND_STOP, 0, {USR_EVENT_STOPPED, 0, 0});
    }
};

// The play after the stop takes the playlist's next item: the same location
// again here, so it is resumed.
TEST_F(VideoResume, StopThenPlayResumesWithATimeJump) {
    ASSERT_TRUE(StoppedAtThreeSeconds());
    EXPECT_EQ(Query(NAVGET_NAV_STATE), 3u);
    const size_t from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(Await({USR_EVENT_PLAYING, 0, 0}, from));
    const std::vector<Event> events = EventsOf({USR_EVENT_TIME_SEARCH, USR_EVENT_PLAYING}, from);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().type, uintptr_t{USR_EVENT_TIME_SEARCH}) << "the jump comes before the rate report";
    ASSERT_TRUE(WaitFor([&] { return Query(NAVGET_PLAY_TIME, 0) >= 3; }, 3000)) << "not resumed where it stopped";
    // Stop twice: the second finds nothing playing, rewinds and forgets.
    ASSERT_TRUE(Answered(ZEBU_COMMAND_STOP, 0, {USR_EVENT_STOPPED, 0, 0}));
    ASSERT_TRUE(Answered(ZEBU_COMMAND_STOP, 0, {USR_EVENT_STOPPED, 2, 0}));
    const size_t again = EventCount();
    ASSERT_TRUE(Play());
    EXPECT_EQ(Query(NAVGET_CURRENT_CHAPTER), 1u);
    EXPECT_EQ(EventsOf({USR_EVENT_TIME_SEARCH}, again), std::vector<Event>{});
}

// Another location started after the stop forgets the stopped position.
TEST_F(VideoResume, AnotherItemForgetsTheStoppedPosition) {
    AddLong("long.mp4", 20);
    Add({"clip.mp4"});
    playlist_->addItem(std::string("file://") + video_scenario::kStick + "/long.mp4", STREAMING_MEDIA_MP4);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Play());
    ASSERT_TRUE(WaitFor([&] { return Query(NAVGET_PLAY_TIME, 0) >= 2; }));
    ASSERT_TRUE(Answered(ZEBU_COMMAND_STOP, 0, {USR_EVENT_STOPPED, 0, 0}));
    ASSERT_TRUE(Play());  // clip.mp4
    ASSERT_TRUE(Answered(ZEBU_COMMAND_STOP, 0, {USR_EVENT_STOPPED, 0, 0}));
    const size_t from = EventCount();
    ASSERT_TRUE(Play());  // long.mp4 again, from its start
    EXPECT_EQ(EventsOf({USR_EVENT_TIME_SEARCH}, from), std::vector<Event>{});
    EXPECT_LT(Query(NAVGET_PLAY_TIME, 0), 2u);
}

// The stopped position outlives the navigation: a later navigation that
// plays the same location resumes it.
TEST_F(VideoResume, ALaterNavigationResumesTheStoppedItem) {
    ASSERT_TRUE(StoppedAtThreeSeconds());
    ASSERT_EQ(engine().StopNav(), 0u);
    ASSERT_TRUE(Navigate(MEDIA_FORMAT_STREAM_VIDEO, &*playlist_));
    // The jump restarts the reader: its first picture ends the rate change
    // without a status of its own.
    ASSERT_TRUE(Answered(ZEBU_COMMAND_PLAY, 0, {USR_EVENT_TIME_SEARCH, 0, 0}));
    ASSERT_TRUE(WaitFor([&] { return Query(NAVGET_PLAY_TIME, 0) >= 3; }, 3000)) << "not resumed where it stopped";
}

}  // namespace
