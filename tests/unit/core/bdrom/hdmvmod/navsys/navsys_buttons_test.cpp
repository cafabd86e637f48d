// The button, menu and still commands: SetButtonPage's flags and values,
// the button id of EnableButton and DisableButton, PopupMenuOff in both
// program kinds, StillOn and StillOff in button programs only, and every
// call under the playback-control semaphore.
#include "navsys_fixture.h"

namespace navsys {
namespace {

// Runs the button, popup and still commands against recorded playback-control calls, so a test can
// compare both the return value and the exact calls made. RunTable takes rows holding a label,
// opcode, two operands, GPR values to load, expected calls, result and log text. Fail makes a
// named call report failure, and Reset empties the record between parts of a test. A refused
// command has to leave that record empty, while a call that fails still appears in it.
constexpr u32 kSetButtonPage = 3;
constexpr u32 kEnableButton = 4;
constexpr u32 kDisableButton = 5;
constexpr u32 kPopupMenuOff = 7;
constexpr u32 kBoth = kDstImm | kSrcImm;

using ButtonCommands = NavSysTest;

// Destination: button flag 31, id in 15-0 (register: GPR in 11-0).
// Source: page flag 31, out-effect-off 30, id in 7-0 (register: GPR in 11-0).
TEST_F(ButtonCommands, SetButtonPagePassesOnlyTheFlaggedValues) {
    // The last number of the recorded call says which values count: 1 for the page, 2 for the
    // button, 3 for both. In the second row 0x80010042 gives button 0x42 = 66, as bit 16 is cut
    // off. 0xC0000F05 gives page 5, and its bit 30 reaches the call as bit 31, hence 0x80000005 =
    // 2147483653. Values from a GPR are not cut: 0x177 arrives as 375 and 0x12345 as 74565. A
    // flagged page needs a second operand, so count 1 is refused.
    RunTable(NavCmdSetButtonPage,
             {
                 {"neither flag: no call", SetSystemOpcode(2, kSetButtonPage, kBoth), 0x7FFFFFFF, 0x7FFFFFFF, {}, {},
                  0, nullptr},
                 {"both immediate, with the out effect off", SetSystemOpcode(2, kSetButtonPage, kBoth), 0x80010042,
                  0xC0000F05, {}, {"sem:SelectButtonPage 66 2147483653 3"}, 0, nullptr},
                 {"the page from a GPR", SetSystemOpcode(2, kSetButtonPage, 0), 0, 0x80000010, {{0x010, 0x177}},
                  {"sem:SelectButtonPage 0 375 1"}, 0, nullptr},
                 {"the button from a GPR, whole value", SetSystemOpcode(1, kSetButtonPage, 0), 0x80000020, 0,
                  {{0x020, 0x12345}}, {"sem:SelectButtonPage 74565 0 2"}, 0, nullptr},
                 {"the page flag without a source operand", SetSystemOpcode(1, kSetButtonPage, kBoth), 0x80000001,
                  0x80000001, {}, {}, -1, "NavCmdSetButtonPage: Invalid operand type!"},
                 {"the button flag with three operands", SetSystemOpcode(3, kSetButtonPage, kBoth), 0x80000001, 0, {},
                  {}, -1, "NavCmdSetButtonPage: Invalid operand type!"},
             });
}

TEST_F(ButtonCommands, SetButtonPageFailsWhenRefusedOrWhenItsGprCannotBeRead) {
    Fail("SelectButtonPage");
    EXPECT_EQ(Run(NavCmdSetButtonPage, Cmd(SetSystemOpcode(2, kSetButtonPage, kBoth), 0x80000001, 0)), -1);
    EXPECT_TRUE(log_.contains("NavCmdSetButtonPage: Failed to set button ID!")) << log_.text();

    // Clears the call recorded above, so that the empty record expected at the end speaks for the
    // second half alone.
    Reset();
    WithoutRegisters();
    // Only the page is flagged, so only its GPR is needed. The failed read ends the command with
    // -1 instead of passing on page 0.
    EXPECT_EQ(Run(NavCmdSetButtonPage, Cmd(SetSystemOpcode(2, kSetButtonPage, 0), 0, 0x80000001)), -1);
    WithRegisters();
    EXPECT_TRUE(log_.contains("NavCmdSetButtonPage: Failed to get GPR value!")) << log_.text();
    EXPECT_EQ(Calls(), Calls_{});
}

TEST_F(ButtonCommands, EnableAndDisableTakeTheButtonIdFromTheDestination) {
    struct Command {
        NavCmdHandler handler;
        u32 option;
        const char* call;
        const char* name;
    };
    const Command commands[] = {{NavCmdEnableButton, kEnableButton, "EnableButton", "NavCmdEnableButton"},
                                {NavCmdDisableButton, kDisableButton, "DisableButton", "NavCmdDisableButton"}};
    for (const Command& c : commands) {
        const std::string call = std::string("sem:") + c.call;
        // Kept in a named string because the table rows hold only its c_str() pointer, which has
        // to stay valid until RunTable returns.
        const std::string invalid = std::string(c.name) + ": Invalid operand type!";
        // The two forms treat size differently: the immediate 0x00010005 is cut to 5, but 0x70000
        // from GPR 9 goes through whole as 458752. Counts 1 and 2 are accepted, 0 and 3 refused.
        RunTable(c.handler, {
                                {"immediate: bits 15-0", SetSystemOpcode(1, c.option, kDstImm), 0x00010005, 0, {},
                                 {call + " 5"}, 0, nullptr},
                                {"register: the GPR's whole value", SetSystemOpcode(2, c.option, 0), 9, 0,
                                 {{9, 0x70000}}, {call + " 458752"}, 0, nullptr},
                                {"no operands", SetSystemOpcode(0, c.option, kDstImm), 5, 0, {}, {}, -1,
                                 invalid.c_str()},
                                {"three operands", SetSystemOpcode(3, c.option, kDstImm), 5, 0, {}, {}, -1,
                                 invalid.c_str()},
                            });
        Reset();
        log_.clear();
        Fail(c.call);
        EXPECT_EQ(Run(c.handler, Cmd(SetSystemOpcode(1, c.option, kDstImm), 5)), -1);
        EXPECT_TRUE(log_.contains(std::string(c.name) + ": Failed to")) << log_.text();
    }
}

TEST_F(ButtonCommands, PopupMenuOffRunsInEitherProgram) {
    for (u32 state : {CMDPROC_STATE_MOVIE, CMDPROC_STATE_BUTTON}) {
        // Unlike the still commands below, this one has no state rule, and it must leave the state
        // as it was.
        proc_->state = state;
        EXPECT_EQ(Run(NavCmdPopupMenuOff, Cmd(SetSystemOpcode(0, kPopupMenuOff, 0))), 0);
        EXPECT_EQ(proc_->state, state);
    }
    EXPECT_EQ(Calls(), (Calls_{"sem:PopUpOff", "sem:PopUpOff"}));
    Fail("PopUpOff");
    EXPECT_EQ(Run(NavCmdPopupMenuOff, Cmd(SetSystemOpcode(0, kPopupMenuOff, 0))), -1);
    EXPECT_TRUE(log_.contains("NavCmdPopupMenuOff: Failed to turn popup menu off!")) << log_.text();
}

TEST_F(ButtonCommands, StillOnAndOffRunInButtonProgramsOnly) {
    struct Still {
        NavCmdHandler handler;
        const char* call;
        const char* name;
        const char* failure;
    };
    const Still stills[] = {{NavCmdStillOn, "StillOn", "NavCmdStillOn", "NavCmdStillOn: Failed to freeze playback!"},
                            {NavCmdStillOff, "StillOff", "NavCmdStillOff", "NavCmdStillOff: Failed to"}};
    for (const Still& s : stills) {
        SCOPED_TRACE(s.name);
        Reset();
        log_.clear();
        // The three states other than BUTTON are refused before any call is made. The log was
        // cleared for this handler, so exactly three messages belong to it.
        for (u32 state : {CMDPROC_STATE_IDLE, CMDPROC_STATE_MOVIE, CMDPROC_STATE_WAITING}) {
            proc_->state = state;
            EXPECT_EQ(Run(s.handler, Cmd(0)), -1);
        }
        EXPECT_EQ(log_.count(std::string(s.name) + ": Command not allowed!"), 3u) << log_.text();
        EXPECT_EQ(Calls(), Calls_{});

        proc_->state = CMDPROC_STATE_BUTTON;
        EXPECT_EQ(Run(s.handler, Cmd(0)), 0);
        EXPECT_EQ(proc_->state, CMDPROC_STATE_BUTTON);
        // Freezing or releasing the picture does not end the button program: no halt is requested
        // and the state stays BUTTON.
        EXPECT_EQ(proc_->haltRequested, 0u);
        Fail(s.call);
        EXPECT_EQ(Run(s.handler, Cmd(0)), -1);
        EXPECT_TRUE(log_.contains(s.failure)) << log_.text();
        // Two entries: the successful run and the one made to fail, which got as far as the call.
        EXPECT_EQ(Calls(), (Calls_{std::string("sem:") + s.call, std::string("sem:") + s.call}));
    }
}

}  // namespace
}  // namespace navsys
