// The streams of a playing video file: the subtitle track of the MKV
// fixture, a subtitle file beside the AVI fixture numbered after the file's
// own tracks, the display toggle, and the audio track queries.
#include <gtest/gtest.h>

#include <fstream>

#include "core/metanav/facade/metanav_facade_types.h"
#include "video_scenario.h"

namespace {

using scenario::Event;
using video_scenario::VideoScenario;

class VideoStreams : public VideoScenario {};

TEST_F(VideoStreams, SubtitleTrackSelectionAndToggle) {
    Add({"clip.mkv"});
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Play());
    EXPECT_EQ(Query(NAVGET_NUMBER_OF_SUBTITLE_STREAMS), 1u);
    EXPECT_EQ(Query(NAVGET_SELECTED_SUBTITLE_STREAM), 0u);
    ASSERT_TRUE(Answered(41, 1, {USR_EVENT_SUBPICTURE_ON, 0, 0}));
    EXPECT_EQ(Query(NAVGET_SELECTED_SUBTITLE_STREAM), 1u);
    EXPECT_EQ(Query(NAVGET_IS_SUBTITLE_STREAM_ON), 0u);  // the track shows; the flag follows the toggle
    ASSERT_TRUE(Answered(40, 0, {USR_EVENT_SUBPICTURE_ON, 0, 0}));
    EXPECT_EQ(Query(NAVGET_IS_SUBTITLE_STREAM_ON), 1u);
    ASSERT_TRUE(Answered(40, 0, {USR_EVENT_SUBPICTURE_OFF, 0, 0}));
    EXPECT_EQ(Query(NAVGET_SELECTED_SUBTITLE_STREAM), 0u);  // turning it off forgets the selection
    ASSERT_TRUE(Answered(40, 0, {USR_EVENT_SUBPICTURE_OFF, 0, 0}));
    EXPECT_EQ(Query(NAVGET_IS_SUBTITLE_STREAM_ON), 0u);
}

TEST_F(VideoStreams, SubtitleFileBesideAnAviFollowsTheTracks) {
    Add({"clip.avi"});
    std::ofstream(env_.Path(std::string(video_scenario::kStick) + "/clip.srt"))
        << "1\n00:00:00,500 --> 00:00:02,000\nHello\n\n";
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Play());
    EXPECT_EQ(Query(NAVGET_NUMBER_OF_SUBTITLE_STREAMS), 1u);
    ASSERT_TRUE(Answered(41, 1, {USR_EVENT_SUBPICTURE_ON, 0, 0}));
    EXPECT_EQ(Query(NAVGET_SELECTED_SUBTITLE_STREAM), 1u);
    ASSERT_TRUE(Answered(40, 0, {USR_EVENT_SUBPICTURE_ON, 0, 0}));
    ASSERT_TRUE(Answered(40, 0, {USR_EVENT_SUBPICTURE_OFF, 0, 0}));
    // A number past the tracks and files changes nothing.
    ASSERT_TRUE(Answered(41, 2, {USR_EVENT_SUBPICTURE_ON, 0, 0}));
    EXPECT_EQ(Query(NAVGET_SELECTED_SUBTITLE_STREAM), 0u);
}

TEST_F(VideoStreams, AudioTrackAndItsAttributes) {
    Add({"clip.mp4"});
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Play());
    EXPECT_EQ(Query(NAVGET_NUMBER_OF_AUDIO_STREAMS), 1u);
    EXPECT_EQ(Query(NAVGET_SELECTED_AUDIO_STREAM), 1u);
    // The track playing, and one past the count: nothing changes, nothing is sent.
    const size_t from = EventCount();
    ASSERT_EQ(Command(23, 1), 0u);
    ASSERT_EQ(Command(23, 2), 0u);
    Run(300);
    EXPECT_EQ(EventsOf({USR_EVENT_PLAYING, USR_EVENT_PROHIBITED, USR_EVENT_STOPPED}, from), std::vector<Event>{});
    EXPECT_EQ(Query(NAVGET_SELECTED_AUDIO_STREAM), 1u);
    tagZEBU_AUDIO_ATTR attributes{0xDEAD, 0xDEAD, 0xDEAD, 0xDEAD};
    u32 out = 0;
    ASSERT_EQ(engine().m_MediaNav.load()->NavGet(NAVGET_PRIMARY_AUDIO_ATTRIBUTES, &out, &attributes, 0), 0u);
    EXPECT_NE(attributes.coding, 0xDEADu);
    EXPECT_NE(attributes.samplingFrequency, 0xDEADu);
    tagZEBU_AUDIO_ATTR untouched{0xDEAD, 0xDEAD, 0xDEAD, 0xDEAD};
    ASSERT_EQ(engine().m_MediaNav.load()->NavGet(NAVGET_PRIMARY_AUDIO_ATTRIBUTES, &out, &untouched, 1), 0u);
    EXPECT_EQ(untouched.coding, 0xDEADu);
}

}  // namespace
