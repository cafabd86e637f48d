// Switching the engine's stereoscopic output mode, and the video window with
// its aspect mode.
#include "config_fixture.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"

namespace {

using cfgdoubles::Call;
using cfgfix::ConfigTest;
using cfgfix::Event;

// Codes expected in the first field of an Event; the second field carries the new offset id or
// output mode.
constexpr u32 kOffsetIdEvent = 35, kOutputModeEvent = 36;

TEST_F(ConfigTest, OutputModeAlreadySetDoesNotStopTheEngine) {
    // The engine already reports the requested mode 1, so the query is the one call made: no stop
    // and no event.
    Script().ssMode = 1;
    EXPECT_EQ(PbcPLCtrlConfigSSOutputMode(h(), 1, 0), 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"GetSSMode"});
    EXPECT_TRUE(events_.empty());
}

TEST_F(ConfigTest, OutputModeChange) {
    Script().ssMode = 0;
    ASSERT_EQ(PbcPLCtrlConfigSSOutputMode(h(), 1, 1), 0);
    // The order matters here: the mode is queried first, and the engine is stopped before the new
    // mode is set. The function's last argument travels on as the second one of SetSSMode.
    EXPECT_EQ(Calls(), (std::vector<Call>{{"GetSSMode", {}}, {"Stop", {1}}, {"SetSSMode", {1, 1}}}));
    EXPECT_EQ(events_, (std::vector<Event>{{kOutputModeEvent, 1}}));

    // Back to flat output: the offset id is cleared as well.
    cfgdoubles::Reset(cfgdoubles::WithSSMode(1));
    // The first switch left its event in the fixture's list, which would otherwise show up in the
    // comparison below.
    events_.clear();
    ASSERT_EQ(PbcPLCtrlConfigSSOutputMode(h(), 0, 0), 0);
    EXPECT_EQ(
        Calls(),
        (std::vector<Call>{
            {"GetSSMode", {}}, {"Stop", {1}}, {"SetSSMode", {0, 0}}, {"SetMetadataOffsetId", {2, 255}}}));
    EXPECT_EQ(events_, (std::vector<Event>{{kOutputModeEvent, 0}, {kOffsetIdEvent, 255}}));

    // Nobody to tell: no events and no offset reset.
    cfgdoubles::Reset(cfgdoubles::WithSSMode(1));
    // The null callback suppresses more than the events: SetMetadataOffsetId, seen in the same
    // switch just above, is not called either.
    h()->eventCallback = nullptr;
    ASSERT_EQ(PbcPLCtrlConfigSSOutputMode(h(), 0, 0), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"GetSSMode", "Stop", "SetSSMode"}));
}

TEST_F(ConfigTest, OutputModeFailures) {
    struct Case {
        const char* failing;
        u8 mode;
        const char* line;
    };
    // The offset id is reset on the way to mode 0 only, so the last row has to ask for 0 while the
    // others ask for 1.
    for (const Case& c : {Case{"GetSSMode", 1, "PbcPLCtrlConfigSSOutputMode: Failed to get SS output mode"},
                          Case{"SetSSMode", 1, "PbcPLCtrlConfigSSOutputMode: Failed to set SS output mode"},
                          Case{"SetMetadataOffsetId", 0,
                               "PbcPLCtrlConfigSSOutputMode: ERROR! failed to set offset id in PE"}}) {
        // The engine starts in the opposite mode, for example 0 when 1 is requested; with equal
        // modes the function would return after the query and never reach the failing call.
        cfgdoubles::Reset(cfgdoubles::WithSSMode(c.mode ? 0 : 1, {c.failing}));
        EXPECT_EQ(PbcPLCtrlConfigSSOutputMode(h(), c.mode, 0), -1) << c.failing;
        EXPECT_TRUE(log_.contains(c.line)) << c.failing;
    }
}

TEST_F(ConfigTest, VideoWindowAspectMode) {
    struct Case {
        u32 fullScreen, keep;
        i32 display;
        i64 mode;
    };
    // In full screen, display codes 0 and 1 give mode 1, codes 2 and 3 give themselves, and 4, 9
    // and -1 give 4. In a placed window the result stays within 2 and 3: code 4 comes down to 3,
    // while 0 and -1 come up to 2, so the code acts as a signed number there.
    const Case cases[] = {
        {1, 0, 0, 1}, {1, 0, 1, 1}, {1, 0, 2, 2}, {1, 0, 3, 3}, {1, 0, 4, 4},  {1, 0, 9, 4}, {1, 0, -1, 4},
        {0, 0, 0, 2}, {0, 0, 2, 2}, {0, 0, 3, 3}, {0, 0, 4, 3}, {0, 0, -1, 2}, {0, 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fullScreen << c.keep << " display " << c.display);
        cfgdoubles::Reset();
        h()->fullScreenMode = c.fullScreen;
        h()->keepResolution = c.keep;
        h()->displayAspectRatio = static_cast<u32>(c.display);
        ASSERT_EQ(PbcPLCtrlConfigVideoDisplay(h()), 0);
        std::vector<Call> expected{{"SetAspectRatio", {c.mode, 1}}};
        // Scaling comes before the aspect mode and happens in full screen only; a placed window
        // gets no Scale call from this function.
        if (c.fullScreen == 1) expected.insert(expected.begin(), Call{"Scale", {1, 0, 0, 0, 0, 0, 0, 0, 0}});
        EXPECT_EQ(Calls(), expected);
    }
}

TEST_F(ConfigTest, VideoWindowScalingFailureStillSetsTheAspectMode) {
    // This relies on the fixture starting in full-screen mode, because a placed window would not
    // try to scale at all.
    Script().failing = {"Scale"};
    h()->displayAspectRatio = 3;
    EXPECT_EQ(PbcPLCtrlConfigVideoDisplay(h()), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlConfigVideoDisplay, "));
    EXPECT_TRUE(log_.contains(": Failed to scale video"));
    // The error is returned late: the aspect mode is still set after the refused scaling, and the
    // -1 reports the earlier failure.
    EXPECT_EQ(Calls().back(), (Call{"SetAspectRatio", {3, 1}}));
}

}  // namespace
