// The environment switches read while the configuration is created: exact
// values only, their fixed reading order with pe_disable_cec ending it, and
// switches that a later creation can add but never clear.
#include <string>
#include <vector>

#include "core_fixture.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"

namespace {

// Reads the switches as the creation does, on a handle of its own.
void ReadSwitches() {
    // A zeroed handle is enough here because the results looked at afterwards are the process-wide
    // g_pe variables, which outlive this local.
    tagICONFIGUREHANDLE handle{};
    localPESetFlags(&handle);
}

struct SwitchCase {
    const char* variable;
    const char* value;
    bool on;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SwitchCase. The quotes make a trailing blank visible: pe_debug_hdmi="y ".
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.variable << "=\"" << c.value << '"'; }

// Whether the variable's switch is on now.
bool IsOn(const std::string& variable) {
    // Each branch compares with 1 and does not test for non-zero, because an unset switch need not
    // hold 0: g_peDebugHdmi is 2 after a reading that did not turn it on.
    if (variable == "ALLOW_UNSUPPORTED_RESOLUTION") return g_peAllowUnsupportedResolution == 1;
    if (variable == "pe_film_uses_ntsc_output_timings") return g_peFilmUsesNtscOutputTimings == 1;
    if (variable == "pe_print_display_settings") return g_pePrintDisplaySettings == 1;
    if (variable == "pe_consider_tv_preferred_format") return g_peConsiderTvPreferredFormat == 1;
    if (variable == "pe_enable_vsync_warning") return g_peEnableVsyncWarning == 1;
    if (variable == "pe_allow_4x3_for_hd") return g_peAllow4x3ForHd == 1;
    if (variable == "pe_force_no_hdmi_audio") return g_peForceNoHdmiAudio == 1;
    if (variable == "pe_use_1080p60_3d") return g_peUse1080p60_3d == 1;
    if (variable == "pe_tv_supports_720p60_3d") return g_peTvSupports720p60_3d == 1;
    if (variable == "pe_tv_supports_720p50_3d") return g_peTvSupports720p50_3d == 1;
    if (variable == "pe_debug_hdmi") return g_peDebugHdmi == 1;
    if (variable == "pe_debug_mute") return g_peDebugMute == 1;
    if (variable == "pe_debug_scaling") return g_peDebugScaling == 1;
    if (variable == "pe_debug_cec") return g_peDebugCec == 1;
    // A name without a branch above fails the test; a plain false would pass for a switch that is
    // off. A switch added to SwitchNames() therefore needs a branch here or an exception in the
    // loops that call this.
    ADD_FAILURE() << "unknown switch " << variable;
    return false;
}

class SwitchValueTest : public CoreTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchValueTest, OnlyTheExactValueSwitchesItOn) {
    const SwitchCase& c = GetParam();
    ASSERT_EQ(EnvSet(c.variable, c.value), 0);
    ReadSwitches();
    EXPECT_EQ(IsOn(c.variable), c.on);
    // No other switch moved.
    for (const char* other : PeConfigEnv::SwitchNames()) {
        const std::string name = other;
        // The row's own variable has been judged above, and the other two names have no branch in
        // IsOn, which would report them as unknown.
        if (name == c.variable || name == "pe_disable_cec" || name == "pe_play_silence_at_startup") continue;
        EXPECT_FALSE(IsOn(name)) << name;
    }
}

// The accepted values differ by switch: ALLOW_UNSUPPORTED_RESOLUTION and
// pe_film_uses_ntsc_output_timings take "1" as well as "y", while pe_debug_hdmi and
// pe_allow_4x3_for_hd refuse "1". The whole string has to match, including its case, so "yes",
// "yy", "10" and "Y" leave the switch off.
const SwitchCase kValues[] = {
    {"pe_debug_hdmi", "y", true},
    {"pe_debug_hdmi", "yes", false},
    {"pe_debug_hdmi", "Y", false},
    {"pe_debug_hdmi", "y ", false},
    {"pe_debug_hdmi", "", false},
    {"pe_debug_hdmi", "1", false},
    {"ALLOW_UNSUPPORTED_RESOLUTION", "y", true},
    {"ALLOW_UNSUPPORTED_RESOLUTION", "1", true},
    {"ALLOW_UNSUPPORTED_RESOLUTION", "10", false},
    {"pe_film_uses_ntsc_output_timings", "1", true},
    {"pe_film_uses_ntsc_output_timings", "y", true},
    {"pe_allow_4x3_for_hd", "1", false},
    {"pe_allow_4x3_for_hd", "y", true},
    {"pe_print_display_settings", "y", true},
    {"pe_consider_tv_preferred_format", "y", true},
    {"pe_enable_vsync_warning", "y", true},
    {"pe_force_no_hdmi_audio", "y", true},
    {"pe_use_1080p60_3d", "y", true},
    {"pe_tv_supports_720p60_3d", "y", true},
    {"pe_tv_supports_720p50_3d", "yy", false},
    {"pe_tv_supports_720p50_3d", "y", true},
    {"pe_debug_mute", "y", true},
    {"pe_debug_scaling", "y", true},
    {"pe_debug_cec", "y", true},
    {"pe_debug_cec", "n", false},
};

INSTANTIATE_TEST_SUITE_P(Values, SwitchValueTest, ::testing::ValuesIn(kValues));

using SwitchTest = CoreTest;

TEST_F(SwitchTest, TraceSwitchesStartQuiet) {
    ReadSwitches();
    EXPECT_FALSE(PeTraceHdmi());
    EXPECT_FALSE(PeTraceMute());
    EXPECT_FALSE(PeTraceScaling());
    EXPECT_FALSE(PeTraceCec());
    // Quiet is not the same as zero: the variable holds 2 while PeTraceHdmi() answers false. Code
    // that tested the variable for non-zero would trace when it should not.
    EXPECT_EQ(g_peDebugHdmi, 2);
}

TEST_F(SwitchTest, ANullHandleReadsNothing) {
    // The variable is set first, so that the silence below is due to the null handle and not to a
    // missing switch.
    ASSERT_EQ(EnvSet("pe_debug_hdmi", "y"), 0);
    localPESetFlags(nullptr);
    EXPECT_FALSE(PeTraceHdmi());
}

TEST_F(SwitchTest, DisablingCecEndsTheReadingAfterTheSwitchesBeforeIt) {
    for (const char* name : PeConfigEnv::SwitchNames()) {
        if (std::string(name) != "pe_play_silence_at_startup") {
            ASSERT_EQ(EnvSet(name, "y"), 0);
        }
    }
    ReadSwitches();
    for (const char* name : PeConfigEnv::SwitchNames()) {
        const std::string n = name;
        if (n == "pe_disable_cec" || n == "pe_play_silence_at_startup") continue;
        // The expected value is itself a comparison: each switch checked here must be on, except
        // pe_debug_cec. That one is also set to "y" but is read after pe_disable_cec, where the
        // reading has already ended.
        EXPECT_EQ(IsOn(n), n != "pe_debug_cec") << n;
    }
}

TEST_F(SwitchTest, TheMuteAndScalingConfirmationsArePrintedBare) {
    ASSERT_EQ(EnvSet("pe_debug_mute", "y"), 0);
    ASSERT_EQ(EnvSet("pe_debug_scaling", "y"), 0);
    LogCapture log;
    ReadSwitches();
    const std::string text = log.text();
    // Comparing the full text rules out a prefix on either line and anything else being logged. It
    // also fixes the order, muting before scaling.
    EXPECT_EQ(text,
              "PEiconfig: enabling debug messages related to muting\n"
              "PEiconfig: enabling debug messages related to scaling\n");
}

TEST_F(SwitchTest, ALaterCreationAddsSwitchesButNeverClearsOne) {
    ASSERT_TRUE(env_.Up({.env = {{"pe_debug_hdmi", "y"}, {"pe_allow_4x3_for_hd", "y"}}}));
    EXPECT_TRUE(PeTraceHdmi());
    EXPECT_EQ(g_peAllow4x3ForHd, 1u);
    // Only the configuration is deleted. The engine handle stays and is used again for the second
    // creation, and the switch variables have to survive in between.
    ASSERT_EQ(PEDeleteiConfigure(pe()), PE_SUCCESS);

    // Two ways of no longer asking for a switch, unsetting it and giving it another value, and
    // neither may write the variable back. The third switch is new: its turning on proves that the
    // second creation did read the environment, without which the two kept values would show
    // nothing.
    ASSERT_EQ(EnvUnset("pe_debug_hdmi"), 0);
    ASSERT_EQ(EnvSet("pe_allow_4x3_for_hd", "n"), 0);
    ASSERT_EQ(EnvSet("pe_force_no_hdmi_audio", "y"), 0);
    ASSERT_EQ(PECreateiConfigure(pe()), PE_SUCCESS);
    EXPECT_TRUE(PeTraceHdmi());
    EXPECT_EQ(g_peAllow4x3ForHd, 1u);
    EXPECT_EQ(g_peForceNoHdmiAudio, 1u);
}

}  // namespace
