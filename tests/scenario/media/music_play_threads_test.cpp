// The whole engine playing music on the real clock (and under
// ThreadSanitizer): the engine's and the reader's callbacks, the timer and
// the host's queries from several threads all meet the navigator's task
// while two items play through to the stop.
#include <atomic>
#include <memory>
#include <vector>

#include "music_scenario.h"
#include "runtime/attached_thread.h"

namespace {

using music_scenario::MusicScenario;
using scenario::Event;

class MusicPlayThreads : public MusicScenario {};

TEST_F(MusicPlayThreads, QueriesFromSeveralThreadsWhileItemsPlay) {
    OnStick("tone.mp3", "music/a.mp3");
    OnStick("tone.wma", "music/b.wma");
    ScanStick();
    ASSERT_TRUE(StartMusic());
    cMediaNav* nav = engine().m_MediaNav.load();
    ASSERT_NE(nav, nullptr);
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0}, answered{0};
    const size_t from = EventCount();
    {
        std::vector<std::unique_ptr<AttachedThread>> askers;
        for (int t = 0; t < 3; ++t)
            askers.push_back(std::make_unique<AttachedThread>("asker", [&] {
                while (!done.load()) {
                    u32 state = 0, item = 0, seconds = 0;
                    std::string uri;
                    tagZEBU_AUDIO_ATTR attributes{};
                    // A query the full queue refuses (1) is the host's to ask again.
                    for (const u32 code : {nav->NavGet(NAVGET_NAV_STATE, &state, nullptr, 0),
                                           nav->NavGet(NAVGET_CURRENT_CHAPTER, &item, nullptr, 0),
                                           nav->NavGet(NAVGET_PLAY_TIME, &seconds, nullptr, 0),
                                           nav->NavGet(NAVGET_ACTIVE_MEDIUM, &item, &uri, 0),
                                           nav->NavGet(NAVGET_PRIMARY_AUDIO_ATTRIBUTES, &item, &attributes, 0)})
                        if (code > 1) ++wrong;
                    if (state != USR_EVENT_STOPPED && state != USR_EVENT_PLAYING) ++wrong;
                    if (seconds > 3) ++wrong;
                    ++answered;
                    // A pause between rounds: on the virtual clock, askers that
                    // never wait would keep the clock, and the timer, still.
                    (void)OS_TaskDelayMsec(20);
                }
            }));
        EXPECT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
        EXPECT_TRUE(WaitForType(USR_EVENT_STOPPED, from, 60000));
        done = true;
    }
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(answered.load(), 0);
    EXPECT_EQ(NavEvents(from), (std::vector<Event>{{USR_EVENT_PLAYING, 0, 0}, {USR_EVENT_STOPPED, 0, 0}}));
}

}  // namespace
