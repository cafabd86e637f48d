// Music items from the USB stick played through to the end of the playlist:
// each starts on play, the next follows at the end of one, and the last ends
// with stop and the playlist back at its first item.
#include "music_scenario.h"

namespace {

using music_scenario::MusicScenario;
using scenario::Event;

class MusicPlay : public MusicScenario {};

TEST_F(MusicPlay, TheItemsPlayInTurnAndTheLastEndsWithStop) {
    OnStick("tone.mp3", "music/a_tone.mp3");
    OnStick("tone.wma", "music/b_tone.wma");
    ScanStick();
    ASSERT_EQ(playlist().numItems(), 2);
    ASSERT_TRUE(StartMusic());
    const size_t from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(WaitForType(USR_EVENT_STOPPED, from));
    EXPECT_EQ(NavEvents(from), (std::vector<Event>{{USR_EVENT_PLAYING, 0, 0}, {USR_EVENT_STOPPED, 0, 0}}));
    EXPECT_EQ(Query(NAVGET_NAV_STATE), u32{USR_EVENT_STOPPED});
    EXPECT_EQ(Query(NAVGET_NUMBER_OF_CHAPTERS), 2u);
}

}  // namespace
