// The button and menu commands of interactive-graphics control: the record
// each engine code sends to the graphics decoder, and the engine states in
// which it is sent, refused with the host's prohibited event, or refused.
#include <string>

#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "igctl_fixture.h"

namespace {

using igdoubles::IgRecord;
using igfix::IgCtlTest;

// When an engine state lets the command through.
enum class Rule {
    Navigate,  // playing or held; else the prohibited event and 0
    Enable,    // not stopped; stopped answers -1 without an event
    Popup,     // not stopped; stopped gives the prohibited event and 0
    Always,
};

struct Case {
    const char* name;
    PBC_COMMAND_HANDLER handler;
    PbcParam p1, p2, p3;
    Rule rule;
    IgRecord sent;
};

// A pointer-sized word above 32 bits: the activation record the decoder
// handed out must come back whole.
const PbcParam kActivation = static_cast<PbcParam>(0x7F12345678ABCDEFull);

const Case kCases[] = {
    {"PopUpOn", PbcIGPopUpOn, 0, 0, 0, Rule::Popup, {0, 0, 0, 0}},
    {"PopUpOff", PbcIGPopUpOff, 0, 0, 0, Rule::Popup, {1, 0, 0, 0}},
    {"DisableButton", PbcIGDisableButton, 7, 0, 0, Rule::Enable, {2, 7, 0, 0}},
    {"EnableButton", PbcIGEnableButton, 9, 0, 0, Rule::Enable, {3, 9, 0, 0}},
    {"MoveUp", PbcIGMoveUpSelectedButton, 0, 0, 0, Rule::Navigate, {4, 0, 0, 0}},
    {"MoveDown", PbcIGMoveDownSelectedButton, 0, 0, 0, Rule::Navigate, {5, 0, 0, 0}},
    {"MoveLeft", PbcIGMoveLeftSelectedButton, 0, 0, 0, Rule::Navigate, {6, 0, 0, 0}},
    {"MoveRight", PbcIGMoveRightSelectedButton, 0, 0, 0, Rule::Navigate, {7, 0, 0, 0}},
    {"SelectButton", PbcIGSelectButton, 12, 0, 0, Rule::Navigate, {8, 12, 0, 0}},
    {"ActivateButton", PbcIGActivateButton, 0, 0, 0, Rule::Navigate, {10, 0, 0, 0}},
    {"SelectAndActivate", PbcIGSelectAndActivateButton, 3, 0, 0, Rule::Navigate, {11, 3, 0, 0}},
    {"ActivateComplete",
     PbcIGActivateButtonComplete,
     kActivation,
     0,
     0,
     Rule::Always,
     {12, kActivation, 0, 0}},
    {"ResetUserTimeout", PbcIGResetUserTimeout, 0, 0, 0, Rule::Always, {13, 0, 0, 0}},
    {"AnimateActiveButton",
     PbcIGAnimateActiveButton,
     kActivation,
     0,
     0,
     Rule::Always,
     {16, kActivation, 0, 0}},
};

const char* StateName(u32 state) {
    static const char* const kNames[] = {"stopped", "paused", "playing", "held"};
    return kNames[state];
}

class ButtonCommands : public IgCtlTest {
protected:
    void SetUp() override {
        IgCtlTest::SetUp();
        Load(mplsfix::File{});
    }
};

TEST_F(ButtonCommands, EachCodeSendsItsRecordInTheStatesItsRuleAllows) {
    for (const Case& c : kCases) {
        for (u32 state = PBC_STATE_STOPPED; state <= PBC_STATE_HELD; ++state) {
            SCOPED_TRACE(std::string(c.name) + " while " + StateName(state));
            igdoubles::Reset();
            status_.clear();
            h()->engineState = state;
            const bool stopped = state == PBC_STATE_STOPPED;
            const bool sends =
                c.rule == Rule::Always ||
                (c.rule == Rule::Navigate && (state == PBC_STATE_PLAYING || state == PBC_STATE_HELD)) ||
                ((c.rule == Rule::Enable || c.rule == Rule::Popup) && !stopped);
            const int result = c.handler(h(), c.p1, c.p2, c.p3);
            if (sends) {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(igdoubles::igRecords(), std::vector<IgRecord>{c.sent});
                EXPECT_EQ(Prohibited(), 0u);
            } else {
                EXPECT_TRUE(igdoubles::igRecords().empty());
                EXPECT_EQ(result, c.rule == Rule::Enable ? -1 : 0);
                EXPECT_EQ(Prohibited(), c.rule == Rule::Enable ? 0u : 1u);
            }
        }
    }
}

TEST_F(ButtonCommands, AFailureOfStreamControlIsTheCommandsFailure) {
    igdoubles::script().igResult = -1;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        EXPECT_EQ(c.handler(h(), c.p1, c.p2, c.p3), -1);
        EXPECT_TRUE(log_.contains(": Failed to send IG command " + std::to_string(c.sent.command)))
            << log_.text();
    }
    EXPECT_EQ(Prohibited(), 0u);
}

TEST_F(ButtonCommands, APageSelectionWhileStoppedOnlyWritesTheButtonAndPageRegisters) {
    SetPsr(igfix::kPsrButton, 1);
    SetPsr(igfix::kPsrPage, 1);
    h()->engineState = PBC_STATE_STOPPED;
    // Only the registers' widths are kept: 16 bits of button, 8 of page, and
    // the given-flags do not matter.
    EXPECT_EQ(PbcIGSelectButtonPage(h(), 0x12345, 0x80000107, 0), 0);
    EXPECT_EQ(Psr(igfix::kPsrButton), 0x2345u);
    EXPECT_EQ(Psr(igfix::kPsrPage), 7u);
    EXPECT_TRUE(igdoubles::igRecords().empty());
    EXPECT_EQ(Prohibited(), 0u);
}

TEST_F(ButtonCommands, APageSelectionOutsideStopSendsButtonPageAndFlagsAsGiven) {
    for (u32 state : {PBC_STATE_PAUSED, PBC_STATE_PLAYING, PBC_STATE_HELD}) {
        SCOPED_TRACE(StateName(state));
        igdoubles::Reset();
        SetPsr(igfix::kPsrButton, 1);
        h()->engineState = state;
        // Bit 31 of the page carries the navigation command's extra flag to the decoder.
        EXPECT_EQ(PbcIGSelectButtonPage(h(), 5, 0x80000001, 2), 0);
        EXPECT_EQ(igdoubles::igRecords(), (std::vector<IgRecord>{{9, 5, 0x80000001, 2}}));
        EXPECT_EQ(Psr(igfix::kPsrButton), 1u) << "the decoder's event writes it, not the command";
    }
}

TEST_F(ButtonCommands, ANumericSelectionOfAnotherKindIsRefused) {
    EXPECT_EQ(PbcIGSelectButton(h(), 4, 1, 0), -1);
    EXPECT_TRUE(igdoubles::igRecords().empty());
    EXPECT_TRUE(log_.contains("Error in Numeric selection of button")) << log_.text();
}

}  // namespace
