// Files the navigator cannot play: a header without playable video, and a
// video the decoder reports as unsupported while it plays. Both name the
// file with status 85, hold the navigator on the bad stream until the host
// answers the dialog, and go on with the next item on 69 or stop on 70.
#include <gtest/gtest.h>

#include <string>

#include "core/stream_video/stream_video_app/stream_video_app.h"
#include "decoder/standin_decode.h"
#include "video_scenario.h"

namespace {

using scenario::Event;
using video_scenario::VideoScenario;

class VideoUnplayable : public VideoScenario {
protected:
    // The file name travels in a buffer that lives only while the event is
    // delivered: the recorder keeps a copy of each event's text.
    void AfterUp() override {
        VideoScenario::AfterUp();
        ASSERT_EQ(UsrRegisterCallback(&Copy, this), 0);
    }
    static i32 Copy(ZEBU_STATUS_EVENT* event, void* self) {
        auto* me = static_cast<VideoUnplayable*>(self);
        if (event->type == USR_EVENT_FILE_UNPLAYABLE) me->name_ = reinterpret_cast<const char*>(event->p2);
        return 0;
    }
    std::string name_ = "none";  // the file of the last status 85
};

TEST_F(VideoUnplayable, AHeaderWithoutVideoThenTheDialog) {
    Add({"clip.wmv", "clip.mp4"});
    ASSERT_TRUE(Start());
    const size_t from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(Await({USR_EVENT_STOPPED, 0, 0}, from));
    EXPECT_EQ(EventsOf({USR_EVENT_FILE_UNPLAYABLE, USR_EVENT_STOPPED}, from),
              (std::vector<Event>{{USR_EVENT_FILE_UNPLAYABLE, 0, EventsOf({USR_EVENT_FILE_UNPLAYABLE}, from)[0].p2},
                                  {USR_EVENT_STOPPED, 0, 0}}));
    EXPECT_EQ(name_, "clip.wmv");
    // Held on the bad stream: play and queries are dropped.
    const size_t held = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    Run(500);
    EXPECT_EQ(Events(held), std::vector<Event>{});
    EXPECT_EQ(Query(NAVGET_NAV_STATE), 0xDEADu);
    ASSERT_TRUE(Answered(ZEBU_COMMAND_MEDIA_DIALOG_ACK, 0, {USR_EVENT_PLAYING, 0, 0}));
    EXPECT_EQ(Query(NAVGET_CURRENT_CHAPTER), 2u);
}

TEST_F(VideoUnplayable, UnsupportedVideoWhilePlaying) {
    AddLong("long.mp4", 20);
    Add({"clip.mp4"});
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Play());
    const size_t from = EventCount();
    bool injected = false;
    for (u32 decoder = 0; decoder < 2 && !injected; ++decoder)
        injected = standin::decode::InjectEvent(decoder, bdvd_decode_event_media_notice, 0, 0);
    ASSERT_TRUE(injected);
    ASSERT_TRUE(Await({USR_EVENT_STOPPED, 2, 0}, from));
    const std::vector<Event> events = EventsOf({USR_EVENT_FILE_UNPLAYABLE, USR_EVENT_STOPPED}, from);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, uintptr_t{USR_EVENT_FILE_UNPLAYABLE});
    EXPECT_EQ(name_, "long.mp4");
    EXPECT_EQ(Query(NAVGET_NAV_STATE), 0xDEADu);  // dropped while the stream is bad
    ASSERT_TRUE(Answered(kMediaDialogRefusal, 0, {USR_EVENT_STOPPED, 0, 0}));
    EXPECT_EQ(Query(NAVGET_NAV_STATE), 0xDEADu);  // refused: still held
    ASSERT_TRUE(Answered(ZEBU_COMMAND_MEDIA_DIALOG_ACK, 0, {USR_EVENT_PLAYING, 0, 0}));
    EXPECT_EQ(Query(NAVGET_CURRENT_CHAPTER), 2u);
}

}  // namespace
