// Button programs, run while the movie program waits on its playlist: their
// own program counter, the commands that end them (SetButtonPage, a SetStream
// of the IG stream, and everything that hands control elsewhere), a failure
// that leaves nothing waiting, and a Resume dropped for want of a backup.
#include <string>

#include "cmdproc_fixture.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"

namespace cmdproc_test {
namespace {

constexpr u32 kPlayAt = 1;

class ButtonProgram : public CmdProcTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CmdProcTest::SetUp());
        StartWaiting(movie, kPlayAt);
        Clear();
    }
    // The movie program goes on after its playlist: GPR 0 says it did.
    void ExpectTheMovieProgramGoesOn() {
        EXPECT_EQ(CmdProcGetNavCmdID(), kPlayAt) << "the button program kept to its own counter";
        EXPECT_EQ(CmdProcPlaybackComplete(&status), CMDPROC_STATUS_END);
        EXPECT_EQ(Gpr(0), 2u);
    }
    const Program movie{Move(0, 1), PlayPL(1), Move(0, 2)};
};

std::vector<std::string> Names(const std::vector<std::string>& calls) {
    std::vector<std::string> names;
    for (const std::string& call : calls) names.push_back(call.substr(0, call.find(' ')));
    return names;
}

TEST_F(ButtonProgram, RunsOnItsOwnCounterAndLeavesTheMovieProgramWaiting) {
    EXPECT_EQ(RunButton({Goto(2), Move(1, 1), Move(1, 2)}), CMDPROC_STATUS_END);
    EXPECT_EQ(Gpr(1), 2u);
    EXPECT_EQ(State(), CMDPROC_STATE_WAITING);
    EXPECT_EQ(RunButton({}), CMDPROC_STATUS_END);
    EXPECT_EQ(State(), CMDPROC_STATE_WAITING);
    ExpectTheMovieProgramGoesOn();
}

TEST_F(ButtonProgram, TheLongestButtonProgramRunsWhole) {
    EXPECT_EQ(RunButton(Program(kCmdProcMaxButtonCommands, Add(1, 1))), CMDPROC_STATUS_END);
    EXPECT_EQ(Gpr(1), kCmdProcMaxButtonCommands);
    ExpectTheMovieProgramGoesOn();
}

// The third command is the one under test; the fourth runs only when the
// program goes on past it.
TEST_F(ButtonProgram, SetButtonPageAndAnIgSetStreamEndTheProgram) {
    struct Case {
        const char* what;
        tagMVOBJ_NAV_COMMAND third;
        bool ends;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"SetButtonPage of button 3", SetButtonPage(0x80000003, 0), true, {"SelectButtonPage"}},
        {"SetButtonPage that sets nothing", SetButtonPage(0x00000003, 0x00000004), true, {}},
        {"SetStream of IG stream 2", SetStream(0, 0x80020000), true, {"SubtitleDisplayOff", "IGChange"}},
        {"SetStream of angle 2 only", SetStream(0, 0x00008002), false, {"SubtitleDisplayOff", "AngleChange"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(State(), CMDPROC_STATE_WAITING);
        ASSERT_EQ(PbcRegSetGPR(5, 0), 0);
        Clear();
        EXPECT_EQ(RunButton({Move(5, 1), Move(5, 2), c.third, Move(5, 4)}), CMDPROC_STATUS_END) << c.what;
        EXPECT_EQ(Gpr(5), c.ends ? 2u : 4u) << c.what;
        EXPECT_EQ(State(), CMDPROC_STATE_WAITING) << c.what;
        EXPECT_EQ(Names(PlayCalls()), c.calls) << c.what;
    }
    ExpectTheMovieProgramGoesOn();
}

// Each of these hands control elsewhere: the button program stops there
// with its status, and the movie program still waits.
TEST_F(ButtonProgram, CommandsThatHandControlElsewhereEndIt) {
    struct Case {
        const char* what;
        tagMVOBJ_NAV_COMMAND second;
        i32 status;
        std::vector<std::string> calls;
        bool backup = false;
    };
    const Case cases[] = {
        {"Break", Break(), CMDPROC_STATUS_END, {}},
        {"JumpObject", Jump(0, 6), CMDPROC_STATUS_JUMP_OBJECT, {}},
        {"CallTitle", Jump(3, 2), CMDPROC_STATUS_CALL_TITLE, {}},
        {"Resume", Resume(), CMDPROC_STATUS_RESUME, {}, true},
        {"LinkPI", LinkPI(3), CMDPROC_STATUS_END, {"LinkPlayItem 3"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(State(), CMDPROC_STATE_WAITING);
        ASSERT_EQ(PbcRegSetGPR(5, 0), 0);
        if (c.backup) {
            ASSERT_EQ(PlayCtrlStoreBackupPSR(), 0);
        }
        Clear();
        status = 0;
        EXPECT_EQ(RunButton({Move(5, 1), c.second, Move(5, 2)}), c.status) << c.what;
        EXPECT_EQ(Gpr(5), 1u) << c.what;
        EXPECT_EQ(State(), CMDPROC_STATE_WAITING) << c.what;
        EXPECT_EQ(PlayCalls(), c.calls) << c.what;
        if (c.status == CMDPROC_STATUS_JUMP_OBJECT) {
            EXPECT_EQ(status, 6u);
        }
        if (c.backup) {
            ASSERT_EQ(PlayCtrlClearBackupPSR(), 0);
        }
    }
    ExpectTheMovieProgramGoesOn();
}

TEST_F(ButtonProgram, TerminatePLStopsThePlaylistAndTheMovieProgramGoesOn) {
    EXPECT_EQ(RunButton({TerminatePL(), Move(5, 1)}), CMDPROC_STATUS_PL_TERMINATED);
    EXPECT_EQ(Gpr(5), 0u);
    EXPECT_EQ(State(), CMDPROC_STATE_WAITING);
    EXPECT_EQ(PlayCalls(), (std::vector<std::string>{"Stop"}));
    ExpectTheMovieProgramGoesOn();
}

TEST_F(ButtonProgram, AFailedCommandLeavesNothingWaiting) {
    Answer("SelectButtonPage", -1);
    EXPECT_EQ(RunButton({SetButtonPage(0x80000003, 0), Move(5, 1)}), -1);
    EXPECT_EQ(State(), CMDPROC_STATE_IDLE);
    EXPECT_TRUE(log.contains("NavCmdSetButtonPage: Failed to set button ID!"));
    EXPECT_EQ(CmdProcPlaybackComplete(&status), -1);
    EXPECT_EQ(RunButton({Move(5, 1)}), -1) << "no movie program waits for a button";
    EXPECT_EQ(Gpr(5), 0u);
}

// With no backup to resume, the Resume is dropped and the rest runs as the
// button program it is: its button-only commands are still allowed.
TEST_F(ButtonProgram, ADroppedResumeLeavesItAButtonProgram) {
    ASSERT_EQ(PlayCtrlIsPSRBackupValid(), 0);
    EXPECT_EQ(RunButton({Resume(), LinkPI(3), Move(5, 1)}), CMDPROC_STATUS_END);
    EXPECT_EQ(PlayCalls(), (std::vector<std::string>{"LinkPlayItem 3"}));
    EXPECT_FALSE(log.contains("Command not allowed!")) << log.text();
    EXPECT_EQ(Gpr(5), 0u) << "LinkPI ended the button program";
    EXPECT_EQ(State(), CMDPROC_STATE_WAITING);

    EXPECT_EQ(RunButton({Resume(), SetButtonPage(0x80000001, 0), Move(5, 1)}), CMDPROC_STATUS_END);
    EXPECT_EQ(Gpr(5), 0u) << "SetButtonPage still ends it";
    ExpectTheMovieProgramGoesOn();
}

}  // namespace
}  // namespace cmdproc_test
