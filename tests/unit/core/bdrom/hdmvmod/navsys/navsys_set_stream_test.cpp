// SetStream and SetStreamSS: the field layouts in immediate and register
// mode, the always-applied subtitle display, the semaphore around each call,
// what a failed field leaves, and the stereoscopic twin's PSR 22 gate and
// subtitle alignment.
#include "navsys_fixture.h"

namespace navsys {
namespace {

// Set options for the low bits of the opcode word; the stereoscopic command has its own, though it
// runs the same stream changes first.
constexpr u32 kSetStream = 1;
constexpr u32 kSetStreamSS = 11;
constexpr u32 kBoth = kDstImm | kSrcImm;

// Destination: audio flag 31, subtitle flag 15, display flag 14.
// Source: IG flag 31, angle flag 15.
const std::vector<FieldCase> kSetStreamCases = {
    {"immediate fields take their own bits only; bits 27-24 and 11-8 of the source are not in them",
     SetSystemOpcode(2, kSetStream, kBoth), 0x8F12C000 | 0xABC, 0x8F050000 | 0x8000 | 0x0F03, {},
     {"sem:AudioChange 18", "sem:SubtitleChange 2748", "sem:SubtitleDisplayOn", "sem:IGChange 5", "sem:AngleChange 3"},
     0, nullptr},
    {"register fields: audio keeps 8 bits and the subtitle 12 of their GPRs, IG and angle the whole value",
     SetSystemOpcode(2, kSetStream, 0), 0x80000000 | 0x101 << 16 | 0x8000 | 0x202, 0x80000000 | 0x003 << 16 | 0x8000 | 0x004,
     {{0x101, 0x1234}, {0x202, 0x12345}, {3, 0x10007}, {4, 0x1FF}},
     {"sem:AudioChange 52", "sem:SubtitleChange 837", "sem:SubtitleDisplayOff", "sem:IGChange 65543",
      "sem:AngleChange 511"},
     0, nullptr},
    {"only the display flag: the display goes on, no stream changes", SetSystemOpcode(2, kSetStream, kBoth),
     0x4000 | 0x7F0FFF, 0x7FFF7FFF, {}, {"sem:SubtitleDisplayOn"}, 0, nullptr},
    {"every flag clear: the display goes off", SetSystemOpcode(2, kSetStream, kBoth), 0, 0, {},
     {"sem:SubtitleDisplayOff"}, 0, nullptr},
    {"no operands and the audio flag: nothing changes", SetSystemOpcode(0, kSetStream, kBoth), 0x80010000, 0, {},
     {}, -1, "NavCmdSetStream: Invalid operand type!"},
    {"no operands and no flags: only the display", SetSystemOpcode(0, kSetStream, 0), 0x4000, 0, {},
     {"sem:SubtitleDisplayOn"}, 0, nullptr},
    {"three operands and the subtitle flag", SetSystemOpcode(3, kSetStream, kBoth), 0x8005, 0, {}, {}, -1,
     "NavCmdSetStream: Invalid operand type!"},
    {"one operand and the IG flag: the audio change and the display stay", SetSystemOpcode(1, kSetStream, kBoth),
     0x80020000, 0x80010000, {}, {"sem:AudioChange 2", "sem:SubtitleDisplayOff"}, -1,
     "NavCmdSetStream: Invalid operand type!"},
    {"one operand and the angle flag in register mode", SetSystemOpcode(1, kSetStream, 0), 0, 0x8001, {},
     {"sem:SubtitleDisplayOff"}, -1, "NavCmdSetStream: Invalid operand type!"},
};

using SetStream = NavSysTest;

// In the first row the destination 0x8F12CABC gives audio 0x12 = 18 and subtitle 0xABC = 2748, and
// its digit C sets both the subtitle and the display flag. In the register row the GPR values are
// masked after the read: 0x1234 keeps 0x34 = 52 and 0x12345 keeps 0x345 = 837.
TEST_F(SetStream, AppliesEachFlaggedFieldByItsLayout) { RunTable(NavCmdSetStream, kSetStreamCases); }

// A refusal by playback control does not change the result, which stays 0. Only the log tells of
// it, so each row checks its own line.
TEST_F(SetStream, ARefusedChangeIsLoggedAndTheCommandGoesOn) {
    const char* refused[][2] = {{"AudioChange", "NavCmdSetStream: Failed to change audio!"},
                                {"SubtitleChange", "NavCmdSetStream: Failed to change subtitle!"},
                                {"IGChange", "NavCmdSetStream: Failed to change IG!"},
                                {"AngleChange", "NavCmdSetStream: Failed to change angle!"}};
    for (const auto& [call, line] : refused) {
        SCOPED_TRACE(call);
        Reset();
        log_.clear();
        Fail(call);
        // 0x80018001 sets bits 31 and 15 with stream number 1 in both fields, for the destination
        // and the source alike. Each of the four changes is therefore asked for.
        EXPECT_EQ(Run(NavCmdSetStream, Cmd(SetSystemOpcode(2, kSetStream, kBoth), 0x80018001, 0x80018001)), 0);
        EXPECT_TRUE(log_.contains(line)) << log_.text();
        // The display call sits between the destination's and the source's changes, and is off
        // because bit 14 is clear.
        EXPECT_EQ(Calls(), (Calls_{"sem:AudioChange 1", "sem:SubtitleChange 1", "sem:SubtitleDisplayOff",
                                   "sem:IGChange 1", "sem:AngleChange 1"}));
    }
}

// Only the destination is immediate, so audio 2 and the display go through before the IG field
// needs GPR 1. The failed read ends the command with -1 and does not undo what was already
// applied.
TEST_F(SetStream, AFailedGprReadEndsTheCommand) {
    WithoutRegisters();
    EXPECT_EQ(Run(NavCmdSetStream, Cmd(SetSystemOpcode(2, kSetStream, kDstImm), 0x80024000, 0x80000001)), -1);
    WithRegisters();
    EXPECT_TRUE(log_.contains("NavCmdSetStream: Failed to get GPR value!")) << log_.text();
    EXPECT_EQ(Calls(), (Calls_{"sem:AudioChange 2", "sem:SubtitleDisplayOn"}));
}

// Runs each test with PSR 22 set to 1; without it the command returns 0 and makes no call.
class SetStreamSS : public NavSysTest {
protected:
    void SetUp() override {
        NavSysTest::SetUp();
        SetPsr(22, 1);  // stereoscopic output
    }
};

TEST_F(SetStreamSS, DoesNothingAtAllWhileTheOutputIsTwoDimensional) {
    // Every bit but bit 0 is set, so the test also shows that bit 0 alone decides.
    SetPsr(22, 0xFFFFFFFE);
    // Even a command whose SetStream part would fail.
    EXPECT_EQ(Run(NavCmdSetStreamSS, Cmd(SetSystemOpcode(0, kSetStreamSS, 0), 0x80008000, 0x80008000)), 0);
    // A well-formed command with audio, subtitle and alignment fields must be ignored in the same
    // way.
    EXPECT_EQ(Run(NavCmdSetStreamSS, Cmd(SetSystemOpcode(2, kSetStreamSS, kBoth), 0xC001F005, 0)), 0);
    EXPECT_EQ(Calls(), Calls_{});
}

// In the immediate row the destination is 0xE005, whose bits 13-12 are binary 10, so the alignment
// is 2. In the register row GPR 0x202 holds 0x1005, which gives subtitle 5 from the low 12 bits
// and alignment 1 from bits 13-12. When the SetStream part fails the result is -3, not the -1 of
// NavCmdSetStream itself, and no alignment is attempted.
TEST_F(SetStreamSS, RunsSetStreamThenAlignsTheSubtitle) {
    RunTable(NavCmdSetStreamSS,
             {
                 {"immediate: the alignment is bits 13-12 of the operand word", SetSystemOpcode(2, kSetStreamSS, kBoth),
                  0x8000 | 0x4000 | 0x2000 | 0x005, 0x80070000,
                  {},
                  {"sem:SubtitleChange 5", "sem:SubtitleDisplayOn", "sem:IGChange 7", "sem:SetAlignedSubtitle 2"},
                  0,
                  nullptr},
                 {"register: the alignment is bits 13-12 of the subtitle field's GPR",
                  SetSystemOpcode(1, kSetStreamSS, 0), 0x8000 | 0x202, 0, {{0x202, 0x1005}},
                  {"sem:SubtitleChange 5", "sem:SubtitleDisplayOff", "sem:SetAlignedSubtitle 1"}, 0, nullptr},
                 {"no subtitle flag: no alignment", SetSystemOpcode(2, kSetStreamSS, kBoth), 0x80033000, 0, {},
                  {"sem:AudioChange 3", "sem:SubtitleDisplayOff"}, 0, nullptr},
                 {"a failed SetStream", SetSystemOpcode(0, kSetStreamSS, 0), 0x8000, 0, {}, {}, -3,
                  "NavCmdSetStreamSS: Error calling NavCmdSetStream!"},
             });
}

// Unlike a refused stream change, a refused alignment makes the command return -1. In 0xB001 bits
// 15, 13 and 12 are set, so the alignment is 3 and the display is off. The stream calls made
// before it stay in effect.
TEST_F(SetStreamSS, ARefusedAlignmentFails) {
    Fail("SetAlignedSubtitle");
    EXPECT_EQ(Run(NavCmdSetStreamSS, Cmd(SetSystemOpcode(2, kSetStreamSS, kBoth), 0xB001, 0)), -1);
    EXPECT_TRUE(log_.contains("NavCmdSetStreamSS: Failed to change ST alignment")) << log_.text();
    EXPECT_EQ(Calls(), (Calls_{"sem:SubtitleChange 1", "sem:SubtitleDisplayOff", "sem:SetAlignedSubtitle 3"}));
}

}  // namespace
}  // namespace navsys
