// The HDMI hot-plug command: PSR 23 is read again from the new display, and
// a playback whose output mode no longer fits it is held, switched,
// configured and continued, with the order of those calls and the failure
// of each one.
#include <gtest/gtest.h>

#include "app_doubles.h"
#include "core/bdrom/bdromapp/bdromapp.h"
#include "core/bdrom/bdromapp/bdromapp_internal.h"
#include "core/metanav/engine/metanav_types.h"
#include "status_events.h"
#include "recorders/log_capture.h"
#include "rigs/modmgr_handle_fixture.h"
#include "rigs/playctrl_handle_fixture.h"

namespace {

// Only the address matters: it serves as a non-null engine handle, and the doubles answer the
// capability queries made with it.
int gEngine;
constexpr u32 kPaused = 3;

// These are the calls that change playback or the picture. Queries such as PlayCtrlGetOutputMode
// are left out, so a plug that switches nothing gives an empty list. The names work as prefixes
// and match whatever the arguments are.
const std::vector<std::string> kActions = {
    "PlayCtrlHold",          "PlayCtrlContinue", "PlayCtrlConfigVideo",
    "PlayCtrlForwardPlay",   "PlayCtrlPauseOn",  "PlayCtrlPauseOff",
    "PlayCtrlSetOutputMode", "PEiStreamCtrlRun", "PEiConfigureSetVideoPlaneVisible"};

class HotPlug : public ::testing::Test {
protected:
    void SetUp() override {
        appdoubles::Reset();
        bdromAppInitialized = 1;
        // The command carries no engine argument, so the handler depends on this global handle,
        // which BDROMAppInitialize would otherwise have set.
        bdromAppPEHandle = &gEngine;
        // A marker that differs from both values the tests expect after a plug, 0x6407 and 0x6408,
        // so a register that was not rewritten shows.
        ASSERT_EQ(PlayCtrlSetPSR(23, 0x1234), 0);
    }
    void TearDown() override {
        bdromAppInitialized = 0;
        bdromAppPEHandle = nullptr;
    }
    // The display after the plug: stereo (mask 0x7) or not (0), 100 cm.
    static void Display(bool stereo) {
        appdoubles::SetCapabilities({.display3D = stereo ? 0x7u : 0u, .widthCm = 100});
    }
    static std::vector<std::string> Actions() { return appdoubles::CallsOf(kActions); }
    // Counts just the splash events whose first parameter is 4. The comparison adds 1 or 0, so
    // splash events of another kind do not disturb the result.
    size_t Splashes() const {
        size_t n = 0;
        for (const ZEBU_STATUS_EVENT& e : status_.Of(USR_EVENT_SPLASH_SCREEN)) n += e.p1 == 4;
        return n;
    }
    StatusEvents status_;
    PlayCtrlHandle pbc_;
    ModMgrHandle mm_;
};

// The first two rows have a mode that matches the display. The last two do not match, but 3D is
// disabled, and then the mismatch is left as it is.
TEST_F(HotPlug, ModeThatStillFitsRewritesOnlyPsr23) {
    const struct {
        u32 mode;
        bool stereoDisplay;
        int enabled3D;
    } cases[] = {{0, false, 1}, {1, true, 1}, {1, false, 0}, {0, true, 0}};
    for (const auto& c : cases) {
        appdoubles::Reset();
        appdoubles::SetOutputMode(c.mode);
        appdoubles::Set3DEnabled(c.enabled3D);
        Display(c.stereoDisplay);
        EXPECT_EQ(BDROMAppCommandHandler(ZEBU_COMMAND_HDMI_HOTPLUG, 0), 0);
        // The width of 100 cm is 0x64 and fills the second byte. The low byte is the stereo mask
        // 0x07, or 0x08 for a display without stereo, giving 0x6407 or 0x6408.
        EXPECT_EQ(Psr(23), c.stereoDisplay ? 0x6407u : 0x6408u);
        EXPECT_TRUE(Actions().empty()) << c.mode << " " << c.stereoDisplay << " " << c.enabled3D;
    }
    // The recorder is not cleared between the rows, so this zero covers all four plugs.
    EXPECT_EQ(Splashes(), 0u);
}

// The mode may change only while playback is held, and video is configured for the new mode before
// playback continues. The engine is restarted last.
TEST_F(HotPlug, StereoTitleOnADisplayThatLost3DGoesTo2D) {
    appdoubles::SetOutputMode(1);
    Display(false);
    EXPECT_EQ(BDROMAppCommandHandler(ZEBU_COMMAND_HDMI_HOTPLUG, 0), 0);
    const std::vector<std::string> order = {"PlayCtrlHold()", "PlayCtrlSetOutputMode(0, 0)",
                                            "PlayCtrlConfigVideo()", "PlayCtrlContinue()",
                                            "PEiStreamCtrlRun()"};
    EXPECT_EQ(Actions(), order);
    EXPECT_EQ(Psr(23), 0x6408u);
}

// Going to stereo puts a forward play ahead of the hold, a step that the way to 2D does not have.
// The rest of the order is the same, with 1 as the new mode.
TEST_F(HotPlug, FlatTitleOnADisplayThatGained3DGoesStereo) {
    appdoubles::SetOutputMode(0);
    Display(true);
    EXPECT_EQ(BDROMAppCommandHandler(ZEBU_COMMAND_HDMI_HOTPLUG, 0), 0);
    const std::vector<std::string> order = {"PlayCtrlForwardPlay(1000)",   "PlayCtrlHold()",
                                            "PlayCtrlSetOutputMode(1, 0)", "PlayCtrlConfigVideo()",
                                            "PlayCtrlContinue()",          "PEiStreamCtrlRun()"};
    EXPECT_EQ(Actions(), order);
}

// The pause is lifted before the hold and put back only once the engine runs again, so the whole
// switch happens on unpaused playback. The visibility calls and the splash belong to this path
// alone.
TEST_F(HotPlug, PausedPlaybackIsSwitchedThenPausedAgainBehindTheSplash) {
    appdoubles::SetOutputMode(1);
    appdoubles::SetPlayState(kPaused);
    Display(false);
    EXPECT_EQ(BDROMAppCommandHandler(ZEBU_COMMAND_HDMI_HOTPLUG, 0), 0);
    const std::vector<std::string> order = {"PlayCtrlPauseOff()",
                                            "PlayCtrlHold()",
                                            "PlayCtrlSetOutputMode(0, 0)",
                                            "PlayCtrlConfigVideo()",
                                            "PlayCtrlContinue()",
                                            "PEiStreamCtrlRun()",
                                            "PlayCtrlPauseOn()",
                                            "PEiConfigureSetVideoPlaneVisible(1, 0)",
                                            "PEiConfigureSetVideoPlaneVisible(0, 0)"};
    EXPECT_EQ(Actions(), order);
    EXPECT_EQ(Splashes(), 1u);
}

struct FailingStep {
    u32 mode;  // the mode before the plug; the display takes the other
    const char* call;
    const char* line;
};

// Every row starts paused, since otherwise the two pause calls would not be reached. The forward
// play can fail only on the way to stereo, so its row starts from mode 0.
TEST_F(HotPlug, EachFailingStepStopsTheSwitchWithItsLine) {
    const FailingStep steps[] = {
        {1, "PlayCtrlPauseOff", "failed to unpause!"},
        {1, "PlayCtrlHold", "failed to hold!"},
        {0, "PlayCtrlForwardPlay", "failed to forward play!"},
        {0, "PlayCtrlHold", "failed to hold!"},
        {1, "PlayCtrlSetOutputMode", "failed to set output mode!"},
        {0, "PlayCtrlSetOutputMode", "failed to set output mode!"},
        {1, "PlayCtrlConfigVideo", "failed to configure video!"},
        {1, "PlayCtrlContinue", "failed to continue!"},
        {1, "PEiStreamCtrlRun", "failed to restart the PE!"},
        {1, "PlayCtrlPauseOn", "failed to pause!"},
    };
    for (const FailingStep& s : steps) {
        // Reset has to come before Fail: it drops the previous row's failure, which would
        // otherwise stop this row too early.
        appdoubles::Reset();
        status_.Clear();
        appdoubles::SetOutputMode(s.mode);
        appdoubles::SetPlayState(kPaused);
        // The display is always the opposite of the current mode, so each row really begins a
        // switch: mode 1 meets a flat display, mode 0 a stereo one.
        Display(s.mode == 0);
        appdoubles::Fail(s.call);
        LogCapture log;
        EXPECT_EQ(BDROMAppCommandHandler(ZEBU_COMMAND_HDMI_HOTPLUG, 0), -1) << s.call;
        EXPECT_TRUE(log.contains(std::string("bdromappHDMIHotplugAction: ") + s.line))
            << s.call << log.text();
        EXPECT_TRUE(log.contains("BDROMAppCommandHandler: Failed to switch between 3d and 2d")) << log.text();
        // Nothing runs after the failing call.
        const std::vector<std::string> actions = Actions();
        // Reading back() of an empty list is undefined, so the test must stop here if no action
        // was noted.
        ASSERT_FALSE(actions.empty());
        // A search limited to position 0 is a starts-with test, needed because the note carries
        // arguments, as in "PlayCtrlSetOutputMode(0, 0)". A failed call is noted as well, so it
        // must be the last entry.
        EXPECT_EQ(actions.back().rfind(s.call, 0), 0u) << s.call << ": " << actions.back();
        EXPECT_EQ(Splashes(), 0u);
    }
}

// The register is written only after the display has answered, so a failed query leaves the marker
// from SetUp in place.
TEST_F(HotPlug, DisplayThatCannotBeReadFailsTheCommand) {
    appdoubles::Fail("PEiConfigureGetDisplay3DCapability");
    LogCapture log;
    EXPECT_EQ(BDROMAppCommandHandler(ZEBU_COMMAND_HDMI_HOTPLUG, 0), -1);
    EXPECT_TRUE(log.contains("BDROMAppCommandHandler: Failed to load display capabilities")) << log.text();
    EXPECT_EQ(Psr(23), 0x1234u);
    // The prefix is wider than kActions: not even the output mode is asked for once the display
    // query has failed.
    EXPECT_TRUE(appdoubles::CallsOf({"PlayCtrl"}).empty());
}

}  // namespace
