// Stills on the PAL fixture disc (still time 5 s), played by the whole
// navigator on the virtual clock: a still without audio stands for the still
// time from its picture on, a pause keeps what is left of it and the pause's
// end gives it back, and a still off ends it at once.
#include <gtest/gtest.h>

#include "vrm_nav_rig.h"

namespace {

using vrmnav::EngineEvent;
using vrmnav::HostEvent;

constexpr u64 kSecond = 1000000;  // OS ticks
constexpr u64 kStillTime = 5 * kSecond;
// From a still's end to the next picture: the still-off steps and the
// decoder's start of the next one, on the virtual clock.
constexpr u64 kHandOver = kSecond / 2;

class StillPlays : public vrmnav::VrmNavRig {
protected:
    StillPlays() { disc_ = "pal"; }

    // The OS time at which the presentation of the play in context `slot`
    // started on the main input, once it has (0 when it never did).
    u64 PictureOf(u32 slot, u32 msec = 30000) {
        u64 at = 0;
        (void)WaitFor(
            [&] {
                for (const EngineEvent& e : EngineEvents(PE_EVENT_PRES_START))
                    if (e.input == 0 && reinterpret_cast<uintptr_t>(e.context) == Context(slot)) {
                        at = OS_GetTicks64();
                        return true;
                    }
                return false;
            },
            msec);
        return at;
    }
    static u64 PlayTime() {
        tagVRM_PLAY_INFO info{};
        EXPECT_EQ(VRM_SMM_GetCurPlayInfo(&info), 0u);
        return info.ullTime;
    }
};

// Program 1 opens with still 1 (no audio) and goes on to still 2.
TEST_F(StillPlays, AStillWithoutAudioStandsForTheStillTime) {
    Send(VRM_MSG_PG_PLAY, 1);
    const u64 first = PictureOf(0);
    ASSERT_NE(first, 0u);
    ASSERT_EQ(Plays().front().playType, 1u) << "a still without audio";
    // Halfway, the play information counts the still time less the whole
    // seconds left (2.5 s left of 5: 3 s).
    OS_TaskDelayMsec(2500);
    EXPECT_EQ(PlayTime(), 3u * 90000);
    const u64 next = PictureOf(1);
    ASSERT_NE(next, 0u);
    EXPECT_GE(next - first, kStillTime);
    EXPECT_LE(next - first, kStillTime + kHandOver);
}

TEST_F(StillPlays, APauseKeepsWhatIsLeftOfTheStillAndItsEndGivesItBack) {
    Send(VRM_MSG_PG_PLAY, 1);
    const u64 first = PictureOf(0);
    ASSERT_NE(first, 0u);
    OS_TaskDelayMsec(2500);
    const size_t from = HostEvents().size();
    Send(VRM_MSG_PAUSE_ON);
    ASSERT_TRUE(WaitForState(VRM_SMM_STATE_PAUSE));
    // Paused far past the still time: nothing moves on, and the time
    // stands where the pause found it.
    OS_TaskDelayMsec(7000);
    EXPECT_EQ(PictureOf(1, 0), 0u);
    EXPECT_EQ(PlayTime(), 3u * 90000);
    Send(VRM_MSG_PAUSE_OFF);
    ASSERT_TRUE(WaitForState(VRM_SMM_STATE_PLAY));
    const u64 resumed = OS_GetTicks64();
    const u64 next = PictureOf(1);
    ASSERT_NE(next, 0u);
    // About two and a half seconds were left.
    EXPECT_GE(next - resumed, 2 * kSecond);
    EXPECT_LE(next - resumed, 3 * kSecond + kHandOver);
    EXPECT_EQ(NavigatorEvents(from), (std::vector<HostEvent>{{USR_EVENT_PAUSED, 0}, {USR_EVENT_PLAYING, 0}}));
}

TEST_F(StillPlays, StillOffMovesOnAtOnce) {
    Send(VRM_MSG_PG_PLAY, 1);
    const u64 first = PictureOf(0);
    ASSERT_NE(first, 0u);
    OS_TaskDelayMsec(1000);
    const u64 off = OS_GetTicks64();
    Send(VRM_MSG_STILL_OFF);
    const u64 next = PictureOf(1);
    ASSERT_NE(next, 0u);
    EXPECT_LE(next - off, kHandOver);
    // The still's five seconds count whole once it is left.
    EXPECT_GE(PlayTime(), 5u * 90000);
}

}  // namespace
