// SetSecondaryStream: its field layouts, the flags applied whatever the
// other flags say, picture-in-picture metadata, and that none of its calls
// takes the playback-control semaphore.
#include "navsys_fixture.h"

namespace navsys {
namespace {

// The set option, which SetSystemOpcode puts in the lowest bits of the opcode word.
constexpr u32 kSetSecondaryStream = 6;
constexpr u32 kBoth = kDstImm | kSrcImm;

// Destination: video flag 31, video display 30, metadata flag 23 with its
// value in 19-16. Source: audio flag 31, audio enable 30, PiP subtitle flag
// 15, subtitle display 14, PiP subtitle valid 13.
const std::vector<FieldCase> kCases = {
    {"immediate fields, every flag set", SetSystemOpcode(2, kSetSecondaryStream, kBoth), 0xC0800F07,
     0xC009E123,
     {},
     {"SecondaryVideoChange 7", "SecondaryVideoEnableDisable 1", "PIPMetaDataProcessingOn 1",
      "SecondaryAudioChange 9", "SecondaryAudioEnableDisable 1", "PIPSubtitleChange 291", "PIPSubtitleValid 1",
      "SubtitleDisplayOn"},
     0,
     nullptr},
    {"every flag clear: the always-applied ones switch off", SetSystemOpcode(2, kSetSecondaryStream, kBoth),
     0x0F7F0FFF, 0x0FFF1FFF,
     {},
     {"SecondaryVideoEnableDisable 0", "SecondaryAudioEnableDisable 0", "PIPSubtitleValid 0", "SubtitleDisplayOff"},
     0,
     nullptr},
    {"register fields use their GPRs' whole values; a metadata value other than 0 switches it off",
     SetSystemOpcode(2, kSetSecondaryStream, 0), 0x80850011, 0x80228033,
     {{0x011, 0x1234}, {0x022, 77}, {0x033, 0x4444}},
     {"SecondaryVideoChange 4660", "SecondaryVideoEnableDisable 0", "PIPMetaDataProcessingOn 0",
      "SecondaryAudioChange 77", "SecondaryAudioEnableDisable 0", "PIPSubtitleChange 17476", "PIPSubtitleValid 0",
      "SubtitleDisplayOff"},
     0,
     nullptr},
    {"one operand and the audio flag: the video part stays", SetSystemOpcode(1, kSetSecondaryStream, kBoth),
     0xC0000002, 0x80010000, {}, {"SecondaryVideoChange 2", "SecondaryVideoEnableDisable 1"}, -1,
     "NavCmdSetSecondaryStream: Invalid operand type!"},
    {"no operands and the video flag", SetSystemOpcode(0, kSetSecondaryStream, kBoth), 0x80000002, 0, {}, {}, -1,
     "NavCmdSetSecondaryStream: Invalid operand type!"},
};

using SetSecondaryStream = NavSysTest;

// RunTable compares the call lists exactly, so the absence of "sem:" in the rows is what shows
// that the semaphore is not taken. In the first row 0xC0800F07 gives video 7, display on and
// metadata value 0, which means on. 0xC009E123 gives audio 9, and its digit E sets bits 15, 14 and
// 13, with 0x123 as PiP subtitle 291.
TEST_F(SetSecondaryStream, AppliesEachFieldByItsLayoutWithoutTheSemaphore) {
    RunTable(NavCmdSetSecondaryStream, kCases);
}

// The operands set all four change flags, so each refusal hits a call that is really made.
// Metadata value 0 asks for processing on, hence the "on" wording in that row.
TEST_F(SetSecondaryStream, ARefusedChangeIsLoggedAndTheCommandGoesOn) {
    const char* refused[][2] = {
        {"SecondaryVideoChange", "NavCmdSetSecondaryStream: Failed to change secondary video!"},
        {"PIPMetaDataProcessingOn", "NavCmdSetSecondaryStream: Failed to turn PiP Metadata processing on!"},
        {"SecondaryAudioChange", "NavCmdSetSecondaryStream: Failed to change secondary audio!"},
        {"PIPSubtitleChange", "NavCmdSetSecondaryStream: Failed to change PiP subtitle!"}};
    for (const auto& [call, line] : refused) {
        SCOPED_TRACE(call);
        Reset();
        log_.clear();
        Fail(call);
        EXPECT_EQ(Run(NavCmdSetSecondaryStream, Cmd(SetSystemOpcode(2, kSetSecondaryStream, kBoth), 0x80800001,
                                                     0x80018001)),
                  0);
        EXPECT_TRUE(log_.contains(line)) << log_.text();
        // Four flagged changes plus the four calls applied whatever the flags say; a command that
        // stopped at the refusal would leave fewer.
        EXPECT_EQ(Calls().size(), 8u);
    }
    Reset();
    Fail("PIPMetaDataProcessingOn");
    // Bit 23 is set with value 1 in bits 19-16, so the same call now asks for processing off and
    // the log line must say so.
    EXPECT_EQ(Run(NavCmdSetSecondaryStream, Cmd(SetSystemOpcode(2, kSetSecondaryStream, kBoth), 0x00810000, 0)), 0);
    EXPECT_TRUE(log_.contains("NavCmdSetSecondaryStream: Failed to turn PiP Metadata processing off!"))
        << log_.text();
}

// The video flag in register mode makes the command read GPR 5 first. That read fails, so the
// command returns -1 before it makes a call, unlike a refused change, which is only logged.
TEST_F(SetSecondaryStream, AFailedGprReadEndsTheCommand) {
    WithoutRegisters();
    EXPECT_EQ(Run(NavCmdSetSecondaryStream, Cmd(SetSystemOpcode(2, kSetSecondaryStream, 0), 0x80000005, 0)), -1);
    // Publishes the fixture's handle again after the null one set above.
    WithRegisters();
    EXPECT_TRUE(log_.contains("NavCmdSetSecondaryStream: Failed to get GPR value!")) << log_.text();
    EXPECT_EQ(Calls(), Calls_{});
}

}  // namespace
}  // namespace navsys
