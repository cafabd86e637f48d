// The output re-configuration against the stand-in displays, HDMI transmitter,
// audio outputs and graphics: what each run writes, when it mutes and
// un-mutes, and which display-status events it sends.
#include <directfb.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "decoder/bdvd_hdmi.h"
#include "recorders/log_capture.h"
#include "pe/pe_iconfig/display/pe_iconfig_formats.h"
#include "pe/pe_iconfig/audio/pe_iconfig_mute.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "reconfig_fixture.h"
#include "usrapi/usrapi.h"

namespace reconfig_test {
namespace {

using ReconfigTest = ReconfigFixture;

TEST_F(ReconfigTest, FirstRunMutesResumesTheDisplaysAndUnmutesAtTheEndOfTheRun) {
    u32 changed = 0;
    Set([](tagICONFIGUREHANDLE& c) { c.videoFormat = PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO; });
    g_peDebugHdmi = 1;
    LogCapture cap;
    ASSERT_EQ(Run(&changed), PE_SUCCESS);
    g_peDebugHdmi = 2;
    EXPECT_TRUE(cap.contains("ENTER (caller is test, time is "));
    EXPECT_TRUE(cap.contains(
        "PE_EVENT_DISP_STATUS_CHG sent: HDMI: VIDEO_FORMAT_INVALID YPbPr: 1080I CVBS: NTSC (480I) "
        "GRFSH:N\n"))
        << cap.text();

    EXPECT_EQ(changed, 1u) << "the first run mutes";
    const auto modes = standin::decode::Platform().init_modes;
    EXPECT_EQ(std::count(modes.begin(), modes.end(), int{bdvd_init_resume_display}), 1);
    EXPECT_EQ(h()->firstOutputConfigPending, 0u);

    // No TV on an NTSC system: HDMI Auto falls back to 1080i, the analog
    // outputs are primary.
    const bdvd_display_settings d0 = Display0();
    const bdvd_display_settings d1 = Display1();
    EXPECT_EQ(d0.format, bdvd_video_format_1080i);
    EXPECT_EQ(d0.hdmi, nullptr);
    EXPECT_NE(d0.component, nullptr);
    EXPECT_EQ(d1.format, bdvd_video_format_480i);
    EXPECT_NE(d1.composite, nullptr);
    EXPECT_NE(d1.svideo, nullptr);

    const auto events = events_.all();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, PE_EVENT_DISP_STATUS_CHG);
    const _tagPE_ICONFIGURE_DISPLAY_STATUS want{PE_ICONFIGURE_VIDEO_FORMAT_INVALID,
                                                PE_ICONFIGURE_VIDEO_FORMAT_1080I,
                                                PE_ICONFIGURE_VIDEO_FORMAT_NTSC, 0, 0};
    EXPECT_TRUE(SameStatus(events[0].status, want)) << Describe(events[0].status);
    // The status goes out while the change is still hidden; the run ends un-muted.
    EXPECT_TRUE(events[0].display0Muted && events[0].display1Muted);
    EXPECT_TRUE(events[0].audioMuted);
    EXPECT_TRUE(DisplaysUnmuted());
    EXPECT_FALSE(AudioMuted());
    EXPECT_EQ(h()->displaysMutedForChange, 0u);
}

// Every early way out: nothing reaches the platform and no event is sent.
TEST_F(ReconfigTest, EarlyReturnsTouchNothing) {
    FirstRun();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> undo;
        std::function<u32()> call;
        u32 result;
        const char* log;  // expected fragment, or null for no log line at all
    };
    tagPEHANDLE noConfig{};
    bdvd_display* const display0 = WexaDisplay;
    bdvd_display* const display1 = WexaDisplay1;
    const auto run = [this] { return Run(); };
    const std::vector<Case> cases = {
        {"null PE", [] {}, [] {}, [] { return peiConfigAdjustVideoOutputProc(nullptr, "test", nullptr); },
         PE_INVALID_HANDLE, "NULL PE"},
        {"no configuration", [] {}, [] {},
         [&noConfig] { return peiConfigAdjustVideoOutputProc(&noConfig, "test", nullptr); }, PE_INVALID_STATE,
         "NULL PEiConfigure"},
        {"no display 0", [] { WexaDisplay = nullptr; }, [display0] { WexaDisplay = display0; }, run,
         PE_INVALID_STATE, "NULL WexaDisplay\n"},
        {"no display 1", [] { WexaDisplay1 = nullptr; }, [display1] { WexaDisplay1 = display1; }, run,
         PE_INVALID_STATE, "NULL WexaDisplay1"},
        {"before the first visible plane", [] { g_awaitingFirstPlaneVisible = 1; },
         [] { g_awaitingFirstPlaneVisible = 0; }, run, PE_SUCCESS, nullptr},
        {"not at full power", [] { standin::power::SetPowerState(standin::power::kPowerStateDrowsy); },
         [] { standin::power::SetPowerState(BDVD_POWER_STATE_FULL); }, run, PE_SUCCESS,
         "Return early to test because we are not at full power"},
        {"nothing changed", [this] { h()->videoSettingsChanged = 0; }, [] {}, run, PE_SUCCESS,
         "Return early to test because no change in VideoSettings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set([](tagICONFIGUREHANDLE& cfg) { cfg.videoFormat = PE_ICONFIGURE_VIDEO_FORMAT_480P; });
        const size_t sets = standin::display::DisplaySets().size();
        const size_t events = events_.size();
        c.arrange();
        u32 result = 0;
        std::string text;
        {
            LogCapture cap;
            result = c.call();
            text = cap.text();
        }
        c.undo();
        EXPECT_EQ(result, c.result);
        if (c.log) {
            EXPECT_NE(text.find(c.log), std::string::npos) << text;
        } else {
            EXPECT_EQ(text, "");
        }
        EXPECT_EQ(standin::display::DisplaySets().size(), sets);
        EXPECT_EQ(events_.size(), events);
        EXPECT_EQ(Display0().format, bdvd_video_format_1080i);
    }
    // The change the early returns left pending still applies.
    Set([](tagICONFIGUREHANDLE& cfg) { cfg.videoFormat = PE_ICONFIGURE_VIDEO_FORMAT_480P; });
    EXPECT_EQ(Run(), PE_SUCCESS);
    EXPECT_EQ(Display0().format, bdvd_video_format_480p);
}

std::vector<std::string> VideoStateCalls() {
    std::vector<std::string> out;
    for (const std::string& line : standin::decode::CallLog())
        if (line.rfind("bdvd_decode_set_video_state(1,", 0) == 0) out.push_back(line);
    return out;
}

// A format change while the decoder shows video is hidden for 1000 ms: the
// decoder is frozen and put back, the un-mute comes from the timer. Without
// running video the same change un-mutes at the end of its run.
class FormatChangeTest : public ReconfigFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(FormatChangeTest, MutesUntilTheTimerOnlyWhileVideoRuns) {
    const bool running = GetParam();
    FirstRun();
    bdvd_decode_video_state state{};
    state.size = BDVD_DECODE_VIDEO_STATE_SIZE;
    state.run = running ? 1 : 0;
    state.mode = 2;
    state.trick = 1;
    ASSERT_EQ(bdvd_decode_set_video_state(WexaDecode.load(), &state), bdvd_ok);
    const size_t calls = VideoStateCalls().size();
    const size_t before = events_.size();

    u32 changed = 0;
    Set([](tagICONFIGUREHANDLE& c) { c.videoFormat = PE_ICONFIGURE_VIDEO_FORMAT_480P; });
    ASSERT_EQ(Run(&changed), PE_SUCCESS);
    EXPECT_EQ(Display0().format, bdvd_video_format_480p);
    const auto events = events_.since(before);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].display0Muted, running);
    EXPECT_EQ(events[0].audioMuted, running);
    EXPECT_EQ(changed, running ? 1u : 0u);

    const auto stateCalls = VideoStateCalls();
    if (!running) {
        EXPECT_EQ(stateCalls.size(), calls) << "nothing to freeze";
        EXPECT_TRUE(DisplaysUnmuted());
        EXPECT_FALSE(AudioMuted());
        return;
    }
    ASSERT_EQ(stateCalls.size(), calls + 2);
    EXPECT_EQ(stateCalls[calls], "bdvd_decode_set_video_state(1, run 0, mode 0, trick 0, reverse 0)");
    EXPECT_EQ(stateCalls[calls + 1], "bdvd_decode_set_video_state(1, run 1, mode 2, trick 1, reverse 0)");
    EXPECT_EQ(h()->unmuteTimerPending.load(), 1u);
    EXPECT_TRUE(DisplaysMuted());
    EXPECT_TRUE(AudioMuted());
    OS_TaskDelayMsec(999);
    EXPECT_TRUE(DisplaysMuted()) << "un-muted before the 1000 ms";
    EXPECT_TRUE(AudioMuted());
    OS_TaskDelayMsec(2);
    EXPECT_TRUE(DisplaysUnmuted());
    EXPECT_FALSE(AudioMuted());
    EXPECT_EQ(h()->unmuteTimerPending.load(), 0u);
    EXPECT_EQ(h()->displaysMutedForChange, 0u);
}

INSTANTIATE_TEST_SUITE_P(Video, FormatChangeTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Running" : "Held"; });

bool ReconfigAudioMute(const tagICONFIGUREHANDLE& c) {
    return (c.AllOutputMuteMask & PE_MUTE_REASON_ADJUST_VIDEO_OUTPUT) != 0;
}

// The timer fires while a newer switch holds the mutex; that switch mutes
// again and arms the timer anew. The waiting procedure must leave the newer
// switch's mutes to the new firing instead of lifting them at once.
TEST_F(ReconfigTest, UnmuteTimerThatWaitedOutANewerSwitchLeavesItsMutes) {
    FirstRun();
    SetDecoderRunning(true);
    Set([](tagICONFIGUREHANDLE& c) { c.videoFormat = PE_ICONFIGURE_VIDEO_FORMAT_480P; });
    ASSERT_EQ(Run(), PE_SUCCESS);
    ASSERT_EQ(h()->unmuteTimerPending.load(), 1u);
    OS_TaskDelayMsec(999);
    {
        PeConfigLock lock(g_bdvdMutex);
        OS_TaskDelayMsec(2);  // the timer fires; its procedure waits for the mutex
        // What the newer switch does under the mutex: the displays stay muted
        // for it and the timer is armed for its own 1000 ms.
        ASSERT_EQ(OS_TimerSetMsec(h()->unmuteTimer, 1000), 0);
        h()->unmuteTimerPending = 1;
    }
    OS_TaskDelayMsec(1);  // the procedure has the mutex now
    EXPECT_TRUE(DisplaysMuted()) << "the newer switch is un-muted at once";
    EXPECT_TRUE(ReconfigAudioMute(*h()));
    EXPECT_EQ(h()->unmuteTimerPending.load(), 1u);
    OS_TaskDelayMsec(997);
    EXPECT_TRUE(DisplaysMuted());
    EXPECT_TRUE(ReconfigAudioMute(*h()));
    OS_TaskDelayMsec(3);
    EXPECT_TRUE(DisplaysUnmuted());
    EXPECT_FALSE(ReconfigAudioMute(*h()));
    EXPECT_FALSE(AudioMuted());
    EXPECT_EQ(h()->unmuteTimerPending.load(), 0u);
}

// A timer that cannot be armed would leave the mutes on for good: the run
// un-mutes at its end, as for a change that froze nothing.
TEST_F(ReconfigTest, UnmuteTimerThatCannotBeArmedUnmutesAtTheEndOfTheRun) {
    FirstRun();
    SetDecoderRunning(true);
    const size_t calls = VideoStateCalls().size();
    const u32 timer = h()->unmuteTimer;
    u32 changed = 0;
    std::string text;
    Set([](tagICONFIGUREHANDLE& c) {
        c.videoFormat = PE_ICONFIGURE_VIDEO_FORMAT_480P;
        c.unmuteTimer = 0;  // never a valid handle
    });
    {
        LogCapture cap;
        EXPECT_EQ(Run(&changed), PE_SUCCESS);
        text = cap.text();
    }
    {
        PeConfigLock lock(g_bdvdMutex);
        h()->unmuteTimer = timer;
    }
    EXPECT_NE(text.find("OS_TimerSetMsec FAILED"), std::string::npos) << text;
    EXPECT_EQ(VideoStateCalls().size(), calls + 2) << "frozen and put back all the same";
    EXPECT_EQ(changed, 1u);
    EXPECT_EQ(h()->unmuteTimerPending.load(), 0u);
    EXPECT_TRUE(DisplaysUnmuted());
    EXPECT_FALSE(ReconfigAudioMute(*h()));
    EXPECT_FALSE(AudioMuted());
    EXPECT_EQ(h()->displaysMutedForChange, 0u);
}

// Only the colour depth: the HDMI settings are written again without a mute
// and the HDMI signal counts as unchanged; a colour space that alters the
// colorimetry counts as a change.
TEST_F(ReconfigTest, ColourDepthRewritesHdmiSettingsColorimetryChangeReportsChanged) {
    FirstRun();
    ASSERT_EQ(HotplugTv(Edid("tv_1080p.edid")), PE_SUCCESS);
    ASSERT_NE(Display0().hdmi, nullptr);
    ASSERT_EQ(standin::hdmi::Settings().color_depth, bdvd_video_color_depth_36bit);
    const bdvd_video_colorimetry_e colorimetry = standin::hdmi::Settings().colorimetry;
    ASSERT_NE(colorimetry, bdvd_video_colorimetry_hdmi_rgb);

    u32 changed = 7;
    Set([](tagICONFIGUREHANDLE& c) { c.colorDepth = PE_ICONFIGURE_COLOR_DEPTH_30BIT; });
    ASSERT_EQ(Run(&changed), PE_SUCCESS);
    EXPECT_EQ(standin::hdmi::Settings().color_depth, bdvd_video_color_depth_30bit);
    EXPECT_EQ(standin::hdmi::Settings().colorimetry, colorimetry);
    EXPECT_EQ(changed, 0u);

    Set([](tagICONFIGUREHANDLE& c) { c.colorSpace = PE_ICONFIGURE_COLOR_SPACE_RGB; });
    ASSERT_EQ(Run(&changed), PE_SUCCESS);
    EXPECT_EQ(standin::hdmi::Settings().colorimetry, bdvd_video_colorimetry_hdmi_rgb);
    EXPECT_EQ(changed, 1u);
    EXPECT_EQ(h()->lastHdmiColorimetry, PE_ICONFIGURE_COLORIMETRY_RGB);
}

// The DirectFB video mode follows display 0 by class: within one class (and
// packing) the mode is kept; frame-packed 3D takes packing 1.
TEST_F(ReconfigTest, GraphicsModeFollowsTheDisplayClassAndPacking) {
    FirstRun();
    ASSERT_EQ(HotplugTv(Edid("tv_4block.edid")), PE_SUCCESS);  // lists 3D
    ASSERT_EQ(Display0().format, bdvd_video_format_1080p60);
    struct Row {
        _tagPE_ICONFIGURE_VIDEO_FORMAT output;
        _tagPE_ICONFIGURE_TV_TYPE tv;
        u32 film;
        _tagPE_ICONFIGURE_VIDEO_FORMAT source;
        u8 threeD;
        bdvd_video_format_e display0;
        bool newMode;
        u32 width, height;
        bool packed;
        u32 packing;
    };
    constexpr auto NTSC = PE_ICONFIGURE_TV_TYPE_NTSC;
    constexpr auto PAL = PE_ICONFIGURE_TV_TYPE_PAL;
    const Row rows[] = {
        {PE_ICONFIGURE_VIDEO_FORMAT_480P, NTSC, 0, 18, 0, bdvd_video_format_480p, true, 720, 480, false, 0},
        {PE_ICONFIGURE_VIDEO_FORMAT_1080I, NTSC, 0, 18, 0, bdvd_video_format_1080i, true, 1920, 1080, true,
         0},
        {PE_ICONFIGURE_VIDEO_FORMAT_1080P, NTSC, 0, 18, 0, bdvd_video_format_1080p60, false, 0, 0, false, 0},
        {PE_ICONFIGURE_VIDEO_FORMAT_720P, PAL, 0, 18, 0, bdvd_video_format_720p50, true, 1280, 720, true, 0},
        {PE_ICONFIGURE_VIDEO_FORMAT_576P_25, PAL, 0, 18, 0, bdvd_video_format_576p, true, 720, 576, false, 0},
        {PE_ICONFIGURE_VIDEO_FORMAT_1080P, NTSC, 1, 17, 0, bdvd_video_format_1080p24, true, 1920, 1080, true,
         0},
        {PE_ICONFIGURE_VIDEO_FORMAT_1080P, NTSC, 1, 17, 1, bdvd_video_format_1080p24_3d, true, 1920, 1080,
         true, 1},
        {PE_ICONFIGURE_VIDEO_FORMAT_1080P, NTSC, 1, 11, 1, bdvd_video_format_720p60_3d, true, 1280, 720, true,
         1},
        {PE_ICONFIGURE_VIDEO_FORMAT_720P, NTSC, 0, 11, 0, bdvd_video_format_720p, true, 1280, 720, true, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(PeBdvdVideoFormatName(r.display0));
        const size_t modes = standin::graphics::VideoModes().size();
        const size_t before = events_.size();
        Set([&r](tagICONFIGUREHANDLE& c) {
            c.videoFormat = r.output;
            c.tvType = r.tv;
            c.filmMode = r.film;
            c.srcVideoFormat = r.source;
            c.ssMode = r.threeD;
            c.srcIs3D = r.threeD;
        });
        ASSERT_EQ(Run(), PE_SUCCESS);
        EXPECT_EQ(Display0().format, r.display0);
        const auto all = standin::graphics::VideoModes();
        ASSERT_EQ(all.size(), modes + (r.newMode ? 1 : 0));
        if (r.newMode) {
            EXPECT_EQ(all.back().width, r.width);
            EXPECT_EQ(all.back().height, r.height);
            EXPECT_EQ(all.back().bpp, 32u);
            EXPECT_EQ(all.back().packed, r.packed);
            EXPECT_EQ(all.back().packing, r.packing);
            EXPECT_EQ(all.back().result, 0);
        }
        const auto events = events_.since(before);
        ASSERT_EQ(events.size(), 1u) << "the HDMI format changes on every row";
        EXPECT_EQ(events[0].status.graphicsModeChanged, r.newMode ? 1u : 0u);
        EXPECT_EQ(events[0].status.threeD, u32{r.threeD});
        EXPECT_EQ(events[0].status.hdmiFormat, peiConfig_bdvd2PE_VideoFormat(r.display0));
    }
}

DFBResult FailingSetVideoMode(IDirectFB*, int, int, int) { return DFB_FAILURE; }

// A DirectFB call that fails does not end the process: the run is reported
// failed, the outputs are still applied and un-muted, the mutex is free.
TEST_F(ReconfigTest, FailedDirectFbCallFailsTheRunAndLeavesTheOutputsWorking) {
    FirstRun();
    IDirectFB* const dfb = pDfb;
    auto* const original = dfb->SetVideoMode;
    struct Case {
        const char* name;
        std::function<void()> inject;
        _tagPE_ICONFIGURE_VIDEO_FORMAT output;
        bdvd_video_format_e display0;
        const char* log;
    };
    const Case cases[] = {
        {"SetVideoMode refuses", [dfb] { dfb->SetVideoMode = FailingSetVideoMode; },
         PE_ICONFIGURE_VIDEO_FORMAT_480P, bdvd_video_format_480p, "pDfb->SetVideoMode(pDfb, 720, 480, 32)"},
        {"no DirectFB interface", [] { pDfb = nullptr; }, PE_ICONFIGURE_VIDEO_FORMAT_720P,
         bdvd_video_format_720p,
         "bdvd_dfb_ext_set_video_mode_and_packing_format(pDfb, 1280, 720, 32, 0) failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = events_.size();
        Set([&c](tagICONFIGUREHANDLE& cfg) { cfg.videoFormat = c.output; });
        c.inject();
        u32 result = 0;
        std::string text;
        {
            LogCapture cap;
            result = Run();
            text = cap.text();
        }
        pDfb = dfb;
        dfb->SetVideoMode = original;
        EXPECT_EQ(result, PE_FAILURE);
        EXPECT_NE(text.find(c.log), std::string::npos) << text;
        EXPECT_EQ(Display0().format, c.display0);
        EXPECT_TRUE(DisplaysUnmuted());
        const auto events = events_.since(before);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].status.graphicsModeChanged, 0u);
    }
    // The next change runs normally: nothing was left held.
    Set([](tagICONFIGUREHANDLE& cfg) { cfg.videoFormat = PE_ICONFIGURE_VIDEO_FORMAT_480P; });
    EXPECT_EQ(Run(), PE_SUCCESS);
    EXPECT_EQ(standin::graphics::VideoModes().back().width, 720u);
}

// Video standby detaches every output, mutes audio with the standby reason
// and reports every output off; leaving it gives the outputs and audio back.
TEST_F(ReconfigTest, StandbyDetachesOutputsAndReportsThemOff) {
    FirstRun();
    Set([](tagICONFIGUREHANDLE& c) { c.videoFormat = PE_ICONFIGURE_VIDEO_STANDBY; });
    ASSERT_EQ(Run(), PE_SUCCESS);
    for (const bdvd_display_settings& d : {Display0(), Display1()}) {
        EXPECT_EQ(d.hdmi, nullptr);
        EXPECT_EQ(d.component, nullptr);
        EXPECT_EQ(d.composite, nullptr);
        EXPECT_EQ(d.svideo, nullptr);
    }
    const auto status = events_.lastStatus();
    ASSERT_TRUE(status);
    const _tagPE_ICONFIGURE_DISPLAY_STATUS off{23, 23, 23, 0, 0};
    EXPECT_TRUE(SameStatus(status->status, off)) << Describe(status->status);
    EXPECT_TRUE(AudioMuted());
    EXPECT_FALSE(standin::decode::Global().missed_vsync_warning);

    Set([](tagICONFIGUREHANDLE& c) { c.videoFormat = PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO; });
    ASSERT_EQ(Run(), PE_SUCCESS);
    EXPECT_NE(Display0().component, nullptr);
    EXPECT_NE(Display1().composite, nullptr);
    EXPECT_FALSE(AudioMuted());
}

// Blanking mutes or shows both displays at once; asked for during the mute
// of a change it is only recorded, and the un-mute applies it.
TEST_F(ReconfigTest, BlankingIsAppliedAtOnceOrByTheUnmuteOfAChange) {
    FirstRun();
    EXPECT_EQ(PEiConfigureBlankVideoOutput(pe(), 1), PE_SUCCESS);
    EXPECT_TRUE(DisplaysMuted());
    EXPECT_EQ(PEiConfigureBlankVideoOutput(pe(), 0), PE_SUCCESS);
    EXPECT_TRUE(DisplaysUnmuted());

    SetDecoderRunning(true);
    Set([](tagICONFIGUREHANDLE& c) { c.videoFormat = PE_ICONFIGURE_VIDEO_FORMAT_480P; });
    ASSERT_EQ(Run(), PE_SUCCESS);
    ASSERT_TRUE(DisplaysMuted());
    EXPECT_EQ(PEiConfigureBlankVideoOutput(pe(), 1), PE_SUCCESS);
    EXPECT_EQ(h()->videoBlanked, 1u);
    OS_TaskDelayMsec(1001);
    EXPECT_EQ(h()->displaysMutedForChange, 0u);
    EXPECT_TRUE(DisplaysMuted()) << "the blank asked for during the change holds";
    EXPECT_FALSE(AudioMuted());
    EXPECT_EQ(PEiConfigureBlankVideoOutput(pe(), 0), PE_SUCCESS);
    EXPECT_TRUE(DisplaysUnmuted());

    // In video standby the displays are left alone; the request is kept.
    Set([](tagICONFIGUREHANDLE& c) { c.videoFormat = PE_ICONFIGURE_VIDEO_STANDBY; });
    ASSERT_EQ(Run(), PE_SUCCESS);
    EXPECT_EQ(PEiConfigureBlankVideoOutput(pe(), 1), PE_SUCCESS);
    EXPECT_TRUE(DisplaysUnmuted());
    EXPECT_EQ(h()->videoBlanked, 1u);

    EXPECT_EQ(PEiConfigureBlankVideoOutput(nullptr, 1), PE_INVALID_HANDLE);
    tagPEHANDLE noConfig{};
    EXPECT_EQ(PEiConfigureBlankVideoOutput(&noConfig, 1), PE_INVALID_STATE);
}

// The source format a presentation start derives from the decoder's picture
// size, scan and frame-rate code.
TEST_F(ReconfigTest, PresentationStartDerivesTheSourceFormat) {
    FirstRun();
    struct Row {
        u32 height;
        u8 progressive;
        u32 rate;
        _tagPE_ICONFIGURE_VIDEO_FORMAT want;  // 23: not recognised, nothing stored
    };
    const Row rows[] = {
        {720, 1, 1, PE_ICONFIGURE_VIDEO_FORMAT_720P_23_976},
        {721, 1, 1, PE_ICONFIGURE_VIDEO_FORMAT_1080P_23_976},
        {720, 1, 2, PE_ICONFIGURE_VIDEO_FORMAT_720P_24},
        {1080, 1, 2, PE_ICONFIGURE_VIDEO_FORMAT_1080P_24},
        {576, 1, 3, PE_ICONFIGURE_VIDEO_FORMAT_576P_25},
        {576, 0, 3, PE_ICONFIGURE_VIDEO_FORMAT_PAL},
        {577, 1, 3, PE_ICONFIGURE_VIDEO_FORMAT_1080P_25},
        {1080, 0, 3, PE_ICONFIGURE_VIDEO_FORMAT_1080I_25},
        {480, 1, 4, PE_ICONFIGURE_VIDEO_FORMAT_480P},
        {480, 0, 5, PE_ICONFIGURE_VIDEO_FORMAT_NTSC},
        {481, 1, 5, PE_ICONFIGURE_VIDEO_FORMAT_1080P_29_97},
        {481, 0, 4, PE_ICONFIGURE_VIDEO_FORMAT_1080I},
        {720, 1, 6, PE_ICONFIGURE_VIDEO_FORMAT_720P_50},
        {1080, 1, 6, PE_ICONFIGURE_VIDEO_FORMAT_1080P_50},
        {720, 1, 7, PE_ICONFIGURE_VIDEO_FORMAT_720P},
        {1080, 1, 8, PE_ICONFIGURE_VIDEO_FORMAT_1080P},
        {1080, 1, 0, PE_ICONFIGURE_VIDEO_FORMAT_INVALID},
        {1080, 0, 9, PE_ICONFIGURE_VIDEO_FORMAT_INVALID},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("height " + std::to_string(r.height) + (r.progressive ? "p" : "i") + " rate " +
                     std::to_string(r.rate));
        {
            PeConfigLock lock(g_bdvdMutex);
            h()->srcVideoFormat = PE_ICONFIGURE_VIDEO_STANDBY;  // never derived
        }
        ASSERT_TRUE(standin::decode::SetVideoSourceFormat(1, {1920, r.height, r.progressive, r.rate}));
        LogCapture cap;
        EXPECT_EQ(peiconfigPresentationStartNotify(pe()), PE_SUCCESS);
        if (r.want == PE_ICONFIGURE_VIDEO_FORMAT_INVALID) {
            EXPECT_EQ(h()->srcVideoFormat, PE_ICONFIGURE_VIDEO_STANDBY);
            EXPECT_TRUE(cap.contains("Source format from bdvd_get_video_source_format is unknown (res=" +
                                     std::to_string(r.height) + (r.progressive ? "p" : "i") +
                                     ", frate=" + std::to_string(r.rate) + ")"))
                << cap.text();
            EXPECT_EQ(cap.contains("(rate=9) not supported"), r.rate == 9);
        } else {
            EXPECT_EQ(h()->srcVideoFormat, r.want);
            EXPECT_TRUE(cap.contains(std::string("Source format change to ") + PeVideoFormatName(r.want) +
                                     " detected"))
                << cap.text();
        }
    }
}

// A presentation start that finds nothing new does nothing; a pending aspect
// request alone re-configures once; 3D turned on counts as a new source.
TEST_F(ReconfigTest, PresentationStartReconfiguresOnlyForANewSourceOrAPendingAspect) {
    FirstRun();
    ASSERT_TRUE(
        standin::decode::SetVideoSourceFormat(1, {1920, 1080, 1, 1}));  // 1080P_23_976: the stored one
    const size_t sets = standin::display::DisplaySets().size();
    EXPECT_EQ(peiconfigPresentationStartNotify(pe()), PE_SUCCESS);
    EXPECT_EQ(standin::display::DisplaySets().size(), sets);

    {
        PeConfigLock lock(g_bdvdMutex);
        h()->requestedAspectRatio = PE_ICONFIGURE_ASPECT_RATIO_16X9;
    }
    EXPECT_EQ(peiconfigPresentationStartNotify(pe()), PE_SUCCESS);
    EXPECT_EQ(standin::display::DisplaySets().size(), sets + 2);
    EXPECT_EQ(h()->aspectRatio, PE_ICONFIGURE_ASPECT_RATIO_16X9);
    EXPECT_EQ(Display0().aspect_ratio, 1u);
    EXPECT_EQ(peiconfigPresentationStartNotify(pe()), PE_SUCCESS);
    EXPECT_EQ(standin::display::DisplaySets().size(), sets + 2);

    {
        PeConfigLock lock(g_bdvdMutex);
        h()->ssMode = 1;
    }
    LogCapture cap;
    EXPECT_EQ(peiconfigPresentationStartNotify(pe()), PE_SUCCESS);
    EXPECT_TRUE(cap.contains("Source format change to 1080P_23_976_3D detected")) << cap.text();
    EXPECT_EQ(h()->srcIs3D, 1u);
    EXPECT_EQ(standin::display::DisplaySets().size(), sets + 4);

    EXPECT_EQ(peiconfigPresentationStartNotify(nullptr), PE_INVALID_HANDLE);
}

// The source format goes to stream control too, except while stream
// control is being deleted: its deletion waits for this presentation start,
// and a command to it then would wait on a task that is ending.
TEST_F(ReconfigTest, PresentationStartTellsStreamControlUnlessItIsEnding) {
    FirstRun();
    tagISTREAMCTRLHANDLE* const sc = env_.peHandle()->hIStreamCtrl;
    ASSERT_NE(sc, nullptr);
    const struct {
        bool ending;
        u32 height;
        u32 rate;
    } rows[] = {{false, 1080, 6}, {true, 1080, 3}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.ending ? "ending" : "running");
        ASSERT_TRUE(standin::decode::SetVideoSourceFormat(1, {1920, r.height, 1, r.rate}));
        sc->fExit = r.ending ? 1 : 0;
        std::string text;
        {
            LogCapture cap;
            EXPECT_EQ(peiconfigPresentationStartNotify(pe()), PE_SUCCESS);
            text = cap.text();
        }
        sc->fExit = 0;
        EXPECT_TRUE(text.find("Source format change to") != std::string::npos) << text;
        // Command 49 ran: on DVD it gives the sub-picture layer the source size.
        EXPECT_EQ(text.find("Not Detect DivX. Call peiStrmRefreshDisplayLayer().") != std::string::npos,
                  !r.ending)
            << text;
        EXPECT_EQ(text.find("command 49 not run"), std::string::npos) << text;
    }
}

i32 RecordUsrEvent(ZEBU_STATUS_EVENT* event, void* context) {
    static_cast<std::vector<ZEBU_STATUS_EVENT>*>(context)->push_back(*event);
    return 0;
}

// The source-format setter re-configures for a new format only; when that
// changed the output it blanks the decoder's picture and tells the host to
// drop its splash screen.
TEST_F(ReconfigTest, SourceFormatSetterBlanksThePictureWhenTheOutputChanged) {
    FirstRun();
    ASSERT_EQ(HotplugTv(Edid("tv_1080p.edid")), PE_SUCCESS);
    ASSERT_EQ(Display0().format, bdvd_video_format_1080p60);
    ASSERT_EQ(UsrInitialize(), 0);
    std::vector<ZEBU_STATUS_EVENT> usr;
    ASSERT_EQ(UsrRegisterCallback(RecordUsrEvent, &usr), 0);

    tagPEHANDLE noConfig{};
    EXPECT_EQ(PEiConfigureSetSrcVideoFormat(nullptr, 15), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureSetSrcVideoFormat(pe(), 23), PE_INVALID_PARAM);
    EXPECT_EQ(PEiConfigureSetSrcVideoFormat(&noConfig, 15), PE_INVALID_STATE);

    struct Step {
        _tagPE_ICONFIGURE_VIDEO_FORMAT source;
        bool reconfigures;
        bdvd_video_format_e display0;
        bool outputChanged;
    };
    const Step steps[] = {
        {PE_ICONFIGURE_VIDEO_FORMAT_1080P_23_976, false, bdvd_video_format_1080p60, false},  // the stored one
        {PE_ICONFIGURE_VIDEO_FORMAT_1080P_50, true, bdvd_video_format_1080p50, true},
        {PE_ICONFIGURE_VIDEO_FORMAT_1080P_25, true, bdvd_video_format_1080p50, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(PeVideoFormatName(s.source));
        const size_t sets = standin::display::DisplaySets().size();
        const u32 mutes = standin::decode::Decoder(1).picture_mutes;
        const size_t splashes = usr.size();
        EXPECT_EQ(PEiConfigureSetSrcVideoFormat(pe(), s.source), PE_SUCCESS);
        EXPECT_EQ(h()->srcVideoFormat, s.source);
        EXPECT_EQ(standin::display::DisplaySets().size(), sets + (s.reconfigures ? 2 : 0));
        EXPECT_EQ(Display0().format, s.display0);
        EXPECT_EQ(standin::decode::Decoder(1).picture_mutes, mutes + (s.outputChanged ? 1 : 0));
        ASSERT_EQ(usr.size(), splashes + (s.outputChanged ? 1 : 0));
        if (s.outputChanged) {
            EXPECT_EQ(usr.back().type, USR_EVENT_SPLASH_SCREEN);
            EXPECT_EQ(usr.back().p1, 0u);
        }
    }
    EXPECT_EQ(UsrRemoveCallback(RecordUsrEvent), 0);
    EXPECT_EQ(UsrUninitialize(), 0);
}

// The aspect setting as it applies to the new output: 4:3 gives way to the
// 16:9 windowbox on HD outputs (unless allowed), BD-ROM pan-and-scan is shown
// letterboxed; the settings print names both.
TEST_F(ReconfigTest, AspectSettingAppliesAsTheOutputAllows) {
    FirstRun();
    struct Row {
        _tagPE_ICONFIGURE_ASPECT_RATIO setting;
        _tagPE_ICONFIGURE_VIDEO_FORMAT output;
        bool bdrom;
        bool allow4x3;
        u32 aspect;       // display 0 and 1: 0 4:3, 1 16:9
        u32 contentMode;  // 0 full, 2 box, 3 pan and scan
    };
    const Row rows[] = {
        {PE_ICONFIGURE_ASPECT_RATIO_4X3_PANSCAN, PE_ICONFIGURE_VIDEO_FORMAT_1080I, false, false, 1, 2},
        {PE_ICONFIGURE_ASPECT_RATIO_4X3_PANSCAN, PE_ICONFIGURE_VIDEO_FORMAT_1080I, false, true, 0, 3},
        {PE_ICONFIGURE_ASPECT_RATIO_4X3_PANSCAN, PE_ICONFIGURE_VIDEO_FORMAT_480P, false, false, 0, 3},
        {PE_ICONFIGURE_ASPECT_RATIO_4X3_PANSCAN, PE_ICONFIGURE_VIDEO_FORMAT_480P, true, false, 0, 2},
        {PE_ICONFIGURE_ASPECT_RATIO_4X3_LBOX_REMOVED, PE_ICONFIGURE_VIDEO_FORMAT_720P, false, false, 1, 2},
        {PE_ICONFIGURE_ASPECT_RATIO_16X9, PE_ICONFIGURE_VIDEO_FORMAT_480P, false, false, 1, 0},
    };
    tagISTREAMCTRLHANDLE* const sc = env_.peHandle()->hIStreamCtrl;
    const auto streamType = sc->StreamType.load();
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(PeAspectRatioName(r.setting)) + " on " + PeVideoFormatName(r.output) +
                     (r.bdrom ? ", BD-ROM" : "") + (r.allow4x3 ? ", 4:3 allowed" : ""));
        sc->StreamType = r.bdrom ? 4 : streamType;
        g_peAllow4x3ForHd = r.allow4x3 ? 1 : 0;
        Set([&r](tagICONFIGUREHANDLE& c) {
            c.aspectRatio = r.setting;
            c.videoFormat = r.output;
        });
        ASSERT_EQ(Run(), PE_SUCCESS);
        g_peAllow4x3ForHd = 0;
        EXPECT_EQ(Display0().aspect_ratio, r.aspect);
        EXPECT_EQ(Display0().content_mode, r.contentMode);
        EXPECT_EQ(Display1().aspect_ratio, r.aspect);
        EXPECT_EQ(Display1().content_mode, r.contentMode);
    }
    sc->StreamType = streamType;

    // From 720p to 480p with a 4:3 setting: the old output made it the
    // windowbox, the new one gives pan-and-scan back.
    Set([](tagICONFIGUREHANDLE& c) { c.videoFormat = PE_ICONFIGURE_VIDEO_FORMAT_720P; });
    ASSERT_EQ(Run(), PE_SUCCESS);
    g_pePrintDisplaySettings = 1;
    Set([](tagICONFIGUREHANDLE& c) {
        c.aspectRatio = PE_ICONFIGURE_ASPECT_RATIO_4X3_PANSCAN;
        c.videoFormat = PE_ICONFIGURE_VIDEO_FORMAT_480P;
    });
    LogCapture cap;
    ASSERT_EQ(Run(), PE_SUCCESS);
    g_pePrintDisplaySettings = 0;
    EXPECT_TRUE(
        cap.contains("   iConfig->AspectRatio    = 4X3_PANSCAN, Effective:16X9_WINDOWBOX, "
                     "HDMI_Override:4X3_PANSCAN\n"))
        << cap.text();
    for (const char* line :
         {"   iConfig->VideoFormat    = 480P\n", "   Display 0 - 480p\n", "     Component\n",
          "   Display 1 - 480i\n", "     Composite\n", "     S-Video\n"})
        EXPECT_TRUE(cap.contains(line)) << line;
}

// The one summary line every run logs.
TEST_F(ReconfigTest, EveryRunLogsOneSummaryOfTheDisplays) {
    struct Row {
        const char* name;
        std::function<void()> arrange;
        const char* line;
    };
    const Row rows[] = {
        {"HDMI Auto, no TV", [this] { FirstRun(); },
         "PE Display (AUTO) : DISP0 = 1080i [ CMPNT ],  DISP1 = 480i [ CMPST ],  SRC = 1080P_23_976\n"},
        {"standby",
         [this] {
             Set([](tagICONFIGUREHANDLE& c) { c.videoFormat = PE_ICONFIGURE_VIDEO_STANDBY; });
             ASSERT_EQ(Run(), PE_SUCCESS);
         },
         "PE Display (STANDBY) : DISP0 = 1080i [ ],  DISP1 = 480i [ ],  SRC = 1080P_23_976\n"},
        {"480i over HDMI, repeated twice",
         [this] {
             Set([](tagICONFIGUREHANDLE& c) { c.videoFormat = PE_ICONFIGURE_VIDEO_FORMAT_NTSC; });
             ASSERT_EQ(HotplugTv(Edid("tv_4block.edid")), PE_SUCCESS);
         },
         "PE Display: DISP0 = 480i [ HDMI:2x CMPNT ],  DISP1 = 480i [ CMPST ],  SRC = 1080P_23_976\n"},
        {"3D source",
         [this] {
             Set([](tagICONFIGUREHANDLE& c) {
                 c.videoFormat = PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO;
                 c.srcVideoFormat = PE_ICONFIGURE_VIDEO_FORMAT_1080P_24;
                 c.ssMode = 1;
                 c.srcIs3D = 1;
             });
             ASSERT_EQ(Run(), PE_SUCCESS);
         },
         "PE Display (AUTO) : DISP0 = 1080p24_3d [ HDMI ],  DISP1 = 480i [ CMPNT CMPST ],  SRC = "
         "1080P_24_3D\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LogCapture cap;
        r.arrange();
        EXPECT_TRUE(cap.contains(r.line)) << cap.text();
    }
}

}  // namespace
}  // namespace reconfig_test
