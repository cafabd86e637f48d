// The configuration entry points' player status registers, written through
// playback control's real register file: which register each setting lands
// in, the 3D capability mapping, and the refusals without a module manager
// or without playback control.
#include <gtest/gtest.h>

#include "config_doubles.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "recorders/log_capture.h"
#include "rigs/modmgr_handle_fixture.h"
#include "rigs/playctrl_handle_fixture.h"

namespace {

// Checks that each configuration setter writes its value into one player status register and
// leaves the rest alone. A table pairs every setter with its log name and register number, and
// three parameterized tests run over it: a normal store, a call without the module manager and a
// call without playback control. The handle objects a test declares decide which of the two
// exists, so leaving one out is how a refusal is provoked. The 3D capability for BD-J is tested
// apart, because its value comes from the engine double and is remapped on the way.
struct Setting {
    const char* name;
    i32 (*set)(u32);
    u32 psr;
};

// Binds the register number so that the two-argument entry point fits the table's one-argument
// function pointer.
i32 PSR42(u32 value) { return ModMgrConfigPSRValue(42, value); }

// A row's name serves twice: as the generated test's name and as the prefix expected in the log,
// so it must match the function's own log text exactly.
const Setting kSettings[] = {
    {"ModMgrConfigPSRValue", PSR42, 42},
    {"ModMgrConfigAudioCapability", ModMgrConfigAudioCapability, 15},
    {"ModMgrConfigDisplay3DCapability", ModMgrConfigDisplay3DCapability, 23},
    {"ModMgrConfigPlayer3DCapability", ModMgrConfigPlayer3DCapability, 24},
    {"ModMgrConfigVideoCapability", ModMgrConfigVideoCapability, 29},
    {"ModMgrConfigTextSTCapability", ModMgrConfigTextSTCapability, 30},
    {"ModMgrConfigPlayerVersion", ModMgrConfigPlayerVersion, 31},
    {"ModMgrConfigParentalLevel", ModMgrConfigParentalLevel, 13},
    {"ModMgrConfigCountryCode", ModMgrConfigCountryCode, 19},
    {"ModMgrConfigAudioLanguage", ModMgrConfigAudioLanguage, 16},
    {"ModMgrConfigPGandSTLanguage", ModMgrConfigPGandSTLanguage, 17},
    {"ModMgrConfigMenuLanguage", ModMgrConfigMenuLanguage, 18},
};

class ConfigPsr : public ::testing::TestWithParam<Setting> {
protected:
    void SetUp() override { cfgdoubles::Reset(); }
};

TEST_P(ConfigPsr, StoresTheValueInItsRegisterAndNoOther) {
    const Setting& s = GetParam();
    PlayCtrlHandle pbc;
    ModMgrHandle mm(MODMGR_TITLE_HDMV_MOVIE, MODMGR_STATE_TITLE_ACTIVE);
    u32 before[kPbcPsrCount];
    // The snapshot is taken once both handles exist, so whatever their setup stores is not
    // mistaken for the setter's work.
    for (u32 n = 0; n < kPbcPsrCount; ++n) before[n] = Psr(n);
    const u32 value = 0x00656E67;  // "eng", a fit for the language registers too
    EXPECT_EQ(s.set(value), 0);
    for (u32 n = 0; n < kPbcPsrCount; ++n)
        EXPECT_EQ(Psr(n), n == s.psr ? value : before[n]) << s.name << " PSR " << n;
}

TEST_P(ConfigPsr, RefusedWithoutModuleManagerLeavesTheRegister) {
    const Setting& s = GetParam();
    PlayCtrlHandle pbc;
    const u32 before = Psr(s.psr);
    LogCapture log;
    // A value one above the current one always differs from it, so a store made despite the
    // refusal would show in the next check.
    EXPECT_EQ(s.set(before + 1), -1);
    EXPECT_EQ(Psr(s.psr), before);
    EXPECT_TRUE(log.contains(std::string(s.name) + ": Module Manager not created!")) << log.text();
}

TEST_P(ConfigPsr, FailsWhenPlaybackControlCannotStore) {
    const Setting& s = GetParam();
    // With no PlayCtrlHandle in this test the module manager check passes and the register write
    // itself has to fail.
    ModMgrHandle mm(MODMGR_TITLE_HDMV_MOVIE, MODMGR_STATE_TITLE_ACTIVE);
    LogCapture log;
    EXPECT_EQ(s.set(1), -1);
    EXPECT_TRUE(log.contains(std::string(s.name) + ": Failed to set PSR!")) << log.text();
}

INSTANTIATE_TEST_SUITE_P(Settings, ConfigPsr, ::testing::ValuesIn(kSettings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigPsrValue, RegisterBeyondTheFileFails) {
    PlayCtrlHandle pbc;
    ModMgrHandle mm;
    LogCapture log;
    // Registers run from 0 to kPbcPsrCount - 1, so this is the first number past the end.
    EXPECT_EQ(ModMgrConfigPSRValue(kPbcPsrCount, 7), -1);
    EXPECT_TRUE(log.contains("ModMgrConfigPSRValue: Failed to set PSR!")) << log.text();
}

struct Capability {
    u32 engineBits;
    u32 psr24;
};

class Player3DForBDJ : public ::testing::TestWithParam<Capability> {
protected:
    void SetUp() override { cfgdoubles::Reset(); }
};

TEST_P(Player3DForBDJ, MapsTheEngineCapabilityIntoPsr24) {
    PlayCtrlHandle pbc;
    ModMgrHandle mm;
    // Starting from 0xFFFF shows that the register is replaced, not merged into. Without it the
    // rows that expect 0 could pass with nothing written.
    ASSERT_EQ(PlayCtrlSetPSR(24, 0xFFFF), 0);
    cfgdoubles::SetPlayer3DCapability(GetParam().engineBits);
    EXPECT_EQ(ModMgrConfigPlayer3DCapabilityForBDJ(), 0);
    EXPECT_EQ(Psr(24), GetParam().psr24);
}

// Each of the low five engine bits maps to its own group of register bits, and combinations are
// ORed: 0x11 gives 0x1C | 0x02 = 0x1E, and 0x1F gives 0x1C | 0x40 | 0x20 | 0x01 | 0x02 = 0x7F.
INSTANTIATE_TEST_SUITE_P(Bits, Player3DForBDJ,
                         ::testing::Values(Capability{0x00, 0x00}, Capability{0x01, 0x1C},
                                           Capability{0x02, 0x40}, Capability{0x04, 0x20},
                                           Capability{0x08, 0x01}, Capability{0x10, 0x02},
                                           Capability{0x11, 0x1E}, Capability{0x1F, 0x7F},
                                           // bits the mapping does not know add nothing
                                           Capability{0xE0, 0x00}));

TEST(Player3DForBDJFailure, EngineThatCannotReportLeavesPsr24) {
    cfgdoubles::Reset();
    PlayCtrlHandle pbc;
    ModMgrHandle mm;
    ASSERT_EQ(PlayCtrlSetPSR(24, 0x5), 0);
    // All five known bits are reported along with a failing status, so code that ignored the
    // status would store 0x7F over the 0x5.
    cfgdoubles::SetPlayer3DCapability(0x1F, 0x80000001);
    LogCapture log;
    EXPECT_EQ(ModMgrConfigPlayer3DCapabilityForBDJ(), -1);
    EXPECT_EQ(Psr(24), 0x5u);
    EXPECT_TRUE(log.contains("ModMgrConfigPlayer3DCapabilityForBDJ: failed to get player 3d capabilites!"))
        << log.text();
}

TEST(Player3DForBDJFailure, WithoutModuleManagerAsksNothing) {
    cfgdoubles::Reset();
    PlayCtrlHandle pbc;
    LogCapture log;
    EXPECT_EQ(ModMgrConfigPlayer3DCapabilityForBDJ(), -1);
    // An empty list shows that the module manager check comes before the engine is asked.
    EXPECT_TRUE(cfgdoubles::Calls().empty());
    EXPECT_TRUE(log.contains("ModMgrConfigPlayer3DCapabilityForBDJ: Module Manager not created!"))
        << log.text();
}

}  // namespace
