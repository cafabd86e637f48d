// The selections as playback control calls them, reading the player
// registers themselves: each register they read changes the answer.
#include <array>

#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "stn_fixture.h"

using namespace stnfix;
using mplsfix::audio;
using mplsfix::graphics;
using mplsfix::text;

namespace {

// Runs the register-reading selections on one fixed table and changes the player registers between
// calls, so that a changed answer can be traced to the register just set. SetUp copies the whole
// register file and TearDown loads it back, because the registers outlive a single test. Values
// carry over from step to step within the test, so the order of its blocks matters.
class StnRegisters : public StnTest {
protected:
    void SetUp() override {
        StnTest::SetUp();
        ASSERT_EQ(PbcRegCopyPSR(saved_.data(), sizeof saved_), 0);
    }
    void TearDown() override {
        EXPECT_EQ(PbcRegLoadPSR(saved_.data(), sizeof saved_), 0);
        StnTest::TearDown();
    }
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    static void set(u32 psr, u32 value) { ASSERT_EQ(PbcRegSetPSR(psr, value), 0); }

    std::array<u32, kPbcPsrCount> saved_{};
};

TEST_F(StnRegisters, ReadsTheRegistersItNeeds) {
    Stn stn;
    stn.pa = {audio(0x1100, 0x81, 3, 1, "fra"), audio(0x1101, 0x81, 6, 1, "eng")};
    stn.pg = {graphics(0x1200, 0x90, "fra"), text(0x1800, 1, "eng")};
    stn.sa = {SecAudio{.s = audio(0x1A00, 0xA1, 3, 1, "eng"), .refs = {0, 1}}};
    stn.sv = {SecVideo{.s = mplsfix::video(0x1B00, 6, 1)}};
    const tagSTN_TABLE_db* t = table(stn);
    ASSERT_NE(t, nullptr);
    u32 result = 0;

    set(15, 0x20);  // AC-3 surround
    set(16, lang("deu"));
    EXPECT_EQ(PbcStnSelectAudio(0, t, &result), 0);
    // Neither entry is German, so language cannot decide: 0x20 in register 15 favours the
    // six-channel second entry.
    EXPECT_EQ(result, 2u);
    set(15, 0);
    set(16, lang("fra"));
    EXPECT_EQ(PbcStnSelectAudio(0, t, &result), 0);
    EXPECT_EQ(result, 1u);

    set(17, lang("eng"));
    set(30, 0);
    set(51, 0x20000);
    EXPECT_EQ(PbcStnSelectPGandST(0, t, &result, 0, 0), 0);
    EXPECT_EQ(result, 2u);
    set(51, 0);
    EXPECT_EQ(PbcStnSelectPGandST(0, t, &result, 0, 0), 0);
    // Text entry 2 cannot be rendered without its language bit, so French PG entry 1 wins although
    // English is preferred.
    EXPECT_EQ(result, 1u);
    set(30, 0x10000);
    EXPECT_EQ(PbcStnSelectPGandST(0, t, &result, 0, 0), 0);
    EXPECT_EQ(result, 2u);

    set(31, 0);
    EXPECT_EQ(PbcStnSelectSecondaryVideo(255, t, &result, 1, 0), -1);
    set(31, 3u << 16);
    set(29, 0);  // the entry is 1080p
    EXPECT_EQ(PbcStnSelectSecondaryVideo(255, t, &result, 1, 0), 0);
    EXPECT_EQ(result, 255u);
    set(29, 1);
    EXPECT_EQ(PbcStnSelectSecondaryVideo(255, t, &result, 1, 0), 0);
    EXPECT_EQ(result, 1u);

    set(22, 0);
    EXPECT_EQ(PbcStnSelectSecondaryAudio(255, t, &result, 0, 1), 0);
    EXPECT_EQ(result, 1u);
    set(22, 1);
    set(24, 0);
    EXPECT_EQ(PbcStnSelectSecondaryAudio(255, t, &result, 0, 1), 0);
    // Once register 22 is 1 the answer follows register 24: 0 yields 255, 0x40 yields entry 1.
    EXPECT_EQ(result, 255u);
    set(24, 0x40);
    EXPECT_EQ(PbcStnSelectSecondaryAudio(255, t, &result, 0, 1), 0);
    EXPECT_EQ(result, 1u);
}

}  // namespace
