// Video files played from a USB stick: play, pause and resume, and the
// playlist played through to its end.
#include <gtest/gtest.h>

#include "video_scenario.h"

namespace {

using scenario::Event;
using video_scenario::VideoScenario;

// Follows one run over two clips, with a pause on the way, through the navigator's states: 2
// playing, 1 paused, 3 stopped.
class VideoPlay : public VideoScenario {};

TEST_F(VideoPlay, PlaysPausesResumesAndStopsAtTheEndOfThePlaylist) {
    Add({"clip.mp4", "clip.mkv"});
    ASSERT_TRUE(Start());
    // Taken before Play, so the final check for unplayable files covers the whole run.
    const size_t from = EventCount();
    ASSERT_TRUE(Play());
    EXPECT_EQ(Query(NAVGET_NAV_STATE), 2u);
    EXPECT_EQ(Query(NAVGET_CURRENT_CHAPTER), 1u);
    EXPECT_EQ(Query(NAVGET_NUMBER_OF_CHAPTERS), 2u);
    ASSERT_EQ(Command(ZEBU_COMMAND_PAUSE_ON), 0u);
    ASSERT_TRUE(Await({USR_EVENT_PAUSED, 0, 0}, from));
    EXPECT_EQ(Query(NAVGET_NAV_STATE), 1u);
    EXPECT_EQ(Query(NAVGET_PLAY_RATE), 0u);
    // Play has already left playing events after `from`, so the resume needs its own mark to be
    // proved.
    const size_t resumed = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PAUSE_OFF), 0u);
    ASSERT_TRUE(Await({USR_EVENT_PLAYING, 0, 0}, resumed));
    ASSERT_TRUE(Await({USR_EVENT_STOPPED, 0, 0}, from, 120000));
    EXPECT_EQ(EventsOf({USR_EVENT_FILE_UNPLAYABLE, USR_EVENT_FILE_WITHOUT_AUDIO}, from), std::vector<Event>{});
    EXPECT_EQ(Query(NAVGET_NAV_STATE), 3u);
}

}  // namespace
