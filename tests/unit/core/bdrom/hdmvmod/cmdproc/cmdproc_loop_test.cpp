// The execute loop on movie programs: commands in order through the handler
// table, Goto and the compare skips, unknown commands skipped, a failure or a
// Break ending the run, the jump and call statuses, the dropped Resume, and
// the pause after every 1001 commands.
#include "cmdproc_fixture.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "os/os.h"

namespace cmdproc_test {
namespace {

TEST_F(CmdProcTest, AnEmptyMovieProgramEndsAtOnce) {
    EXPECT_EQ(RunMovie({}), CMDPROC_STATUS_END);
    EXPECT_EQ(State(), CMDPROC_STATE_IDLE);
}

TEST_F(CmdProcTest, CommandsRunInOrderAndTheEndedProgramIsIdle) {
    EXPECT_EQ(RunMovie({Move(1, 5), Add(1, 3), Move(2, 70000)}), CMDPROC_STATUS_END);
    EXPECT_EQ(Gpr(1), 8u);
    EXPECT_EQ(Gpr(2), 70000u);
    EXPECT_EQ(State(), CMDPROC_STATE_IDLE);
    EXPECT_EQ(HandlerCalls(), (std::vector<std::string>{"NavCmdMove", "NavCmdAdd", "NavCmdMove"}));
}

TEST_F(CmdProcTest, GotoAndTheCompareSkipsSteerTheProgram) {
    // while (r0 < 3) r0 += 1; then r9 = 1
    EXPECT_EQ(RunMovie({Add(0, 1), Compare(kLT, 0, 3), Goto(0), Move(9, 1)}), CMDPROC_STATUS_END);
    EXPECT_EQ(Gpr(0), 3u);
    EXPECT_EQ(Gpr(9), 1u);

    // A false compare as the last-but-one command skips past the end.
    EXPECT_EQ(RunMovie({Compare(kEQ, 0, 99), Move(8, 1)}), CMDPROC_STATUS_END);
    EXPECT_EQ(Gpr(8), 0u);
    EXPECT_EQ(State(), CMDPROC_STATE_IDLE);

    // A target at or beyond the end ends the program.
    EXPECT_EQ(RunMovie({Goto(2), Move(7, 1)}), CMDPROC_STATUS_END);
    EXPECT_EQ(Gpr(7), 0u);
    EXPECT_EQ(State(), CMDPROC_STATE_IDLE);
}

TEST_F(CmdProcTest, AnUnknownCommandIsSkipped) {
    EXPECT_EQ(RunMovie({Invalid(), Move(2, 9)}), CMDPROC_STATUS_END);
    EXPECT_EQ(Gpr(2), 9u);
    EXPECT_TRUE(log.contains("CmdProcExecuteCommandProgram: Unknown command!"));
    EXPECT_EQ(HandlerCalls(), (std::vector<std::string>{"NavCmdMove"}));
}

TEST_F(CmdProcTest, AFailedCommandEndsTheRunAndLeavesTheProcessorIdle) {
    const tagMVOBJ_NAV_COMMAND addOneOperand =
        Cmd({.count = 1, .group = 2, .srcImmediate = true, .set = 3}, 0, 1);
    EXPECT_EQ(RunMovie({Move(0, 1), addOneOperand, Move(0, 2)}), -1);
    EXPECT_EQ(Gpr(0), 1u);
    EXPECT_EQ(State(), CMDPROC_STATE_IDLE);
    EXPECT_TRUE(log.contains("NavCmdAdd: Invalid operand type!"));
    EXPECT_EQ(CmdProcPlaybackComplete(&status), -1);
}

TEST_F(CmdProcTest, BreakEndsAMovieProgram) {
    EXPECT_EQ(RunMovie({Move(0, 1), Break(), Move(0, 2)}), CMDPROC_STATUS_END);
    EXPECT_EQ(Gpr(0), 1u);
    EXPECT_EQ(State(), CMDPROC_STATE_IDLE);
}

TEST_F(CmdProcTest, JumpsAndCallsStopTheRunWithTheirStatusAndTarget) {
    struct Case {
        u32 option;
        i32 status;
    };
    const Case cases[] = {
        {0, CMDPROC_STATUS_JUMP_OBJECT},
        {1, CMDPROC_STATUS_JUMP_TITLE},
        {2, CMDPROC_STATUS_CALL_OBJECT},
        {3, CMDPROC_STATUS_CALL_TITLE},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(PbcRegSetGPR(0, 0), 0);
        status = 0;
        EXPECT_EQ(RunMovie({Move(0, 1), Jump(c.option, 40 + c.option), Move(0, 2)}), c.status) << c.option;
        EXPECT_EQ(status, 40 + c.option);
        EXPECT_EQ(Gpr(0), 1u);
        // The movie program stays where it called away until the caller
        // suspends or terminates it.
        EXPECT_EQ(State(), CMDPROC_STATE_MOVIE);
        EXPECT_EQ(CmdProcGetNavCmdID(), 1u);
        EXPECT_EQ(CmdProcTerminateMovieProgram(), 0);
        EXPECT_EQ(State(), CMDPROC_STATE_IDLE);
    }
    EXPECT_TRUE(PlayCalls().empty()) << "only a waiting program stops a playlist";
}

TEST_F(CmdProcTest, AResumeWithNothingSuspendedIsDropped) {
    const Program p{Move(0, 1), Resume(), Move(0, 2)};
    EXPECT_EQ(RunMovie(p), CMDPROC_STATUS_END);
    EXPECT_EQ(Gpr(0), 2u);
    EXPECT_EQ(State(), CMDPROC_STATE_IDLE);

    ASSERT_EQ(PlayCtrlStoreBackupPSR(), 0);
    EXPECT_EQ(RunMovie(p), CMDPROC_STATUS_RESUME);
    EXPECT_EQ(Gpr(0), 1u);
    EXPECT_EQ(State(), CMDPROC_STATE_MOVIE);
    EXPECT_EQ(CmdProcGetNavCmdID(), 1u);
}

// The loop sleeps 10 ms after every 1001 commands it counts, counted afresh
// in every run, and the sleep is OS time: on the virtual clock the run ends
// at once with the time of its pauses gone by.
TEST_F(CmdProcTest, TheLoopPausesAfterEvery1001Commands) {
    struct Case {
        const char* what;
        Program program;
        u32 pauses;
    };
    const Program loop{Add(0, 1), Compare(kLT, 0, 1001), Goto(0)};  // 3002 commands
    Program split(1000, Nop());
    split.push_back(PlayPL(1));
    split.insert(split.end(), 1000, Nop());
    const Case cases[] = {
        {"1000 commands", Program(1000, Nop()), 0},
        {"1001 commands", Program(1001, Nop()), 1},
        {"2002 commands", Program(2002, Nop()), 2},
        {"the longest program", Program(kCmdProcMaxMovieCommands, Nop()), 51},
        {"a loop of 3002 commands", loop, 2},
    };
    for (const Case& c : cases) {
        Clear();
        ASSERT_EQ(PbcRegSetGPR(0, 0), 0);
        const u64 before = OS_GetTicks64();
        EXPECT_EQ(RunMovie(c.program), CMDPROC_STATUS_END) << c.what;
        EXPECT_EQ(Pauses(), c.pauses) << c.what;
        EXPECT_GE(OS_GetTicks64() - before, u64{c.pauses} * kCmdProcPaceMsec * 1000) << c.what;
    }
    EXPECT_EQ(Gpr(0), 1001u);

    // 1000 commands before a playlist and 1000 after it are two runs.
    Clear();
    StartWaiting(split, 1000);
    EXPECT_EQ(CmdProcPlaybackComplete(&status), CMDPROC_STATUS_END);
    EXPECT_EQ(Pauses(), 0u);
}

}  // namespace
}  // namespace cmdproc_test
