// Decoding of opcode words into handler-table rows, against words encoded by
// hand from the field layout (bit 31 first: count 3, group 2, sub-group 3,
// immediate flags, 2 reserved, branch option 4, 4 reserved, compare option 4,
// 3 reserved, set option 5).
#include <gtest/gtest.h>

#include "core/bdrom/hdmvmod/navcmd.h"
#include "recorders/log_capture.h"
#include "rigs/playctrl_handle_fixture.h"

namespace {

// Pins down how NavCmdGetCommandType turns an opcode into a handler-table row, and how the navcmd
// helpers read a command's operand count, forms and values. A table of fixed words ties encodings
// to rows, and a sweep over the fields that matter then shows that no row is unreachable and no
// stray value comes out. The operand test also needs a live register file, so it holds a
// playback-control handle; the decoding tests work on the command alone. The last test covers a
// null command.
struct Case {
    u32 opcode;
    // The expected index: a row below NAVCMD_TYPE_COUNT, or NAVCMD_TYPE_INVALID for a word that
    // selects no command.
    u32 row;
    const char* what;
};

// To follow an entry, split its word from the top. 0x42C10000 has count 2, group 0, sub-group 2,
// both immediate flags and branch option 1, so it is PlayPLatPI. 0x51C0000B has count 2, group 2,
// sub-group 1, both flags and set option 11, so it is SetStreamSS. Each run of options ends with
// the first unused value above it and the largest its field can hold, such as jump options 5 and
// 15.
const Case kCases[] = {
    // branch / goto
    {0x00000000, NAVCMD_TYPE_NOP, "Nop"},
    {0x20010000, NAVCMD_TYPE_GOTO, "Goto, 1 operand"},
    {0x20810000, NAVCMD_TYPE_GOTO, "Goto, immediate"},
    {0x00020000, NAVCMD_TYPE_BREAK, "Break"},
    {0x00030000, NAVCMD_TYPE_INVALID, "goto option 3"},
    {0x000F0000, NAVCMD_TYPE_INVALID, "goto option 15"},
    // branch / jump
    {0x21800000, NAVCMD_TYPE_JUMP_OBJECT, "JumpObject"},
    {0x21810000, NAVCMD_TYPE_JUMP_TITLE, "JumpTitle"},
    {0x21820000, NAVCMD_TYPE_CALL_OBJECT, "CallObject"},
    {0x21830000, NAVCMD_TYPE_CALL_TITLE, "CallTitle"},
    {0x01040000, NAVCMD_TYPE_RESUME, "Resume"},
    {0x01050000, NAVCMD_TYPE_INVALID, "jump option 5"},
    {0x010F0000, NAVCMD_TYPE_INVALID, "jump option 15"},
    // branch / play
    {0x22800000, NAVCMD_TYPE_PLAY_PL, "PlayPL"},
    {0x42C10000, NAVCMD_TYPE_PLAY_PL_AT_PI, "PlayPLatPI"},
    {0x42C20000, NAVCMD_TYPE_PLAY_PL_AT_MK, "PlayPLatMK"},
    {0x02030000, NAVCMD_TYPE_TERMINATE_PL, "TerminatePL"},
    {0x22840000, NAVCMD_TYPE_LINK_PI, "LinkPI"},
    {0x22850000, NAVCMD_TYPE_LINK_MK, "LinkMK"},
    {0x02060000, NAVCMD_TYPE_INVALID, "play option 6"},
    {0x020F0000, NAVCMD_TYPE_INVALID, "play option 15"},
    // branch sub-groups without commands
    {0x03000000, NAVCMD_TYPE_INVALID, "branch sub-group 3"},
    {0x07010000, NAVCMD_TYPE_INVALID, "branch sub-group 7"},
    // compare: sub-group not looked at
    {0x08000000, NAVCMD_TYPE_INVALID, "compare option 0"},
    {0x48000100, NAVCMD_TYPE_BC, "BC"},
    {0x48400200, NAVCMD_TYPE_EQ, "EQ, immediate source"},
    {0x4D000200, NAVCMD_TYPE_EQ, "EQ in sub-group 5"},
    {0x48000300, NAVCMD_TYPE_NE, "NE"},
    {0x48000400, NAVCMD_TYPE_GE, "GE"},
    {0x48000500, NAVCMD_TYPE_GT, "GT"},
    {0x48000600, NAVCMD_TYPE_LE, "LE"},
    {0x4F000700, NAVCMD_TYPE_LT, "LT in sub-group 7"},
    {0x48000800, NAVCMD_TYPE_INVALID, "compare option 8"},
    {0x48000F00, NAVCMD_TYPE_INVALID, "compare option 15"},
    // set / set
    {0x50000000, NAVCMD_TYPE_INVALID, "set option 0"},
    {0x50400001, NAVCMD_TYPE_MOVE, "Move"},
    {0x50000002, NAVCMD_TYPE_SWAP, "Swap"},
    {0x50400003, NAVCMD_TYPE_ADD, "Add"},
    {0x50400004, NAVCMD_TYPE_SUB, "Sub"},
    {0x50400005, NAVCMD_TYPE_MUL, "Mul"},
    {0x50400006, NAVCMD_TYPE_DIV, "Div"},
    {0x50400007, NAVCMD_TYPE_MOD, "Mod"},
    {0x50400008, NAVCMD_TYPE_RND, "Rnd"},
    {0x50400009, NAVCMD_TYPE_AND, "And"},
    {0x5040000A, NAVCMD_TYPE_OR, "Or"},
    {0x5040000B, NAVCMD_TYPE_XOR, "Xor"},
    {0x5040000C, NAVCMD_TYPE_BIT_SET, "BitSet"},
    {0x5040000D, NAVCMD_TYPE_BIT_CLEAR, "BitClear"},
    {0x5040000E, NAVCMD_TYPE_SHIFT_LEFT, "ShiftLeft"},
    {0x5040000F, NAVCMD_TYPE_SHIFT_RIGHT, "ShiftRight"},
    {0x50000010, NAVCMD_TYPE_INVALID, "set option 16"},
    {0x5000001F, NAVCMD_TYPE_INVALID, "set option 31"},
    // set / set-system
    {0x51000000, NAVCMD_TYPE_INVALID, "set-system option 0"},
    {0x51C00001, NAVCMD_TYPE_SET_STREAM, "SetStream"},
    {0x51C00002, NAVCMD_TYPE_SET_NV_TIMER, "SetNVTimer"},
    {0x31800003, NAVCMD_TYPE_SET_BUTTON_PAGE, "SetButtonPage"},
    {0x31800004, NAVCMD_TYPE_ENABLE_BUTTON, "EnableButton"},
    {0x31800005, NAVCMD_TYPE_DISABLE_BUTTON, "DisableButton"},
    {0x51C00006, NAVCMD_TYPE_SET_SECONDARY_STREAM, "SetSecondaryStream"},
    {0x11000007, NAVCMD_TYPE_POPUP_MENU_OFF, "PopupMenuOff"},
    {0x11000008, NAVCMD_TYPE_STILL_ON, "StillOn: row 14, not after 44"},
    {0x11000009, NAVCMD_TYPE_STILL_OFF, "StillOff"},
    {0x3180000A, NAVCMD_TYPE_SET_OUTPUT_MODE, "SetOutputMode"},
    {0x51C0000B, NAVCMD_TYPE_SET_STREAM_SS, "SetStreamSS"},
    {0x5100000C, NAVCMD_TYPE_INVALID, "set-system option 12"},
    {0x5100001F, NAVCMD_TYPE_INVALID, "set-system option 31"},
    // set sub-groups without commands
    {0x52000001, NAVCMD_TYPE_INVALID, "set sub-group 2"},
    {0x57000001, NAVCMD_TYPE_INVALID, "set sub-group 7"},
    // group 3, whatever the other bits
    {0x18000000, NAVCMD_TYPE_INVALID, "group 3"},
    {0x58400001, NAVCMD_TYPE_INVALID, "group 3 with a Move's fields"},
    {0x19010201, NAVCMD_TYPE_INVALID, "group 3 with jump, compare and set options"},
    {0xFFFFFFFF, NAVCMD_TYPE_INVALID, "all bits"},
    // fields of other groups and reserved bits do not change the row
    {0x0031F0E0, NAVCMD_TYPE_GOTO, "Goto with reserved bits"},
    {0x00010F1F, NAVCMD_TYPE_GOTO, "Goto with compare and set options"},
    {0x080FF2FF, NAVCMD_TYPE_EQ, "EQ with branch and set options and reserved bits"},
    {0x103FFFE1, NAVCMD_TYPE_MOVE, "Move with branch and compare options and reserved bits"},
    {0x110F0F08, NAVCMD_TYPE_STILL_ON, "StillOn with branch and compare options"},
    {0xE0010000, NAVCMD_TYPE_GOTO, "operand count 7: not looked at"},
};

TEST(NavCmdDecode, HandEncodedWordsGiveTheirRows) {
    for (const Case& c : kCases) {
        // The operand words play no part in the row.
        const tagMVOBJ_NAV_COMMAND cmd{c.opcode, 0xFFFFFFFF, 0x80000FFF};
        // EXPECT keeps the loop going after a wrong row, so one run lists all the bad entries,
        // each with its label and hex opcode.
        EXPECT_EQ(NavCmdGetCommandType(&cmd), c.row) << c.what << " (0x" << std::hex << c.opcode << ")";
    }
}

TEST(NavCmdDecode, EveryRowHasAWordAndNoWordGivesAnotherValue) {
    // Every combination of group, sub-group and the option fields: each row
    // 0-46 is reached, and nothing outside 0-46 but 49 comes out.
    bool reached[NAVCMD_TYPE_COUNT] = {};
    // The loops build 4 * 8 * 16 * 16 * 32 = 262144 words. Count, immediate flags and reserved
    // bits stay 0, since the table above has words such as 0xE0010000 showing that they do not
    // pick the row.
    for (u32 group = 0; group < 4; ++group)
        for (u32 sub = 0; sub < 8; ++sub)
            for (u32 branch = 0; branch < 16; ++branch)
                for (u32 compare = 0; compare < 16; ++compare)
                    for (u32 set = 0; set < 32; ++set) {
                        // Group 2, sub-group 1 and set option 8, for example, give 0x10000000 |
                        // 0x01000000 | 8 = 0x11000008, the StillOn word of the table.
                        const tagMVOBJ_NAV_COMMAND cmd{
                            group << 27 | sub << 24 | branch << 16 | compare << 8 | set, 0, 0};
                        const u32 row = NavCmdGetCommandType(&cmd);
                        // Unused options are expected to end here. The invalid value is no index
                        // into reached, so it has to be skipped before the bound check.
                        if (row == NAVCMD_TYPE_INVALID) continue;
                        // This must be an ASSERT: it leaves the test on a row past the end, where
                        // the next line would write outside reached.
                        ASSERT_LT(row, u32{NAVCMD_TYPE_COUNT}) << std::hex << cmd.opcode;
                        reached[row] = true;
                    }
    // The opposite direction of the check: a row that no word selects would be a handler that
    // can't be run. EXPECT names all such rows in one go.
    for (u32 row = 0; row < NAVCMD_TYPE_COUNT; ++row) EXPECT_TRUE(reached[row]) << "row " << row;
}

TEST(NavCmdDecode, OperandFormsAndValuesOfHandEncodedWords) {
    PlayCtrlHandle playctrl;
    // GPR 5 and PSR 5 get different values, so a result of 555 or 55 tells which of the two
    // register sets an operand was read from.
    ASSERT_EQ(PbcRegSetGPR(5, 555), 0);
    ASSERT_EQ(PbcRegSetPSR(5, 55), 0);
    // In the first case the destination 0x80000005 has bit 31 set and is no immediate, so it reads
    // PSR 5 and gives 55; its source 70000 would be 4464 if it were cut to 16 bits. In the second,
    // 0x00001005 keeps only bits 11-0 and reads GPR 5. In the third, the same 0x80000005 is an
    // immediate, so bit 31 is part of the number and no register is read.
    struct {
        tagMVOBJ_NAV_COMMAND cmd;
        u32 count;
        bool dstImmediate, srcImmediate;
        u32 dst, src;
        const char* what;
    } const cases[] = {
        {{0x50400003, 0x80000005, 70000}, 2, false, true, 55, 70000, "Add PSR 5, 70000 (not cut to 16 bits)"},
        {{0x48000200, 0x00001005, 0x7FFFF005}, 2, false, false, 555, 555, "EQ: bits 30-12 ignored, GPR 5"},
        {{0x21800000, 0x80000005, 0},
         1,
         true,
         false,
         0x80000005,
         0,
         "JumpObject: an immediate is used whole"},
        {{0xE0C00000, 1, 2}, 7, true, true, 1, 2, "count 7, both immediate"},
        {{0x00000000, 0x80000FFF, 0x800000FF},
         0,
         false,
         false,
         0,
         0,
         "PSR 4095 and PSR 255 name no register: 0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(navcmd::OperandCount(c.cmd.opcode), c.count) << c.what;
        EXPECT_EQ(navcmd::DstImmediate(c.cmd.opcode), c.dstImmediate) << c.what;
        EXPECT_EQ(navcmd::SrcImmediate(c.cmd.opcode), c.srcImmediate) << c.what;
        EXPECT_EQ(navcmd::DstValue(c.cmd), c.dst) << c.what;
        EXPECT_EQ(navcmd::SrcValue(c.cmd), c.src) << c.what;
    }
}

// A null command gives the same row as an unknown word, so the logged message is what names the
// null pointer.
TEST(NavCmdDecode, NullCommandIsInvalidAndLogged) {
    LogCapture log;
    EXPECT_EQ(NavCmdGetCommandType(nullptr), u32{NAVCMD_TYPE_INVALID});
    EXPECT_TRUE(log.contains("NavCmdGetCommandType: NULL pointer!"));
}

}  // namespace
