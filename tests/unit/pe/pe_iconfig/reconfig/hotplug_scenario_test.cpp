// A TV life on the virtual clock with the virtual TV: the output switched on
// and shown, then a 1080p TV plugged in, pulled out, a 720p-only TV plugged
// in and pulled out, all while a video plays. Each change re-configures the
// displays, hides the switch behind a display and audio mute that lifts 1000
// ms later, and reports the display status before the hot-plug event.
#include <string>
#include <vector>

#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "reconfig_fixture.h"

namespace reconfig_test {
namespace {

class HotplugScenario : public ReconfigFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(env_.Up(Options()));
        standin::power::SetPowerState(BDVD_POWER_STATE_FULL);
        g_awaitingFirstPlaneVisible = 1;  // a freshly started engine
    }

    // Waits for `count` events after `from`.
    std::vector<Event> Await(size_t from, size_t count) {
        EXPECT_TRUE(WaitUntil([&] { return events_.size() >= from + count; }))
            << "events: " << events_.size() - from;
        OS_TaskDelayMsec(10);  // nothing further comes
        return events_.since(from);
    }

    // The mute of a change holds until 1000 ms after it began, then lifts.
    void ExpectUnmuteAfterOneSecond(u64 mutedAtUs) {
        const auto waitUntil = [](u64 us) {
            const u64 now = OS_GetTicks64();
            if (us > now) OS_TaskDelayMsec(static_cast<u32>((us - now) / 1000));
        };
        waitUntil(mutedAtUs + 990 * 1000);
        EXPECT_TRUE(DisplaysMuted()) << "displays un-muted early";
        EXPECT_TRUE(AudioMuted()) << "audio un-muted early";
        waitUntil(mutedAtUs + 1010 * 1000);
        EXPECT_TRUE(DisplaysUnmuted());
        EXPECT_FALSE(AudioMuted());
    }

    void ExpectNoRoutingRefused() {
        EXPECT_EQ(standin::display::Display(bdvd_display_primary).refused, 0u);
        EXPECT_EQ(standin::display::Display(bdvd_display_secondary).refused, 0u);
    }
};

constexpr u32 kOff = PE_ICONFIGURE_VIDEO_FORMAT_INVALID;

// Nothing is configured before the first visible plane, not even by a
// hot-plug; the sink is recorded and the showing of the plane uses it.
TEST_F(HotplugScenario, HotplugBeforeTheFirstVisiblePlaneOnlyRecordsTheSink) {
    ASSERT_EQ(PEiConfigureSetVideoOutput(pe(), PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO), PE_SUCCESS);
    const size_t sets = standin::display::DisplaySets().size();
    standin::hdmi::SetTvEdid(Edid("tv_1080p.edid"));
    standin::hdmi::Plug();
    auto events = Await(0, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, PE_EVENT_HDMI_HOTPLUG);
    EXPECT_EQ(events[0].txInfo.connected, 1u);
    EXPECT_EQ(standin::display::DisplaySets().size(), sets);
    EXPECT_EQ(Display0().hdmi, nullptr);

    SetDecoderRunning(false);
    ASSERT_EQ(PEiConfigureSetVideoPlaneVisible(pe(), 1, 1), PE_SUCCESS);
    events = events_.since(1);
    ASSERT_EQ(events.size(), 1u);
    const _tagPE_ICONFIGURE_DISPLAY_STATUS want{PE_ICONFIGURE_VIDEO_FORMAT_1080P,
                                                PE_ICONFIGURE_VIDEO_FORMAT_NTSC,
                                                PE_ICONFIGURE_VIDEO_FORMAT_NTSC, 0, 0};
    EXPECT_TRUE(SameStatus(events[0].status, want)) << Describe(events[0].status);
    EXPECT_EQ(Display0().format, bdvd_video_format_1080p60);
    EXPECT_NE(Display0().hdmi, nullptr);
    ExpectNoRoutingRefused();
}

TEST_F(HotplugScenario, TwoTvsPluggedAndPulledWhileVideoPlays) {
    ASSERT_EQ(PEiConfigureSetVideoOutput(pe(), PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO), PE_SUCCESS);
    SetDecoderRunning(false);
    ASSERT_EQ(PEiConfigureSetVideoPlaneVisible(pe(), 1, 1), PE_SUCCESS);
    auto events = Await(0, 1);
    ASSERT_EQ(events.size(), 1u);
    const _tagPE_ICONFIGURE_DISPLAY_STATUS analog{kOff, PE_ICONFIGURE_VIDEO_FORMAT_1080I,
                                                  PE_ICONFIGURE_VIDEO_FORMAT_NTSC, 0, 0};
    EXPECT_TRUE(SameStatus(events[0].status, analog)) << Describe(events[0].status);
    EXPECT_TRUE(DisplaysUnmuted());
    EXPECT_FALSE(AudioMuted());

    SetDecoderRunning(true);  // a title plays from here on

    struct Step {
        const char* name;
        const char* edid;  // plug this TV; null: pull the TV out
        _tagPE_ICONFIGURE_DISPLAY_STATUS status;
        bdvd_video_format_e display0;
        bool componentOnDisplay0;
        _tagPE_ICONFIGURE_VIDEO_FORMAT preferred;
        bool graphicsMode;
        u32 width, height;
    };
    const Step steps[] = {
        {"1080p TV plugged",
         "tv_1080p.edid",
         {PE_ICONFIGURE_VIDEO_FORMAT_1080P, PE_ICONFIGURE_VIDEO_FORMAT_NTSC, PE_ICONFIGURE_VIDEO_FORMAT_NTSC,
          0, 0},
         bdvd_video_format_1080p60,
         false,
         PE_ICONFIGURE_VIDEO_FORMAT_1080P,
         false,
         0,
         0},
        {"1080p TV pulled", nullptr, analog, bdvd_video_format_1080i, true, PE_ICONFIGURE_VIDEO_FORMAT_1080P,
         false, 0, 0},
        {"720p TV plugged",
         "tv_720p.edid",
         {PE_ICONFIGURE_VIDEO_FORMAT_720P, PE_ICONFIGURE_VIDEO_FORMAT_720P, PE_ICONFIGURE_VIDEO_FORMAT_NTSC,
          1, 0},
         bdvd_video_format_720p,
         true,
         PE_ICONFIGURE_VIDEO_FORMAT_720P,
         true,
         1280,
         720},
        {"720p TV pulled",
         nullptr,
         {kOff, PE_ICONFIGURE_VIDEO_FORMAT_1080I, PE_ICONFIGURE_VIDEO_FORMAT_NTSC, 1, 0},
         bdvd_video_format_1080i,
         true,
         PE_ICONFIGURE_VIDEO_FORMAT_720P,
         true,
         1920,
         1080},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const size_t from = events_.size();
        const size_t modes = standin::graphics::VideoModes().size();
        if (s.edid) {
            standin::hdmi::SetTvEdid(Edid(s.edid));
            standin::hdmi::Plug();
        } else {
            standin::hdmi::Unplug();
        }
        events = Await(from, 2);
        ASSERT_EQ(events.size(), 2u);

        // The status first, while the switch is hidden; then the sink record.
        ASSERT_EQ(events[0].code, PE_EVENT_DISP_STATUS_CHG);
        EXPECT_TRUE(SameStatus(events[0].status, s.status)) << Describe(events[0].status);
        EXPECT_TRUE(events[0].display0Muted && events[0].display1Muted);
        EXPECT_TRUE(events[0].audioMuted);
        ASSERT_EQ(events[1].code, PE_EVENT_HDMI_HOTPLUG);
        EXPECT_EQ(events[1].txInfo.connected, s.edid ? 1u : 0u);
        EXPECT_EQ(events[1].txInfo.preferredFormat, s.preferred);
        EXPECT_EQ(events[1].txInfo.isDVI, 0u);

        const bdvd_display_settings d0 = Display0();
        const bdvd_display_settings d1 = Display1();
        EXPECT_EQ(d0.format, s.display0);
        EXPECT_EQ(d0.hdmi != nullptr, s.edid != nullptr);
        EXPECT_EQ(d0.component != nullptr, s.componentOnDisplay0);
        EXPECT_EQ(d1.component != nullptr, !s.componentOnDisplay0);
        EXPECT_EQ(d1.format, bdvd_video_format_480i);
        EXPECT_NE(d1.composite, nullptr);
        EXPECT_EQ(standin::audio::HdmiCapabilities().has_value(), s.edid != nullptr);
        ExpectNoRoutingRefused();

        const auto all = standin::graphics::VideoModes();
        ASSERT_EQ(all.size(), modes + (s.graphicsMode ? 1 : 0));
        if (s.graphicsMode) {
            EXPECT_EQ(all.back().width, s.width);
            EXPECT_EQ(all.back().height, s.height);
            EXPECT_EQ(all.back().packing, 0u);
        }

        EXPECT_EQ(standin::decode::Decoder(1).video_state.run, 1u) << "the frozen decoder runs again";
        ExpectUnmuteAfterOneSecond(events[0].timeUs);
    }
    EXPECT_EQ(h()->hdmiState.load(), PE_ICONFIG_HDMI_STATE_DISCONNECTED);
    EXPECT_EQ(events_.size(), 1u + 2 * std::size(steps))
        << "nothing but one status and one hot-plug per change";
}

}  // namespace
}  // namespace reconfig_test
