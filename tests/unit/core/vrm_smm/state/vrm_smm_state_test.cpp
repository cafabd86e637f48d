// The main-state matrix and the actions each change runs, the VOB-kind and
// cell variables, play information on stills, the still timers, resume and
// the time records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/vrm_sru.h"
#include "doubles/nav_engine_calls_impl.h"
#include "recorders/log_capture.h"
#include "rigs/vrm_smm_rig.h"

namespace {

// What the cell half's actions and the playback manager were asked for.
std::vector<std::string> gActions;
// In 90 kHz ticks, the answer of the VRM_SRU_GetSVobPbTime double below. The tests that write it
// both set 900000, which is 10 s, and none puts it back to 0.
u64 gStillPlayTime = 0;
u8 gTimePlayed[4] = {};
u32 gTimePlayProgram = 0;

}  // namespace

// This and the doubles after it stand outside the unnamed namespace, since they need external
// linkage for the state code to link against them. Each returns 0, so a change that runs one goes
// on as if its action had succeeded.
u32 smmTrickEntry(void) {
    gActions.push_back("smmTrickEntry");
    return 0;
}
u32 smmVobPlayEntry(void) {
    gActions.push_back("smmVobPlayEntry");
    return 0;
}
u32 smmVobStillEntry(void) {
    gActions.push_back("smmVobStillEntry");
    return 0;
}
u32 VRM_SMM_CellPbInit(void) {
    gActions.push_back("VRM_SMM_CellPbInit");
    return 0;
}
// Keeps the last call only. The four bytes are copied because `time` is just a pointer to the
// caller's array, which may be gone when a test compares them.
u32 VRM_PBM_PgTimePlay(u8 program, const u8 time[4]) {
    gTimePlayProgram = program;
    std::copy(time, time + 4, gTimePlayed);
    return 0;
}
extern "C" u64 VRM_SRU_GetSVobPbTime(u8) { return gStillPlayTime; }

namespace {

using Names = std::vector<std::string>;

// Equal to kStopEntry in content but a separate step: leaving TRICK for STOP runs both, so that
// row expects these four calls twice, eight in all.
const Names kTrickExit{"PEiStreamCtrlPauseStream", "PEiStreamCtrlStop", "DRStop",
                       "PEiStreamCtrlResumeStream"};
const Names kStopEntry{"PEiStreamCtrlPauseStream", "PEiStreamCtrlStop", "DRStop",
                       "PEiStreamCtrlResumeStream"};

Names Join(std::initializer_list<Names> parts) {
    Names all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// One cell of the matrix. `result` is 0 for a change that ran and 5 for a denied one, whose two
// lists must then be empty.
struct Change {
    u32 from;
    u32 to;
    u32 result;
    Names engine;   // stream control and reader calls, in order
    Names actions;  // the cell half's actions
};

// Every cell of the matrix on a movie play: denied changes return 5 and touch
// nothing; allowed ones run the exit of the state left (only when it changes)
// and then the entry of the state asked for, also when it is the same.
TEST(VrmSmmState, MatrixAndActionsOnAMovie) {
    enum : u32 { I = VRM_SMM_STATE_INIT, S, P, U, T };
    const Change rows[] = {
        {I, I, 5, {}, {}},
        {I, S, 5, {}, {}},
        {I, P, 0, {}, {}},
        {I, U, 5, {}, {}},
        {I, T, 5, {}, {}},
        {S, I, 0, {}, {}},
        {S, S, 5, {}, {}},
        {S, P, 0, {}, {}},
        {S, U, 5, {}, {}},
        {S, T, 5, {}, {}},
        {P, I, 5, {}, {}},
        {P, S, 0, kStopEntry, {}},
        {P, P, 0, {}, {}},
        {P, U, 0, {"PEiStreamCtrlPauseStream"}, {}},
        {P, T, 0, {}, {"smmTrickEntry"}},
        {U, I, 5, {}, {}},
        {U, S, 0, Join({{"PEiStreamCtrlResumeStream"}, kStopEntry}), {}},
        {U, P, 0, {"PEiStreamCtrlResumeStream"}, {}},
        {U, U, 5, {}, {}},
        {U, T, 0, {"PEiStreamCtrlResumeStream"}, {"smmTrickEntry"}},
        {T, I, 5, {}, {}},
        {T, S, 0, Join({kTrickExit, kStopEntry}), {}},
        // The trick exit leaves marker 4, so the play entry restores 1000.
        {T, P, 0, Join({kTrickExit, {"PEiStreamCtrlConfigPlayRateParam", "PEiStreamCtrlSetRate"}}), {}},
        {T, U, 0, Join({kTrickExit, {"PEiStreamCtrlPauseStream"}}), {}},
        {T, T, 0, {}, {"smmTrickEntry"}},
    };
    SmmRig rig;
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.from << " -> " << row.to);
        SmmRig::SetMain(row.from);
        // One rig serves all the rows, so what a row leaves must go. A trick exit sets a stop
        // marker, and the play entry acts on it; without the reset, a later change to PLAY could
        // make calls its row doesn't list.
        gsSmmHandle.sResume = {};
        // 777 is neither 1000 nor 0, the values checked after a change to PLAY or PAUSE, so a
        // match there proves that the change itself wrote the parameter.
        VRM_SPM_SetParam(31, 777);
        // Cleared after the set-up, so that the comparison below sees just the calls of the change
        // under test.
        navcalls::Clear();
        gActions.clear();
        LogCapture log;
        EXPECT_EQ(VRM_SMM_StateChange(VRM_SMM_VAR_MAIN, row.to), row.result);
        EXPECT_EQ(navcalls::Names(), row.engine);
        EXPECT_EQ(gActions, row.actions);
        EXPECT_EQ(SmmRig::Main(), row.result == 0 ? row.to : row.from);
        // Compares two booleans, so it also fails when an allowed change logs a denial.
        EXPECT_EQ(log.contains("VRM_SMM_StateChange(): Operation Denied "), row.result == 5);
        if (row.result == 0 && row.to == P) {
            EXPECT_EQ(VRM_SPM_GetParam(31), 1000u);
        }
        if (row.result == 0 && row.to == U) {
            EXPECT_EQ(VRM_SPM_GetParam(31), 0u);
        }
    }
}

// Follows the stop marker along both ways out of TRICK: through PAUSE, where play starts again by
// a time search, and straight to PLAY, where just the rate is restored.
TEST(VrmSmmState, TrickExitAndPlayEntryMarkers) {
    SmmRig rig;
    SmmRig::SetMain(VRM_SMM_STATE_TRICK);
    ASSERT_EQ(VRM_SMM_StateChange(VRM_SMM_VAR_MAIN, VRM_SMM_STATE_PAUSE), 0u);
    EXPECT_EQ(gsSmmHandle.sResume.ulStopMarker, VRM_STOP_MARKER_TRICK_ENDED);
    EXPECT_EQ(navcalls::Named("PEiStreamCtrlStop")[0].args, std::vector<u64>{1});
    // Pause off after a trick play starts again from the saved position.
    gsSmmHandle.sResume.ulPosition = 3u << 8;
    // 65 s in 90 kHz ticks. The time search must get it as hours, minutes, seconds and frames: 0,
    // 1, 5, 0. The 3 shifted above the low byte of the position comes back as program 3.
    gsSmmHandle.sResume.ullTime = 90000ull * 65;
    gsSmmHandle.sResume.ulScope = 1;
    ASSERT_EQ(VRM_SMM_StateChange(VRM_SMM_VAR_MAIN, VRM_SMM_STATE_PLAY), 0u);
    EXPECT_EQ(gTimePlayProgram, 3u);
    EXPECT_EQ(std::vector<u8>(gTimePlayed, gTimePlayed + 4), (std::vector<u8>{0, 1, 5, 0}));
    EXPECT_EQ(VRM_SPM_GetParam(2), 1u);
    // The marker is used up by this play. The direct change below ends with a different one,
    // VRM_STOP_MARKER_RATE_RESTORED.
    EXPECT_EQ(gsSmmHandle.sResume.ulStopMarker, 0u);

    SmmRig::SetMain(VRM_SMM_STATE_TRICK);
    ASSERT_EQ(VRM_SMM_StateChange(VRM_SMM_VAR_MAIN, VRM_SMM_STATE_PLAY), 0u);
    EXPECT_EQ(gsSmmHandle.sResume.ulStopMarker, VRM_STOP_MARKER_RATE_RESTORED);
    EXPECT_EQ(navcalls::Named("PEiStreamCtrlConfigPlayRateParam").back().args, (std::vector<u64>{1000, 0}));
}

TEST(VrmSmmState, FailingActionsLeaveTheStateAlone) {
    SmmRig rig;
    gActions.clear();
    // A failing exit runs no entry.
    SmmRig::SetMain(VRM_SMM_STATE_PAUSE);
    navcalls::Answer("PEiStreamCtrlResumeStream", -1);
    EXPECT_EQ(VRM_SMM_StateChange(VRM_SMM_VAR_MAIN, VRM_SMM_STATE_TRICK), 1u);
    EXPECT_TRUE(gActions.empty());
    EXPECT_EQ(SmmRig::Main(), VRM_SMM_STATE_PAUSE);
    // A failing entry after a good exit keeps the old value.
    navcalls::Record();
    // The trick exit calls PEiStreamCtrlResumeStream too, so the -1 given for it above must no
    // longer apply here, or the exit would fail instead of the entry.
    SmmRig::SetMain(VRM_SMM_STATE_TRICK);
    navcalls::Answer("PEiStreamCtrlSetRate", -1);
    EXPECT_EQ(VRM_SMM_StateChange(VRM_SMM_VAR_MAIN, VRM_SMM_STATE_PLAY), 1u);
    EXPECT_EQ(SmmRig::Main(), VRM_SMM_STATE_TRICK);
    // The stop entry names its failed call.
    navcalls::Record();
    // Starts from PLAY because its exit makes no engine call. From TRICK, the exit's own DRStop
    // would fail first and the stop entry would never be reached.
    SmmRig::SetMain(VRM_SMM_STATE_PLAY);
    navcalls::Answer("DRStop", -1);
    LogCapture log;
    EXPECT_EQ(VRM_SMM_StateChange(VRM_SMM_VAR_MAIN, VRM_SMM_STATE_STOP), 1u);
    EXPECT_TRUE(log.contains("smmStopEntry(): VRM_SMM_Stop() API Failed "));
    EXPECT_EQ(SmmRig::Main(), VRM_SMM_STATE_PLAY);
}

TEST(VrmSmmState, OtherVariables) {
    SmmRig rig;
    gActions.clear();
    // The VOB kind runs the exit of its kind and the entry of the new one,
    // also when the kind stays.
    gsSmmHandle.aulState[VRM_SMM_VAR_VOB].store(VRM_SMM_VOB_STILL);
    SmmRig::MakeStill(0);
    // Unlike PAUSE to PAUSE on the main state, asking for the kind already set is not denied: the
    // still entry runs again.
    EXPECT_EQ(VRM_SMM_StateChange(VRM_SMM_VAR_VOB, VRM_SMM_VOB_STILL), 0u);
    EXPECT_EQ(gActions, Names{"smmVobStillEntry"});
    EXPECT_EQ(VRM_SMM_StateChange(VRM_SMM_VAR_VOB, VRM_SMM_VOB_MOVIE), 0u);
    EXPECT_EQ(gActions, (Names{"smmVobStillEntry", "smmVobPlayEntry"}));
    EXPECT_EQ(VRM_SMM_GetState(VRM_SMM_VAR_VOB), VRM_SMM_VOB_MOVIE);
    // Setting the cell runs its initialisation.
    EXPECT_EQ(VRM_SMM_StateChange(VRM_SMM_VAR_CELL, 0), 0u);
    EXPECT_EQ(gActions.back(), "VRM_SMM_CellPbInit");
    EXPECT_EQ(VRM_SMM_StateChange(VRM_SMM_VAR_DOMAIN, VRM_SMM_DOMAIN_PL), 0u);
    EXPECT_EQ(VRM_SMM_GetState(VRM_SMM_VAR_DOMAIN), VRM_SMM_DOMAIN_PL);
    // Past the five.
    EXPECT_EQ(VRM_SMM_StateChange(5, 3), 0u);
    EXPECT_EQ(VRM_SMM_GetState(7), 0u);
}

TEST(VrmSmmState, PausingAStillKeepsItsRemainder) {
    SmmRig rig;
    gsIfoHandle.sVmgi[IFO_VMGI_STILL_TIME] = 5;
    SmmRig::MakeStill(0);
    SmmRig::Current().ullCurTime = 900000;
    SmmRig::SetMain(VRM_SMM_STATE_PLAY);
    // Parameter 31 holds the size of the rate, with 1000 as normal speed, and parameter 32 its
    // direction: 1 forward, 0 backward.
    VRM_SPM_SetParam(31, 1000);
    VRM_SPM_SetParam(32, 1);
    ASSERT_EQ(VRM_SMM_StartStillTimer(), 0u);
    u32 left = 0;
    ASSERT_EQ(OS_TimerGetTimeMsec(gsSmmHandle.ulStillTimer, &left), OS_OK);
    EXPECT_EQ(left, 5000u);
    ASSERT_EQ(OS_TaskDelayMsec(2500), OS_OK);
    tagVRM_PLAY_INFO info{};
    ASSERT_EQ(VRM_SMM_GetCurPlayInfo(&info), 0u);
    EXPECT_EQ(info.ullTime, 900000u + 3 * 90000);  // 5 - 2 whole seconds shown
    EXPECT_EQ(info.ulStillAudioType, 0u);

    ASSERT_EQ(VRM_SMM_StateChange(VRM_SMM_VAR_MAIN, VRM_SMM_STATE_PAUSE), 0u);
    // A silent still has no stream input to pause. Its pause stops the still timer and saves the
    // milliseconds left, here 5000 - 2500.
    EXPECT_TRUE(navcalls::Named("PEiStreamCtrlPauseStream").empty());
    EXPECT_EQ(gsSmmHandle.ulStillRemainder.load(), 2500u);
    ASSERT_EQ(OS_TaskDelayMsec(4000), OS_OK);  // the stopped timer does not run out
    ASSERT_EQ(VRM_SMM_GetCurPlayInfo(&info), 0u);
    EXPECT_EQ(info.ullTime, 900000u + 3 * 90000);
    ASSERT_EQ(VRM_SMM_StateChange(VRM_SMM_VAR_MAIN, VRM_SMM_STATE_PLAY), 0u);
    ASSERT_EQ(OS_TimerGetTimeMsec(gsSmmHandle.ulStillTimer, &left), OS_OK);
    // The timer goes on with the saved 2500 ms; a fresh start would show 5000.
    EXPECT_EQ(left, 2500u);
}

TEST(VrmSmmState, PausingAStillWithAudioPausesItsInput) {
    SmmRig rig;
    SmmRig::MakeStill(1);
    SmmRig::SetMain(VRM_SMM_STATE_PLAY);
    ASSERT_EQ(VRM_SMM_StateChange(VRM_SMM_VAR_MAIN, VRM_SMM_STATE_PAUSE), 0u);
    ASSERT_EQ(VRM_SMM_StateChange(VRM_SMM_VAR_MAIN, VRM_SMM_STATE_PLAY), 0u);
    // Compares the whole call list, so any further engine call would fail the test as well.
    EXPECT_EQ(navcalls::Calls(), (std::vector<navcalls::Call>{{"PEiStreamCtrlPauseStream", {1}},
                                                              {"PEiStreamCtrlResumeStream", {1}}}));
}

struct StillTime {
    const char* what;
    i32 rate;
    u32 audioType;
    u32 stillTimerMsec;  // 0: not running
    u32 trickTimerMsec;
    u32 savedMsec;
    u64 want;  // added to T
};

TEST(VrmSmmState, StillTimeByRate) {
    constexpr u64 T = 450000;
    constexpr u64 kSec = 90000;
    // The scan rows turn timer time into content time: 2000 ms left at 2x is 4 s. Forward, the
    // position is 10 - 4 = 6 s, or 540000 ticks; backward, it is the 4 s themselves, 360000. At
    // normal speed a timer that has run out adds nothing, not the full 5 s.
    const StillTime rows[] = {
        {"audio at normal speed", 1000, 1, 3000, 0, 0, 0},
        {"silent, 2.5 s of 5 left", 1000, 0, 2500, 0, 0, 3 * kSec},
        {"silent, timer run out", 1000, 0, 0, 0, 0, 0},
        {"paused with a remainder", 0, 0, 0, 0, 2500, 3 * kSec},
        {"paused without one", 0, 0, 0, 0, 0, 0},
        {"paused with audio", 0, 2, 0, 0, 2500, 0},
        // D = 10 s; 2 s left at 2x is 4 s still to show.
        {"forward scan", 2000, 0, 0, 2000, 0, 10 * kSec - 4 * kSec},
        {"backward scan", -2000, 0, 0, 2000, 0, 4 * kSec},
        {"backward, run out", -2000, 0, 0, 0, 0, 0},
    };
    SmmRig rig;
    gsIfoHandle.sVmgi[IFO_VMGI_STILL_TIME] = 5;
    gStillPlayTime = 10 * kSec;
    // Rows with 0 msec start no timer, so both are stopped first. Otherwise "silent, timer run
    // out" would still find the 2500 ms timer of the row before it.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        (void)OS_TimerStop(gsSmmHandle.ulStillTimer);
        (void)OS_TimerStop(gsSmmHandle.ulStillTrickTimer);
        SmmRig::MakeStill(row.audioType);
        SmmRig::Current().ullCurTime = T;
        VRM_SPM_SetParam(31, static_cast<u32>(row.rate < 0 ? -row.rate : row.rate));
        VRM_SPM_SetParam(32, row.rate < 0 ? 0 : 1);
        gsSmmHandle.ulStillRemainder.store(row.savedMsec);
        if (row.stillTimerMsec) {
            ASSERT_EQ(OS_TimerSetMsec(gsSmmHandle.ulStillTimer, row.stillTimerMsec), OS_OK);
        }
        if (row.trickTimerMsec) {
            ASSERT_EQ(OS_TimerSetMsec(gsSmmHandle.ulStillTrickTimer, row.trickTimerMsec), OS_OK);
        }
        tagVRM_PLAY_INFO info{};
        ASSERT_EQ(VRM_SMM_GetCurPlayInfo(&info), 0u);
        EXPECT_EQ(info.ullTime, T + row.want);
        // The sign must be put together again from the two parameters: 2000 with direction 0 reads
        // as -2000.
        EXPECT_EQ(info.lRate, row.rate);
    }
    (void)OS_TimerStop(gsSmmHandle.ulStillTimer);
    (void)OS_TimerStop(gsSmmHandle.ulStillTrickTimer);
}

struct TrickPeriod {
    i32 rate;
    u32 stepPending;
    u32 wantMsec;  // 0: no timer started
    u32 stepAfter;
};

TEST(VrmSmmState, StillTrickTimerPeriods) {
    // The period is the play time divided by the speed: 10000 ms * 1000 / 8000 = 1250 ms. Rates 1
    // and -1 are frame steps outside this formula: a pending step gets a fixed 5 ms and is used
    // up, so parameter 45 drops to 0.
    const TrickPeriod rows[] = {
        {2000, 0, 5000, 0},                 // D = 10 s at 2x
        {-500, 0, 20000, 0},                // half speed backward
        {8000, 0, 1250, 0},  {1, 0, 0, 0},  // a frame step without a step pending starts nothing
        {-1, 1, 5, 0},       {0, 0, 0, 0},  // paused: nothing to divide by
    };
    SmmRig rig;
    gStillPlayTime = 900000;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rate);
        (void)OS_TimerStop(gsSmmHandle.ulStillTrickTimer);
        VRM_SPM_SetParam(31, static_cast<u32>(row.rate < 0 ? -row.rate : row.rate));
        VRM_SPM_SetParam(32, row.rate < 0 ? 0 : 1);
        VRM_SPM_SetParam(45, row.stepPending);
        EXPECT_EQ(VRM_SMM_StartStillTrickTimer(), 0u);
        u32 left = 0;
        ASSERT_EQ(OS_TimerGetTimeMsec(gsSmmHandle.ulStillTrickTimer, &left), OS_OK);
        // A timer that isn't running reads as 0 with OS_OK, which is how a row with wantMsec 0
        // shows that none was started.
        EXPECT_EQ(left, row.wantMsec);
        EXPECT_EQ(VRM_SPM_GetParam(45), row.stepAfter);
    }
    (void)OS_TimerStop(gsSmmHandle.ulStillTrickTimer);
}

TEST(VrmSmmState, TimeRecords) {
    struct Row {
        u64 time;
        u8 tvBits;  // first byte of the first movie STI
        std::vector<u8> want;
    };
    // Frames are cut off, not rounded: 45000 ticks are half a second, so 12.5 frames at 25 give
    // 12, and 15 at 30. In the last row 89999 ticks, one short of a second, stay at frame 29 and
    // don't carry into the minute.
    const Row rows[] = {
        {(3600ull + 120 + 3) * 90000 + 45000, 0x10, {1, 2, 3, 12}},  // 625/50: 25 frames
        {(3600ull + 120 + 3) * 90000 + 45000, 0x00, {1, 2, 3, 15}},  // 525/60: 30
        {0, 0, {0, 0, 0, 0}},
        {90000ull * 59 + 89999, 0x00, {0, 0, 59, 29}},
    };
    for (const auto& row : rows) {
        gsIfoHandle.asMVobSti[0][0] = row.tvBits;
        u8 out[4];
        smmTimeToHmsf(row.time, out);
        EXPECT_EQ(std::vector<u8>(out, out + 4), row.want) << row.time;
    }
    // This test has no rig and writes the global table directly, so it sets the byte back to 0 for
    // the tests that follow.
    gsIfoHandle.asMVobSti[0][0] = 0;
}

TEST(VrmSmmState, VideoFormatAndStop) {
    SmmRig rig;
    // Format 5 reaches the engine as 2, while 0 passes as 0.
    EXPECT_EQ(VRM_SMM_SetVideoFormat(5), 0u);
    EXPECT_EQ(VRM_SMM_SetVideoFormat(0), 0u);
    EXPECT_EQ(navcalls::Named("PEiStreamCtrlSetVideoSrcFormat"),
              (std::vector<navcalls::Call>{{"PEiStreamCtrlSetVideoSrcFormat", {2}},
                                           {"PEiStreamCtrlSetVideoSrcFormat", {0}}}));
    // A silent still in TRICK stops the trick timer, not the still timer.
    SmmRig::MakeStill(0);
    SmmRig::SetMain(VRM_SMM_STATE_TRICK);
    // Both timers run before the stop, so the two readings afterwards show which one it picked.
    ASSERT_EQ(OS_TimerSetMsec(gsSmmHandle.ulStillTimer, 4000), OS_OK);
    ASSERT_EQ(OS_TimerSetMsec(gsSmmHandle.ulStillTrickTimer, 4000), OS_OK);
    // Any value but 0 would do; it lets the check below show that the stop cleared the parameter.
    VRM_SPM_SetParam(41, 3);
    EXPECT_EQ(VRM_SMM_Stop(1), 0u);
    u32 left = 0;
    ASSERT_EQ(OS_TimerGetTimeMsec(gsSmmHandle.ulStillTrickTimer, &left), OS_OK);
    EXPECT_EQ(left, 0u);
    ASSERT_EQ(OS_TimerGetTimeMsec(gsSmmHandle.ulStillTimer, &left), OS_OK);
    EXPECT_GT(left, 0u);
    EXPECT_EQ(VRM_SPM_GetParam(41), 0u);
    EXPECT_EQ(VRM_SPM_GetParam(32), 1u);
    EXPECT_EQ(gsSmmHandle.sResume.ulStopMarker, VRM_STOP_MARKER_STOPPED);
    (void)OS_TimerStop(gsSmmHandle.ulStillTimer);
}

}  // namespace
