// Nop, Goto, Break, the jump and call commands and Resume: the program
// counter, the state, the stop request and the status they hand the processor.
#include "handler_fixture.h"

namespace hdmvtest {
namespace {

// Runs the handlers that steer a program and checks the four things they can change: the command
// index, the processor state, the halt request and the returned status. Goto only moves an index
// and lets the run go on, while jumps, calls, Break and Resume set haltRequested. Jumps and calls
// also write their target through the status pointer, which the others accept as null. The handle
// is shared by the cases inside a test, so the loops put back what an earlier case changed.
constexpr u32 Goto(u32 count, u32 flags) { return Opcode(count, 0, 0, flags, 1); }
// Jump(2, 1, kDstImm) gives 0x20000000 | 0x01000000 | 0x00800000 | 0x00020000 = 0x21820000, a
// CallObject with one immediate operand.
constexpr u32 Jump(u32 option, u32 count, u32 flags) { return Opcode(count, 0, 1, flags, option); }

struct Branch {
    NavCmdHandler handler;
    u32 option;
    // What the handler returns on success; the target itself comes back through the status
    // argument instead.
    i32 result;
    const char* name;
};

const Branch kBranches[] = {
    {NavCmdJumpObject, 0, CMDPROC_STATUS_JUMP_OBJECT, "NavCmdJumpObject"},
    {NavCmdJumpTitle, 1, CMDPROC_STATUS_JUMP_TITLE, "NavCmdJumpTitle"},
    {NavCmdCallObject, 2, CMDPROC_STATUS_CALL_OBJECT, "NavCmdCallObject"},
    {NavCmdCallTitle, 3, CMDPROC_STATUS_CALL_TITLE, "NavCmdCallTitle"},
};

using ProgramControl = HandlerTest;

TEST_F(ProgramControl, JumpsAndCallsHandTheTargetOverAndEndTheRun) {
    SetGpr(7, 12);
    for (const Branch& b : kBranches) {
        SCOPED_TRACE(b.name);
        // The last case shows the state rule: a button program that jumps goes to WAITING, while a
        // movie program keeps its state. Counts 1 and 2 are both accepted, although only the
        // destination is used.
        struct {
            u32 state, count, flags, dst, status, stateAfter;
        } const runs[] = {
            {CMDPROC_STATE_MOVIE, 1, kDstImm, 70000, 70000, CMDPROC_STATE_MOVIE},  // not cut to 16 bits
            {CMDPROC_STATE_MOVIE, 2, 0, 7, 12, CMDPROC_STATE_MOVIE},               // from GPR 7
            {CMDPROC_STATE_BUTTON, 1, kDstImm, 3, 3, CMDPROC_STATE_WAITING},
        };
        for (const auto& r : runs) {
            // The run before leaves haltRequested at 1 and may leave the state at WAITING, so both
            // are set again; otherwise a handler that does nothing could pass.
            h()->state = r.state;
            h()->haltRequested = 0;
            u32 status = 0;
            const tagMVOBJ_NAV_COMMAND cmd = Cmd(Jump(b.option, r.count, r.flags), r.dst);
            EXPECT_EQ(b.handler(h(), &cmd, &status), b.result);
            EXPECT_EQ(status, r.status);
            EXPECT_EQ(h()->state, r.stateAfter);
            EXPECT_EQ(h()->haltRequested, 1u);
        }
    }
}

TEST_F(ProgramControl, JumpsAndCallsRefuseBadOperandsAndPointers) {
    for (const Branch& b : kBranches) {
        SCOPED_TRACE(b.name);
        // BUTTON is the state a successful jump would change to WAITING, and 99 matches no operand
        // used here, so a partial effect of a refused command would show at the end of the loop.
        h()->state = CMDPROC_STATE_BUTTON;
        u32 status = 99;
        for (u32 count : {0u, 3u, 7u}) {
            log_.clear();
            const tagMVOBJ_NAV_COMMAND cmd = Cmd(Jump(b.option, count, kDstImm), 5);
            EXPECT_EQ(b.handler(h(), &cmd, &status), -1) << count;
            EXPECT_TRUE(log_.contains(std::string(b.name) + ": Invalid operand type!"));
        }
        const tagMVOBJ_NAV_COMMAND cmd = Cmd(Jump(b.option, 1, kDstImm), 5);
        log_.clear();
        // A null status pointer is reported with the handle's message, and gives the same -3 as a
        // null handle or command.
        EXPECT_EQ(b.handler(h(), &cmd, nullptr), -3);
        EXPECT_TRUE(log_.contains(std::string(b.name) + ": Invalid handle!"));
        EXPECT_EQ(b.handler(nullptr, &cmd, &status), -3);
        log_.clear();
        EXPECT_EQ(b.handler(h(), nullptr, &status), -3);
        EXPECT_TRUE(log_.contains(std::string(b.name) + ": Invalid command pointer!"));
        // Nothing happened on any failure.
        EXPECT_EQ(status, 99u);
        EXPECT_EQ(h()->state, u32{CMDPROC_STATE_BUTTON});
        EXPECT_EQ(h()->haltRequested, 0u);
    }
}

TEST_F(ProgramControl, GotoSetsTheRunningProgramsIndexOneBeforeTheTarget) {
    SetGpr(4095, 9);
    // Both indexes start at 100, so the one that moves shows which program was chosen. The handler
    // stores target - 1 because the loop advances afterwards: GPR 4095 holds 9 and gives index 8,
    // and target 0 wraps to 0xFFFFFFFF.
    struct {
        u32 state, count, flags, dst, movieIndex, buttonIndex;
    } const cases[] = {
        {CMDPROC_STATE_MOVIE, 1, kDstImm, 5, 4, 100},
        {CMDPROC_STATE_MOVIE, 2, kDstImm, 0, 0xFFFFFFFF, 100},  // the loop's advance gives 0
        {CMDPROC_STATE_MOVIE, 1, 0, 0xFFF, 8, 100},             // GPR 4095
        {CMDPROC_STATE_MOVIE, 1, kDstImm, 70000, 69999, 100},   // past the end: the loop ends it
        {CMDPROC_STATE_BUTTON, 1, kDstImm, 2, 100, 1},
        {CMDPROC_STATE_WAITING, 1, kDstImm, 3, 100, 2},  // not the movie state: the button program
    };
    for (const auto& c : cases) {
        h()->movieProgram.commandIndex = 100;
        h()->buttonProgram.commandIndex = 100;
        h()->state = c.state;
        const tagMVOBJ_NAV_COMMAND cmd = Cmd(Goto(c.count, c.flags), c.dst);
        EXPECT_EQ(NavCmdGoto(h(), &cmd, nullptr), 0);
        EXPECT_EQ(h()->movieProgram.commandIndex, c.movieIndex) << c.dst;
        EXPECT_EQ(h()->buttonProgram.commandIndex, c.buttonIndex) << c.dst;
        EXPECT_EQ(h()->state, c.state);
        EXPECT_EQ(h()->haltRequested, 0u);
    }
}

TEST_F(ProgramControl, GotoRefusesBadOperandsAndPointers) {
    h()->movieProgram.commandIndex = 100;
    // Only counts 1 and 2 pass for Goto. A refused one must leave the index at 100, so the program
    // would not be sent elsewhere.
    for (u32 count : {0u, 3u}) {
        const tagMVOBJ_NAV_COMMAND cmd = Cmd(Goto(count, kDstImm), 5);
        EXPECT_EQ(NavCmdGoto(h(), &cmd, nullptr), -1);
    }
    EXPECT_TRUE(log_.contains("NavCmdGoto: Invalid operand type!"));
    const tagMVOBJ_NAV_COMMAND cmd = Cmd(Goto(1, kDstImm), 5);
    EXPECT_EQ(NavCmdGoto(nullptr, &cmd, nullptr), -3);
    EXPECT_EQ(NavCmdGoto(h(), nullptr, nullptr), -3);
    EXPECT_EQ(h()->movieProgram.commandIndex, 100u);
}

TEST_F(ProgramControl, BreakAndResumeEndTheRunWithoutLookingAtTheCommand) {
    // Break and Resume differ only for a movie program: Break makes it IDLE, Resume leaves it in
    // MOVIE. From BUTTON both go to WAITING.
    struct {
        NavCmdHandler handler;
        u32 state, stateAfter;
        i32 result;
    } const cases[] = {
        {NavCmdBreak, CMDPROC_STATE_MOVIE, CMDPROC_STATE_IDLE, 0},
        {NavCmdBreak, CMDPROC_STATE_BUTTON, CMDPROC_STATE_WAITING, 0},
        {NavCmdResume, CMDPROC_STATE_MOVIE, CMDPROC_STATE_MOVIE, CMDPROC_STATUS_RESUME},
        {NavCmdResume, CMDPROC_STATE_BUTTON, CMDPROC_STATE_WAITING, CMDPROC_STATUS_RESUME},
    };
    for (const auto& c : cases) {
        h()->state = c.state;
        h()->haltRequested = 0;
        EXPECT_EQ(c.handler(h(), nullptr, nullptr), c.result);
        EXPECT_EQ(h()->state, c.stateAfter);
        EXPECT_EQ(h()->haltRequested, 1u);
    }
    EXPECT_EQ(NavCmdBreak(nullptr, nullptr, nullptr), -3);
    EXPECT_TRUE(log_.contains("NavCmdBreak: Invalid handle!"));
    EXPECT_EQ(NavCmdResume(nullptr, nullptr, nullptr), -3);
    EXPECT_TRUE(log_.contains("NavCmdResume: Invalid handle!"));
}

TEST_F(ProgramControl, NopChangesNothingAndChecksNothing) {
    h()->movieProgram.commandIndex = 3;
    // A well-formed Goto to 9 serves as bait: a Nop that acted on its command would move the index
    // from 3 to 8.
    const tagMVOBJ_NAV_COMMAND cmd = Cmd(Goto(1, kDstImm), 9);
    EXPECT_EQ(NavCmdNop(h(), &cmd, nullptr), 0);
    EXPECT_EQ(NavCmdNop(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(h()->movieProgram.commandIndex, 3u);
    EXPECT_EQ(h()->state, u32{CMDPROC_STATE_MOVIE});
    EXPECT_EQ(h()->haltRequested, 0u);
}

}  // namespace
}  // namespace hdmvtest
