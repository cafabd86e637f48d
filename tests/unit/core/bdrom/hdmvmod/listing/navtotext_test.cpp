// The command listing: the line each kind of command prints on standard
// output, the diagnostic lines printed before it, the operand-count errors
// that print only their own line, and the bounded line buffer.
#include "core/bdrom/hdmvmod/navtotext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/bdrom/hdmvmod/navtotext_line.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "recorders/log_capture.h"
#include "rigs/playctrl_handle_fixture.h"

namespace {

// An opcode word from its fields, written out by hand.
struct Op {
    // A field left out is zero, so an Op without a group is a branch command. Designated
    // initializers must follow this declaration order, which is why the rows below give the
    // immediate flags last.
    u32 count = 0, group = 0, sub = 0, branch = 0, compare = 0, set = 0;
    bool dstImm = false, srcImm = false;
    // The fields are shifted without a mask: count goes to bits 31-29, group to 28-27, sub to
    // 26-24, the immediate flags to 23 and 22, and branch, compare and set start at bits 16, 8 and
    // 0. Count 2, group 1, compare 2 and srcImm give 0x40000000 | 0x08000000 | 0x00400000 | 0x200
    // = 0x48400200. A value too wide for its field runs into the one above: set = 256 would read
    // as compare = 1.
    u32 Word() const {
        return count << 29 | group << 27 | sub << 24 | (dstImm ? 1u : 0) << 23 | (srcImm ? 1u : 0) << 22 |
               branch << 16 | compare << 8 | set;
    }
};

// In a register operand this bit selects a PSR instead of a GPR: kPsr | 4 is listed as PSR Reg 4,
// a plain 4 as GPR Reg 4. In the stream and button page operands the same bit is a flag.
constexpr u32 kPsr = 0x80000000u;

struct Listed {
    int result;
    std::string out;  // standard output
    std::string log;  // the engine's log lines, kept off standard output
};

// Passes on the address of its own copy, so a caller can write the three words in braces; a null
// command cannot go through here, and the test for it does its own capture. The log capture is
// made before the call and read while it still exists.
Listed List(tagMVOBJ_NAV_COMMAND cmd) {
    LogCapture log;
    testing::internal::CaptureStdout();
    const int result = NavToText(&cmd);
    std::string out = testing::internal::GetCapturedStdout();
    return {result, out, log.text()};
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& fragment) {
    size_t n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}

// out is the whole of standard output for the row, diagnostic lines included, and is compared
// exactly, down to the space before the newline.
struct Case {
    const char* what;
    Op op;
    u32 dst, src;
    int result;
    const char* out;
};

// handle_ is a member, so it is built before SetUp stores the register values and destroyed only
// after the test body has run.
class NavToTextTest : public testing::Test {
protected:
    void SetUp() override {
        // Each value differs from its register's number, so a line that printed one for the other
        // would not match: GPR 2 holds 5 and is listed as 2 (5). GPR 5 must come out as
        // 4294967295, not -1. The first entry spells out std::pair because the list's element type
        // is deduced from it; bare braces alone give nothing to deduce.
        for (auto [n, v] :
             {std::pair{2u, 5u}, {3u, 7u}, {5u, 0xFFFFFFFFu}, {10u, 1u}, {11u, 2u}, {12u, 9u}, {30u, 4u}})
            ASSERT_EQ(PbcRegSetGPR(n, v), 0);
        ASSERT_EQ(PbcRegSetPSR(4, 3), 0);
    }
    PlayCtrlHandle handle_;
};

// The result is -1 only where a bad operand count stops the listing; other rows return 0, even
// after a diagnostic line. As an example of a packed operand, the immediate set-stream row's
// destination is 0x8002C003: bit 31 is the audio flag, bits 23-16 give audio stream 2, bits 15 and
// 14 are the PG_textST and disp_s flags, and the low bits give PG stream 3. In the immediate
// button page row, 0x102 is listed as page 2, so bit 8 is not part of the page ID.
const Case kCases[] = {
    // Branch group.
    {"nop", {.group = 0}, 0, 0, 0, "BRANCH NOP \n"},
    {"goto prints the word, unsigned",
     {.count = 1, .branch = 1},
     0xFFFFFFFF,
     0,
     0,
     "BRANCH GoTo Cmd ID 4294967295 \n"},
    {"goto of a register prints the operand word",
     {.count = 1, .branch = 1},
     3,
     0,
     0,
     "BRANCH GoTo Cmd ID 3 \n"},
    {"break", {.branch = 2}, 0, 0, 0, "BRANCH Break \n"},
    {"goto option 3", {.branch = 3}, 0, 0, 0, "BRANCH (Invalid Goto Subgroup) \n"},
    {"jump object", {.count = 1, .sub = 1, .dstImm = true}, 2, 0, 0, "BRANCH Jump Obj 2 \n"},
    {"jump title", {.count = 1, .sub = 1, .branch = 1}, 3, 0, 0, "BRANCH Jump Title 3 \n"},
    {"call object", {.count = 1, .sub = 1, .branch = 2}, 7, 0, 0, "BRANCH Call Obj 7 \n"},
    {"call title", {.count = 1, .sub = 1, .branch = 3}, 1, 0, 0, "BRANCH Call Title 1 \n"},
    {"resume", {.sub = 1, .branch = 4}, 0, 0, 0, "BRANCH Resume \n"},
    {"jump option 5",
     {.sub = 1, .branch = 5},
     0,
     0,
     0,
     "invalid BranchOption\nBRANCH invalid BranchOption \n"},
    {"play playlist",
     {.count = 1, .sub = 2, .dstImm = true},
     5,
     0,
     0,
     "BRANCH Play Play Playlist 00005.mpls \n"},
    {"play playlist with two operands",
     {.count = 2, .sub = 2},
     5,
     1,
     -1,
     "error bad opcount in branch play playlist cmd\n"},
    {"play at play item",
     {.count = 2, .sub = 2, .branch = 1},
     123456,
     2,
     0,
     "BRANCH Play Play Playlist 123456.mpls at Playitem 2 \n"},
    {"play at play item, one operand",
     {.count = 1, .sub = 2, .branch = 1},
     1,
     2,
     -1,
     "error bad opcount in branch play playlist at playitem\n"},
    {"play at mark",
     {.count = 2, .sub = 2, .branch = 2},
     8,
     3,
     0,
     "BRANCH Play Play Playlist 00008.mpls at Playmark 3 \n"},
    {"play at mark, three operands",
     {.count = 3, .sub = 2, .branch = 2},
     8,
     3,
     -1,
     "error bad opcount in branch play playlist at playmark\n"},
    {"terminate playlist", {.sub = 2, .branch = 3}, 0, 0, 0, "BRANCH Play Terminate Playlist \n"},
    {"link play item", {.count = 1, .sub = 2, .branch = 4}, 4, 0, 0, "BRANCH Play Link Playitem 4 \n"},
    {"link play item, no operand",
     {.sub = 2, .branch = 4},
     4,
     0,
     -1,
     "error bad opcount in branch link PI\n"},
    {"link mark", {.count = 1, .sub = 2, .branch = 5}, 6, 0, 0, "BRANCH Play Link Mark 6 \n"},
    {"link mark, two operands",
     {.count = 2, .sub = 2, .branch = 5},
     6,
     0,
     -1,
     "error bad opcount in branch link Mark\n"},
    {"play option 6", {.sub = 2, .branch = 6}, 0, 0, 0, "BRANCH Play \n"},
    {"branch sub-group 3", {.sub = 3}, 0, 0, 0, "invalid subgroup of branch\nBRANCH (invalid subgroup) \n"},
    // Compare group.
    {"equal of a register and an immediate",
     {.count = 2, .group = 1, .compare = 2, .srcImm = true},
     3,
     7,
     0,
     "COMPARE GPR Reg 3 (7) == Immediate Value 0x7 \n"},
    {"bit test of a PSR and a GPR, sub-group ignored",
     {.count = 2, .group = 1, .sub = 5, .compare = 1},
     kPsr | 4,
     0x1005,
     0,
     "COMPARE PSR Reg 4 (3) Bitwise Compare GPR Reg 5 (4294967295) \n"},
    {"not equal",
     {.count = 2, .group = 1, .compare = 3, .dstImm = true, .srcImm = true},
     0xABCDEF01,
     0,
     0,
     "COMPARE Immediate Value 0xabcdef01 != Immediate Value 0x0 \n"},
    {"greater or equal",
     {.count = 2, .group = 1, .compare = 4, .srcImm = true},
     2,
     1,
     0,
     "COMPARE GPR Reg 2 (5) >= Immediate Value 0x1 \n"},
    {"greater",
     {.count = 2, .group = 1, .compare = 5, .srcImm = true},
     2,
     1,
     0,
     "COMPARE GPR Reg 2 (5) > Immediate Value 0x1 \n"},
    {"less or equal",
     {.count = 2, .group = 1, .compare = 6, .srcImm = true},
     2,
     1,
     0,
     "COMPARE GPR Reg 2 (5) <= Immediate Value 0x1 \n"},
    {"less",
     {.count = 2, .group = 1, .compare = 7, .srcImm = true},
     2,
     1,
     0,
     "COMPARE GPR Reg 2 (5) < Immediate Value 0x1 \n"},
    {"compare option 0",
     {.count = 2, .group = 1},
     2,
     1,
     0,
     "invalid compare option\nCOMPARE Invalid Compare Option \n"},
    {"compare option 8",
     {.count = 2, .group = 1, .compare = 8},
     2,
     1,
     0,
     "invalid compare option\nCOMPARE Invalid Compare Option \n"},
    {"compare of one operand",
     {.count = 1, .group = 1, .compare = 2},
     2,
     1,
     -1,
     "error on compare, not two operands\n"},
    // Set group.
    {"add of a register and an immediate",
     {.count = 2, .group = 2, .set = 3, .srcImm = true},
     2,
     16,
     0,
     "SET Add Dest GPR Reg: 2 (5) Immediate Value 0x10 \n"},
    {"move from a PSR",
     {.count = 2, .group = 2, .set = 1},
     30,
     kPsr | 4,
     0,
     "SET Move Dest GPR Reg: 30 (4) Src PSR Reg: 4 (3) \n"},
    {"random of one operand shows the destination only",
     {.count = 1, .group = 2, .set = 8},
     kPsr | 4,
     12,
     0,
     "SET Random Number Dest PSR Reg: 4 (3) \n"},
    {"swap of no operands", {.group = 2, .set = 2}, 2, 3, 0, "SET Swap \n"},
    {"three operands show none", {.count = 3, .group = 2, .set = 15}, 2, 3, 0, "SET Shift Right \n"},
    {"set option 0",
     {.count = 2, .group = 2, .dstImm = true, .srcImm = true},
     1,
     2,
     0,
     "invalid set command option 0\nSET Invalid Set Command Option Immediate Value 0x1 Immediate Value 0x2 "
     "\n"},
    {"set option 16",
     {.group = 2, .set = 16},
     0,
     0,
     0,
     "invalid set command option 16\nSET Invalid Set Command Option \n"},
    {"set sub-group 3", {.group = 2, .sub = 3, .set = 1}, 0, 0, 0, "invalid Set Subgroup SET \n"},
    // Set-system sub-group.
    {"set stream, immediate fields",
     {.count = 2, .group = 2, .sub = 1, .set = 1, .dstImm = true, .srcImm = true},
     0x80000000 | 2 << 16 | 0x8000 | 0x4000 | 3,
     0x80000000 | 0x8000 | 1,
     0,
     "SET Stream Audio_flag, PG_textST, disp_s_flag, Primary Audio Stm 2, PG TextST Stream Num 3, IG_flag, "
     "angle_flag, Angle Number 1 \n"},
    {"set stream, register fields, one operand",
     {.count = 1, .group = 2, .sub = 1, .set = 1},
     10 << 16 | 11,
     0x30,
     0,
     "invalid number of operands for Set Stream\nSET Stream no Audio_flag no PG_textST, no disp_s_flag, "
     "GPR Num Pri Aud Stm 10 (Curval=1), GPR Num PGTextST Stm 11 (Curval=2), no IG_flag no angle_flag GPR "
     "Number 48 \n"},
    {"NV timer, immediate",
     {.count = 2, .group = 2, .sub = 1, .set = 2, .dstImm = true, .srcImm = true},
     0x10004,
     0x1003C,
     0,
     "SET NV Timer MObj ID 4, Timer Value 60 \n"},
    {"NV timer, registers, one operand",
     {.count = 1, .group = 2, .sub = 1, .set = 2},
     10,
     11,
     0,
     "set NV Timer error, needs two operands\nSET NV Timer GPR Num 10, GPR Num Timer Value 11 \n"},
    {"button page, immediate",
     {.count = 2, .group = 2, .sub = 1, .set = 3, .dstImm = true, .srcImm = true},
     0x80000000 | 17,
     0x40000000 | 0x102,
     0,
     "SET ButtonPage Btn_flag, Selected Button ID: 17 no Page_flag, Eff_off, PageID: 2 \n"},
    {"button page, registers",
     {.count = 2, .group = 2, .sub = 1, .set = 3},
     10,
     0x80000000 | 12,
     0,
     "SET ButtonPage no Btn_flag, GPR # Selected BTN ID 10, Page_flag, no Eff_off, GPR for Page ID: 12 (9) "
     "\n"},
    {"enable button, immediate",
     {.count = 1, .group = 2, .sub = 1, .set = 4, .dstImm = true},
     0x20005,
     0,
     0,
     "SET Enable Button ButtonID 5 \n"},
    {"enable button, register",
     {.count = 1, .group = 2, .sub = 1, .set = 4},
     0xA0B,
     0,
     0,
     "SET Enable Button GPR #:10 GPR # BTN ID 11, \n"},
    {"disable button, immediate",
     {.count = 1, .group = 2, .sub = 1, .set = 5, .dstImm = true},
     7,
     0,
     0,
     "SET Disable Button ButtonID 7 \n"},
    {"disable button, register",
     {.count = 1, .group = 2, .sub = 1, .set = 5},
     12,
     0,
     0,
     "SET Disable Button GPR # BTN ID 12 (9), \n"},
    {"secondary stream shows its name only",
     {.count = 2, .group = 2, .sub = 1, .set = 6},
     1,
     2,
     0,
     "SET Set Secondary Stream \n"},
    {"popup menu off", {.group = 2, .sub = 1, .set = 7}, 0, 0, 0, "SET Popup Menu Off \n"},
    {"still on", {.group = 2, .sub = 1, .set = 8}, 0, 0, 0, "SET Still On \n"},
    {"still off", {.group = 2, .sub = 1, .set = 9}, 0, 0, 0, "SET Still Off \n"},
    {"set-system option 10",
     {.count = 2, .group = 2, .sub = 1, .set = 10},
     1,
     2,
     0,
     "SET Reserved Cmd 10 \n"},
    {"set-system option 11", {.group = 2, .sub = 1, .set = 11}, 0, 0, 0, "SET Reserved Cmd 11 \n"},
    {"set-system option 12",
     {.group = 2, .sub = 1, .set = 12},
     0,
     0,
     0,
     "Invalid set system group\nSET Invalid Set System Group \n"},
    {"set-system option 0",
     {.group = 2, .sub = 1},
     0,
     0,
     0,
     "Invalid set system group\nSET Invalid Set System Group \n"},
    // Group 3, whatever else the word holds.
    {"group 3", {.count = 2, .group = 3, .sub = 1, .set = 1}, 0, 0, 0, "invalid command group given \n"},
};

// EXPECT lets the loop go on after a wrong row, and the trace names that row. All rows share
// registers that are set up once, which works because listing leaves them as they were;
// ListingChangesNoRegister checks that.
TEST_F(NavToTextTest, EachKindOfCommandPrintsItsLine) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const Listed listed = List({c.op.Word(), c.dst, c.src});
        EXPECT_EQ(listed.result, c.result);
        EXPECT_EQ(listed.out, c.out);
    }
}

TEST_F(NavToTextTest, EachSetOptionHasItsMnemonic) {
    const char* const kMnemonics[] = {"Move",          "Swap",       "Add",         "Sub",
                                      "Multiply",      "Divide",     "Modulo",      "Random Number",
                                      "Bitwise And",   "Bitwise OR", "Bitwise XOR", "Bitwise Set",
                                      "Bitwise Clear", "Shift Left", "Shift Right"};
    for (u32 option = 1; option <= 15; ++option) {
        SCOPED_TRACE(option);
        const Op op{.group = 2, .set = option};
        // With count 0 no operand is listed, so the line is the mnemonic alone. Options start at 1
        // and the array at 0: option 15 takes entry 14, Shift Right. Options 0 and 16, just
        // outside the range, are invalid rows of kCases.
        EXPECT_EQ(List({op.Word(), 0, 0}).out, std::string("SET ") + kMnemonics[option - 1] + " \n");
    }
}

// A failed read does not fail the listing: the result stays 0 and the value is shown as 0. GPR 3
// on the other side still shows its 7, so the single log line belongs to the PSR.
TEST_F(NavToTextTest, FailedRegisterReadIsLoggedAndShowsZero) {
    // PSR 200 names no register: the read fails in the register file.
    const Op eq{.count = 2, .group = 1, .compare = 2};
    const Listed listed = List({eq.Word(), kPsr | 200, 3});
    EXPECT_EQ(listed.result, 0);
    EXPECT_EQ(listed.out, "COMPARE PSR Reg 200 (0) == GPR Reg 3 (7) \n");
    EXPECT_EQ(Count(listed.log, "NavCmdGetRegisterValue: failed to get PSR value!"), 1u);
}

// Set commands that were carried out instead of only listed would show here: adding 16 to GPR 2
// would turn its 5 into 21, and moving PSR 4 into GPR 30 would turn its 4 into 3.
TEST_F(NavToTextTest, ListingChangesNoRegister) {
    u32 before[kPbcGprCount];
    ASSERT_EQ(PbcRegCopyGPR(before, sizeof before), 0);
    for (const Case& c : kCases) (void)List({c.op.Word(), c.dst, c.src});
    u32 after[kPbcGprCount];
    ASSERT_EQ(PbcRegCopyGPR(after, sizeof after), 0);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
}

TEST(NavToTextWithoutEngine, RegisterReadsFailAndTheLineIsPrinted) {
    // No playback-control handle: every register read fails, as before the
    // engine is created.
    const Op add{.count = 2, .group = 2, .set = 3};
    // Neither immediate flag is set, so both operands are GPRs and two reads fail, each with its
    // own log line. With the fixture's registers the same command would show 5 and 4294967295.
    const Listed listed = List({add.Word(), 2, 5});
    EXPECT_EQ(listed.result, 0);
    EXPECT_EQ(listed.out, "SET Add Dest GPR Reg: 2 (0) Src GPR Reg: 5 (0) \n");
    EXPECT_EQ(Count(listed.log, "NavCmdGetRegisterValue: failed to get GPR value!"), 2u);
}

// The result is the same -1 as for a bad operand count, but that error goes to standard output,
// while this one goes to the log.
TEST(NavToTextWithoutEngine, NullCommandPrintsNothing) {
    LogCapture log;
    testing::internal::CaptureStdout();
    EXPECT_EQ(NavToText(nullptr), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(log.contains("NavToText: NULL pointer!"));
}

// Five pieces of 120 characters make 600, which must at least fill the kLineBytes - 1 characters
// of text for the expectations to hold; a kLineBytes above 601 would need more pieces.
TEST(NavToTextLine, OverLongLineIsCutAtTheBufferEnd) {
    struct Guarded {
        // guard lies directly behind the line in memory, so a write running past the end of the
        // Line would change its bytes.
        navtotext::Line line;
        char guard[16];
    } g;
    std::memset(g.guard, 'G', sizeof g.guard);
    const std::string piece(120, 'x');
    for (int i = 0; i < 5; ++i) g.line.Add("%s", piece.c_str());
    g.line.Add("%s", "more");
    // The piece that reaches the end is cut, not dropped: the text fills the buffer up to the one
    // byte kept for the terminating zero, and "more", added after that, leaves no trace.
    EXPECT_EQ(g.line.Length(), navtotext::kLineBytes - 1);
    EXPECT_EQ(std::string(g.line.Text()), std::string(navtotext::kLineBytes - 1, 'x'));
    EXPECT_EQ(std::string(g.guard, sizeof g.guard), std::string(sizeof g.guard, 'G'));
}

// Add appends to what is already there, and Length leaves out the terminating zero, as strlen
// does.
TEST(NavToTextLine, PiecesThatFitAreKeptWhole) {
    navtotext::Line line;
    line.Add("SET ");
    line.Add("Dest GPR Reg: %u (%u) ", 4095u, 4294967295u);
    EXPECT_EQ(std::string(line.Text()), "SET Dest GPR Reg: 4095 (4294967295) ");
    EXPECT_EQ(line.Length(), std::strlen(line.Text()));
}

}  // namespace
