// The output-format setter and VIDEO_STANDBY: leaving it lets the HDMI
// transmitter report hot-plugs, entering it withdraws the sink.
#include <gtest/gtest.h>

#include <vector>

#include "pe/pe_iconfig/hdmi/pe_iconfig_hotplug.h"
#include "video_fixture.h"

namespace {

using VideoOutputTest = VideoConfigTest;

// A context value that differs from the handle and is only compared. If the setter wrote its own
// context again, this value would be gone.
void* const kSentinel = reinterpret_cast<void*>(0x5EED);

// Does nothing; the test needs a function address that it can recognise afterwards.
void NoteCec(void*) {}

TEST_F(VideoOutputTest, LeavingStandbyInstallsTheHdmiCallbacksOnce) {
    LogCapture log;
    ASSERT_EQ(PEiConfigureSetVideoOutput(pe_, PE_ICONFIGURE_VIDEO_FORMAT_1080P), PE_SUCCESS);
    bdvd_output_hdmi_settings s = standin::hdmi::Settings();
    // Both callbacks must carry the configuration handle as their context, and installing them
    // must leave the display queue empty.
    EXPECT_EQ(s.hotplug, &peiConfigHDMIHotplug_cb);
    EXPECT_EQ(s.hotplug_context, h_);
    EXPECT_EQ(s.disconnect, &peiConfigHDMIDisconnect_cb);
    EXPECT_EQ(s.disconnect_context, h_);
    EXPECT_TRUE(log.contains("PEiConfigureSetVideoOutput: Re-installing HDMI callbacks"));
    EXPECT_TRUE(Reconfigured(log, "PEiConfigureSetVideoOutput"));
    EXPECT_TRUE(TakeDisplayMessages().empty());

    // A change between two real formats leaves the transmitter alone.
    s.hotplug_context = kSentinel;
    // From here on the transmitter holds the sentinel, so a second installation between 1080P and
    // 720P would show as the handle's address.
    ASSERT_EQ(bdvd_output_hdmi_set(h_->hdmiOutput, &s), bdvd_ok);
    ASSERT_EQ(PEiConfigureSetVideoOutput(pe_, PE_ICONFIGURE_VIDEO_FORMAT_720P), PE_SUCCESS);
    EXPECT_EQ(standin::hdmi::Settings().hotplug_context, kSentinel);
    EXPECT_EQ(h_->videoFormat, PE_ICONFIGURE_VIDEO_FORMAT_720P);
}

TEST_F(VideoOutputTest, EnteringStandbyRemovesTheCallbacksAndPostsOneDisconnect) {
    ASSERT_EQ(PEiConfigureSetVideoOutput(pe_, PE_ICONFIGURE_VIDEO_FORMAT_1080I), PE_SUCCESS);
    // Settings the output format does not own survive the change.
    bdvd_output_hdmi_settings s = standin::hdmi::Settings();
    // These three stand for what other settings put into the same record. They survive only if the
    // setter reads the record, changes its hot-plug and disconnect fields and writes it back.
    s.cec_connect = &NoteCec;
    s.cec_connect_context = kSentinel;
    s.color_depth = bdvd_video_color_depth_30bit;
    ASSERT_EQ(bdvd_output_hdmi_set(h_->hdmiOutput, &s), bdvd_ok);
    // Cleared because the first format change may have set it; the 1 checked below then belongs to
    // entering standby.
    h_->videoSettingsChanged = 0;

    LogCapture log;
    ASSERT_EQ(PEiConfigureSetVideoOutput(pe_, PE_ICONFIGURE_VIDEO_STANDBY), PE_SUCCESS);
    s = standin::hdmi::Settings();
    EXPECT_EQ(s.hotplug, nullptr);
    EXPECT_EQ(s.hotplug_context, nullptr);
    EXPECT_EQ(s.disconnect, nullptr);
    EXPECT_EQ(s.disconnect_context, nullptr);
    EXPECT_EQ(s.cec_connect, &NoteCec);
    EXPECT_EQ(s.cec_connect_context, kSentinel);
    EXPECT_EQ(s.color_depth, bdvd_video_color_depth_30bit);
    // The withdrawal goes through the queue as one message, which stays there because no display
    // task runs in this fixture.
    EXPECT_EQ(TakeDisplayMessages(), std::vector<u32>{PE_DISPMSG_HDMI_DISCONNECT});
    EXPECT_TRUE(log.contains("PEiConfigureSetVideoOutput: Un-installing HDMI callbacks"));
    EXPECT_TRUE(Reconfigured(log, "PEiConfigureSetVideoOutput"));
    EXPECT_EQ(h_->videoSettingsChanged, 1u);

    // Standby again: nothing to withdraw, nothing to re-configure.
    log.clear();
    // The log was cleared first, so the trace of the earlier standby call cannot be mistaken for a
    // new re-configuration.
    ASSERT_EQ(PEiConfigureSetVideoOutput(pe_, PE_ICONFIGURE_VIDEO_STANDBY), PE_SUCCESS);
    EXPECT_TRUE(TakeDisplayMessages().empty());
    EXPECT_FALSE(Reconfigured(log, "PEiConfigureSetVideoOutput"));
}

TEST_F(VideoOutputTest, EnteringStandbyWithoutInstalledCallbacksPostsNothing) {
    // Written straight into the handle, past the setter, so the transmitter has no callback. The
    // disconnect message thus depends on an installed callback, not on the old format alone.
    h_->videoFormat = PE_ICONFIGURE_VIDEO_FORMAT_1080I;  // set before any callback was installed
    LogCapture log;
    ASSERT_EQ(PEiConfigureSetVideoOutput(pe_, PE_ICONFIGURE_VIDEO_STANDBY), PE_SUCCESS);
    EXPECT_TRUE(TakeDisplayMessages().empty());
    EXPECT_FALSE(log.contains("Un-installing"));
    EXPECT_TRUE(Reconfigured(log, "PEiConfigureSetVideoOutput"));
    EXPECT_EQ(h_->videoFormat, PE_ICONFIGURE_VIDEO_STANDBY);
}

TEST_F(VideoOutputTest, WithoutAnHdmiOutputOnlyTheFormatChanges) {
    bdvd_output_hdmi* hdmi = h_->hdmiOutput;
    // The handle is kept aside and put back after both calls, so the fixture ends with its output
    // in place.
    h_->hdmiOutput = nullptr;
    LogCapture log;
    EXPECT_EQ(PEiConfigureSetVideoOutput(pe_, PE_ICONFIGURE_VIDEO_FORMAT_1080P), PE_SUCCESS);
    EXPECT_EQ(PEiConfigureSetVideoOutput(pe_, PE_ICONFIGURE_VIDEO_STANDBY), PE_SUCCESS);
    h_->hdmiOutput = hdmi;
    EXPECT_EQ(standin::hdmi::Settings().hotplug, nullptr);
    EXPECT_TRUE(TakeDisplayMessages().empty());
    EXPECT_EQ(h_->videoFormat, PE_ICONFIGURE_VIDEO_STANDBY);
}

TEST_F(VideoOutputTest, ATvAlreadyPluggedInIsReportedOnceStandbyEnds) {
    // Plugging in comes before standby ends, while no callback is installed, so the report must
    // come from the installation itself.
    standin::hdmi::SetTvEdid({});
    standin::hdmi::Plug();
    ASSERT_EQ(PEiConfigureSetVideoOutput(pe_, PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO), PE_SUCCESS);
    // The transmitter calls back on its own task.
    for (int i = 0; i < 100 && standin::hdmi::Callbacks().hotplug == 0; ++i) OS_TaskDelayMsec(1);
    // The loop stops at the first callback. The extra 10 ms give a second one time to arrive, so
    // that the count of exactly 1 means something.
    OS_TaskDelayMsec(10);
    EXPECT_EQ(standin::hdmi::Callbacks().hotplug, 1u);
    EXPECT_EQ(TakeDisplayMessages(), std::vector<u32>{PE_DISPMSG_HDMI_HOTPLUG});
}

}  // namespace
