// The register file: initial values, register-number and buffer checks,
// image round trips and the PSR backup, through both layers.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "rigs/playctrl_handle_fixture.h"

namespace {

// Checks the register file through two layers: the PlayCtrl calls, which need an engine, and the
// PbcReg calls, which do the range, size and null checks that the PlayCtrl results and log lines
// reflect. Most tests write through one layer and read back through the other or through Psr.
// Values are chosen to be distinct, so a skipped write, a partial write or a wrong register shows
// up as a mismatch. The fixture supplies a live engine handle, and each of its tests clears the
// general registers on the way out.
class Registers : public ::testing::Test {
protected:
    OsLeakCheck leaks_;
    LogCapture log_;
    PlayCtrlHandle handle_;
    // TearDown runs before the members are destroyed, so the engine still exists here; without one
    // this call returns -1, as the next test shows.
    void TearDown() override { EXPECT_EQ(PlayCtrlClearAllGPR(), 0); }
};

// A plain TEST rather than the fixture, because no PlayCtrlHandle may exist. The 5 in value must
// survive, which proves that refused reads write nothing.
TEST(RegistersWithoutEngine, ExportedCallsRefuseAndSayWhy) {
    LogCapture log;
    u32 value = 5;
    std::array<u8, kPbcGprImageBytes> image{};
    EXPECT_EQ(PlayCtrlGetPSR(0, &value), -1);
    EXPECT_EQ(PlayCtrlSetPSR(0, 1), -1);
    EXPECT_EQ(PlayCtrlGetGPR(0, &value), -1);
    EXPECT_EQ(PlayCtrlSetGPR(0, 1), -1);
    EXPECT_EQ(PlayCtrlCopyAllPSR(image.data(), image.size()), -1);
    EXPECT_EQ(PlayCtrlLoadAllGPR(image.data(), image.size()), -1);
    EXPECT_EQ(PlayCtrlClearAllGPR(), -1);
    EXPECT_EQ(PlayCtrlStoreBackupPSR(), -1);
    EXPECT_EQ(PlayCtrlLoadBackupPSR(), -1);
    EXPECT_EQ(PlayCtrlClearBackupPSR(), -1);
    // The query has no error value: without an engine it answers 0, the same as for an engine that
    // holds no backup.
    EXPECT_EQ(PlayCtrlIsPSRBackupValid(), 0);
    EXPECT_EQ(value, 5u);
    EXPECT_TRUE(log.contains("PlayCtrlGetPSR: playback control engine not created!"));
    EXPECT_TRUE(log.contains("PlayCtrlLoadBackupPSR: playback control engine not created!"));
}

// Every register scrambled first, so that a value the initialisation leaves
// alone shows as the scramble.
TEST_F(Registers, InitialisationSetsTheStateRegistersAndKeepsTheConfiguration) {
    // The register number sits in the low bits, so PSR 13 holds 0xA5A5000D and a value that moved
    // to another register would also be noticed.
    for (u32 n = 0; n < kPbcPsrCount; ++n) ASSERT_EQ(PbcRegSetPSR(n, 0xA5A50000 | n), 0);
    // Every 97th register is enough to dirty the file; n + 1 keeps register 0 from being written
    // with the 0 that the check expects.
    for (u32 n = 0; n < kPbcGprCount; n += 97) ASSERT_EQ(PbcRegSetGPR(n, n + 1), 0);
    PbcRegInitialize();
    // Pairs of register number and value after initialisation. Numbers not listed, such as 13,
    // must keep their scramble. Registers 36 to 40 and 42 to 45 get the same values as the live
    // registers they back up.
    const std::vector<std::pair<u32, u32>> expected{
        {0, 1},     {1, 0xFF},    {2, 0x0FFF0FFF}, {3, 1},       {4, 0xFFFF},  {5, 0xFFFF},
        {6, 0},     {7, 0},       {8, 0},          {9, 0},       {10, 0xFFFF}, {11, 0},
        {12, 0xFF}, {14, 0xFFFF}, {22, 0},         {36, 0xFFFF}, {37, 0xFFFF}, {38, 0},
        {39, 0},    {40, 0},      {42, 0xFFFF},    {43, 0},      {44, 0xFF},   {45, 0}};
    for (u32 n = 0; n < kPbcPsrCount; ++n) {
        u32 want = 0xA5A50000 | n;
        for (const auto& [psr, value] : expected) {
            if (psr == n) want = value;
        }
        EXPECT_EQ(Psr(n), want) << "PSR " << n;
    }
    for (u32 n = 0; n < kPbcGprCount; ++n) {
        // Starting from 1 exposes a call that returns 0 without storing anything.
        u32 value = 1;
        ASSERT_EQ(PlayCtrlGetGPR(n, &value), 0);
        ASSERT_EQ(value, 0u) << "GPR " << n;
    }
}

TEST_F(Registers, NumbersBeyondTheFilesAreRefusedAndChangeNothing) {
    // Function pointers let the same checks run over both layers and both files. The last valid
    // number is 127 or 4095, so last + 1 is the first one refused.
    struct Case {
        int (*get)(u32, u32*);
        int (*set)(u32, u32);
        u32 last;
    };
    for (const Case& c :
         {Case{PlayCtrlGetPSR, PlayCtrlSetPSR, 127}, Case{PlayCtrlGetGPR, PlayCtrlSetGPR, 4095},
          Case{PbcRegGetPSR, PbcRegSetPSR, 127}, Case{PbcRegGetGPR, PbcRegSetGPR, 4095}}) {
        SCOPED_TRACE(c.last);
        EXPECT_EQ(c.set(c.last, 7), 0);
        u32 value = 0;
        EXPECT_EQ(c.get(c.last, &value), 0);
        EXPECT_EQ(value, 7u);
        // The second value guards against a signed comparison: as -1 it would lie below the upper
        // limit and index in front of the file.
        for (u32 bad : {c.last + 1, 0xFFFFFFFFu /* -1 as an int */}) {
            EXPECT_EQ(c.set(bad, 9), -1);
            value = 3;
            EXPECT_EQ(c.get(bad, &value), -1);
            EXPECT_EQ(value, 3u) << "a refused read leaves the output alone";
        }
        // Had 128 been clamped to 127, or 4096 to 4095, the refused 9 would now stand here instead
        // of 7.
        EXPECT_EQ(c.get(c.last, &value), 0);
        EXPECT_EQ(value, 7u) << "a refused write reached the file";
    }
    // The lower layer tells a null pointer (-2) from a bad number (-1); PlayCtrlGetPSR turns both
    // into -1, so only the log keeps the reason.
    EXPECT_EQ(PbcRegGetPSR(0, nullptr), -2);
    EXPECT_EQ(PbcRegGetGPR(0, nullptr), -2);
    EXPECT_EQ(PlayCtrlGetPSR(0, nullptr), -1);
    EXPECT_TRUE(log_.contains("PbcRegSetPSR: invalid register number!"));
    EXPECT_TRUE(log_.contains("PbcRegGetGPR: invalid register number!"));
    EXPECT_TRUE(log_.contains("PbcRegGetPSR: NULL pointer!"));
    EXPECT_TRUE(log_.contains("PlayCtrlGetPSR: failed to get PSR!"));
    EXPECT_TRUE(log_.contains("PlayCtrlSetGPR: failed to set GPR!"));
}

TEST_F(Registers, ImagesSurviveARoundTrip) {
    // Each PSR gets its number in all four bytes, up to 0x7F7F7F7F for 127, while the GPRs get the
    // complement, so register 0 is non-zero too.
    for (u32 n = 0; n < kPbcPsrCount; ++n) ASSERT_EQ(PlayCtrlSetPSR(n, n * 0x01010101u), 0);
    for (u32 n = 0; n < kPbcGprCount; ++n) ASSERT_EQ(PlayCtrlSetGPR(n, ~n), 0);
    std::vector<u8> psr(kPbcPsrImageBytes), gpr(kPbcGprImageBytes);
    ASSERT_EQ(PlayCtrlCopyAllPSR(psr.data(), psr.size()), 0);
    ASSERT_EQ(PlayCtrlCopyAllGPR(gpr.data(), gpr.size()), 0);
    // The image is the registers in order: register 5 is the sixth word.
    u32 word;
    // A word with four equal bytes reads the same in either byte order, so this tests only the
    // position.
    std::memcpy(&word, psr.data() + 5 * 4, 4);
    EXPECT_EQ(word, 0x05050505u);
    // Resets the GPRs to 0 and PSRs such as 4 from 0x04040404 to 0xFFFF, so the values compared
    // below must come from the loads.
    PbcRegInitialize();
    ASSERT_EQ(PlayCtrlLoadAllPSR(psr.data(), psr.size()), 0);
    ASSERT_EQ(PlayCtrlLoadAllGPR(gpr.data(), gpr.size()), 0);
    for (u32 n = 0; n < kPbcPsrCount; ++n) ASSERT_EQ(Psr(n), n * 0x01010101u) << n;
    for (u32 n = 0; n < kPbcGprCount; ++n) {
        u32 value = 0;
        ASSERT_EQ(PbcRegGetGPR(n, &value), 0);
        ASSERT_EQ(value, ~n) << n;
    }
}

TEST_F(Registers, ShortOrMissingBuffersAreRefusedAndChangeNothing) {
    ASSERT_EQ(PlayCtrlSetPSR(3, 0x33), 0);
    ASSERT_EQ(PlayCtrlSetGPR(3, 0x44), 0);
    std::vector<u8> filler(kPbcGprImageBytes, 0xEE);
    std::vector<u8> out(kPbcGprImageBytes, 0x11);
    struct Case {
        const char* fn;
        int result;
    };
    // The calls run, in order, while this list is built; the results are compared afterwards. A
    // short size gives -1 and a null pointer with a sufficient size gives -2, in both layers. 511
    // is one byte less than the 128 words of the PSR file.
    const std::vector<std::pair<Case, int>> cases{
        {{"PlayCtrlCopyAllPSR", -1}, PlayCtrlCopyAllPSR(out.data(), 511)},
        {{"PlayCtrlLoadAllPSR", -1}, PlayCtrlLoadAllPSR(filler.data(), 511)},
        {{"PlayCtrlLoadAllGPR", -1}, PlayCtrlLoadAllGPR(filler.data(), 8192)},
        {{"PlayCtrlCopyAllGPR", -1}, PlayCtrlCopyAllGPR(out.data(), kPbcGprImageBytes - 1)},
        {{"PlayCtrlLoadAllPSR", -2}, PlayCtrlLoadAllPSR(nullptr, 512)},
        {{"PlayCtrlCopyAllGPR", -2}, PlayCtrlCopyAllGPR(nullptr, kPbcGprImageBytes)},
        {{"PbcRegLoadGPR", -1}, PbcRegLoadGPR(filler.data(), 100)},
        {{"PbcRegCopyPSR", -2}, PbcRegCopyPSR(nullptr, 512)},
    };
    for (const auto& [c, got] : cases) EXPECT_EQ(got, c.result) << c.fn;
    // A load that copied before checking the size would leave 0xEEEEEEEE here.
    EXPECT_EQ(Psr(3), 0x33u);
    u32 value = 0;
    ASSERT_EQ(PbcRegGetGPR(3, &value), 0);
    EXPECT_EQ(value, 0x44u);
    EXPECT_EQ(out, std::vector<u8>(kPbcGprImageBytes, 0x11)) << "a refused copy wrote out";
    EXPECT_TRUE(log_.contains("PlayCtrlLoadAllGPR: invalid buffer size!"));
    EXPECT_TRUE(log_.contains("PlayCtrlLoadAllPSR: NULL pointer!"));
    EXPECT_TRUE(log_.contains("PbcRegLoadGPR: invalid buffer size!"));
    ASSERT_EQ(PlayCtrlCopyAllPSR(out.data(), 512), 0);
    std::memcpy(&value, out.data() + 3 * 4, 4);
    EXPECT_EQ(value, 0x33u);
    EXPECT_EQ(out[512], 0x11) << "a PSR copy is 512 bytes";
}

TEST_F(Registers, BackupRestoresTheNinePairsThenEmpties) {
    // Each entry is live register, backup register and the value of an empty backup. The backup
    // number is live + 32, as in 4 and 36, except for 22, which goes to 45.
    const std::vector<std::array<u32, 3>> pairs{{4, 36, 0xFFFF}, {5, 37, 0xFFFF}, {6, 38, 0},
                                                {7, 39, 0},      {8, 40, 0},      {10, 42, 0xFFFF},
                                                {11, 43, 0},     {12, 44, 0xFF},  {22, 45, 0}};
    for (const auto& [live, backup, reset] : pairs) ASSERT_EQ(PlayCtrlSetPSR(live, 100 + live), 0);
    // 41 would be the twin of 9 by the + 32 rule, so both get marker values to show that neither
    // store nor load touches them.
    ASSERT_EQ(PlayCtrlSetPSR(41, 0x41), 0);
    ASSERT_EQ(PlayCtrlSetPSR(9, 0x99), 0);
    EXPECT_EQ(PlayCtrlIsPSRBackupValid(), 0);
    ASSERT_EQ(PlayCtrlStoreBackupPSR(), 0);
    EXPECT_EQ(PlayCtrlIsPSRBackupValid(), 1);
    for (const auto& [live, backup, reset] : pairs) {
        EXPECT_EQ(Psr(backup), 100 + live) << backup;
        // Overwriting the live register makes the restore visible; no live number is also a backup
        // number, so later checks in this loop are unaffected.
        ASSERT_EQ(PlayCtrlSetPSR(live, 7), 0);
    }
    ASSERT_EQ(PlayCtrlLoadBackupPSR(), 0);
    EXPECT_EQ(PlayCtrlIsPSRBackupValid(), 0);
    for (const auto& [live, backup, reset] : pairs) {
        EXPECT_EQ(Psr(live), 100 + live) << live;
        EXPECT_EQ(Psr(backup), reset) << backup;
    }
    EXPECT_EQ(Psr(41), 0x41u) << "PSR 41 has no live twin";
    EXPECT_EQ(Psr(9), 0x99u) << "the navigation timer is not backed up";
    // A second load restores what the emptied backup holds.
    ASSERT_EQ(PlayCtrlLoadBackupPSR(), 0);
    // The load does not depend on the valid flag: it returns 0 again and PSR 4 goes from 104 to
    // 0xFFFF.
    for (const auto& [live, backup, reset] : pairs) EXPECT_EQ(Psr(live), reset) << live;
}

TEST_F(Registers, ClearingTheBackupEmptiesItAndDropsTheValidFlag) {
    ASSERT_EQ(PlayCtrlSetPSR(4, 3), 0);
    ASSERT_EQ(PlayCtrlStoreBackupPSR(), 0);
    // Confirms that the store filled the backup, since otherwise the 0xFFFF below could be left
    // from initialisation.
    ASSERT_EQ(Psr(36), 3u);
    ASSERT_EQ(PlayCtrlClearBackupPSR(), 0);
    EXPECT_EQ(PlayCtrlIsPSRBackupValid(), 0);
    EXPECT_EQ(Psr(36), 0xFFFFu);
    EXPECT_EQ(Psr(4), 3u);
}

}  // namespace
