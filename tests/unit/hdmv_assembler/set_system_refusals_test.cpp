// The fixture assembler refuses set-system lines that would not say what
// they mean: a word mixing immediate and register fields (the opcode has one
// immediate flag per word), an unknown or repeated field, a value too wide
// for its bits, a player status register where only general registers are
// read, and a wrong operand count. The writer itself runs on a one-line
// description and must fail with its one error line.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "outside_programs.h"

namespace {

struct Refusal {
    const char* line;
    const char* error;
};

constexpr Refusal kRefusals[] = {
    {"SetStream audio=2 pg=r5 disp ig=1", "SetStream: the destination mixes immediate and register fields"},
    {"SetSecondaryStream audio=r1 pip-pg=2", "SetSecondaryStream: the source mixes immediate and register fields"},
    // The alignment has no register form: beside a register PG field the
    // word would be read as register.
    {"SetStreamSS pg=r3 align=1", "SetStreamSS: the destination mixes immediate and register fields"},
    {"SetStreamSS align=r1", "SetStreamSS: align takes no register"},
    {"SetStream volume=3", "SetStream: unknown field 'volume=3'"},
    {"SetStream audio", "SetStream: unknown field 'audio'"},
    {"SetStream disp=1", "SetStream: unknown field 'disp=1'"},
    {"SetStream align=1", "SetStream: unknown field 'align=1'"},
    {"SetButtonPage page=1 page=2", "SetButtonPage: page given twice"},
    {"SetSecondaryStream pipmeta=on pipmeta=off", "SetSecondaryStream: pipmeta given twice"},
    {"SetStream audio=256", "SetStream audio: 256 does not fit (at most 255)"},
    {"SetStream pg=4096", "SetStream pg: 4096 does not fit (at most 4095)"},
    {"SetButtonPage button=65536", "SetButtonPage button: 65536 does not fit (at most 65535)"},
    {"SetStream pg=r4096", "SetStream pg: no general register 4096"},
    {"SetStream ig=psr1", "SetStream ig: set-system operands name general registers only"},
    {"EnableButton psr2", "EnableButton: set-system operands name general registers only"},
    {"EnableButton 70000", "EnableButton: 70000 does not fit (at most 65535)"},
    {"SetOutputMode 0x100000000", "SetOutputMode: 0x100000000 does not fit (at most 4294967295)"},
    {"SetNVTimer 5", "SetNVTimer takes 2 operand(s)"},
    {"DisableButton", "DisableButton takes 1 operand(s)"},
    {"PopupMenuOff 1", "PopupMenuOff takes 0 operand(s)"},
};

class SetSystemRefusals : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = "/tmp/metanav_asm_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    // The writer's exit status and what it printed for a description of one
    // movie object holding `line`.
    std::string Write(const std::string& line, int* status) {
        const std::string desc = dir_ + "/one.desc";
        std::ofstream(desc) << "movie-object\n  cmd " << line << "\n";
        std::filesystem::remove_all(dir_ + "/out");
        return outside::Run(std::string(BDMV_WRITER) + " " + desc + " " + dir_ + "/out 2>&1", status);
    }
    std::string dir_;
};

TEST_F(SetSystemRefusals, EachBadLineFailsWithItsError) {
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.line);
        int status = 0;
        const std::string out = Write(r.line, &status);
        EXPECT_EQ(status, 1) << out;
        EXPECT_EQ(out, "bdmv_writer: " + dir_ + "/one.desc:2: " + r.error + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir_ + "/out/BDMV/MovieObject.bdmv"));
    }
}

// The same description with a good line is written: the refusals above come
// from the lines, not from the description around them.
TEST_F(SetSystemRefusals, AGoodLineIsWritten) {
    int status = -1;
    const std::string out = Write("SetStream audio=2 pg=5 disp ig=r1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/out/BDMV/MovieObject.bdmv"));
}

}  // namespace
