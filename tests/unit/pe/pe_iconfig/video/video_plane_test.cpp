// Visibility of the two video planes: the first showing applies the output
// settings, the hidden picture-in-picture window follows the main one, and a
// freshly scaled PiP window waits for the display to settle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pe/pe_iconfig/handle/pe_iconfig_misc.h"
#include "video_fixture.h"

namespace {

class PlaneVisibleTest : public VideoConfigTest {
protected:
    // Window sets since the last call, as "window:visible".
    std::vector<std::string> TakeWindowSets() {
        // The log is not cleared but read on from seen_, so each call returns what was added since
        // the one before.
        std::vector<std::string> sets;
        const auto calls = standin::decode::CallLog();
        for (size_t i = seen_; i < calls.size(); ++i) {
            const std::string& c = calls[i];
            // The prefix test skips other decoder calls. One character after the bracket is the
            // window, and the one after "visible ", 8 characters long, is its flag, so "1:0" means
            // window 1 was hidden.
            const std::string head = "bdvd_decode_window_set(";
            if (c.rfind(head, 0) == 0)
                sets.push_back(c.substr(head.size(), 1) + ":" + c.substr(c.find("visible ") + 8, 1));
        }
        seen_ = calls.size();
        return sets;
    }
    bdvd_decode_window_settings Window(bdvd_decode_window* w) {
        bdvd_decode_window_settings s{};
        EXPECT_EQ(bdvd_decode_window_get(w, &s), bdvd_ok);
        return s;
    }
    // Reads the settings, changes two fields and writes them back, so the window's other settings
    // stay as they were. The write lands in the call log as well.
    void SetWindow(bdvd_decode_window* w, u8 visible, u32 mode) {
        bdvd_decode_window_settings s = Window(w);
        s.visible = visible;
        s.mode = mode;
        ASSERT_EQ(bdvd_decode_window_set(w, &s), bdvd_ok);
    }
    void Ready(bool pip) {
        // With the flag at 0 a call does not take the first-showing path. Both windows then start
        // hidden in mode 0, and the log entries of this preparation are thrown away.
        g_awaitingFirstPlaneVisible.store(0);
        OpenWindows(pip);
        SetWindow(WexaDecodeWindow, 0, 0);
        if (pip) SetWindow(WexaDecodeWindowScnd, 0, 0);
        (void)TakeWindowSets();
    }

    size_t seen_ = 0;
};

struct FirstCall {
    u32 plane;
    u32 visible;
    // Whether the call must run the re-configuration.
    bool reconfigures;
};

class FirstPlaneVisibleTest : public PlaneVisibleTest, public ::testing::WithParamInterface<FirstCall> {};

TEST_P(FirstPlaneVisibleTest, TheFirstCallEndsTheWaitAndAShowingAppliesTheSettings) {
    const FirstCall& c = GetParam();
    LogCapture log;
    EXPECT_EQ(PEiConfigureSetVideoPlaneVisible(pe_, c.plane, c.visible), PE_SUCCESS);  // no window yet
    // The wait ends in all four cases, even for a hide or for plane 0, while the output settings
    // are applied just for a showing of plane 1 or 2.
    EXPECT_EQ(g_awaitingFirstPlaneVisible.load(), 0u);
    EXPECT_EQ(Reconfigured(log, "PEiConfigureSetVideoPlaneVisible"), c.reconfigures);

    log.clear();
    // The wait is used up by now. After the case that began with a hide, even this first real
    // showing no longer re-configures.
    EXPECT_EQ(PEiConfigureSetVideoPlaneVisible(pe_, 1, 1), PE_SUCCESS);
    EXPECT_FALSE(Reconfigured(log, "PEiConfigureSetVideoPlaneVisible"));
}

INSTANTIATE_TEST_SUITE_P(Planes, FirstPlaneVisibleTest,
                         ::testing::Values(FirstCall{1, 1, true}, FirstCall{2, 1, true}, FirstCall{1, 0, false},
                                           FirstCall{0, 1, false}));

TEST_F(PlaneVisibleTest, HandleChecks) {
    EXPECT_EQ(PEiConfigureSetVideoPlaneVisible(nullptr, 1, 1), PE_INVALID_HANDLE);
    Pe()->hIConfigure = nullptr;
    EXPECT_EQ(PEiConfigureSetVideoPlaneVisible(pe_, 1, 1), PE_INVALID_STATE);
    Pe()->hIConfigure = h_;
    // Refused calls must not end the wait, or the first valid showing would skip the output
    // settings.
    EXPECT_EQ(g_awaitingFirstPlaneVisible.load(), 1u);
}

TEST_F(PlaneVisibleTest, AHiddenPipWindowFollowsTheMainWindow) {
    Ready(true);
    ASSERT_EQ(PEiConfigureSetVideoPlaneVisible(pe_, 1, 1), PE_SUCCESS);
    EXPECT_EQ(TakeWindowSets(), (std::vector<std::string>{"1:1", "2:1"}));  // main first when showing
    // The PiP window became visible together with the main one but stayed in mode 0, so it still
    // counts as hidden and goes on following.
    EXPECT_EQ(Window(WexaDecodeWindowScnd).mode, 0u);

    ASSERT_EQ(PEiConfigureSetVideoPlaneVisible(pe_, 1, 1), PE_SUCCESS);
    EXPECT_TRUE(TakeWindowSets().empty());  // already shown

    ASSERT_EQ(PEiConfigureSetVideoPlaneVisible(pe_, 1, 0), PE_SUCCESS);
    EXPECT_EQ(TakeWindowSets(), (std::vector<std::string>{"2:0", "1:0"}));  // PiP first when hiding
}

TEST_F(PlaneVisibleTest, AShownPipWindowKeepsItsOwnVisibility) {
    Ready(true);
    // Mode 2 is what marks the PiP as shown; from here on changes to plane 1 leave it alone.
    SetWindow(WexaDecodeWindowScnd, 1, 2);
    (void)TakeWindowSets();
    // A visible argument of 5 reaches the window as 1.
    ASSERT_EQ(PEiConfigureSetVideoPlaneVisible(pe_, 1, 5), PE_SUCCESS);
    EXPECT_EQ(TakeWindowSets(), std::vector<std::string>{"1:1"});
    ASSERT_EQ(PEiConfigureSetVideoPlaneVisible(pe_, 1, 0), PE_SUCCESS);
    EXPECT_EQ(TakeWindowSets(), std::vector<std::string>{"1:0"});
    EXPECT_EQ(Window(WexaDecodeWindowScnd).visible, 1);
}

TEST_F(PlaneVisibleTest, ThePipPlaneIsShownByItsModeAndHiddenToTheMainWindowsVisibility) {
    Ready(true);
    SetWindow(WexaDecodeWindow, 1, 0);
    (void)TakeWindowSets();
    ASSERT_EQ(PEiConfigureSetVideoPlaneVisible(pe_, 2, 1), PE_SUCCESS);
    bdvd_decode_window_settings pip = Window(WexaDecodeWindowScnd);
    EXPECT_EQ(pip.mode, 2u);
    EXPECT_EQ(pip.visible, 1);
    // Two calls, one write: the PiP is already shown when plane 0 is asked for, so the second call
    // changes nothing.
    ASSERT_EQ(PEiConfigureSetVideoPlaneVisible(pe_, 0, 1), PE_SUCCESS);  // any plane but 1 is the PiP
    EXPECT_EQ(TakeWindowSets(), std::vector<std::string>{"2:1"});

    // Hidden, it goes on showing what the main window shows.
    ASSERT_EQ(PEiConfigureSetVideoPlaneVisible(pe_, 2, 0), PE_SUCCESS);
    // Hiding sets the mode back to 0 and copies the main window's visibility, here 1, instead of
    // clearing the flag.
    pip = Window(WexaDecodeWindowScnd);
    EXPECT_EQ(pip.mode, 0u);
    EXPECT_EQ(pip.visible, 1);
    EXPECT_EQ(Window(WexaDecodeWindow).visible, 1);

    // The visible byte alone does not make the PiP plane shown.
    ASSERT_EQ(PEiConfigureSetVideoPlaneVisible(pe_, 2, 0), PE_SUCCESS);
    // Both hide calls fall into this one list. The second finds mode 0 and writes nothing,
    // although the visible flag is still 1.
    EXPECT_EQ(TakeWindowSets(), std::vector<std::string>{"2:1"});
}

TEST_F(PlaneVisibleTest, WithoutTheWindowNothingIsWritten) {
    Ready(false);
    EXPECT_EQ(PEiConfigureSetVideoPlaneVisible(pe_, 2, 1), PE_SUCCESS);
    EXPECT_TRUE(TakeWindowSets().empty());
    // With the main window gone as well, the call has nothing to write to and still succeeds.
    CloseWindows();
    EXPECT_EQ(PEiConfigureSetVideoPlaneVisible(pe_, 1, 1), PE_SUCCESS);
}

struct SettleCase {
    const char* name;
    i32 scaledAgoMs;  // negative: the stamp is ahead of the clock
    bool stamped;
    // Settle time less the time since scaling: with 100 ms to settle, a scaling 20 ms ago leaves
    // 80 and one 100 ms ago leaves 0. A stamp ahead of the clock costs the full 100.
    u32 waitMs;
};

class PipSettleTest : public PlaneVisibleTest, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(PipSettleTest, ShowingAFreshlyScaledPipWaitsOutTheSettleTime) {
    const SettleCase& c = GetParam();
    Ready(true);
    // A stamp of 0 means that nothing was scaled, so the clock must be far enough on that
    // subtracting 20 or 100 ms cannot reach it.
    OS_TaskDelayMsec(1000);  // a clock well past zero
    g_displaySettleTimeMs = 100;  // a 50 Hz output
    const u32 now = peGetTimeMsec();
    // The cast makes -5 wrap round, so the unsigned subtraction gives now + 5, a stamp in the
    // future.
    if (c.stamped) g_pipScaleTimeMs.store(now - static_cast<u32>(c.scaledAgoMs));
    LogCapture log;
    const u64 before = OS_GetTicks64();
    ASSERT_EQ(PEiConfigureSetVideoPlaneVisible(pe_, 2, 1), PE_SUCCESS);
    // The division by 1000 turns ticks into milliseconds.
    const u64 waitedMs = (OS_GetTicks64() - before) / 1000;
    EXPECT_EQ(waitedMs, c.waitMs);
    // Showing uses up the stamp, so the next showing does not wait for the same scaling again.
    EXPECT_EQ(g_pipScaleTimeMs.load(), 0u);
    EXPECT_EQ(log.contains("waiting additional " + std::to_string(c.waitMs) + "msec after scaling PIP"),
              c.waitMs != 0);
    EXPECT_EQ(Window(WexaDecodeWindowScnd).mode, 2u);
}

INSTANTIATE_TEST_SUITE_P(Stamps, PipSettleTest,
                         ::testing::Values(SettleCase{"TwentyMsAgo", 20, true, 80},
                                           SettleCase{"SettledAlready", 100, true, 0},
                                           SettleCase{"NotScaled", 0, false, 0},
                                           SettleCase{"StampAheadOfTheClock", -5, true, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// A window about to be hidden need not settle. The fresh stamp would cost a showing up to 100 ms;
// here no time passes and the stamp stays for the showing that follows.
TEST_F(PlaneVisibleTest, HidingThePipDoesNotWaitNorForgetTheScaling) {
    Ready(true);
    SetWindow(WexaDecodeWindowScnd, 1, 2);
    OS_TaskDelayMsec(1000);
    g_displaySettleTimeMs = 100;
    const u32 stamp = peGetTimeMsec();
    g_pipScaleTimeMs.store(stamp);
    const u64 before = OS_GetTicks64();
    ASSERT_EQ(PEiConfigureSetVideoPlaneVisible(pe_, 2, 0), PE_SUCCESS);
    EXPECT_EQ(OS_GetTicks64() - before, 0u);
    EXPECT_EQ(g_pipScaleTimeMs.load(), stamp);
}

}  // namespace
