// The video settings against the whole configuration (display task,
// re-configuration, hot-plug) on the virtual TV: what reaches the stand-in's
// displays and transmitter, and the hot-plug events the engine object sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "decoder/bdvd_power.h"
#include "decoder/standin_display.h"
#include "decoder/standin_hdmi.h"
#include "decoder/standin_power.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_hotplug.h"
#include "pe/pe_iconfig/display/pe_iconfig_reconfig.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "rigs/pe_config_env.h"

namespace {

// Reads a file from the test data's "edid" folder in binary mode. A missing or empty file gives an
// empty vector and a recorded failure that names the path, and the caller goes on, since a
// function that returns a value cannot use the ASSERT macros.
std::vector<u8> Edid(const std::string& name) {
    const auto path = std::filesystem::path(METANAV_TEST_DATA_DIR) / "edid" / name;
    std::ifstream in(path, std::ios::binary);
    std::vector<u8> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_FALSE(bytes.empty()) << path;
    return bytes;
}

// The hot-plug events' connected words and the display-status events, in order.
class Events {
public:
    // Static, so that it fits a plain function pointer; the object comes back through the context
    // pointer. What is kept is copied out of data while the lock is held, so nothing here points
    // into the caller's record after the return.
    static u32 Callback(void* context, u64 code, void* data) {
        auto* self = static_cast<Events*>(context);
        std::lock_guard lk(self->m_);
        // An event without data is not recorded, so the counts the tests wait for are counts of
        // events that carried a record.
        if (code == PE_EVENT_HDMI_HOTPLUG && data)
            self->hotplug_.push_back(static_cast<const _tagPE_ICONFIGURE_HDMI_TX_INFO*>(data)->connected);
        if (code == PE_EVENT_DISP_STATUS_CHG && data)
            self->status_.push_back(*static_cast<const _tagPE_ICONFIGURE_DISPLAY_STATUS*>(data));
        return 0;
    }
    // Hands out a copy made under the lock, so a test can compare or poll it while further events
    // arrive.
    std::vector<u32> hotplug() const {
        std::lock_guard lk(m_);
        return hotplug_;
    }
    std::vector<_tagPE_ICONFIGURE_DISPLAY_STATUS> status() const {
        std::lock_guard lk(m_);
        return status_;
    }

private:
    // Mutable because the const getters lock it too.
    mutable std::mutex m_;
    std::vector<u32> hotplug_;
    std::vector<_tagPE_ICONFIGURE_DISPLAY_STATUS> status_;
};

class VideoFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The TV is described and plugged in before the environment comes up, so the tests start
        // with a sink that is already there.
        standin::hdmi::SetTvEdid(Edid("tv_1080p.edid"));
        standin::hdmi::Plug();
        g_awaitingFirstPlaneVisible.store(1);
        PeConfigEnv::Options o;
        o.events = &Events::Callback;
        o.eventMask = PE_EVENT_HDMI_HOTPLUG | PE_EVENT_DISP_STATUS_CHG;
        o.eventContext = &events_;
        ASSERT_TRUE(env_.Up(o));
        standin::power::SetPowerState(BDVD_POWER_STATE_FULL);  // the platform starts afresh at PECreate
    }
    void TearDown() override {
        // The environment goes down before the leak check looks for leftovers. The plane flag is a
        // global that showing a plane clears, so it is set again for the next test.
        env_.Down();
        env_.ExpectNothingLeft();
        g_awaitingFirstPlaneVisible.store(1);
    }
    void* pe() const { return env_.pe(); }
    size_t DisplaySets() const { return standin::display::DisplaySets().size(); }
    // The count is the total since the start of the test, not the number of new events. After
    // Running() has seen the first, a test waits for 2, then for 3.
    bool WaitForHotplugEvents(size_t count) {
        return WaitUntil([&] { return events_.hotplug().size() >= count; });
    }
    // The configuration switched on, a TV reported and the first plane shown.
    void Running() {
        // The order matters: the format call ends standby and lets the TV be reported, and the
        // visible plane then releases the display writes that were held back. Tests that begin
        // here have one hot-plug event on record.
        ASSERT_EQ(PEiConfigureSetVideoOutput(pe(), PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO), PE_SUCCESS);
        ASSERT_TRUE(WaitForHotplugEvents(1));
        ASSERT_EQ(PEiConfigureSetVideoPlaneVisible(pe(), 1, 1), PE_SUCCESS);
    }

    PeConfigEnv env_;
    // The environment holds a pointer to this object as event context. Being declared last it is
    // destroyed first, which works because TearDown has already taken the environment down.
    Events events_;
};

TEST_F(VideoFlowTest, NothingReachesTheDisplaysBeforeTheFirstVisiblePlane) {
    // The baseline is taken after start-up, so display writes made while the platform came up do
    // not count.
    const size_t before = DisplaySets();
    ASSERT_EQ(PEiConfigureSetVideoOutput(pe(), PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureSetTVType(pe(), PE_ICONFIGURE_TV_TYPE_PAL), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureSetAspectRatio(pe(), PE_ICONFIGURE_ASPECT_RATIO_16X9, 0), PE_SUCCESS);
    // Leaving standby let the TV that was already plugged in be reported.
    ASSERT_TRUE(WaitForHotplugEvents(1));
    EXPECT_EQ(events_.hotplug(), std::vector<u32>{1});
    EXPECT_EQ(DisplaySets(), before);
    EXPECT_TRUE(events_.status().empty());

    // Showing plane 1 ends the wait, and this one call applies what the three setters above had
    // left pending.
    ASSERT_EQ(PEiConfigureSetVideoPlaneVisible(pe(), 1, 1), PE_SUCCESS);
    EXPECT_GT(DisplaySets(), before);
    _tagPE_ICONFIGURE_HDMI_VIDEO_SETTINGS hdmi{};
    ASSERT_EQ(PEiConfigureGetHDMIVideoSettings(pe(), &hdmi), PE_SUCCESS);
    EXPECT_EQ(hdmi.active, 1u);
    _tagPE_ICONFIGURE_VIDEO_FORMAT shown = PE_ICONFIGURE_VIDEO_FORMAT_INVALID;
    ASSERT_EQ(PEiConfigureGetVideoOutput(pe(), &shown), PE_SUCCESS);
    // The request was HDMI Auto, so the test names no format: it checks that the HDMI query, the
    // output query and the last status event agree on the resolved one.
    EXPECT_EQ(hdmi.format, shown);
    ASSERT_FALSE(events_.status().empty());
    EXPECT_EQ(events_.status().back().hdmiFormat, shown);
}

TEST_F(VideoFlowTest, SettingTheSameOutputFormatTwiceReconfiguresOnce) {
    Running();
    const size_t before = DisplaySets();
    ASSERT_EQ(PEiConfigureSetVideoOutput(pe(), PE_ICONFIGURE_VIDEO_FORMAT_720P), PE_SUCCESS);
    const size_t after = DisplaySets();
    // Growth is enough here; how many display writes one format change takes is left open.
    EXPECT_GT(after, before);
    _tagPE_ICONFIGURE_VIDEO_FORMAT shown = 0;
    ASSERT_EQ(PEiConfigureGetVideoOutput(pe(), &shown), PE_SUCCESS);
    EXPECT_EQ(shown, PE_ICONFIGURE_VIDEO_FORMAT_720P);

    // Counted after the first change, which may report a status of its own. The repeated call must
    // then add neither a display write nor a status event.
    const size_t statusEvents = events_.status().size();
    ASSERT_EQ(PEiConfigureSetVideoOutput(pe(), PE_ICONFIGURE_VIDEO_FORMAT_720P), PE_SUCCESS);
    EXPECT_EQ(DisplaySets(), after);
    EXPECT_EQ(events_.status().size(), statusEvents);
}

TEST_F(VideoFlowTest, StandbyWithdrawsTheSinkAndLeavingItReportsTheTvAgain) {
    Running();
    ASSERT_EQ(PEiConfigureSetVideoOutput(pe(), PE_ICONFIGURE_VIDEO_STANDBY), PE_SUCCESS);
    ASSERT_TRUE(WaitForHotplugEvents(2));
    // 1 is the TV found at start, 0 is the withdrawal that standby causes although nobody pulled
    // the plug.
    EXPECT_EQ(events_.hotplug(), (std::vector<u32>{1, 0}));
    EXPECT_EQ(standin::hdmi::Settings().hotplug, nullptr);
    const bdvd_display_settings d0 = standin::display::Display(bdvd_display_primary).settings;
    EXPECT_EQ(d0.hdmi, nullptr);
    ASSERT_FALSE(events_.status().empty());
    const _tagPE_ICONFIGURE_DISPLAY_STATUS off = events_.status().back();
    EXPECT_EQ(off.hdmiFormat, PE_ICONFIGURE_VIDEO_FORMAT_INVALID);
    EXPECT_EQ(off.componentFormat, PE_ICONFIGURE_VIDEO_FORMAT_INVALID);
    EXPECT_EQ(off.compositeFormat, PE_ICONFIGURE_VIDEO_FORMAT_INVALID);

    // The TV stayed plugged in: switching on reports it once more.
    ASSERT_EQ(PEiConfigureSetVideoOutput(pe(), PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO), PE_SUCCESS);
    ASSERT_TRUE(WaitForHotplugEvents(3));
    EXPECT_EQ(events_.hotplug(), (std::vector<u32>{1, 0, 1}));
    // Three events but two transmitter callbacks: the 0 in the middle came from entering standby,
    // not from a hot-plug callback of the transmitter.
    EXPECT_EQ(standin::hdmi::Callbacks().hotplug, 2u);
    EXPECT_NE(standin::display::Display(bdvd_display_primary).settings.hdmi, nullptr);
}

TEST_F(VideoFlowTest, TheAspectSettingReachesBothDisplays) {
    Running();
    const auto aspectOf = [](u32 display) {
        const bdvd_display_settings d = standin::display::Display(display).settings;
        return std::pair{d.aspect_ratio, d.content_mode};
    };
    ASSERT_EQ(PEiConfigureSetAspectRatio(pe(), PE_ICONFIGURE_ASPECT_RATIO_16X9, 0), PE_SUCCESS);
    EXPECT_EQ(aspectOf(bdvd_display_primary), (std::pair{1u, 0u}));
    EXPECT_EQ(aspectOf(bdvd_display_secondary), (std::pair{1u, 0u}));

    // Letterboxed 4:3 on the HD output the TV asked for becomes windowbox.
    ASSERT_EQ(PEiConfigureSetAspectRatio(pe(), PE_ICONFIGURE_ASPECT_RATIO_4X3_LETTERBOX, 0), PE_SUCCESS);
    // The aspect ratio stays 1 and the content mode goes from 0 to 2, so the second half of the
    // pair is what tells windowbox from plain 16:9.
    EXPECT_EQ(aspectOf(bdvd_display_primary), (std::pair{1u, 2u}));
    _tagPE_ICONFIGURE_ASPECT_RATIO reported = 0;
    ASSERT_EQ(PEiConfigureGetAspectRatio(pe(), &reported), PE_SUCCESS);
    EXPECT_EQ(reported, PE_ICONFIGURE_ASPECT_RATIO_16X9_WINDOWBOX);

    // A deferred request waits for the next presentation start.
    const size_t before = DisplaySets();
    // The last argument, 1, defers the request. An immediate one would have brought the pair back
    // to 1 and 0, as in the first step of this test.
    ASSERT_EQ(PEiConfigureSetAspectRatio(pe(), PE_ICONFIGURE_ASPECT_RATIO_16X9, 1), PE_SUCCESS);
    EXPECT_EQ(DisplaySets(), before);
    EXPECT_EQ(aspectOf(bdvd_display_primary), (std::pair{1u, 2u}));
}

}  // namespace
