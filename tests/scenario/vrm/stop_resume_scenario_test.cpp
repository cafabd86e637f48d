// Stops in the middle of a play: the first keeps where it stopped and a
// resume plays on from there as a time play; a second stop goes back to
// INIT. The host hears each step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vrm_nav_rig.h"

namespace {

using vrmnav::EngineEvent;
using vrmnav::HostEvent;
using vrmnav::Play;

class StopResume : public vrmnav::VrmNavRig {
protected:
    // Waits until the decoder presents the picture `seconds` into play
    // `play`'s range (a vsync record naming that play's context); that
    // record.
    EngineEvent PlayUntil(size_t play, u64 seconds) {
        EngineEvent last;
        EXPECT_TRUE(WaitFor(
            [&] {
                const auto plays = Plays();
                if (plays.size() <= play) return false;
                for (const EngineEvent& e : EngineEvents(PE_EVENT_PTS))
                    if (reinterpret_cast<uintptr_t>(e.context) == plays[play].context &&
                        u64{e.pts} * 2 >= plays[play].startTime + seconds * 90000) {
                        last = e;
                        return true;
                    }
                return false;
            },
            120000))
            << "play " << play + 1 << " does not reach " << seconds << " s";
        return last;
    }
    void StopAndWait(u32 state) {
        Send(VRM_MSG_STOP);
        ASSERT_TRUE(WaitForState(state)) << ::testing::PrintToString(NavigatorEvents());
    }
};

// Where a play stops, and where in its program or playlist that is.
struct StopAt {
    const char* name;
    u32 message;
    u8 number;
    size_t play;   // the play (cell) it stops in, from 0
    u64 seconds;   // into that play
    u32 position;  // the resume information's: byte 0 playlist, byte 1 program
};
void PrintTo(const StopAt& s, std::ostream* os) { *os << s.name; }

class StopsInAPlay : public StopResume, public ::testing::WithParamInterface<StopAt> {};

TEST_P(StopsInAPlay, ResumeIsATimePlayFromWhereItStopped) {
    const StopAt& s = GetParam();
    Send(s.message, s.number);
    (void)PlayUntil(s.play, s.seconds);
    const size_t from = HostEvents().size();
    ASSERT_NO_FATAL_FAILURE(StopAndWait(VRM_SMM_STATE_STOP));
    ASSERT_TRUE(WaitFor([&] { return NavigatorEvents(from).size() >= 2; }));
    // {31, 1} then {8, 0}.
    EXPECT_EQ(NavigatorEvents(from),
              (std::vector<HostEvent>{{USR_EVENT_SPLASH_SCREEN, 1}, {USR_EVENT_STOPPED, 0}}));

    // The resume information holds the time of the last picture presented
    // before the stop, within the program or playlist.
    tagVRM_RESUME_INFO info{};
    ASSERT_EQ(VRM_SMM_GetResumeInfo(&info), 0u);
    EXPECT_EQ(info.ulEndFlag, 0u);
    EXPECT_EQ(info.ulPosition, s.position);
    const Play stopped = Plays().at(s.play);
    u64 before = 0;  // the program or playlist time where the stopped play's cell starts
    for (size_t i = 0; i < s.play; ++i) before += Plays()[i].endTime - Plays()[i].startTime;
    u32 lastPts = 0;
    for (const EngineEvent& e : EngineEvents(PE_EVENT_PTS))
        if (reinterpret_cast<uintptr_t>(e.context) == stopped.context && e.pts != 0 && e.pts != 0xFFFFFFFFu)
            lastPts = e.pts;
    const u64 presented = before + u64{lastPts} * 2 - stopped.startTime;
    EXPECT_NEAR(static_cast<double>(info.ullTime), static_cast<double>(presented), 2 * 3003.0);

    // The time search the resume makes of that time, run while stopped.
    u8 time[4];
    smmTimeToHmsf(info.ullTime, time);
    const bool playlist = (s.position & 0xFF) != 0;
    VRM_SEARCH_RESULT found{};
    ASSERT_EQ(VRM_SRU_PgPlTimeSearch(playlist ? 1 : 0, s.number, time, &found), 0u);

    const size_t plays = Plays().size();
    const size_t resumed = HostEvents().size();
    Send(VRM_MSG_RESUME);
    ASSERT_TRUE(WaitFor([&] { return Plays().size() > plays; }));
    EXPECT_EQ(Plays(plays).front().range(), Found(found));
    // {10, 0}: playing again.
    ASSERT_TRUE(WaitForHostEvent({USR_EVENT_PLAYING, 0}, resumed));
    EXPECT_TRUE(WaitForState(VRM_SMM_STATE_PLAY));
}

INSTANTIATE_TEST_SUITE_P(Disc, StopsInAPlay,
                         ::testing::Values(StopAt{"Program1Cell1", VRM_MSG_PG_PLAY, 1, 0, 3, 0x100},
                                           StopAt{"Program1Cell2", VRM_MSG_PG_PLAY, 1, 1, 4, 0x100},
                                           StopAt{"Playlist1Cell2", VRM_MSG_PL_PLAY, 1, 1, 2, 0x1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StopResume, StopTwiceGoesToInitAndTellsTheHostEachTime) {
    Send(VRM_MSG_PG_PLAY, 1);
    (void)PlayUntil(0, 2);
    const size_t from = HostEvents().size();
    const size_t plays = Plays().size();
    ASSERT_NO_FATAL_FAILURE(StopAndWait(VRM_SMM_STATE_STOP));
    ASSERT_NO_FATAL_FAILURE(StopAndWait(VRM_SMM_STATE_INIT));
    ASSERT_TRUE(WaitFor([&] { return NavigatorEvents(from).size() >= 4; }));
    // {31, 1} {8, 0}, then {31, 1} {9, 0}.
    EXPECT_EQ(NavigatorEvents(from), (std::vector<HostEvent>{{USR_EVENT_SPLASH_SCREEN, 1},
                                                             {USR_EVENT_STOPPED, 0},
                                                             {USR_EVENT_SPLASH_SCREEN, 1},
                                                             {USR_EVENT_STOPPED, 1}}));
    EXPECT_EQ(Plays().size(), plays) << "nothing more is read";
    EXPECT_TRUE(WaitFor([] { return PoolFull(); }));
}

}  // namespace
