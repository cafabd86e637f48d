// dvd_gprm.iso as the host plays it: first play jumps to title 1, and each
// title's post-commands count in the general registers and choose the next
// title by their value, so the titles play 1, 3, 2, 1 and the disc exits
// with g0 = 4 and g1 = 6 (tools/fixtures/make_dvd.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/task/nav_task.h"
#include "engine/dvd_engine_scenario.h"
#include "fixtures/dvd_ifo.h"

namespace {

using dvdscen::Event;
using dvdscen::Fixture;

class GprmScenario : public dvdscen::DvdEngineScenario {};

TEST_F(GprmScenario, PostCommandsPlayTheTitlesByTheirRegisters) {
    const u32 kTitles = 3;
    std::vector<u64> firstSectors;  // of each title's first cell
    for (u32 t = 1; t <= kTitles; ++t)
        firstSectors.push_back(dvdscen::TitleCells("dvd_gprm.iso", t).at(0).first);
    const auto sets = dvdifo::ReadTitleSets(Fixture("dvd_gprm.iso"));
    ASSERT_EQ(sets.size(), 1u);
    ASSERT_EQ(sets[0].audio.at(0).coding, 0u) << "the titles' audio is AC-3, reported as 0";
    ASSERT_TRUE(InsertAndStart("dvd_gprm.iso"));
    // The last title's exit stops the disc: {3, 1}.
    ASSERT_TRUE(WaitForEvent({USR_EVENT_STOPPED, 1, 0}, 0, 60000)) << ::testing::PrintToString(Events());
    std::vector<u32> played;
    for (const Request& r : PlayRequests())
        for (u32 t = 1; t <= kTitles; ++t)
            if (r.first == firstSectors[t - 1]) played.push_back(t);
    EXPECT_EQ(played, (std::vector<u32>{1, 3, 2, 1}));
    EXPECT_EQ(get_gprm(0), 4u);
    EXPECT_EQ(get_gprm(1), 6u);
    // The start, then at each title's start its audio format and, once its
    // picture shows, the splash screen off (the first title's video set-up
    // shows it twice: one counts); the exit's stop last.
    const Event audio{USR_EVENT_AUDIO_FORMAT, 0, 0}, picture{USR_EVENT_SPLASH_SCREEN, 0, 0};
    std::vector<Event> starts;
    for (const Event& e : EventsOf({USR_EVENT_NAV_STARTING, USR_EVENT_PLAYING, USR_EVENT_STOPPED,
                                    USR_EVENT_AUDIO_FORMAT, USR_EVENT_SPLASH_SCREEN}))
        if (starts.empty() || !(e == picture && starts.back() == picture)) starts.push_back(e);
    EXPECT_EQ(starts, (std::vector<Event>{{USR_EVENT_NAV_STARTING, 0, 0},
                                          {USR_EVENT_PLAYING, 0, 0},
                                          audio,
                                          picture,
                                          audio,
                                          picture,
                                          audio,
                                          picture,
                                          audio,
                                          picture,
                                          {USR_EVENT_STOPPED, 1, 0}}));
}

}  // namespace
