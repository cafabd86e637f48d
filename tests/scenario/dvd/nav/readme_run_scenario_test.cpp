// The README's DVD host command on the clock: dvd.iso from start to quit,
// step by step as the host gives them, logs no line that reports a failure
// (ERROR, FAILED, timed out, read error), shutdown included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dvd_engine_scenario.h"
#include "recorders/log_capture.h"

namespace {

using namespace dvdscen;

class ReadmeRunScenario : public dvdscen::DvdEngineScenario {
protected:
    // The engine's shutdown logs too: its lines are looked at once it is down.
    void AfterCheck() override {
        // The capture saw the navigator come up, and go down.
        EXPECT_TRUE(log_.contains("dvd_app_01_00_01") && log_.contains("NAV_TASK_EXIT")) << log_.text();
        const std::vector<std::string> errors = log_.errorLines();
        EXPECT_TRUE(errors.empty()) << "a clean run logged:\n" << ::testing::PrintToString(errors);
    }

    // As the host's "await": an event that comes after the last command given.
    ::testing::AssertionResult Await(uintptr_t type) {
        if (AwaitEvent(type, std::nullopt, mark_, 10000)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no event " << type << " since event " << mark_ << ": "
                                             << ::testing::PrintToString(Events(mark_));
    }
    // A command as the host gives it; the events that follow are its own.
    void Give(u32 command, u32 parameter = 0) {
        mark_ = EventCount();
        ASSERT_EQ(Command(command, parameter), 0u) << "command " << command;
    }

    LogCapture log_;  // before the engine comes up, after it is gone
    size_t mark_ = 0;
};

TEST_F(ReadmeRunScenario, TheMenuAndTitle1PlayThroughWithoutAnErrorLine) {
    // start dvd play await PLAYING
    ASSERT_TRUE(InsertAndStart("dvd.iso"));
    Give(ZEBU_COMMAND_PLAY);
    ASSERT_TRUE(Await(USR_EVENT_PLAYING));
    // wait 1000 right wait 500 left wait 500 png subpicture ...
    Run(1000);
    Give(ZEBU_COMMAND_RIGHT);
    Run(500);
    Give(ZEBU_COMMAND_LEFT);
    Run(500);
    EXPECT_FALSE(SubpicturePlaneBox("dvd_menu").empty) << "the menu's highlight is not on the plane";
    EXPECT_EQ(HighlightedButton(), 1u);
    // select await AUDIO_FORMAT subtitle 1 await SUBPICTURE_ON
    Give(ZEBU_COMMAND_ACTIVATE);
    ASSERT_TRUE(Await(USR_EVENT_AUDIO_FORMAT));
    Give(ZEBU_COMMAND_SUBTITLE_STREAM, 1);
    ASSERT_TRUE(Await(USR_EVENT_SUBPICTURE_ON));
    // await-time 2 wait 1200 png subpicture ...
    ASSERT_TRUE(WaitFor([&] { return engine().GetPlayTime(2) >= 2; }, 10000));
    Run(1200);
    (void)SubpicturePlaneBox("dvd_title1");
    mark_ = EventCount();
    // await AUDIO_FORMAT quit: title 1's post-command calls the menu again.
    ASSERT_TRUE(Await(USR_EVENT_AUDIO_FORMAT));
    EXPECT_EQ(engine().GetTitleInfo(), 256u) << "the video manager's menu plays again";
}

// Navigation stopped while title 1 plays, as a host stops a disc: the
// navigator goes down without asking a reader that is going away.
TEST_F(ReadmeRunScenario, StoppingWhileATitlePlaysLogsNoErrorLine) {
    ASSERT_EQ(PlayTitle1FromMenu().size(), 3u);
    ASSERT_TRUE(WaitFor([&] { return engine().GetPlayTime(2) >= 1; }, 10000));
    // TearDown stops the navigation.
}

}  // namespace
