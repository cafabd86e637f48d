// A host command whose file cannot be played names it to the host: the
// event of the reason (85 a file that cannot be parsed, 88 a sampling rate
// the coding cannot play) with the last part of its location, cut to fit.
#include "music_scenario.h"

namespace {

using music_scenario::MusicScenario;

class MusicErrors : public MusicScenario {};

TEST_F(MusicErrors, UnplayableFilesAreNamed) {
    // The longest name a folder takes, which the event cuts with "...".
    const std::string longName = std::string(251, 'x') + ".mp3";
    BytesOnStick("music/a_garbage.mp3", std::string(20000, '\x5a'));
    ASSERT_TRUE(ToneOnStick("music/b_hirate.m4a", 2, "-ar 96000 -c:a aac -b:a 128k -f ipod"));
    BytesOnStick("music/" + longName, std::string(20000, '\x5a'));
    ScanStick();
    ASSERT_EQ(playlist().numItems(), 3);
    ASSERT_TRUE(StartMusic());
    const size_t from = EventCount();
    for (u32 item = 1; item <= 3; ++item) {
        ASSERT_EQ(Command(ZEBU_COMMAND_GOTO_CHAPTER, item), 0u);
        ASSERT_TRUE(WaitFor([&] { return Names().size() == item; }, 120000)) << item;
    }
    EXPECT_EQ(Names(), (std::vector<Named>{{USR_EVENT_FILE_UNPLAYABLE, "a_garbage.mp3", 256},
                                           {USR_EVENT_FILE_UNPLAYABLE_88, "b_hirate.m4a", 256},
                                           {USR_EVENT_FILE_UNPLAYABLE, longName.substr(0, 252) + "...", 256}}));
    // Nothing else: a failed go-to sends no item change and no stop.
    EXPECT_EQ(NavEvents(from).size(), 3u);
    EXPECT_EQ(Query(NAVGET_NAV_STATE), u32{USR_EVENT_STOPPED});
}

}  // namespace
