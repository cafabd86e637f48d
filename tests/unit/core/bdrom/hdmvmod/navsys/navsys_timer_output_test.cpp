// SetNVTimer and SetOutputMode: the object id and timer value with the
// timer written to PSR 9, what a command without a timer value keeps, and
// the output mode recorded under the semaphore.
#include "navsys_fixture.h"

namespace navsys {
namespace {

// Set options for the low bits of the opcode word.
constexpr u32 kSetNVTimer = 2;
constexpr u32 kSetOutputMode = 10;
constexpr u32 kBoth = kDstImm | kSrcImm;

using TimerAndOutput = NavSysTest;

// The object id is stored before the timer operand is examined, which is why the one-operand row
// returns -1 and yet leaves object 6 with the old timer. Immediate operands are cut to 16 bits, so
// 0x0001003C gives 60, while a GPR holding 0x12345 is stored whole.
TEST_F(TimerAndOutput, SetNVTimerStoresTheObjectAndWritesTheTimer) {
    struct Case {
        const char* what;
        tagMVOBJ_NAV_COMMAND cmd;
        std::vector<std::pair<u32, u32>> gprs;
        i32 result;
        u32 object;  // nvTimerJumpObject afterwards (it starts at 77)
        u32 psr9;    // PSR 9 afterwards (it starts at 1234)
    };
    const Case cases[] = {
        {"immediate: bits 15-0 of each", {SetSystemOpcode(2, kSetNVTimer, kBoth), 0x00010005, 0x0001003C}, {}, 0, 5,
         60},
        {"register: the GPRs' whole values", {SetSystemOpcode(2, kSetNVTimer, 0), 3, 4}, {{3, 0x12345}, {4, 90}}, 0,
         0x12345, 90},
        {"mixed", {SetSystemOpcode(2, kSetNVTimer, kSrcImm), 3, 30}, {{3, 8}}, 0, 8, 30},
        {"one operand: the object id stays stored", {SetSystemOpcode(1, kSetNVTimer, kBoth), 6, 60}, {}, -1, 6, 1234},
        {"no operands: nothing", {SetSystemOpcode(0, kSetNVTimer, kBoth), 6, 60}, {}, -1, 77, 1234},
        {"three operands: nothing", {SetSystemOpcode(3, kSetNVTimer, kBoth), 6, 60}, {}, -1, 77, 1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log_.clear();
        // Start values that no row writes, so a kept value can be told from a written one. They
        // are set for each row because the previous row may have changed them.
        proc_->nvTimerJumpObject = 77;
        SetPsr(9, 1234);
        for (const auto& [n, value] : c.gprs) SetGpr(n, value);
        EXPECT_EQ(Run(NavCmdSetNVTimer, c.cmd), c.result);
        EXPECT_EQ(proc_->nvTimerJumpObject, c.object);
        EXPECT_EQ(Psr(9), c.psr9);
        if (c.result != 0) {
            EXPECT_TRUE(log_.contains("NavCmdSetNVTimer: Invalid operand type!")) << log_.text();
        }
    }
    // The recordings are not reset between rows, so this one check covers the whole table.
    EXPECT_EQ(Calls(), Calls_{});  // no semaphore, no playback-control command
}

// Both operands are in register form, and no GPR can be read without a published handle.
TEST_F(TimerAndOutput, SetNVTimerFailsWhenItsGprCannotBeRead) {
    WithoutRegisters();
    EXPECT_EQ(Run(NavCmdSetNVTimer, Cmd(SetSystemOpcode(2, kSetNVTimer, 0), 3, 4)), -1);
    WithRegisters();
    EXPECT_TRUE(log_.contains("NavCmdSetNVTimer: Failed to get GPR value!")) << log_.text();
}

// The first argument of the call is bit 0 of the value: 3 gives 1 and 0x80000002 gives 0. In the
// register row 0x7005 names GPR 5, as bits 14-12 are not part of the number, and its value 7 gives
// 1. The second argument is 1 in every row.
TEST_F(TimerAndOutput, SetOutputModeRecordsBitZeroOfItsValue) {
    RunTable(NavCmdSetOutputMode,
             {
                 {"immediate 3: stereoscopic", SetSystemOpcode(1, kSetOutputMode, kDstImm), 3, 0, {},
                  {"sem:SetOutputMode 1 1"}, 0, nullptr},
                 {"immediate 0x80000002: two-dimensional", SetSystemOpcode(2, kSetOutputMode, kDstImm), 0x80000002, 0,
                  {}, {"sem:SetOutputMode 0 1"}, 0, nullptr},
                 {"register", SetSystemOpcode(1, kSetOutputMode, 0), 0x7005, 0, {{5, 7}}, {"sem:SetOutputMode 1 1"}, 0,
                  nullptr},
                 {"no operands", SetSystemOpcode(0, kSetOutputMode, kDstImm), 1, 0, {}, {}, -1,
                  "NavCmdSetOutputMode: Invalid operand type!"},
             });
    // Reset comes first because it would also clear the failure set on the next line.
    Reset();
    Fail("SetOutputMode");
    // A refused output mode fails the command, where a refused change in SetStream is only logged.
    EXPECT_EQ(Run(NavCmdSetOutputMode, Cmd(SetSystemOpcode(1, kSetOutputMode, kDstImm), 1)), -1);
    EXPECT_TRUE(log_.contains("NavCmdSetOutputMode: Failed")) << log_.text();
}

}  // namespace
}  // namespace navsys
