// The play, link and terminate commands: which program kind each runs in,
// the one playback-control call under the semaphore with its arguments, the
// hand-over to waiting, and what a refusal leaves.
#include "navsys_fixture.h"

namespace navsys {
namespace {

// One row per command, used by the tests below to run the same checks over the whole family.
struct PlayCase {
    const char* name;
    NavCmdHandler handler;
    // Goes into the opcode word from bit 16 up, through PlayOpcode.
    u32 branchOption;
    // The one processor state the command accepts; the other three must be refused.
    u32 runsIn;
    u32 operands;  // the count the command takes
    Calls_ call;   // for destination 5, source 3
    // The value returned on success: 6 for the plays, 7 for the terminate and 0 for the links.
    i32 result;
    const char* failure;
};

// The row order matters: the refusal test pairs rows with its own list of call names by index, and
// the operand-count test names rows by number.
const PlayCase kPlayCases[] = {
    {"NavCmdPlayPL", NavCmdPlayPL, 0, CMDPROC_STATE_MOVIE, 1, {"sem:PlayPLPlayItem 5 0"}, 6,
     "NavCmdPlayPL: Failed to play playlist!"},
    {"NavCmdPlayPLatPI", NavCmdPlayPLatPI, 1, CMDPROC_STATE_MOVIE, 2, {"sem:PlayPLPlayItem 5 3"}, 6,
     "NavCmdPlayPLatPI: Failed to play playlist!"},
    {"NavCmdPlayPLatMK", NavCmdPlayPLatMK, 2, CMDPROC_STATE_MOVIE, 2, {"sem:PlayPLMark 5 3 0"}, 6,
     "NavCmdPlayPLatMK: Failed to play playlist!"},
    {"NavCmdTerminatePL", NavCmdTerminatePL, 3, CMDPROC_STATE_BUTTON, 0, {"sem:Stop"}, 7,
     "NavCmdTerminatePL: Failed to terminate playlist!"},
    {"NavCmdLinkPI", NavCmdLinkPI, 4, CMDPROC_STATE_BUTTON, 1, {"sem:LinkPlayItem 5"}, 0,
     "NavCmdLinkPI: Failed to link playitem!"},
    {"NavCmdLinkMK", NavCmdLinkMK, 5, CMDPROC_STATE_BUTTON, 1, {"sem:LinkMark 5 0"}, 0,
     "NavCmdLinkMK: Failed to link playmark!"},
};

class PlayCommands : public NavSysTest {
protected:
    // Passes the count separately so that a test can give a wrong one. For NavCmdPlayPLatPI with
    // two operands the opcode word is 0x42C10000: count 2 in bits 31-29, sub-group 2, both
    // immediate flags and option 1.
    tagMVOBJ_NAV_COMMAND Immediate(const PlayCase& c, u32 count) {
        return Cmd(PlayOpcode(count, c.branchOption, kDstImm | kSrcImm), 5, 3);
    }
};

TEST_F(PlayCommands, RunInTheirProgramKindAndHandTheProcessorToWaiting) {
    for (const PlayCase& c : kPlayCases) {
        SCOPED_TRACE(c.name);
        Reset();
        // Set again for each row, because the command before it left the processor waiting with a
        // halt requested.
        proc_->state = c.runsIn;
        proc_->haltRequested = 0;
        EXPECT_EQ(Run(c.handler, Immediate(c, c.operands)), c.result);
        EXPECT_EQ(Calls(), c.call);
        EXPECT_EQ(proc_->state, CMDPROC_STATE_WAITING);
        EXPECT_EQ(proc_->haltRequested, 1u);
    }
}

TEST_F(PlayCommands, AreNotAllowedInAnyOtherState) {
    for (const PlayCase& c : kPlayCases) {
        for (u32 state : {CMDPROC_STATE_IDLE, CMDPROC_STATE_MOVIE, CMDPROC_STATE_BUTTON, CMDPROC_STATE_WAITING}) {
            if (state == c.runsIn) continue;
            SCOPED_TRACE(std::string(c.name) + " in state " + std::to_string(state));
            Reset();
            log_.clear();
            proc_->state = state;
            proc_->haltRequested = 0;
            EXPECT_EQ(Run(c.handler, Immediate(c, c.operands)), -1);
            EXPECT_TRUE(log_.contains(std::string(c.name) + ": Command not allowed!")) << log_.text();
            EXPECT_EQ(Calls(), Calls_{});
            // The refusal must come before any change: neither the state nor the halt request may
            // move.
            EXPECT_EQ(proc_->state, state);
            EXPECT_EQ(proc_->haltRequested, 0u);
        }
    }
}

TEST_F(PlayCommands, ARefusalOfPlaybackControlFailsAndLeavesTheProgramRunning) {
    // Bare call names in the order of kPlayCases. The first two rows share one call, since
    // NavCmdPlayPL is noted as a play from item 0.
    const char* calls[] = {"PlayPLPlayItem", "PlayPLPlayItem", "PlayPLMark", "Stop", "LinkPlayItem", "LinkMark"};
    for (size_t i = 0; i < std::size(kPlayCases); ++i) {
        const PlayCase& c = kPlayCases[i];
        SCOPED_TRACE(c.name);
        Reset();
        log_.clear();
        // Must follow Reset, which would clear the failure again.
        Fail(calls[i]);
        proc_->state = c.runsIn;
        proc_->haltRequested = 0;
        EXPECT_EQ(Run(c.handler, Immediate(c, c.operands)), -1);
        EXPECT_TRUE(log_.contains(c.failure)) << log_.text();
        // A refused call is noted all the same, so the expected list equals that of a success.
        EXPECT_EQ(Calls(), c.call);
        EXPECT_EQ(proc_->state, c.runsIn);
        EXPECT_EQ(proc_->haltRequested, 0u);
    }
}

TEST_F(PlayCommands, RefuseOperandCountsOutsideTheirRule) {
    // PlayPL and the links take one or two operands (only the first is
    // used), the two-value plays exactly two; TerminatePL never looks.
    struct Count {
        // Index into kPlayCases; 3 is NavCmdTerminatePL, accepted even with 7, the largest count
        // three bits can hold.
        size_t row;
        u32 count;
        bool accepted;
    };
    const Count counts[] = {
        {0, 0, false}, {0, 1, true},  {0, 2, true},  {0, 3, false}, {1, 1, false}, {1, 2, true},
        {1, 3, false}, {2, 0, false}, {2, 2, true},  {3, 7, true},  {4, 0, false}, {4, 2, true},
        {5, 3, false}, {5, 1, true},
    };
    for (const Count& n : counts) {
        const PlayCase& c = kPlayCases[n.row];
        SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(n.count) + " operands");
        Reset();
        log_.clear();
        proc_->state = c.runsIn;
        // The operand words stay 5 and 3 for every count, so an accepted call must match the row's
        // usual one.
        const i32 result = Run(c.handler, Immediate(c, n.count));
        if (n.accepted) {
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(Calls(), c.call);
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(log_.contains(std::string(c.name) + ": Invalid operand type!")) << log_.text();
            EXPECT_EQ(Calls(), Calls_{});
            EXPECT_EQ(proc_->state, c.runsIn);
        }
    }
}

TEST_F(PlayCommands, TakeTheirNumbersFromRegistersWhenNotImmediate) {
    SetGpr(7, 200);
    SetPsr(4, 42);  // a PSR source reads that PSR
    proc_->state = CMDPROC_STATE_MOVIE;
    // Neither immediate flag is set, so both words name registers. Bit 31 of the source selects a
    // PSR: 0x80000004 reads PSR 4, which holds 42.
    EXPECT_EQ(Run(NavCmdPlayPLatMK, Cmd(PlayOpcode(2, 2, 0), Gpr(7), 0x80000000 | 4)), 6);
    EXPECT_EQ(Calls(), Calls_{"sem:PlayPLMark 200 42 0"});

    // Bits 30-12 of a register operand are not part of its number; a
    // 32-bit immediate is used whole.
    Reset();
    // Reset clears only the recordings, so GPR 7 still holds 200, but the state was left waiting
    // and has to be put back.
    proc_->state = CMDPROC_STATE_MOVIE;
    // The destination 0x7FFFF007 still means GPR 7. The source 70000 does not fit in 16 bits, so a
    // cut value would show up as 4464.
    EXPECT_EQ(Run(NavCmdPlayPLatPI, Cmd(PlayOpcode(2, 1, kSrcImm), 0x7FFFF000 | 7, 70000)), 6);
    EXPECT_EQ(Calls(), Calls_{"sem:PlayPLPlayItem 200 70000"});

    Reset();
    proc_->state = CMDPROC_STATE_BUTTON;
    EXPECT_EQ(Run(NavCmdLinkMK, Cmd(PlayOpcode(1, 5, 0), Gpr(7))), 0);
    EXPECT_EQ(Calls(), Calls_{"sem:LinkMark 200 0"});
}

}  // namespace
}  // namespace navsys
