// The stereoscopic mode (the host's force-2D switch, what it does to the
// output mode by the display's PSR 23 and the disc's preference, and the
// queries of it), the colour-key order register and the disc-workaround
// check.
#include <gtest/gtest.h>

#include "appset_fixture.h"
#include "core/bdrom/playctrl/engine/pbc_handle.h"
#include "util/env.h"

namespace appsettest {
namespace {

// Bit 0 of this register is the 3D output flag that the tests set and read.
constexpr u32 kPsrOutputMode = 22;
// The width sits from bit 8 up and the 3D flag in bit 0, so a 3D display 1920 wide is 0x78001, and
// the same display without 3D is 0x78000.
constexpr u32 kPsrDisplay = 23;
constexpr u32 kPsrColourKeys = 112;
// A 3D-capable display 1920 wide.
constexpr u32 kStereoDisplay = 0x780 << 8 | 0x1;

class StereoTest : public AppSet {};

TEST_F(StereoTest, ForceAndOutputModeByDisplayAndTheDiscsPreference) {
    // An empty output means that the output mode must not be set at all, and a null line means
    // that the setter must log nothing under its name.
    struct Row {
        const char* what;
        bool initialised;
        const char* disc;  // "stereo" prefers 3D output, "hdmv" does not; null: no index
        u32 psr23;
        u32 mode;
        i64 forceResult;
        const char* force;
        std::vector<std::string> output;  // "PlayCtrlSetOutputMode(mode << 4 | deferApply)"
        const char* line;
    };
    // The argument packs mode << 4 | deferApply: 3D is 1 << 4 | 1 = 0x11 and 2D is 0 << 4 | 1 =
    // 0x1, so both ask for a deferred apply.
    const std::string k3D = "PlayCtrlSetOutputMode(0x11)";
    const std::string k2D = "PlayCtrlSetOutputMode(0x1)";
    // Mode 1 forces 2D, while 0 and 2 lift the force. 3D output is asked for only when the force
    // is lifted, the display has its 3D flag and the disc prefers 3D; if one of these is lacking
    // after a lift, the output mode is left alone. The forced rows that get as far as the output
    // mode put 0 in PSR 23 themselves, as the force call is scripted here.
    const Row rows[] = {
        {"lifted, 3D display, disc prefers 3D",
         true,
         "stereo",
         kStereoDisplay,
         0,
         0,
         "PlayCtrlSetForce2D(0x0)",
         {k3D},
         nullptr},
        {"any other mode lifts",
         true,
         "stereo",
         kStereoDisplay,
         2,
         0,
         "PlayCtrlSetForce2D(0x0)",
         {k3D},
         nullptr},
        {"forced: PSR 23 cleared", true, "stereo", 0, 1, 0, "PlayCtrlSetForce2D(0x1)", {k2D}, nullptr},
        {"lifted, disc prefers 2D",
         true,
         "hdmv",
         kStereoDisplay,
         0,
         0,
         "PlayCtrlSetForce2D(0x0)",
         {},
         nullptr},
        {"lifted, 2D display", true, "stereo", 0x780 << 8, 0, 0, "PlayCtrlSetForce2D(0x0)", {}, nullptr},
        {"forced, disc prefers 2D", true, "hdmv", 0, 1, 0, "PlayCtrlSetForce2D(0x1)", {k2D}, nullptr},
        {"force refused: goes on",
         true,
         "stereo",
         0,
         1,
         -1,
         "PlayCtrlSetForce2D(0x1)",
         {k2D},
         "BDROMAppSet3DMode: failed to set force 2D mode"},
        {"not initialised: only the force",
         false,
         "stereo",
         kStereoDisplay,
         0,
         0,
         "PlayCtrlSetForce2D(0x0)",
         {},
         nullptr},
        {"no index",
         true,
         nullptr,
         kStereoDisplay,
         1,
         0,
         "PlayCtrlSetForce2D(0x1)",
         {},
         "BDROMAppSet3DMode: Failed to get index db"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row loads its own index and unloads it at the end, so the last row, which has none,
        // really runs without an index.
        if (row.disc) LoadIndex(row.disc);
        SetPsr(kPsrDisplay, row.psr23);
        Initialised(row.initialised);
        Reset();
        log_.clear();
        Script("PlayCtrlSetForce2D", row.forceResult);
        Script("PlayCtrlSetOutputMode", 0);
        BDROMAppSet3DMode(row.mode);
        // The two calls are filtered by name and compared apart, so their order relative to each
        // other is not checked.
        EXPECT_EQ(CallsOf("PlayCtrlSetForce2D"), std::vector<std::string>{row.force});
        EXPECT_EQ(CallsOf("PlayCtrlSetOutputMode"), row.output);
        // Without an expected line the search is for the bare setter name, with which its log
        // lines begin, so any of them fails the row.
        EXPECT_EQ(log_.contains(row.line ? row.line : "BDROMAppSet3DMode"), row.line != nullptr);
        if (row.disc) UnloadIndex();
    }
}

// Playback control's own force: stopped, it clears PSR 23, and the output
// mode then drops to 2D.
TEST_F(StereoTest, ForcingTwoDWhileStoppedClearsTheDisplayAndTheStereoOutput) {
    // Nothing is scripted in this test, so the checks look at the registers and not at recorded
    // calls.
    LoadIndex("stereo");
    Engine().engineState = PBC_STATE_STOPPED;
    SetPsr(kPsrDisplay, kStereoDisplay);
    // Starts with 3D output on, so that finding bit 0 clear afterwards proves a change.
    SetPsr(kPsrOutputMode, 0x1);
    EXPECT_EQ(BDROMAppGet3DMode(), 0u);
    BDROMAppSet3DMode(1);
    EXPECT_EQ(Psr(kPsrDisplay), 0u);
    EXPECT_EQ(Psr(kPsrOutputMode) & 0x1, 0u);
    EXPECT_EQ(BDROMAppGet3DMode(), 1u);
    EXPECT_FALSE(log_.contains("BDROMAppSet3DMode"));
}

TEST_F(StereoTest, ThreeDCapableIsTheDiscsStereoContentFlag) {
    // The answer 0 alone does not tell a 2D disc from a missing index; only the log line does.
    EXPECT_EQ(BDROMAppIs3DCapable(), 0u);
    EXPECT_TRUE(log_.contains("BDROMAppIs3DCapable: Failed to get index db"));
    LoadIndex("stereo");  // bd_info: 3D content
    EXPECT_EQ(BDROMAppIs3DCapable(), 1u);
    UnloadIndex();
    LoadIndex("hdmv");  // bd_info: no 3D
    EXPECT_EQ(BDROMAppIs3DCapable(), 0u);
}

class ColourKeyTest : public AppSet {
protected:
    // The environment belongs to the whole process, so a value left set would reach later tests.
    // The result is ignored because a failed unset should not hide the test's own outcome.
    void TearDown() override {
        (void)EnvUnset(kName);
        AppSet::TearDown();
    }
    static constexpr const char* kName = "colorkey_red_green_blue_yellow";
};

TEST_F(ColourKeyTest, OnlyExactlyYSelectsTheOrder) {
    struct Row {
        const char* value;  // null: unset
        u32 psr;
    };
    // The unset row follows a "y" row, so the register must go back from 1 to 0 and not just stay
    // untouched. The closing "y" shows that it can be set again after the refused values.
    for (const Row& row : {Row{"y", 1}, Row{nullptr, 0}, Row{"yes", 0}, Row{"yy", 0}, Row{"Y", 0},
                           Row{"n", 0}, Row{"", 0}, Row{"y", 1}}) {
        if (row.value)
            ASSERT_EQ(EnvSet(kName, row.value), 0);
        else
            ASSERT_EQ(EnvUnset(kName), 0);
        EXPECT_EQ(BDROMAppSetColorKeyOrder(), 0) << (row.value ? row.value : "(unset)");
        EXPECT_EQ(Psr(kPsrColourKeys), row.psr) << (row.value ? row.value : "(unset)");
    }
}

// Set before the application exists: playback control's creation must not
// undo it.
TEST_F(ColourKeyTest, OrderSurvivesRegisterInitialisation) {
    ASSERT_EQ(EnvSet(kName, "y"), 0);
    // The order matters: the register is written first and initialised afterwards, so a reset to a
    // default in PbcRegInitialize would show up as 0.
    Initialised(false);
    EXPECT_EQ(BDROMAppSetColorKeyOrder(), 0);
    PbcRegInitialize();
    EXPECT_EQ(Psr(kPsrColourKeys), 1u);
}

TEST_F(AppSet, MisauthoredCheckRunsTheIndexCheckAndAlwaysAnswersOne) {
    // The check's own result is not passed on: both 0 and -1 from it must give 1.
    for (i64 check : {0, -1}) {
        Reset();
        Script("IndexCheckForMisAuthoredDisk", check);
        EXPECT_EQ(BDROMAppCheckForMisAuthoredDisk(), 1) << "check " << check;
        EXPECT_EQ(Calls(), std::vector<std::string>{"IndexCheckForMisAuthoredDisk()"});
    }
}

}  // namespace
}  // namespace appsettest
