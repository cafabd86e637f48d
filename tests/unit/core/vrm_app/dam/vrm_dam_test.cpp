// The repeat manager on the virtual clock: the A-B key's three presses, the
// timer's periods (armed, paused, slowed, re-armed after each jump back), the
// repeat messages by mode, and the mends: slow motion and the timer's message
// act only in a running section in movie VOBs, and a point already passed
// arms for 0. The playback manager's plays, the play information, the status
// events and the posts are doubles.
#include "core/vrm/dam/vrm_dam.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "core/vrm/pbm/vrm_pbm.h"
#include "os/os.h"
#include "recorders/log_capture.h"

namespace {

// Taken by every double below and not recursive, so a test must release it before calling a
// VRM_DAM function that may reach a double; the tests therefore lock in short inner blocks.
std::mutex gM;
// The play position the repeat manager sees. No double moves it: a recorded jump back to A leaves
// the time where the test last put it.
tagVRM_PLAY_INFO gInfo{};
std::vector<std::string> gCalls;  // plays, flushes and posts, in order
// Type and first parameter of each status event, kept apart from gCalls, so the order between an
// event and a play is not checked.
std::vector<std::pair<u32, uintptr_t>> gEvents;

void Note(std::string s) {
    std::lock_guard lock(gM);
    gCalls.push_back(std::move(s));
}
// Prints the four bytes without padding, so 10 s reads "0:0:10:0".
std::string Hmsf(const u8 t[4]) {
    return std::to_string(t[0]) + ":" + std::to_string(t[1]) + ":" + std::to_string(t[2]) + ":" +
           std::to_string(t[3]);
}

}  // namespace

u32 VRM_SMM_GetCurPlayInfo(tagVRM_PLAY_INFO* out) {
    std::lock_guard lock(gM);
    *out = gInfo;
    return 0;
}
u32 VrmUsrSendVRMEvent(ZEBU_STATUS_EVENT* r) {
    std::lock_guard lock(gM);
    gEvents.emplace_back(r->type, r->p1);
    return 0;
}
// Records source and id but delivers nothing. A test that wants the message handled has to pass it
// to the handler itself, through Handle.
u32 VRM_SMM_PostMsg(const tagVRM_MSG* m) {
    Note("post " + std::to_string(m->source) + "," + std::to_string(m->id));
    return 0;
}
// Answers 1 where the other doubles answer 0; the "program again" case expects the play to follow
// all the same.
u32 VRM_SMM_FlushMsg(void) {
    Note("flush");
    return 1;
}
u32 VRM_PBM_PgSetPlay(void) {
    Note("all");
    return 0;
}
u32 VRM_PBM_PgPlay(u8 p) {
    Note("pg " + std::to_string(p));
    return 0;
}
u32 VRM_PBM_PlPlay(u8 p) {
    Note("pl " + std::to_string(p));
    return 0;
}
u32 VRM_PBM_PgEpPlay(u8 p, u16 e) {
    Note("pg " + std::to_string(p) + " ep " + std::to_string(e));
    return 0;
}
u32 VRM_PBM_PlEpPlay(u8 p, u16 e) {
    Note("pl " + std::to_string(p) + " ep " + std::to_string(e));
    return 0;
}
u32 VRM_PBM_PgTimePlay(u8 p, const u8 t[4]) {
    Note("pg " + std::to_string(p) + " at " + Hmsf(t));
    return 0;
}
u32 VRM_PBM_PlTimePlay(u8 p, const u8 t[4]) {
    Note("pl " + std::to_string(p) + " at " + Hmsf(t));
    return 0;
}

namespace {

// Play times count 90000 ticks a second, while the timer is read in milliseconds.
constexpr u64 kSecond = 90000;
using Events = std::vector<std::pair<u32, uintptr_t>>;
using Calls = std::vector<std::string>;

// Starts the module afresh for each test and stops it afterwards, so neither a mode nor an armed
// timer carries over to the next one.
class Dam : public ::testing::Test {
protected:
    void SetUp() override {
        gInfo = {};
        // Program 2 with playlist 0, which is why the expected plays read "pg 2" unless a test
        // sets a playlist.
        gInfo.ucProgram = 2;
        gCalls.clear();
        gEvents.clear();
        ASSERT_EQ(VRM_DAM_Init(), 0u);
    }
    void TearDown() override { EXPECT_EQ(VRM_DAM_Deinit(), 0u); }

    // Sets only time and kind; cell, still number and playlist stay. Leaving out the kind puts the
    // position back in a movie VOB, even after a still.
    static void At(u64 time, u32 kind = VRM_SMM_VOB_MOVIE) {
        std::lock_guard lock(gM);
        gInfo.ullTime = time;
        gInfo.ulCellKind = kind;
    }
    // The timer's current period in milliseconds. It reads 0 for a stopped timer and also for one
    // armed for 0, so this value alone cannot tell the two apart.
    static u32 Armed() {
        u32 ms = 0;
        EXPECT_EQ(OS_TimerGetTimeMsec(gsDamRecord.ulTimer, &ms), 0);
        return ms;
    }
    // Empties the record as it returns it, so each check sees only the calls made since the one
    // before.
    static Calls Taken() {
        std::lock_guard lock(gM);
        Calls c;
        c.swap(gCalls);
        return c;
    }
    static u32 Handle(u32 id, uintptr_t a1 = 0) {
        const tagVRM_MSG m{VRM_MSG_SRC_DAM, id, a1, 0};
        return VRM_DAM_HandleRepeat(&m);
    }
    // A at 10 s, B at 25 s of program 2.
    static void Section() {
        // The second press leaves the section running with 15000 ms armed and the position at B,
        // 25 s. Its jump back to A is taken out of the record here, so tests start with an empty
        // one.
        At(10 * kSecond);
        (void)VRM_DAM_RepeatAToB();
        At(25 * kSecond);
        (void)VRM_DAM_RepeatAToB();
        (void)Taken();
    }
};

TEST_F(Dam, ThreePressesSetAThenBThenClearWithEvents20_21_22) {
    EXPECT_EQ(VRM_DAM_GetRepeatMode(), VRM_DAM_REPEAT_NONE);
    At(10 * kSecond);
    EXPECT_EQ(VRM_DAM_RepeatAToB(), 0u);
    EXPECT_EQ(VRM_DAM_GetRepeatMode(), VRM_DAM_REPEAT_A_SET);
    At(25 * kSecond);
    EXPECT_EQ(VRM_DAM_RepeatAToB(), 0u);
    EXPECT_EQ(VRM_DAM_GetRepeatMode(), VRM_DAM_REPEAT_AB);
    // Back to A, and the timer runs for what lies between A and B.
    EXPECT_EQ(Taken(), (Calls{"pg 2 at 0:0:10:0"}));
    // 25 s less 10 s. The position still says 25 s, so the period must come from A and B; counted
    // from the position it would be 0.
    EXPECT_EQ(Armed(), 15000u);
    EXPECT_EQ(VRM_DAM_RepeatAToB(), 0u);
    EXPECT_EQ(VRM_DAM_GetRepeatMode(), VRM_DAM_REPEAT_NONE);
    EXPECT_EQ(Armed(), 0u);
    EXPECT_EQ(gEvents, (Events{{20, 0}, {21, 0}, {22, 0}}));
}

TEST_F(Dam, TheTimerPostsItsMessageAndEachJumpBackReArmsForTheSection) {
    Section();
    OS_TaskDelayMsec(15000);  // the virtual clock runs the timer at 15 s
    EXPECT_EQ(Taken(), (Calls{"post 3,100"}));
    // The message is only recorded when the timer runs out, so the test places playback at B and
    // hands it over.
    At(25 * kSecond);
    EXPECT_EQ(Handle(VRM_MSG_DAM_AB_TIMEOUT), 0u);
    EXPECT_EQ(Taken(), (Calls{"pg 2 at 0:0:10:0"}));
    EXPECT_EQ(Armed(), 15000u);
}

TEST_F(Dam, PauseStopsTheTimerAndPauseOffArmsForWhatRemainsToB) {
    Section();
    // 5 s before B, so pause off has to arm 5000 ms and not the whole 15000.
    At(20 * kSecond);
    EXPECT_EQ(VRM_DAM_Pause(1), 0u);
    EXPECT_EQ(Armed(), 0u);
    EXPECT_EQ(VRM_DAM_Pause(0), 0u);
    EXPECT_EQ(Armed(), 5000u);
}

TEST_F(Dam, SlowMotionStretchesTheRemainingTimeByItsFactor) {
    struct Case {
        u32 rate;
        u32 ms;
    };
    // The 15000 ms section is stretched by 1000/rate: 500 doubles it and 125 makes it eight times
    // as long. Rate 62 counts as exactly one sixteenth, giving 240000, where 15000 * 1000 / 62
    // would give about 241935.
    for (const Case c : {Case{500, 30000}, Case{250, 60000}, Case{125, 120000}, Case{62, 240000}}) {
        SCOPED_TRACE(c.rate);
        Section();
        // Section leaves the position at B, where nothing remains to stretch; going back to A
        // makes the whole 15 s remain.
        At(10 * kSecond);
        EXPECT_EQ(VRM_DAM_SlowFwd(c.rate), 0u);
        EXPECT_EQ(Armed(), c.ms);
        (void)VRM_DAM_ClearRepeat();
    }
}

TEST_F(Dam, AnotherSlowRateAnswers1AndLeavesTheTimerAsItWas) {
    Section();
    EXPECT_EQ(VRM_DAM_SlowFwd(300), 1u);
    EXPECT_EQ(Armed(), 15000u);
}

TEST_F(Dam, SlowMotionOutsideARunningMovieSectionTouchesNothing) {
    // A set only: there is no B to count towards.
    At(10 * kSecond);
    (void)VRM_DAM_RepeatAToB();
    // Rate 500 is a known one, so the answer is 0 although no timer is armed.
    EXPECT_EQ(VRM_DAM_SlowFwd(500), 0u);
    EXPECT_EQ(Armed(), 0u);
    (void)VRM_DAM_ClearRepeat();
    // A section on stills runs without the timer.
    At(10 * kSecond, VRM_SMM_VOB_STILL);
    (void)VRM_DAM_RepeatAToB();
    (void)VRM_DAM_RepeatAToB();
    EXPECT_EQ(VRM_DAM_SlowFwd(500), 0u);
    EXPECT_EQ(Armed(), 0u);
}

TEST_F(Dam, ATimerMessageQueuedBeforeTheClearReplaysNothing) {
    Section();
    (void)VRM_DAM_ClearRepeat();
    EXPECT_EQ(Handle(VRM_MSG_DAM_AB_TIMEOUT), 0u);
    EXPECT_TRUE(Taken().empty());
    EXPECT_EQ(Armed(), 0u);
}

TEST_F(Dam, APointAlreadyPassedArmsForNothingLeft) {
    Section();
    // With unsigned times, 25 s less 30 s would wrap to a huge period, so a passed B has to be
    // caught before subtracting.
    At(30 * kSecond);  // past B
    EXPECT_EQ(VRM_DAM_Pause(0), 0u);
    // Starts at 99 so that a read which leaves it untouched cannot pass for 0.
    u32 ms = 99;
    EXPECT_EQ(OS_TimerGetTimeMsec(gsDamRecord.ulTimer, &ms), 0);
    EXPECT_EQ(ms, 0u);
    // Tells a timer armed for 0 from a stopped one: only the armed one posts its message within
    // this millisecond.
    OS_TaskDelayMsec(1);
    EXPECT_EQ(Taken(), (Calls{"post 3,100"}));
}

TEST_F(Dam, ASectionWithBAtAEndsAtItsFirstTimerMessageInsteadOfReplayingWithoutEnd) {
    At(10 * kSecond);
    (void)VRM_DAM_RepeatAToB();
    (void)VRM_DAM_RepeatAToB();  // paused: B where A is
    EXPECT_EQ(Taken(), (Calls{"pg 2 at 0:0:10:0"}));
    // B less A is 0 here, so a replay would arm for 0 and post again at once. The handler clears
    // the section instead and sends event 22, as a third press does.
    EXPECT_EQ(Handle(VRM_MSG_DAM_AB_TIMEOUT), 0u);
    EXPECT_TRUE(Taken().empty());
    EXPECT_EQ(VRM_DAM_GetRepeatMode(), VRM_DAM_REPEAT_NONE);
    EXPECT_EQ(gEvents.back(), (std::pair<u32, uintptr_t>{22, 0}));
}

TEST_F(Dam, AnAPointIsCancelledWhenPlaybackMovesToAStill) {
    At(10 * kSecond);
    (void)VRM_DAM_RepeatAToB();
    At(12 * kSecond, VRM_SMM_VOB_STILL);
    EXPECT_EQ(Handle(VRM_MSG_DAM_CELL), 0u);
    EXPECT_EQ(VRM_DAM_GetRepeatMode(), VRM_DAM_REPEAT_NONE);
    EXPECT_EQ(gEvents.back(), (std::pair<u32, uintptr_t>{22, 0}));
}

TEST_F(Dam, ASectionOnStillsReplaysFromATimeWhenTheBStillEnds) {
    {
        std::lock_guard lock(gM);
        // A is set on still 2 and B on still 4 of the same cell, both at 4 s, so only the still
        // number tells the two points apart.
        gInfo.usCell = 3;
        gInfo.ucStreamNo = 2;
    }
    At(4 * kSecond, VRM_SMM_VOB_STILL);
    (void)VRM_DAM_RepeatAToB();
    {
        std::lock_guard lock(gM);
        gInfo.ucStreamNo = 4;
    }
    (void)VRM_DAM_RepeatAToB();
    EXPECT_EQ(Taken(), (Calls{"pg 2 at 0:0:4:0"}));
    // The parameter is the number of the still that ended. Still 3 lies before B and must not
    // replay; still 4 is B and does.
    EXPECT_EQ(Handle(VRM_MSG_DAM_STILL, 3), 0u);
    EXPECT_TRUE(Taken().empty());
    EXPECT_EQ(Handle(VRM_MSG_DAM_STILL, 4), 0u);
    EXPECT_EQ(Taken(), (Calls{"pg 2 at 0:0:4:0"}));
}

// What each end of play does by mode.
TEST_F(Dam, RepeatMessagesReplayByMode) {
    struct Case {
        const char* name;
        u32 mode;
        u8 playlist;
        u32 id;
        // For VRM_MSG_DAM_EP this is the number of the entry point that ended; the other cases
        // pass 0.
        uintptr_t a1;
        Calls expected;
    };
    const std::vector<Case> cases{
        {"all programs again", VRM_DAM_REPEAT_ALL, 0, VRM_MSG_DAM_ALL_END, 0, {"all"}},
        {"all in program mode", VRM_DAM_REPEAT_PG, 0, VRM_MSG_DAM_ALL_END, 0, {}},
        {"the program again", VRM_DAM_REPEAT_PG, 0, VRM_MSG_DAM_PG_END, 0, {"flush", "pg 2"}},
        {"the entry point at the program's end", VRM_DAM_REPEAT_EP, 0, VRM_MSG_DAM_PG_END, 0, {"pg 2 ep 3"}},
        {"the playlist again", VRM_DAM_REPEAT_PL, 1, VRM_MSG_DAM_PL_END, 0, {"pl 1"}},
        {"the entry point at the playlist's end", VRM_DAM_REPEAT_EP, 1, VRM_MSG_DAM_PL_END, 0, {"pl 1 ep 3"}},
        {"the stored entry point ends", VRM_DAM_REPEAT_EP, 0, VRM_MSG_DAM_EP, 3, {"pg 2 ep 3"}},
        {"a playlist's stored entry point ends", VRM_DAM_REPEAT_EP, 1, VRM_MSG_DAM_EP, 3, {"pl 1 ep 3"}},
        {"another entry point ends", VRM_DAM_REPEAT_EP, 0, VRM_MSG_DAM_EP, 4, {}},
        {"no repeat", VRM_DAM_REPEAT_NONE, 0, VRM_MSG_DAM_PG_END, 0, {}},
        {"an unknown id", VRM_DAM_REPEAT_ALL, 0, 55, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(gM);
            gInfo.ucPlaylist = c.playlist;
            // Set before the mode, so that entry point 3 is the current one when SetRepeat runs;
            // the message for entry point 4 then replays nothing.
            gInfo.usEp = 3;
        }
        EXPECT_EQ(VRM_DAM_SetRepeat(c.mode), 0u);
        (void)Handle(c.id, c.a1);
        EXPECT_EQ(Taken(), c.expected);
    }
}

TEST_F(Dam, TheEndOfTheProgramCancelsAnAPoint) {
    At(10 * kSecond);
    (void)VRM_DAM_RepeatAToB();
    // With A set and no B there is nothing to return to, so the program's end drops the point and
    // plays nothing.
    EXPECT_EQ(Handle(VRM_MSG_DAM_PG_END), 0u);
    EXPECT_EQ(VRM_DAM_GetRepeatMode(), VRM_DAM_REPEAT_NONE);
    EXPECT_TRUE(Taken().empty());
}

// Uses no fixture, because the fixture's SetUp would start the module.
TEST(DamLifecycle, DeinitOfAModuleNeverStartedLogsAndAnswers0) {
    LogCapture log;
    EXPECT_EQ(VRM_DAM_Deinit(), 0u);
    EXPECT_TRUE(log.contains("VRM_DAM_Deinit(): DAM Module is NOT INTIALISED "));
}

TEST(DamLifecycle, DeinitZeroesTheRecordAndNothingRepeatsAfterIt) {
    ASSERT_EQ(VRM_DAM_Init(), 0u);
    EXPECT_EQ(VRM_DAM_SetRepeat(VRM_DAM_REPEAT_PG), 0u);
    EXPECT_EQ(VRM_DAM_Deinit(), 0u);
    EXPECT_EQ(gsDamRecord.ulMode.load(), 0u);
    EXPECT_EQ(gsDamRecord.ulTimer, 0u);
    EXPECT_EQ(gsVrmHandle.ulDamInit.load(), 0u);
    // Mode 0 would be "repeat all": the navigator's end-of-play checks must not see it,
    // and the end of all programs must not start them again.
    EXPECT_EQ(VRM_DAM_GetRepeatMode(), VRM_DAM_REPEAT_NONE);
    {
        std::lock_guard lock(gM);
        // Calls left by an earlier test would fail the final check, as no SetUp clears them here.
        gCalls.clear();
    }
    for (u32 id : {VRM_MSG_DAM_ALL_END, VRM_MSG_DAM_PG_END, VRM_MSG_DAM_PL_END}) {
        const tagVRM_MSG m{VRM_MSG_SRC_DAM, id, 0, 0};
        EXPECT_EQ(VRM_DAM_HandleRepeat(&m), 0u) << id;
    }
    std::lock_guard lock(gM);
    EXPECT_TRUE(gCalls.empty());
}

}  // namespace
