// Trick play on a whole engine on the real clock: the host's commands, the
// navigator's task, the reader's and the engine's tasks run at once.
#include "engine/dvd_engine_scenario.h"

namespace {

class TrickPlayThreads : public dvdscen::DvdEngineScenario {};

TEST_F(TrickPlayThreads, ScanPauseAndPlayWhileTheTitlePlays) {
    ASSERT_TRUE(InsertAndStart("dvd.iso"));
    ASSERT_TRUE(AwaitEvent(USR_EVENT_PLAYING));
    size_t at = EventCount();
    ASSERT_EQ(0u, Command(ZEBU_COMMAND_GOTO_TITLE, 1));
    ASSERT_TRUE(AwaitEvent(USR_EVENT_PLAYING, 0, at));
    ASSERT_TRUE(WaitUntil([&] { return engine().GetPlayTime(2) >= 1; }, 10000));
    at = EventCount();
    ASSERT_EQ(0u, Command(ZEBU_COMMAND_FWD_PLAY, 4000));
    ASSERT_TRUE(AwaitEvent(USR_EVENT_FAST_FORWARD, 4000, at));
    ASSERT_EQ(0u, Command(ZEBU_COMMAND_PAUSE_ON));
    ASSERT_TRUE(AwaitEvent(USR_EVENT_PAUSED, std::nullopt, at, 10000));
    ASSERT_EQ(0u, Command(ZEBU_COMMAND_PLAY));
    EXPECT_TRUE(AwaitEvent(USR_EVENT_PLAYING, 0, at, 10000));
    (void)engine().GetCurrentChapter();
}

}  // namespace
