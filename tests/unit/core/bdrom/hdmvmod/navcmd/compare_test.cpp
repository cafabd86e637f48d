// The compare handlers: unsigned conditions on the two operand values, and
// the skip of the next command when a condition does not hold.
#include "handler_fixture.h"

namespace hdmvtest {
namespace {

using Compare = Row;

// The number goes into the opcode through Op, and the name must match the prefix of the handler's
// log line.
const Compare kBC{NavCmdBC, 1, "NavCmdBC"}, kEQ{NavCmdEQ, 2, "NavCmdEQ"}, kNE{NavCmdNE, 3, "NavCmdNE"},
    kGE{NavCmdGE, 4, "NavCmdGE"}, kGT{NavCmdGT, 5, "NavCmdGT"}, kLE{NavCmdLE, 6, "NavCmdLE"},
    kLT{NavCmdLT, 7, "NavCmdLT"};

// By default both operands are immediates. Tests pass another count to reach the operand check, or
// fewer flags to have operands read from registers.
constexpr u32 Op(const Compare& c, u32 count = 2, u32 flags = kDstImm | kSrcImm) {
    return Opcode(count, 1, 0, flags, c.option);
}

using Compares = HandlerTest;

TEST_F(Compares, AFalseConditionSkipsTheNextCommand) {
    // The BC rows turn on shared bits: 0x18 and 0x10 share 0x10 and hold, 0x0F and 0x10 share
    // none. The 0xFFFFFFFF rows would flip if the values were compared as signed, where it is -1.
    struct {
        Compare c;
        u32 a, b;
        bool holds;
    } const cases[] = {
        {kBC, 0x0F, 0x10, false}, {kBC, 0x18, 0x10, true},    {kBC, 0, 0, false},          {kEQ, 5, 5, true},
        {kEQ, 5, 6, false},       {kNE, 5, 6, true},          {kNE, 5, 5, false},          {kGE, 5, 5, true},
        {kGE, 4, 5, false},       {kGE, 0xFFFFFFFF, 1, true},  // unsigned
        {kGT, 6, 5, true},        {kGT, 5, 5, false},         {kGT, 1, 0xFFFFFFFF, false}, {kLE, 5, 5, true},
        {kLE, 6, 5, false},       {kLT, 1, 0xFFFFFFFF, true}, {kLT, 0xFFFFFFFF, 1, false}, {kLT, 5, 5, false},
    };
    for (const auto& c : cases) {
        for (u32 state : {u32{CMDPROC_STATE_MOVIE}, u32{CMDPROC_STATE_BUTTON}}) {
            h()->state = state;
            // Set afresh for each run because a skip advances the index. The different start
            // values show which program moved: GE with 4 and 5 takes the movie program from 10 to
            // 11 and leaves the button program at 20.
            h()->movieProgram.commandIndex = 10;
            h()->buttonProgram.commandIndex = 20;
            const tagMVOBJ_NAV_COMMAND cmd = Cmd(Op(c.c), c.a, c.b);
            // A condition that does not hold is no error: the result is 0 either way, and the skip
            // shows in the index alone.
            EXPECT_EQ(c.c.fn(h(), &cmd, nullptr), 0) << c.c.name;
            const u32 skip = c.holds ? 0 : 1;
            const bool movie = state == CMDPROC_STATE_MOVIE;
            EXPECT_EQ(h()->movieProgram.commandIndex, 10 + (movie ? skip : 0))
                << c.c.name << " " << c.a << ", " << c.b;
            EXPECT_EQ(h()->buttonProgram.commandIndex, 20 + (movie ? 0 : skip))
                << c.c.name << " " << c.a << ", " << c.b;
            EXPECT_EQ(h()->state, state);
            EXPECT_EQ(h()->haltRequested, 0u);
        }
    }
}

TEST_F(Compares, OperandsComeFromRegistersByTheirForm) {
    // 70000 does not fit in 16 bits; an operand cut to 16 bits on one side would read 4464 and
    // break the equality.
    SetGpr(3, 70000);
    ASSERT_EQ(PbcRegSetPSR(3, 70000), 0);
    h()->movieProgram.commandIndex = 0;
    // GPR 3 against PSR 3, both 70000; then GPR 3 against the immediate 70000.
    const tagMVOBJ_NAV_COMMAND registers = Cmd(Op(kEQ, 2, 0), 3, kPsr | 3);
    const tagMVOBJ_NAV_COMMAND immediate = Cmd(Op(kEQ, 2, kSrcImm), 3, 70000);
    const tagMVOBJ_NAV_COMMAND psrNone = Cmd(Op(kEQ, 2, kSrcImm), kPsr | 200, 0);  // a failed read gives 0
    EXPECT_EQ(NavCmdEQ(h(), &registers, nullptr), 0);
    EXPECT_EQ(NavCmdEQ(h(), &immediate, nullptr), 0);
    EXPECT_EQ(NavCmdEQ(h(), &psrNone, nullptr), 0);
    // All three comparisons hold, so one check covers them: a single false one would have moved
    // the index to 1.
    EXPECT_EQ(h()->movieProgram.commandIndex, 0u);
}

TEST_F(Compares, NeedExactlyTwoOperands) {
    for (const Compare& c : {kBC, kEQ, kNE, kGE, kGT, kLE, kLT}) {
        h()->movieProgram.commandIndex = 10;
        // Cleared for each handler, so the 3 lines counted below are its own, one for each wrong
        // count.
        log_.clear();
        for (u32 count : {0u, 1u, 3u}) {
            const tagMVOBJ_NAV_COMMAND cmd = Cmd(Op(c, count), 1, 2);
            EXPECT_EQ(c.fn(h(), &cmd, nullptr), -1) << c.name << " " << count;
        }
        EXPECT_EQ(log_.count(std::string(c.name) + ": Invalid operand type!"), 3u);
        // The opcode is valid here, so the -3 comes from the null argument and not from the
        // operand count.
        const tagMVOBJ_NAV_COMMAND cmd = Cmd(Op(c), 1, 2);
        EXPECT_EQ(c.fn(nullptr, &cmd, nullptr), -3) << c.name;
        EXPECT_EQ(c.fn(h(), nullptr, nullptr), -3) << c.name;
        // A refused compare must not skip either. With operands 1 and 2, an EQ that ran anyway
        // would leave 11 here.
        EXPECT_EQ(h()->movieProgram.commandIndex, 10u) << c.name;
    }
}

}  // namespace
}  // namespace hdmvtest
