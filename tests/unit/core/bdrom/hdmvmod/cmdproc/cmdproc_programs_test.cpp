// The run functions around the loop: their refusals, loading a program at
// its play command, going on after the playlist (with and without repeat),
// suspend and resume in both of their forms, and terminate.
#include <functional>
#include <memory>

#include "cmdproc_fixture.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"

namespace cmdproc_test {
namespace {

// Each case spoils one thing and keeps the rest valid, so the logged line shows which check
// refused the call. Afterwards the state, the command index and both records must be as they were
// before it.
TEST_F(CmdProcTest, RefusedCallsChangeNothing) {
    const Program one{Nop()};
    // One command over the limit, the smallest size that must be refused. A program of exactly
    // kCmdProcMaxMovieCommands is accepted, as the loop tests show.
    const Program longest(kCmdProcMaxMovieCommands + 1, Nop());
    const Program buttonTooLong(kCmdProcMaxButtonCommands + 1, Nop());
    u32 out = 0;
    struct Case {
        const char* line;
        // Movie programs are started, loaded and resumed from idle, while button programs, suspend
        // and playback completion are tried here with a program waiting. The flag sets up the
        // state the call needs, or the wrong one where the state itself is the reason for refusal.
        bool waiting;  // else idle
        std::function<i32()> call;
        i32 result;
    };
    const u32 tooMany = static_cast<u32>(longest.size());
    // Null pointers give -3; bad sizes, command IDs and states give -1. Command ID 1 is refused
    // because a one-command program has only index 0, so 1 is the first index past its end. The
    // lambdas read hCmdProc when they are called, which is after the loop has set up the state.
    const Case cases[] = {
        {"CmdProcProcessMovieProgram: Invalid command program buffer!", false,
         [&] { return CmdProcProcessMovieProgram(nullptr, 1, &out); }, -3},
        {"CmdProcProcessMovieProgram: Invalid command program size!", false,
         [&] { return CmdProcProcessMovieProgram(longest.data(), tooMany, &out); }, -1},
        {"CmdProcProcessMovieProgram: Invalid status parameter pointer!", false,
         [&] { return CmdProcProcessMovieProgram(one.data(), 1, nullptr); }, -3},
        {"CmdProcProcessMovieProgram: Invalid state for processing a movie program!", true,
         [&] { return CmdProcProcessMovieProgram(one.data(), 1, &out); }, -1},
        {"CmdProcLoadMovieProgram: Invalid command program buffer!", false,
         [&] { return CmdProcLoadMovieProgram(nullptr, 1, 0); }, -3},
        {"CmdProcLoadMovieProgram: Invalid command program size!", false,
         [&] { return CmdProcLoadMovieProgram(longest.data(), tooMany, 0); }, -1},
        {"CmdProcLoadMovieProgram: Invalid command ID!", false,
         [&] { return CmdProcLoadMovieProgram(one.data(), 1, 1); }, -1},
        {"CmdProcLoadMovieProgram: Invalid state for loading a movie program!", true,
         [&] { return CmdProcLoadMovieProgram(one.data(), 1, 0); }, -1},
        {"CmdProcResumeMovieProgram: Invalid command program buffer!", false,
         [&] { return CmdProcResumeMovieProgram(nullptr, 1, 0, &out); }, -3},
        {"CmdProcResumeMovieProgram: Invalid command program size!", false,
         [&] { return CmdProcResumeMovieProgram(longest.data(), tooMany, 0, &out); }, -1},
        {"CmdProcResumeMovieProgram: Invalid command ID!", false,
         [&] { return CmdProcResumeMovieProgram(one.data(), 1, 1, &out); }, -1},
        {"CmdProcResumeMovieProgram: Invalid status parameter pointer!", false,
         [&] { return CmdProcResumeMovieProgram(one.data(), 1, 0, nullptr); }, -3},
        {"CmdProcResumeMovieProgram: Invalid state for resuming a movie program!", true,
         [&] { return CmdProcResumeMovieProgram(one.data(), 1, 0, &out); }, -1},
        {"CmdProcProcessButtonProgram: Invalid command program buffer!", true,
         [&] { return CmdProcProcessButtonProgram(nullptr, 1, &out); }, -3},
        {"CmdProcProcessButtonProgram: Invalid command program size!", true,
         [&] {
             return CmdProcProcessButtonProgram(buttonTooLong.data(), kCmdProcMaxButtonCommands + 1, &out);
         },
         -1},
        {"CmdProcProcessButtonProgram: Invalid status parameter pointer!", true,
         [&] { return CmdProcProcessButtonProgram(one.data(), 1, nullptr); }, -3},
        {"CmdProcProcessButtonProgram: Invalid state for processing a button program!", false,
         [&] { return CmdProcProcessButtonProgram(one.data(), 1, &out); }, -1},
        {"CmdProcSuspendMovieProgram: NULL pointer!", true,
         [&] { return CmdProcSuspendMovieProgram(nullptr); }, -3},
        {"CmdProcSuspendMovieProgram: Invalid state to suspend!", false,
         [&] { return CmdProcSuspendMovieProgram(&out); }, -1},
        {"CmdProcTerminateMovieProgram: Invalid state to terminate!", false,
         [&] { return CmdProcTerminateMovieProgram(); }, -1},
        {"CmdProcPlaybackComplete: Invalid status parameter pointer!", true,
         [&] { return CmdProcPlaybackComplete(nullptr); }, -3},
        {"CmdProcPlaybackComplete: Invalid state for playback complete!", false,
         [&] { return CmdProcPlaybackComplete(&out); }, -1},
        {"CmdProcSetRepeat: Invalid state to set repeat!", false, [&] { return CmdProcSetRepeat(1); }, -1},
        {"CmdProcExecuteCommandProgram: Null pointer!", true,
         [&] { return CmdProcExecuteCommandProgram(nullptr, &out); }, -3},
        {"CmdProcExecuteCommandProgram: Invalid status parameter pointer!", true,
         [&] { return CmdProcExecuteCommandProgram(&hCmdProc->movieProgram, nullptr); }, -3},
    };
    for (const Case& c : cases) {
        // A refused call leaves a waiting program waiting, so the previous case's program is still
        // there and has to go before this case sets up its own state.
        if (State() != CMDPROC_STATE_IDLE) {
            ASSERT_EQ(CmdProcTerminateMovieProgram(), 0);
        }
        // The play command sits at index 1, not 0, so that a refused call that reset the index to
        // 0 would be caught by the comparison below.
        if (c.waiting) StartWaiting({Move(0, 1), PlayPL(2)}, 1);
        // Starting the program has itself recorded two handlers and a playback call. They are
        // dropped here, after the setup, so that the empty records below speak for the refused
        // call alone.
        Clear();
        log.clear();
        const u32 stateBefore = State();
        const u32 indexBefore = CmdProcGetNavCmdID();
        EXPECT_EQ(c.call(), c.result) << c.line;
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        EXPECT_EQ(State(), stateBefore) << c.line;
        EXPECT_EQ(CmdProcGetNavCmdID(), indexBefore) << c.line;
        EXPECT_TRUE(HandlerCalls().empty()) << c.line;
        EXPECT_TRUE(PlayCalls().empty()) << c.line;
    }
}

// Picking a program up where it waits on its playlist runs nothing and
// starts nothing; only a play command is such a place.
TEST_F(CmdProcTest, LoadingPositionsTheProgramAtItsPlayCommand) {
    // `at2` is the command placed at index 2, the position the program is loaded at.
    struct Case {
        const char* what;
        tagMVOBJ_NAV_COMMAND at2;
        i32 result;
    };
    const Case cases[] = {
        {"PlayPL", PlayPL(1), CMDPROC_STATUS_PLAYING},
        {"PlayPLatPI", PlayPLatPI(1, 2), CMDPROC_STATUS_PLAYING},
        {"PlayPLatMK", PlayPLatMK(1, 3), CMDPROC_STATUS_PLAYING},
        {"Move", Move(0, 1), -1},
    };
    for (const Case& c : cases) {
        Clear();
        log.clear();
        // The previous case ended with 10 in this register, and the sum below is only meaningful
        // from 0.
        ASSERT_EQ(PbcRegSetGPR(1, 0), 0);
        // The amounts tell which commands ran. Completion goes on at index 3 and adds 10 to 0; had
        // the two commands before the play command run as well, the register would hold 12.
        const Program p{Add(1, 1), Add(1, 1), c.at2, Add(1, 10)};
        EXPECT_EQ(CmdProcLoadMovieProgram(p.data(), 4, 2), c.result) << c.what;
        EXPECT_TRUE(HandlerCalls().empty()) << c.what;
        EXPECT_TRUE(PlayCalls().empty()) << c.what;
        // The Move row is refused and must leave the processor idle, so there is no playlist to
        // complete and the rest of the loop body is skipped.
        if (c.result < 0) {
            EXPECT_TRUE(log.contains(
                "CmdProcLoadMovieProgram: Invalid current command for loading a movie program!"));
            EXPECT_EQ(State(), CMDPROC_STATE_IDLE);
            continue;
        }
        EXPECT_EQ(State(), CMDPROC_STATE_WAITING) << c.what;
        EXPECT_EQ(CmdProcGetNavCmdID(), 2u) << c.what;
        EXPECT_EQ(CmdProcPlaybackComplete(&status), CMDPROC_STATUS_END) << c.what;
        EXPECT_EQ(Gpr(1), 10u) << c.what;
    }
}

// After PlayPL at index 4 of a 10-command program the program goes on at 5;
// only repeat 1 starts it over.
TEST_F(CmdProcTest, PlaybackCompleteGoesOnAfterThePlayCommandOrRepeats) {
    // Indexes 0 to 3 each add 1 to r2, index 4 plays, and 5 to 9 each add 1 to r3. So r2 counts
    // the commands run before the playlist and r3 those run after it.
    Program p(4, Add(2, 1));
    p.push_back(PlayPL(1));
    p.insert(p.end(), 5, Add(3, 1));
    // The value 2 is accepted and read back unchanged, yet completion treats it like 0. The test
    // for repeating is equality with 1, not just a non-zero value.
    for (u32 repeat : {0u, 1u, 2u}) {
        ASSERT_EQ(PbcRegSetGPR(2, 0), 0);
        ASSERT_EQ(PbcRegSetGPR(3, 0), 0);
        StartWaiting(p, 4);
        EXPECT_EQ(CmdProcSetRepeat(repeat), 0);
        EXPECT_EQ(CmdProcIsRepeatOn(), repeat);
        // Starting over runs indexes 0 to 3 again, so r2 goes from 4 to 8, and then the play
        // command makes the program wait at 4 once more. The commands after it are not reached, so
        // r3 stays 0. The program is still waiting and must be terminated before the next round
        // can start.
        if (repeat == 1) {
            EXPECT_EQ(CmdProcPlaybackComplete(&status), CMDPROC_STATUS_PLAYING);
            EXPECT_EQ(Gpr(2), 8u);
            EXPECT_EQ(Gpr(3), 0u);
            EXPECT_EQ(CmdProcGetNavCmdID(), 4u);
            EXPECT_EQ(CmdProcTerminateMovieProgram(), 0);
        } else {
            // Without repeat the four commands before the playlist have run once, giving r2 = 4,
            // and the five after it now run, giving r3 = 5.
            EXPECT_EQ(CmdProcPlaybackComplete(&status), CMDPROC_STATUS_END) << repeat;
            EXPECT_EQ(Gpr(2), 4u) << repeat;
            EXPECT_EQ(Gpr(3), 5u) << repeat;
            EXPECT_EQ(State(), CMDPROC_STATE_IDLE);
        }
    }
    // A new program starts without repeat, and repeat is set only while a
    // program waits.
    StartWaiting(p, 4);
    // Repeat is left on when the program is terminated, so that the 0 read below can only come
    // from its being cleared on the way to the next program.
    EXPECT_EQ(CmdProcSetRepeat(1), 0);
    ASSERT_EQ(CmdProcTerminateMovieProgram(), 0);
    // A call leaves the program in the movie state: there is a current program, but it does not
    // wait on a playlist. That is enough for setting repeat to be refused.
    EXPECT_EQ(RunMovie({Jump(2, 1)}), CMDPROC_STATUS_CALL_OBJECT);
    EXPECT_EQ(CmdProcIsRepeatOn(), 0u);
    EXPECT_EQ(CmdProcSetRepeat(1), -1);
}

TEST_F(CmdProcTest, SuspendWhileWaitingSuspendsPlaybackAndResumeTakesItUpAgain) {
    const Program p{Move(0, 1), PlayPL(4), Move(0, 2)};
    StartWaiting(p, 1);
    u32 index = 0;
    // The index handed out is that of the play command itself. The caller has to keep it, and the
    // program too, since both are passed in again on resume.
    EXPECT_EQ(CmdProcSuspendMovieProgram(&index), 0);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(State(), CMDPROC_STATE_IDLE);

    // Forgets the calls made by the start and the suspend, so that the list below shows resume
    // making a single "Resume" call and not starting the playlist afresh.
    Clear();
    EXPECT_EQ(CmdProcResumeMovieProgram(p.data(), 3, index, &status), CMDPROC_STATUS_PLAYING);
    EXPECT_EQ(State(), CMDPROC_STATE_WAITING);
    EXPECT_EQ(CmdProcGetNavCmdID(), 1u);
    EXPECT_EQ(PlayCalls(), (std::vector<std::string>{"Resume"}));
    EXPECT_TRUE(HandlerCalls().empty()) << "resuming a playlist runs no command";
    // Completion goes on at index 2 just as if the program had never been suspended, and the Move
    // there turns r0 from 1 into 2.
    EXPECT_EQ(CmdProcPlaybackComplete(&status), CMDPROC_STATUS_END);
    EXPECT_EQ(Gpr(0), 2u);
}

TEST_F(CmdProcTest, SuspendAfterACallKeepsThePsrsAndResumeGoesOnAfterTheCall) {
    // PSR 4 holds 5 when the program calls away. It is overwritten with 9 before the resume, so
    // reading 5 at the end shows that the backup taken on suspend was put back.
    ASSERT_EQ(PbcRegSetPSR(4, 5), 0);
    const Program p{Move(0, 1), Jump(2, 7), Move(0, 2)};
    EXPECT_EQ(RunMovie(p), CMDPROC_STATUS_CALL_OBJECT);
    u32 index = 0;
    EXPECT_EQ(CmdProcSuspendMovieProgram(&index), 0);
    // This is the index of the call command, and resume has to go on one past it. Running index 1
    // again would return the call status once more instead of END and leave r0 at 1.
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(PlayCtrlIsPSRBackupValid(), 1);
    EXPECT_TRUE(PlayCalls().empty()) << "no playlist to suspend";

    ASSERT_EQ(PbcRegSetPSR(4, 9), 0);  // the called object's title
    EXPECT_EQ(CmdProcResumeMovieProgram(p.data(), 3, index, &status), CMDPROC_STATUS_END);
    EXPECT_EQ(Psr(4), 5u);
    EXPECT_EQ(Gpr(0), 2u);
    EXPECT_EQ(State(), CMDPROC_STATE_IDLE);
    // Resume uses the backup up. If it stayed valid, a later Resume command with nothing suspended
    // would no longer be dropped.
    EXPECT_EQ(PlayCtrlIsPSRBackupValid(), 0);
}

// Playback control's refusals: each logged, suspend keeps the program
// waiting, a refused resume leaves nothing running, terminate goes idle
// regardless.
TEST_F(CmdProcTest, PlaybackRefusalsOfSuspendResumeAndTerminate) {
    const Program p{PlayPL(4)};
    struct Case {
        const char* call;
        std::function<i32()> run;
        const char* line;
        u32 stateAfter;
    };
    u32 index = 0;
    // `call` is the short name of the playback call made to fail, and `stateAfter` is the state
    // expected then. A failed suspend must keep the program waiting so that it can still be
    // completed or terminated.
    const Case cases[] = {
        {"Suspend", [&] { return CmdProcSuspendMovieProgram(&index); },
         "CmdProcSuspendMovieProgram: Failed to suspend playback!", CMDPROC_STATE_WAITING},
        {"Resume",
         [&] {
             // Resume needs a suspended program first. This suspend succeeds because only "Resume"
             // is set to fail in that case.
             EXPECT_EQ(CmdProcSuspendMovieProgram(&index), 0);
             return CmdProcResumeMovieProgram(p.data(), 1, index, &status);
         },
         "CmdProcResumeMovieProgram: Failed to resume playback!", CMDPROC_STATE_IDLE},
        {"Stop", [&] { return CmdProcTerminateMovieProgram(); },
         "CmdProcTerminateMovieProgram: Failed to terminate playlist!", CMDPROC_STATE_IDLE},
    };
    for (const Case& c : cases) {
        // The failed suspend leaves its program waiting. Its chosen answer is still in force here,
        // but terminating makes the Stop call, which is not affected.
        if (State() != CMDPROC_STATE_IDLE) {
            ASSERT_EQ(CmdProcTerminateMovieProgram(), 0);
        }
        StartWaiting(p, 0);
        Clear();
        // The order matters: Clear also forgets chosen answers, so it has to come first, and the
        // program has to be waiting before a call is made to fail.
        Answer(c.call, -1);
        log.clear();
        EXPECT_EQ(c.run(), -1) << c.call;
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        EXPECT_EQ(State(), c.stateAfter) << c.call;
        const std::vector<std::string> calls = PlayCalls();
        ASSERT_FALSE(calls.empty());
        // Only the last call is compared, because the Resume case records its Suspend before it. A
        // call made without the semaphore would carry " unlocked" after its name and not match.
        EXPECT_EQ(calls.back(), c.call) << "made under the playback-control semaphore";
    }
}

// This program starts its playlist at a mark, to show that terminate stops it whichever play
// command began it. Since neither record ends in " unlocked", the semaphore was held for the start
// as well as for the stop.
TEST_F(CmdProcTest, TerminateStopsTheWaitedPlaylistUnderTheSemaphore) {
    StartWaiting({PlayPLatMK(3, 2)}, 0);
    EXPECT_EQ(CmdProcTerminateMovieProgram(), 0);
    EXPECT_EQ(State(), CMDPROC_STATE_IDLE);
    EXPECT_EQ(PlayCalls(), (std::vector<std::string>{"PlayPLMark 3 2 0", "Stop"}));
}

}  // namespace
}  // namespace cmdproc_test
