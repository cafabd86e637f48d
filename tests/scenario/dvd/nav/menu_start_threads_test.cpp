// dvd.iso's menu on the real clock: the host's commands, the navigator's
// task, its timers, the reader's and the engine's tasks all run at once while
// the menu starts, the highlight moves and title 1 plays.
#include "core/dvd/task/nav_task.h"
#include "engine/dvd_engine_scenario.h"

namespace {

using namespace dvdscen;

class MenuStartThreads : public DvdEngineScenario {};

TEST_F(MenuStartThreads, TheMenuStartsMovesAndPlaysTitle1) {
    ASSERT_TRUE(InsertAndStart("dvd.iso"));
    // The menu is up once its first highlight went to the engine.
    ASSERT_TRUE(WaitFor([] {
        return pgc_domain.load() == DOMAIN_VMG_MENU &&
               !navcalls::Named("PEiStreamCtrlSendDVDButtonCmd").empty();
    }));
    ASSERT_EQ(HighlightedButton(), 1u);
    // The plane is read while the engine draws it.
    (void)SubpicturePlaneBox("menu");
    ASSERT_EQ(Command(ZEBU_COMMAND_RIGHT), 0u);
    ASSERT_TRUE(WaitFor([] { return HighlightedButton() == 2; }));
    ASSERT_EQ(Command(ZEBU_COMMAND_LEFT), 0u);
    ASSERT_TRUE(WaitFor([] { return HighlightedButton() == 1; }));
    ASSERT_EQ(Command(ZEBU_COMMAND_ACTIVATE), 0u);
    ASSERT_TRUE(
        WaitFor([&] { return engine().GetCurrentTitle() == 1 && pgc_domain.load() == DOMAIN_TITLE; }));
    ASSERT_TRUE(WaitFor([&] { return engine().GetPlayTime(2) >= 1; }));
    EXPECT_TRUE(WaitFor([&] { return engine().GetCurrentChapter() >= 2; }));
}

}  // namespace
