// The fixture assembler checked through the engine: the movie objects of the
// generated navcmds/ disc (every mnemonic in its operand forms) are read by
// the movie-object database and decoded, and each command must be the row and
// the three words worked out by hand from the command format below.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/bdrom/hdmvmod/navcmd.h"
#include "core/bdrom/movieobjdb/movieobjdb.h"

namespace {

struct Expected {
    const char* line;  // the cmd line of navcmds.desc
    u32 row;
    u32 op, dst, src;
};

// Opcode words by hand: operand count in bits 31-29, group 28-27 (0 branch,
// 1 compare, 2 set), sub-group 26-24, immediate flags 23 (destination) and
// 22 (source), then the branch (19-16), compare (11-8) or set (4-0) option.
const std::vector<std::vector<Expected>> kObjects = {
    // 0: branch.
    {
        {"Nop", NAVCMD_TYPE_NOP, 0x00000000, 0, 0},
        {"GoTo 3", NAVCMD_TYPE_GOTO, 0x20810000, 3, 0},
        {"GoTo r2", NAVCMD_TYPE_GOTO, 0x20010000, 2, 0},
        {"Break", NAVCMD_TYPE_BREAK, 0x00020000, 0, 0},
        {"JumpObject 1", NAVCMD_TYPE_JUMP_OBJECT, 0x21800000, 1, 0},
        {"JumpObject r7", NAVCMD_TYPE_JUMP_OBJECT, 0x21000000, 7, 0},
        {"JumpTitle 2", NAVCMD_TYPE_JUMP_TITLE, 0x21810000, 2, 0},
        {"CallObject psr4", NAVCMD_TYPE_CALL_OBJECT, 0x21020000, 0x80000004, 0},
        {"CallTitle 1", NAVCMD_TYPE_CALL_TITLE, 0x21830000, 1, 0},
        {"Resume", NAVCMD_TYPE_RESUME, 0x01040000, 0, 0},
        {"PlayPL 1", NAVCMD_TYPE_PLAY_PL, 0x22800000, 1, 0},
        {"PlayPL r1", NAVCMD_TYPE_PLAY_PL, 0x22000000, 1, 0},
        {"PlayPLatPI 1 2", NAVCMD_TYPE_PLAY_PL_AT_PI, 0x42C10000, 1, 2},
        {"PlayPLatMK r1 psr5", NAVCMD_TYPE_PLAY_PL_AT_MK, 0x42020000, 1, 0x80000005},
        {"TerminatePL", NAVCMD_TYPE_TERMINATE_PL, 0x02030000, 0, 0},
        {"LinkPI 2", NAVCMD_TYPE_LINK_PI, 0x22840000, 2, 0},
        {"LinkMK r3", NAVCMD_TYPE_LINK_MK, 0x22050000, 3, 0},
    },
    // 1: compare; an immediate operand keeps all 32 bits.
    {
        {"BC r0 0x80", NAVCMD_TYPE_BC, 0x48400100, 0, 0x80},
        {"EQ r1 70000", NAVCMD_TYPE_EQ, 0x48400200, 1, 70000},
        {"NE psr3 r4", NAVCMD_TYPE_NE, 0x48000300, 0x80000003, 4},
        {"GE r5 psr6", NAVCMD_TYPE_GE, 0x48000400, 5, 0x80000006},
        {"GT 7 r8", NAVCMD_TYPE_GT, 0x48800500, 7, 8},
        {"LE r4095 0", NAVCMD_TYPE_LE, 0x48400600, 0xFFF, 0},
        {"LT r9 0xFFFFFFFF", NAVCMD_TYPE_LT, 0x48400700, 9, 0xFFFFFFFF},
    },
    // 2: set.
    {
        {"Move r0 1", NAVCMD_TYPE_MOVE, 0x50400001, 0, 1},
        {"Move r1 psr2", NAVCMD_TYPE_MOVE, 0x50000001, 1, 0x80000002},
        {"Swap r2 r3", NAVCMD_TYPE_SWAP, 0x50000002, 2, 3},
        {"Add r4 r5", NAVCMD_TYPE_ADD, 0x50000003, 4, 5},
        {"Sub r6 7", NAVCMD_TYPE_SUB, 0x50400004, 6, 7},
        {"Mul r8 65536", NAVCMD_TYPE_MUL, 0x50400005, 8, 0x10000},
        {"Div r9 0", NAVCMD_TYPE_DIV, 0x50400006, 9, 0},
        {"Mod r10 r11", NAVCMD_TYPE_MOD, 0x50000007, 10, 11},
        {"Rnd r12 6", NAVCMD_TYPE_RND, 0x50400008, 12, 6},
        {"And r13 0xFF00", NAVCMD_TYPE_AND, 0x50400009, 13, 0xFF00},
        {"Or r14 psr15", NAVCMD_TYPE_OR, 0x5000000A, 14, 0x8000000F},
        {"Xor r16 r17", NAVCMD_TYPE_XOR, 0x5000000B, 16, 17},
        {"BitSet r18 31", NAVCMD_TYPE_BIT_SET, 0x5040000C, 18, 31},
        {"BitClr r19 r20", NAVCMD_TYPE_BIT_CLEAR, 0x5000000D, 19, 20},
        {"ShiftLeft r21 33", NAVCMD_TYPE_SHIFT_LEFT, 0x5040000E, 21, 33},
        {"ShiftRight r22 1", NAVCMD_TYPE_SHIFT_RIGHT, 0x5040000F, 22, 1},
    },
    // 3: set-system (sub-group 1), immediate. SetStream destination: audio
    // flag 31, number 23-16, PG flag 15, display 14, PG number 11-0; source:
    // IG flag 31, number 23-16, angle flag 15, number 7-0.
    {
        {"SetStream audio=2 pg=5 disp ig=3 angle=4", NAVCMD_TYPE_SET_STREAM, 0x51C00001, 0x8002C005, 0x80038004},
        {"SetStream disp", NAVCMD_TYPE_SET_STREAM, 0x51C00001, 0x00004000, 0},
        {"SetStream", NAVCMD_TYPE_SET_STREAM, 0x51C00001, 0, 0},
        // Destination: video flag 31, shown 30, PiP metadata flag 23 and
        // value 19-16, number 7-0; source: audio flag 31, enabled 30, number
        // 23-16, PiP PG flag 15, display 14, valid 13, number 11-0.
        {"SetSecondaryStream video=1 video-disp pipmeta=on audio=2 audio-on pip-pg=3 disp pip-pg-valid",
         NAVCMD_TYPE_SET_SECONDARY_STREAM, 0x51C00006, 0xC0800001, 0xC002E003},
        {"SetSecondaryStream pipmeta=off", NAVCMD_TYPE_SET_SECONDARY_STREAM, 0x51C00006, 0x00810000, 0},
        // Button flag 31, id 15-0; page flag 31, out-effect off 30, id 7-0.
        {"SetButtonPage button=65535 page=255 out-effect-off", NAVCMD_TYPE_SET_BUTTON_PAGE, 0x51C00003,
         0x8000FFFF, 0xC00000FF},
        {"SetButtonPage page=1", NAVCMD_TYPE_SET_BUTTON_PAGE, 0x51C00003, 0, 0x80000001},
        // SetStream's fields and the alignment in 13-12.
        {"SetStreamSS audio=255 pg=4095 align=3 angle=255", NAVCMD_TYPE_SET_STREAM_SS, 0x51C0000B, 0x80FFBFFF,
         0x000080FF},
        {"SetNVTimer 5 60", NAVCMD_TYPE_SET_NV_TIMER, 0x51C00002, 5, 60},
        {"EnableButton 3", NAVCMD_TYPE_ENABLE_BUTTON, 0x31800004, 3, 0},
        {"DisableButton 65535", NAVCMD_TYPE_DISABLE_BUTTON, 0x31800005, 0xFFFF, 0},
        {"SetOutputMode 0xFFFFFFFF", NAVCMD_TYPE_SET_OUTPUT_MODE, 0x3180000A, 0xFFFFFFFF, 0},
        {"PopupMenuOff", NAVCMD_TYPE_POPUP_MENU_OFF, 0x11000007, 0, 0},
        {"StillOn", NAVCMD_TYPE_STILL_ON, 0x11000008, 0, 0},
        {"StillOff", NAVCMD_TYPE_STILL_OFF, 0x11000009, 0, 0},
    },
    // 4: set-system, register forms: the register number in the field's
    // register bits (27-16 or 11-0), the word's immediate flag clear.
    {
        {"SetStream audio=r1 pg=r4095 ig=r2 angle=r3", NAVCMD_TYPE_SET_STREAM, 0x51000001, 0x80018FFF,
         0x80028003},
        {"SetSecondaryStream video=r4 audio=r5 pip-pg=r6 audio-on", NAVCMD_TYPE_SET_SECONDARY_STREAM, 0x51000006,
         0x80000004, 0xC0058006},
        {"SetButtonPage button=r7 page=r8", NAVCMD_TYPE_SET_BUTTON_PAGE, 0x51000003, 0x80000007, 0x80000008},
        // A register destination beside an immediate source.
        {"SetStreamSS pg=r9 disp ig=10", NAVCMD_TYPE_SET_STREAM_SS, 0x5140000B, 0x0000C009, 0x800A0000},
        {"SetNVTimer r11 r12", NAVCMD_TYPE_SET_NV_TIMER, 0x51000002, 11, 12},
        {"SetNVTimer r13 14", NAVCMD_TYPE_SET_NV_TIMER, 0x51400002, 13, 14},
        {"EnableButton r15", NAVCMD_TYPE_ENABLE_BUTTON, 0x31000004, 15, 0},
        {"DisableButton r16", NAVCMD_TYPE_DISABLE_BUTTON, 0x31000005, 16, 0},
        {"SetOutputMode r17", NAVCMD_TYPE_SET_OUTPUT_MODE, 0x3100000A, 17, 0},
    },
    // 5: raw words pass through unchanged, also one that has no row.
    {
        {"0x51C00003 0x80000002 0x00000000", NAVCMD_TYPE_SET_BUTTON_PAGE, 0x51C00003, 0x80000002, 0},
        {"0x18000000 0x00000000 0x00000000", NAVCMD_TYPE_INVALID, 0x18000000, 0, 0},
    },
};

std::vector<u8> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class NavcmdsDisc : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MvObjCreate(), 0);
        created_ = true;
        const std::string path = std::string(METANAV_FIXTURES_DIR) + "/bdmv/navcmds/BDMV/MovieObject.bdmv";
        file_ = ReadFile(path);
        ASSERT_FALSE(file_.empty()) << path << " is missing: build the 'fixtures' target";
        ASSERT_EQ(MvObjLoadFromBytes(std::span<const u8>(file_), std::nullopt), 0);
    }
    void TearDown() override {
        if (created_) {
            EXPECT_EQ(MvObjDelete(), 0);
        }
    }
    std::vector<u8> file_;
    bool created_ = false;
};

TEST_F(NavcmdsDisc, EveryAssembledCommandDecodesToItsRowAndWords) {
    ASSERT_EQ(*MvObjGetNumberOfMvObjs(), kObjects.size());
    for (u32 id = 0; id < kObjects.size(); ++id) {
        const std::vector<Expected>& want = kObjects[id];
        ASSERT_EQ(*MvObjGetNumberOfNavCmds(id), want.size()) << "movie object " << id;
        const tagMVOBJ_NAV_COMMAND* cmds = MvObjGetNavCmds(id);
        ASSERT_NE(cmds, nullptr) << "movie object " << id;
        for (size_t i = 0; i < want.size(); ++i) {
            const Expected& e = want[i];
            const tagMVOBJ_NAV_COMMAND& c = cmds[i];
            SCOPED_TRACE(testing::Message() << "object " << id << " command " << i << ": " << e.line);
            EXPECT_EQ(NavCmdGetCommandType(&c), e.row);
            EXPECT_EQ(c.opcode, e.op) << std::hex << c.opcode;
            EXPECT_EQ(c.destination, e.dst) << std::hex << c.destination;
            EXPECT_EQ(c.source, e.src) << std::hex << c.source;
        }
    }
}

}  // namespace
