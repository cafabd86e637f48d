// One table of commands against the registers, the result and the target
// they leave, on a loaded PGC of five programs (no disc reads).
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dvd_cmd_state.h"
#include "recorders/log_capture.h"

namespace dvdcmd_test {
namespace {

using Regs = std::vector<std::pair<u32, u16>>;

// One case of the table, filled by position, so a new field belongs at the end or every row
// shifts. Rows may stop early, and the fields they leave out take the defaults given here. A row
// that needs a late field such as mode has to spell out those before it, which is why some rows
// pass nullptr and DOMAIN_TITLE explicitly.
struct Row {
    const char* name;
    // The top three bits of the first byte give the command type: 0x71 >> 5 is 3 and 0xD1 >> 5 is
    // 6. In the set rows bit 0x10 of that byte picks an immediate operand over a register, and the
    // low four bits pick the operation, so 0x7C is operation 12 with an immediate.
    Command cmd;
    // Pairs of register number and value. A register that a row doesn't list keeps whatever the
    // reset left in it.
    Regs gprm_in;
    Regs sprm_in;
    // Compared exactly with what dvd_cmd returns. Rows that just fall through to the next command
    // expect 0, while a taken goto carries its line in the low byte: a last byte of 0x04 gives
    // 0x604.
    u16 result;
    Regs gprm_out;  // registers that must hold these values afterwards
    // Listing a register here with the value it had in sprm_in is how a row proves that the
    // command left it alone. Registers that aren't listed go unchecked. SPRM 8 holds the button
    // number times 1024, so button 3 reads as 3072.
    Regs sprm_out;
    // An empty optional means the target isn't checked, which differs from expecting 0. A row that
    // must prove the position didn't move therefore states the starting values 2 and 3.
    std::optional<u8> pgn = {};
    std::optional<u16> cell = {};
    // Null skips the check; it doesn't demand a silent log.
    const char* log = nullptr;  // a fragment the log must hold
    u16 domain = DOMAIN_TITLE;
    // Goes into playback_mode before the command runs. The random play rows use 1, which turns a
    // program link that would otherwise succeed into NAV_RESULT_ERROR with the position unchanged.
    u16 mode = 0;  // playback mode of the PGC
    u32 context = kCmdPre;
};

// Every row starts at program 2, cell 3.
const Row kRows[] = {
    // ---- set (type 3) ----
    {"mov immediate into a counter",
     {0x71, 0x00, 0x00, 0x0F, 0x00, 0x0A, 0x00, 0x00},
     {},
     {},
     0,
     {{15, 10}},
     {}},
    {"add register",
     {0x63, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00},
     {{1, 5}, {2, 7}},
     {},
     0,
     {{1, 12}, {2, 7}},
     {}},
    {"sub wraps", {0x74, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00}, {{1, 1}}, {}, 0, {{1, 0xFFFF}}, {}},
    {"mul keeps the low 16 bits",
     {0x75, 0x00, 0x00, 0x01, 0x00, 0x20, 0x00, 0x00},
     {{1, 0x1001}},
     {},
     0,
     {{1, 0x0020}},
     {}},
    {"div", {0x76, 0x00, 0x00, 0x01, 0x00, 0x03, 0x00, 0x00}, {{1, 10}}, {}, 0, {{1, 3}}, {}},
    {"div by a zero register",
     {0x66, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00},
     {{1, 10}},
     {},
     0,
     {{1, 10}},
     {},
     {},
     {},
     "set_cmd: OP_DIV bad arguments numerator 10 denominator 0"},
    {"mod", {0x77, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00, 0x00}, {{1, 10}}, {}, 0, {{1, 2}}, {}},
    {"mod by zero",
     {0x77, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
     {{1, 10}},
     {},
     0,
     {{1, 10}},
     {},
     {},
     {},
     "set_cmd: OP_MOD bad arguments numerator 10 denominator 0"},
    {"rnd with range 0",
     {0x78, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
     {{1, 77}},
     {},
     0,
     {{1, 77}},
     {},
     {},
     {},
     "set_cmd: OP_RND bad arguments numerator 77 denominator 0"},
    {"rnd with range 1", {0x78, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00}, {{1, 77}}, {}, 0, {{1, 1}}, {}},
    {"and", {0x79, 0x00, 0x00, 0x01, 0x00, 0x0C, 0x00, 0x00}, {{1, 0x0A}}, {}, 0, {{1, 0x08}}, {}},
    {"or", {0x7A, 0x00, 0x00, 0x01, 0x00, 0x0C, 0x00, 0x00}, {{1, 0x0A}}, {}, 0, {{1, 0x0E}}, {}},
    {"xor", {0x7B, 0x00, 0x00, 0x01, 0x00, 0x0C, 0x00, 0x00}, {{1, 0x0A}}, {}, 0, {{1, 0x06}}, {}},
    {"set operation 12 clears",
     {0x7C, 0x00, 0x00, 0x01, 0x00, 0x0C, 0x00, 0x00},
     {{1, 0x0A}},
     {},
     0,
     {{1, 0}},
     {},
     {},
     {},
     "UNKNOWN set_opt=12"},
    {"swap registers",
     {0x62, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00},
     {{1, 3}, {2, 9}},
     {},
     0,
     {{1, 9}, {2, 3}},
     {}},
    {"swap with an immediate",
     {0x72, 0x00, 0x00, 0x01, 0x00, 0x05, 0x00, 0x00},
     {{1, 3}, {5, 8}},
     {},
     0,
     {{1, 5}, {5, 3}},
     {}},
    {"swap with an immediate above 15",
     {0x72, 0x00, 0x00, 0x01, 0x00, 0x25, 0x00, 0x00},
     {{1, 3}, {5, 8}},
     {},
     0,
     {{1, 0x25}, {5, 8}},
     {}},
    {"swap with an SPRM writes no GPRM",
     {0x62, 0x00, 0x00, 0x01, 0x00, 0x84, 0x00, 0x00},
     {{1, 3}, {4, 8}},
     {{4, 2}},
     0,
     {{1, 2}, {4, 8}},
     {{4, 2}}},
    {"GPRM 20 reads as 0",
     {0x61, 0x00, 0x00, 0x01, 0x00, 0x14, 0x00, 0x00},
     {{1, 3}, {4, 8}},
     {},
     0,
     {{1, 0}},
     {}},
    {"SPRM 30 reads as 0", {0x61, 0x00, 0x00, 0x01, 0x00, 0x9E, 0x00, 0x00}, {{1, 3}}, {}, 0, {{1, 0}}, {}},
    {"set then link to a cell",
     {0x71, 0x07, 0x00, 0x01, 0x00, 0x04, 0x00, 0x06},
     {},
     {},
     NAV_RESULT_PLAY_CELL,
     {{1, 4}},
     {},
     4,
     6},
    {"false condition of type 3",
     {0x71, 0xA7, 0x02, 0x01, 0x00, 0x04, 0x00, 0x09},
     {{2, 1}},
     {},
     0,
     {{1, 0}},
     {},
     2,
     3},

    // ---- conditions ----
    {"SPRM 8 compared as a button number",
     {0x00, 0x21, 0x00, 0x03, 0x00, 0x88, 0x00, 0x05},
     {{3, 3}},
     {{8, 3072}},
     0x605,
     {},
     {}},
    {"SPRM 8 against a GPRM of 255 or more",
     {0x00, 0x21, 0x00, 0x03, 0x00, 0x88, 0x00, 0x05},
     {{3, 3072}},
     {{8, 3072}},
     0x605,
     {},
     {}},
    {"SPRM 8 against another button",
     {0x00, 0x21, 0x00, 0x03, 0x00, 0x88, 0x00, 0x05},
     {{3, 4}},
     {{8, 3072}},
     0,
     {},
     {}},
    {"immediate compare (bit test)",
     {0x00, 0x91, 0x00, 0x03, 0x00, 0x04, 0x00, 0x02},
     {{3, 6}},
     {},
     0x602,
     {},
     {}},
    {"GPRM 16 on the left reads as 0",
     {0x00, 0xA1, 0x00, 0x10, 0x00, 0x00, 0x00, 0x02},
     {},
     {},
     0x602,
     {},
     {}},

    // ---- special (type 0) ----
    {"nop", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {}, {}, 0, {}, {}},
    {"goto line 4", {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04}, {}, {}, 0x604, {}, {}},
    {"goto line 0 (the list player ends the list)",
     {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
     {},
     {},
     NAV_RESULT_GOTO,
     {},
     {}},
    {"break", {0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {}, {}, NAV_RESULT_BREAK, {}, {}},
    {"SetTmpPML outside the VMG menu", {0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x05, 0x07}, {}, {}, 0, {}, {}},
    {"unknown special",
     {0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07},
     {},
     {},
     0,
     {},
     {},
     {},
     {},
     "UNKNOW branch=5"},
    {"type 7",
     {0xE0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07},
     {},
     {},
     0,
     {},
     {},
     {},
     {},
     "UNKNOWN cmd_id1=7"},

    // ---- links inside the PGC ----
    {"link to program 9 of 5",
     {0x20, 0x06, 0x00, 0x00, 0x00, 0x00, 0x08, 0x09},
     {},
     {},
     NAV_RESULT_PLAY_FROM_CELL,
     {},
     {{8, 2048}},
     5,
     8},
    {"link to program 0",
     {0x20, 0x06, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00},
     {},
     {},
     NAV_RESULT_ERROR,
     {},
     {{8, 1024}},
     2,
     3,
     "Execution Path ERROR"},
    {"link to a program in random play",
     {0x20, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03},
     {},
     {},
     NAV_RESULT_ERROR,
     {},
     {},
     2,
     3,
     nullptr,
     DOMAIN_TITLE,
     1},
    {"link to cell 4",
     {0x20, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04},
     {},
     {},
     NAV_RESULT_PLAY_CELL,
     {},
     {},
     2,
     4},
    {"link to the last program's cell",
     {0x20, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09},
     {},
     {},
     NAV_RESULT_PLAY_CELL,
     {},
     {},
     5,
     9},
    {"link to cell 0",
     {0x20, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
     {},
     {},
     NAV_RESULT_ERROR,
     {},
     {},
     2,
     3},
    {"link to cell 10 of 9",
     {0x20, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A},
     {},
     {},
     NAV_RESULT_ERROR,
     {},
     {},
     2,
     3},
    {"unknown link",
     {0x20, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01},
     {},
     {},
     NAV_RESULT_ERROR,
     {},
     {},
     {},
     {},
     "UNKNOWN link_opt=2"},
    {"sub-instruction none", {0x20, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {}, {}, 0, {}, {}, 2, 3},
    {"top of cell",
     {0x20, 0x01, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x01},
     {},
     {},
     NAV_RESULT_PLAY_CELL,
     {},
     {{8, 3072}},
     2,
     3},
    {"next cell",
     {0x20, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02},
     {},
     {},
     NAV_RESULT_PLAY_CELL,
     {},
     {},
     2,
     4},
    {"previous cell",
     {0x20, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03},
     {},
     {},
     NAV_RESULT_PLAY_CELL,
     {},
     {},
     2,
     2},
    {"top of program",
     {0x20, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05},
     {},
     {},
     NAV_RESULT_TOP_PG,
     {},
     {},
     2,
     3},
    {"next program",
     {0x20, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06},
     {},
     {},
     NAV_RESULT_PLAY_FROM_CELL,
     {},
     {},
     3,
     5},
    {"next program in random play",
     {0x20, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06},
     {},
     {},
     NAV_RESULT_ERROR,
     {},
     {},
     2,
     3,
     "Execution Path ERROR",
     DOMAIN_TITLE,
     1},
    {"previous program",
     {0x20, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07},
     {},
     {},
     NAV_RESULT_PLAY_FROM_CELL,
     {},
     {},
     1,
     1},
    {"top of PGC",
     {0x20, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09},
     {},
     {},
     NAV_RESULT_NEW_PGC,
     {},
     {},
     1,
     1},
    {"next PGC without one",
     {0x20, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A},
     {},
     {},
     NAV_RESULT_STOP,
     {},
     {},
     2,
     3},
    {"go up without a go-up PGC",
     {0x20, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C},
     {},
     {},
     NAV_RESULT_STOP,
     {},
     {},
     2,
     3},
    {"tail of PGC", {0x20, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D}, {}, {}, NAV_RESULT_POST, {}, {}, 2, 3},
    {"resume with nothing saved",
     {0x20, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10},
     {},
     {},
     NAV_RESULT_STOP,
     {},
     {},
     2,
     3},
    {"sub-instruction 17", {0x20, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11}, {}, {}, 0, {}, {}, 2, 3},
    {"link to PGC 0",
     {0x20, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
     {},
     {},
     NAV_RESULT_ERROR,
     {},
     {},
     2,
     3},
    {"link to chapter 0",
     {0x20, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
     {},
     {},
     NAV_RESULT_ERROR,
     {},
     {},
     2,
     3},

    // ---- jumps without a title set loaded ----
    {"exit", {0x30, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {}, {}, NAV_RESULT_STOP, {}, {}},
    {"jump to title 0",
     {0x30, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
     {},
     {{4, 1}},
     NAV_RESULT_ERROR,
     {},
     {{4, 1}},
     2,
     3,
     "Execution Path ERROR"},
    {"jump to chapter 0 of a VTS title",
     {0x30, 0x05, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00},
     {},
     {{7, 4}},
     NAV_RESULT_ERROR,
     {},
     {{7, 4}},
     2,
     3},
    {"unknown jump",
     {0x30, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
     {},
     {},
     0,
     {},
     {},
     {},
     {},
     "UNKNOWN branch=4"},

    // ---- set system (type 2) ----
    {"streams with no flag set",
     {0x51, 0x00, 0x00, 0x03, 0x04, 0x02, 0x00, 0x00},
     {},
     {{1, 0}, {2, 0}, {3, 1}},
     0,
     {},
     {{1, 0}, {2, 0}, {3, 1}}},
    {"audio and sub-picture from GPRMs",
     {0x41, 0x00, 0x00, 0x82, 0x84, 0x00, 0x00, 0x00},
     {{2, 5}, {4, 0x141}},
     {{1, 0}},
     0,
     {},
     {{1, 5}, {2, 0x41}}},
    {"angle 2 of 2", {0x51, 0x00, 0x00, 0x00, 0x00, 0x82, 0x00, 0x00}, {}, {}, 0, {}, {{3, 2}}},
    {"angle 3 of 2",
     {0x51, 0x00, 0x00, 0x00, 0x00, 0x83, 0x00, 0x00},
     {},
     {},
     0,
     {},
     {{3, 1}},
     {},
     {},
     "angle 3 is not an angle of title 1"},
    {"angle 0", {0x51, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00}, {}, {}, 0, {}, {{3, 1}}},
    {"navigation timer", {0x52, 0x00, 0x00, 0x0A, 0x80, 0x03, 0x00, 0x00}, {}, {}, 0, {}, {{9, 10}, {10, 3}}},
    {"GPRM mode", {0x53, 0x00, 0x00, 0x07, 0x00, 0x81, 0x00, 0x00}, {}, {}, 0, {{1, 7}}, {}},
    {"karaoke mode from a GPRM",
     {0x44, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00},
     {{2, 0xFFFF}},
     {},
     0,
     {},
     {{11, 0x1C1C}}},
    {"highlighted button 3", {0x56, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00}, {}, {}, 0, {}, {{8, 3072}}},
    {"highlighted button from a GPRM out of range",
     {0x46, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00},
     {{2, 50000}},
     {{8, 3072}},
     0,
     {},
     {{8, 1024}}},
    {"unknown set-system operation",
     {0x55, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
     {},
     {},
     0,
     {},
     {},
     {},
     {},
     "UNKNOWN set_sys_opt=5"},

    // ---- set, compare and link (types 4 to 6) ----
    {"type 4 sets before it compares",
     {0x91, 0xA2, 0x00, 0x05, 0x00, 0x05, 0x00, 0x0D},
     {},
     {},
     NAV_RESULT_POST,
     {{2, 5}},
     {}},
    {"type 4 false after the set", {0x91, 0xA2, 0x00, 0x05, 0x00, 0x06, 0x00, 0x0D}, {}, {}, 0, {{2, 5}}, {}},
    {"type 5 true",
     {0xB1, 0xA3, 0x00, 0x09, 0x01, 0x04, 0x00, 0x0D},
     {{1, 4}},
     {},
     NAV_RESULT_POST,
     {{3, 9}},
     {}},
    {"type 5 false", {0xB1, 0xA3, 0x00, 0x09, 0x01, 0x04, 0x00, 0x0D}, {{1, 5}}, {}, 0, {{3, 0}}, {}},
    {"type 5 register source",
     {0xA1, 0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x0D},
     {{1, 6}},
     {},
     NAV_RESULT_POST,
     {{3, 6}},
     {}},
    {"type 6 false still links",
     {0xD1, 0xA3, 0x00, 0x09, 0x01, 0x04, 0x00, 0x0D},
     {{1, 5}},
     {},
     NAV_RESULT_POST,
     {{3, 0}},
     {}},
};

// Holds no state of its own: the navigator's state is global, so the test body resets it for each
// row and rows can run in any order or alone.
class CommandTable : public ::testing::TestWithParam<Row> {};

// Runs a single row: reset, place the navigator, preset the registers, execute the command once,
// then compare the result, registers, target and log with what the row states.
TEST_P(CommandTable, LeavesRegistersResultAndTarget) {
    const Row& row = GetParam();
    // Has to come before the row's own settings, because it writes the domain, next_pgn and
    // next_cell itself and would overwrite them.
    ResetWorld();
    pgc_domain = row.domain;
    playback_mode = row.mode;
    // Program 2 covers cells 3 and 4, so starting at its first cell leaves room to move both ways:
    // next cell gives 4, previous cell gives 2, next program gives program 3 at cell 5. Starting
    // at 1 and 1 would make an unmoved position look the same as a jump to the top of the PGC.
    next_pgn = 2;
    next_cell = 3;
    // The middle argument is the register's mode; 0 makes it a plain register rather than a
    // counter, so the preset value is stable until the command touches it.
    for (auto [n, v] : row.gprm_in) set_gprm(n, 0, v);
    for (auto [n, v] : row.sprm_in) set_sprm(n, v);
    // Created after the presets and just before the command, so that the messages searched below
    // come from the command and not from the setup.
    LogCapture log;

    // EXPECT rather than ASSERT, so a wrong result still lets the registers and the target be
    // reported, which usually shows how far the command got.
    EXPECT_EQ(dvd_cmd(row.cmd.data(), row.context), row.result);

    // Values are 16 bits wide and wrap: 1 - 2 must read back as 0xFFFF, and 0x1001 * 0x20 =
    // 0x20020 must read back as 0x0020.
    for (auto [n, v] : row.gprm_out) EXPECT_EQ(get_gprm(n), v) << "GPRM " << n;
    for (auto [n, v] : row.sprm_out) EXPECT_EQ(get_sprm(n), v) << "SPRM " << n;
    // A program link past the end is clamped: program 9 of 5 lands on program 5, whose first cell
    // is 8. Program 0 is not raised to 1 but is an error that leaves 2 and 3 in place.
    if (row.pgn) {
        EXPECT_EQ(next_pgn, *row.pgn);
    }
    // Checked apart from the program, since the two don't always move together: previous cell from
    // 3 expects cell 2 while the program stays 2, yet a link to cell 9 also moves the program to
    // 5.
    if (row.cell) {
        EXPECT_EQ(next_cell.load(), *row.cell);
    }
    // Some failures are visible only here: dividing by zero returns 0 and keeps the numerator,
    // just as a command that did nothing would.
    if (row.log) {
        EXPECT_TRUE(log.contains(row.log)) << log.text();
    }
}

// Turns each row into a test of its own, named after the row, so a single command can be picked
// with a test filter.
INSTANTIATE_TEST_SUITE_P(Commands, CommandTable, ::testing::ValuesIn(kRows), [](const auto& info) {
    std::string name = info.param.name;
    // GoogleTest accepts only letters, digits and underscores in these names, so "next cell"
    // becomes "next_cell". Names must also stay unique after the replacement: two rows that differ
    // only in punctuation would clash. The cast to unsigned char is needed because isalnum is
    // undefined for negative values.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// Stands outside the table because a row can neither preset a counter, its registers being written
// with mode 0, nor check the mode afterwards.
TEST(SetCommand, AnySetTurnsACounterBackIntoARegister) {
    ResetWorld();
    // Mode 1 makes register 15 a counter, starting at 3, so both the mode and the value have to
    // change for the test to pass.
    set_gprm(15, 1, 3);
    // Byte 3 names the destination, 0x0F for register 15, and bytes 4 and 5 hold the immediate,
    // 0x000A for 10.
    const Command mov{0x71, 0x00, 0x00, 0x0F, 0x00, 0x0A, 0x00, 0x00};
    EXPECT_EQ(dvd_cmd(mov.data(), kCmdPre), 0);
    // Read from the register array directly, since get_gprm yields the value without the mode.
    EXPECT_EQ(gprm[15].mode, 0);
    EXPECT_EQ(gprm[15].value, 10);
}

// A random set draws from 1 up to and including its operand, here 6, so 0 is as wrong as 7.
TEST(SetCommand, RandomStaysWithinItsRange) {
    ResetWorld();
    // The range is an immediate, so it stays 6 on every pass even though each draw overwrites
    // register 1.
    const Command rnd{0x78, 0x00, 0x00, 0x01, 0x00, 0x06, 0x00, 0x00};
    // One draw would prove little. If the range were wrongly 0 to 5 with even odds, 50 draws would
    // miss the 0 only about once in 9000 runs.
    for (int i = 0; i < 50; ++i) {
        // ASSERT ends the loop at the first failed command, rather than repeating the same failure
        // up to 50 times.
        ASSERT_EQ(dvd_cmd(rnd.data(), kCmdPre), 0);
        EXPECT_GE(get_gprm(1), 1);
        EXPECT_LE(get_gprm(1), 6);
    }
}

// Calls compare_cmd directly, so that each operator can be tried without building a whole command
// around it.
TEST(CompareCommand, EveryOperatorIsUnsigned) {
    ResetWorld();
    // 0x8000 is 32768 unsigned but -32768 if taken as signed, so the ordering operators give
    // different answers if the sign bit is misread.
    set_gprm(1, 0, 0x8000);
    struct Case {
        u32 c;
        u16 right;
        u32 expected;
    };
    // Operator 1 is a bit test: 0x8000 & 0x8001 is non-zero, 0x8000 & 0x0001 is zero. Against
    // 0x7FFF, a signed comparison would flip the expected results of 4 and 7. The equal operand
    // 0x8000 separates the strict operator 5, which is false, from 6, which is true.
    const Case cases[] = {{1, 0x8001, 1}, {1, 0x0001, 0}, {2, 0x8000, 1}, {3, 0x8000, 0}, {4, 0x7FFF, 1},
                          {5, 0x8000, 0}, {6, 0x8000, 1}, {7, 0x7FFF, 0}, {7, 0xFFFF, 1}};
    for (const Case& k : cases) EXPECT_EQ(compare_cmd(1, k.c, 1, k.right), k.expected) << "c " << k.c;
    // Starts after the loop, so the two messages expected below can only belong to the call with
    // operator 0.
    LogCapture log;
    // Operator 0 is no comparison at all: it must come out false and be logged, not pass as an
    // unconditional true.
    EXPECT_EQ(compare_cmd(1, 0, 1, 0), 0u);
    EXPECT_TRUE(log.contains("UNKNOWN compare_opt=0")) << log.text();
    EXPECT_TRUE(log.contains("SHOULD NOT GET HERE")) << log.text();
}

// The counterpart of the table row that runs the same bytes in the title domain, where the command
// is ignored with result 0.
TEST(SetTmpPml, InTheVmgMenuSuspendsTheListAtItsLine) {
    ResetWorld();
    // Set after the reset, which puts the navigator in the title domain.
    pgc_domain = DOMAIN_VMG_MENU;
    const Command pml{0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x05, 0x07};
    EXPECT_EQ(dvd_cmd(pml.data(), kCmdPre), NAV_RESULT_TMP_PARENTAL);
    EXPECT_EQ(settmppml_on, 1);
    // The level comes from byte 6 of the command, 0x05.
    EXPECT_EQ(temp_pml, 5);
    // Byte 7 is the line, stored in the same form as a goto result: 0x600 plus 7.
    EXPECT_EQ(suspending_nav_cmd, 0x607);
}

// The second command runs without a reset in between, so its zero has a running timer to stop.
TEST(SetSystem, TheNavigationTimerIsArmedAndZeroStopsIt) {
    ResetWorld();
    // Bytes 2 and 3 hold the time, 0x000A for 10, and byte 5 the PGC, 3.
    const Command timer{0x52, 0x00, 0x00, 0x0A, 0x00, 0x03, 0x00, 0x00};
    ASSERT_EQ(dvd_cmd(timer.data(), kCmdPre), 0);
    // Kept in hundredths of the command's unit, so 10 becomes 1000, while nv_tmr_set keeps the
    // plain 10.
    EXPECT_EQ(nv_tmr_100, 1000u);
    EXPECT_EQ(nv_tmr_set, 10u);
    EXPECT_EQ(adjust_nv_tmr.load(), 1);
    // The same command with a time of 0; the PGC number is still given, so it is the zero time
    // alone that stops the timer.
    const Command off{0x52, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00};
    ASSERT_EQ(dvd_cmd(off.data(), kCmdPre), 0);
    EXPECT_EQ(get_sprm(9), 0);
    EXPECT_EQ(nv_tmr_set, 0u);
}

// The marks record a change of stream, not the mere execution of the command, which is why the
// same bytes are run twice.
TEST(SetSystem, AStreamChangeMarksTheStreamChosen) {
    ResetWorld();
    // Bit 0x80 says that a stream is to be set and the rest is its number: 0x83 asks for audio
    // stream 3, 0x85 for sub-picture stream 5. Without that bit the command leaves the stream
    // registers as they are, as the table's row with no flag set shows.
    const Command audio{0x51, 0x00, 0x00, 0x83, 0x85, 0x00, 0x00, 0x00};
    ASSERT_EQ(dvd_cmd(audio.data(), kCmdPre), 0);
    EXPECT_EQ(dvd_system_params.audio_selected, 1u);
    EXPECT_EQ(dvd_system_params.subpicture_selected, 1u);
    // Cleared by hand, because the mark left by the first run would hide whether the second one
    // sets it again.
    dvd_system_params.audio_selected = 0;
    ASSERT_EQ(dvd_cmd(audio.data(), kCmdPre), 0);  // the same streams again: no change
    EXPECT_EQ(dvd_system_params.audio_selected, 0u);
}

// The predictor has to evaluate conditions against the live registers without executing the
// command, so both its answers and its lack of side effects are checked.
TEST(BranchPredictor, SaysWhetherTheCommandWouldBranch) {
    ResetWorld();
    // Register 3 and SPRM 8 are chosen to match: 3072 / 1024 is button 3, and SPRM 8 is compared
    // as a button number. The two condition cases differ only in the operator, 0x21 for equal and
    // 0x31 for not equal, so one branches and the other doesn't.
    set_gprm(3, 0, 3);
    set_sprm(8, 3072);
    struct Case {
        const char* name;
        Command cmd;
        // Validity and branching are separate answers: a nop is valid but doesn't branch, and a
        // link without an operation is neither valid nor a branch.
        u32 valid;
        u32 branches;
    };
    // Links count as branches only if they lead somewhere, so sub-instruction 0 gives 0 for both
    // type 1 and type 5. Type 6 links whether or not its condition holds, hence its 1.
    const Case cases[] = {
        {"nop", {0x00, 0x00, 0, 0, 0, 0, 0, 0}, 1, 0},
        {"goto", {0x00, 0x01, 0, 0, 0, 0, 0, 4}, 1, 1},
        {"link without an operation", {0x20, 0x00, 0, 0, 0, 0, 0, 4}, 0, 0},
        {"sub-instruction none", {0x20, 0x01, 0, 0, 0, 0, 0, 0}, 1, 0},
        {"link to a program", {0x20, 0x06, 0, 0, 0, 0, 0, 2}, 1, 1},
        {"jump to a title", {0x30, 0x02, 0, 0, 0, 1, 0, 0}, 1, 1},
        {"condition true (button 3)", {0x00, 0x21, 0x00, 0x03, 0x00, 0x88, 0x00, 0x05}, 1, 1},
        {"condition false", {0x00, 0x31, 0x00, 0x03, 0x00, 0x88, 0x00, 0x05}, 1, 0},
        {"set without a link", {0x71, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00, 0x06}, 1, 0},
        {"type 6 whatever its condition", {0xD1, 0xA3, 0x00, 0x09, 0x01, 0x04, 0x00, 0x0D}, 1, 1},
        {"type 5 with no sub-instruction", {0xB1, 0x03, 0x00, 0x09, 0x01, 0x04, 0x00, 0x00}, 1, 0},
        {"type 7", {0xE0, 0x01, 0, 0, 0, 0, 0, 5}, 1, 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(IsValidCommand(k.cmd.data()), k.valid) << k.name;
        EXPECT_EQ(IsBranchCommand(k.cmd.data()), k.branches) << k.name;
    }
    // The type 5 case would store 9 in register 3 if it were executed, so a 3 here shows that it
    // was only examined.
    EXPECT_EQ(get_gprm(3), 3);  // predicting changes no register
}

}  // namespace
}  // namespace dvdcmd_test
