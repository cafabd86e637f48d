// The DVD-VR fixture recording through the whole engine on the virtual
// clock, as the host drives it: detected, its navigator started (and stopped
// back to its start state, auto-play being off), all programs played, a skip,
// a playlist, pause, stop and resume, with no error line; and the audio
// preference agreeing end to end, from the start parameter through the
// setting and its user operation to the query.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/metanav/engine/metanav.h"
#include "engine/engine_scenario.h"
#include "recorders/log_capture.h"

namespace {

class VrmScenario : public scenario::EngineScenario {
protected:
    // The adapter's two stops at its start: the navigator is back in INIT.
    void Started() {
        const size_t from = EventCount();
        ASSERT_TRUE(Navigate(MEDIA_FORMAT_VRM));
        ASSERT_TRUE(WaitForEvent({USR_EVENT_STOPPED, 1, 0}, from));
    }
    LogCapture log_;
};

TEST_F(VrmScenario, TheReadmeCommandPlaysSkipsPausesStopsAndResumesWithNoErrorLine) {
    ASSERT_TRUE(Insert("dvdvr/ntsc.iso", MEDIA_FORMAT_VRM));
    Started();
    EXPECT_EQ(engine().GetNumberOfTitles(1), 3u);
    EXPECT_EQ(engine().GetNumberOfTitles(2), 2u);
    size_t from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(WaitForEvent({USR_EVENT_PLAYING, 0, 0}, from));
    EXPECT_EQ(engine().GetPlaybackInfo(), 1u);  // all programs
    from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_NEXT_CHAPTER), 0u);
    ASSERT_TRUE(WaitFor([&] { return !EventsOf({USR_EVENT_CHAPTER_CHANGE}, from).empty(); }));
    from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY_PLAYLIST, 1), 0u);
    ASSERT_TRUE(WaitForEvent({USR_EVENT_PLAYING, 0, 0}, from));
    EXPECT_EQ(engine().GetPlaybackInfo(), 2u);  // a playlist
    from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PAUSE_ON), 0u);
    ASSERT_TRUE(WaitForEvent({USR_EVENT_PAUSED, 0, 0}, from));
    from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_STOP), 0u);
    ASSERT_TRUE(WaitForEvent({USR_EVENT_STOPPED, 0, 0}, from));
    from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_RESUME), 0u);
    ASSERT_TRUE(WaitForEvent({USR_EVENT_PLAYING, 0, 0}, from));
    EXPECT_EQ(engine().GetPlaybackInfo(), 2u);  // the playlist again
    env_.Down();
    EXPECT_EQ(log_.errorLines(), std::vector<std::string>{}) << log_.text();
}

// The adapter starts the navigator with the additional audio of stills
// (query 62 says not original); the setting of 1 asks for the original
// audio, which the navigator takes in its start state.
TEST_F(VrmScenario, TheAudioPreferenceAgreesFromTheStartThroughTheSettingToTheQuery) {
    ASSERT_TRUE(Insert("dvdvr/ntsc.iso", MEDIA_FORMAT_VRM));
    Started();
    EXPECT_EQ(engine().IsOriginalAudioOnOff(), 0u);
    EXPECT_EQ(engine().SetOriginalAudioMode(1), 0u);
    EXPECT_TRUE(WaitFor([&] { return engine().IsOriginalAudioOnOff() == 1; }));
    EXPECT_EQ(engine().SetOriginalAudioMode(0), 0u);
    EXPECT_TRUE(WaitFor([&] { return engine().IsOriginalAudioOnOff() == 0; }));
}

// A command the navigator refuses becomes the prohibited event; a program
// the disc lacks is refused before anything is posted.
TEST_F(VrmScenario, RefusedCommandsTellTheHostProhibited) {
    ASSERT_TRUE(Insert("dvdvr/ntsc.iso", MEDIA_FORMAT_VRM));
    Started();
    size_t from = EventCount();
    EXPECT_EQ(Command(ZEBU_COMMAND_PLAY_PROGRAM, 9), 0u);
    EXPECT_TRUE(WaitForEvent({USR_EVENT_PROHIBITED, 0, 0}, from));
    from = EventCount();
    EXPECT_EQ(Command(ZEBU_COMMAND_NEXT_CHAPTER), 0u);  // nothing plays
    EXPECT_TRUE(WaitForEvent({USR_EVENT_PROHIBITED, 0, 0}, from));
}

}  // namespace
