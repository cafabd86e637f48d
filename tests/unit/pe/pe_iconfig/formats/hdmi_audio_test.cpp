// HDMI audio and InfoFrames: the EDID audio and digital-out conversions, the
// SPD InfoFrame as the transmitter receives it, and an HDMI audio change
// reaching the transmitter's settings and the display.
#include <gtest/gtest.h>

#include <string>

#include "decoder/standin_hdmi.h"
#include "formats_fixture.h"
#include "recorders/log_capture.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_hdmi_audio.h"
#include "sys/sys.h"

namespace {

using formats_test::ConfigTest;

TEST(HdmiAudioConversion, EdidAudioTypesBothWays) {
    struct Row {
        u32 platform, pe;
    };
    for (const Row r : {Row{0, 1}, Row{6, 7}, Row{7, 8}, Row{14, 15}}) {
        EXPECT_EQ(peiConfig_bdvd2PE_edid_audio(static_cast<bdvd_edid_audio_format>(r.platform)), r.pe);
        EXPECT_EQ(peiConfig_PE2bdvd_edid_audio(r.pe), static_cast<bdvd_edid_audio_format>(r.platform));
    }
    for (u32 platform : {15u})
        EXPECT_EQ(peiConfig_bdvd2PE_edid_audio(static_cast<bdvd_edid_audio_format>(platform)),
                  PE_ICONFIGURE_EDID_AUDIO_TYPE_NONE)
            << platform;
    for (u32 pe : {0u, 16u, 17u, 0xFFFFFFFFu})
        EXPECT_EQ(peiConfig_PE2bdvd_edid_audio(pe), bdvd_edid_audio_none) << pe;
    EXPECT_STREQ(PeEdidAudioTypeName(15), "EDID_AUDIO_TYPE_WMA_PRO");
    EXPECT_STREQ(PeEdidAudioTypeName(16), "EDID_AUDIO_TYPE_RESERVED_FORMAT_15");
}

TEST(HdmiAudioConversion, DigitalOutMode) {
    for (u32 mode = 0; mode < 6; ++mode) EXPECT_EQ(peiConfig_PE2bdvd_digital_out_mode(mode), mode);
    for (u32 mode : {6u, 7u, 0xFFFFFFFFu}) EXPECT_EQ(peiConfig_PE2bdvd_digital_out_mode(mode), 6u) << mode;
}

// ---- SPD InfoFrame ------------------------------------------------------------

class SpdInfo : public ConfigTest {
protected:
    void TearDown() override {
        SysInfoSet(25, nullptr);
        SysInfoSet(26, nullptr);
        ConfigTest::TearDown();
    }
};

TEST_F(SpdInfo, TextsFromTheHostCutToTheirFields) {
    struct Row {
        const char* vendor;       // null: the host gives none
        const char* description;  // null: the host gives none
        std::string sentVendor;
        std::string sentDescription;
    };
    const Row rows[] = {
        {nullptr, nullptr, "", "BD Player"},
        {"Acme", "Living room", "Acme", "Living room"},
        {"VendorNameTooLong", "A description longer than sixteen", "VendorNa", "A description lo"},
        {"Exactly8", "Exactly sixteen!", "Exactly8", "Exactly sixteen!"},
    };
    for (const Row& r : rows) {
        SysInfoSet(25, r.vendor);
        SysInfoSet(26, r.description);
        const std::size_t before = standin::hdmi::SpdInfoFrames().size();
        EXPECT_EQ(peiConfigSetSPDInfo(&config()), static_cast<u32>(bdvd_ok));
        const auto frames = standin::hdmi::SpdInfoFrames();
        ASSERT_EQ(frames.size(), before + 1);
        const auto& f = frames.back();
        // The full-length texts go out without a terminating zero.
        EXPECT_EQ(std::string(f.vendor.data(), f.vendor.size()).substr(0, f.vendorText().size()),
                  r.sentVendor);
        EXPECT_EQ(f.vendorText().substr(0, 8), r.sentVendor);
        EXPECT_EQ(f.descriptionText().substr(0, 16), r.sentDescription);
        for (std::size_t i = r.sentVendor.size(); i < f.vendor.size(); ++i) EXPECT_EQ(f.vendor[i], 0) << i;
        for (std::size_t i = r.sentDescription.size(); i < f.description.size(); ++i)
            EXPECT_EQ(f.description[i], 0) << i;
    }
}

TEST_F(SpdInfo, TracesTheHostsTextsAndReturnsThePlatformsResult) {
    g_peDebugHdmi = 1;
    SysInfoSet(25, "Acme");
    SysInfoSet(26, "Player 9");
    LogCapture cap;
    EXPECT_EQ(peiConfigSetSPDInfo(&config()), static_cast<u32>(bdvd_ok));
    EXPECT_TRUE(cap.contains("peiConfigSetSPDInfo: SPD Vendor set to 'Acme'")) << cap.text();
    EXPECT_TRUE(cap.contains("peiConfigSetSPDInfo: SPD Description set to 'Player 9'")) << cap.text();

    config().hdmiOutput = nullptr;  // the transmitter refuses: its result comes back
    EXPECT_NE(peiConfigSetSPDInfo(&config()), static_cast<u32>(bdvd_ok));
}

// ---- HDMI audio change --------------------------------------------------------------

class HdmiAudioChange : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        savedDisplay_ = WexaDisplay;
        display_ = bdvd_display_open(bdvd_display_primary);
        ASSERT_NE(display_, nullptr);
        WexaDisplay = display_;
        // What the audio-output callback copies from the platform's status change.
        const u32 change[7] = {bdvd_edid_audio_dts, 2, 48000, 0x55, 0x0306, 1, 0xFF};
        std::copy(std::begin(change), std::end(change), config().hdmiAudioChange);
        // A signal setting the audio change must leave alone.
        bdvd_output_hdmi_settings s{};
        ASSERT_EQ(bdvd_output_hdmi_get(config().hdmiOutput, &s), bdvd_ok);
        s.colorimetry = bdvd_video_colorimetry_xvycc_709;
        s.pixel_repetition = bdvd_pixel_repetition_2x;
        ASSERT_EQ(bdvd_output_hdmi_set(config().hdmiOutput, &s), bdvd_ok);
    }
    void TearDown() override {
        WexaDisplay = savedDisplay_;
        (void)bdvd_display_close(display_);
        ConfigTest::TearDown();
    }
    void ExpectTransmitterHasTheChange() {
        const bdvd_hdmi_audio_settings a = standin::hdmi::Settings().audio;
        EXPECT_EQ(a.coding, static_cast<u32>(bdvd_edid_audio_dts));
        EXPECT_EQ(a.digital_out_mode, 2u);
        EXPECT_EQ(a.sample_rate, 48000u);
        EXPECT_EQ(a.param, 0x55u);
        EXPECT_EQ(a.channel_info, 0x0306u);
        EXPECT_EQ(a.flag, 1u);
        EXPECT_EQ(standin::hdmi::Settings().colorimetry, bdvd_video_colorimetry_xvycc_709);
        EXPECT_EQ(standin::hdmi::Settings().pixel_repetition, bdvd_pixel_repetition_2x);
    }
    void ExpectLocksFree() {
        for (u32 sem : {bdvdMutex_, config().cecMutex}) {
            EXPECT_EQ(OS_SemTakeMsec(sem, 0), 0);
            OS_SemGive(sem);
        }
    }

    bdvd_display* display_ = nullptr;
    bdvd_display* savedDisplay_ = nullptr;
};

TEST_F(HdmiAudioChange, ReachesTheTransmitterAndTheDisplay) {
    for (u32 lock : {bdvdMutex_, 0u}) {  // the display task's call, then the callback's own
        const std::size_t before = standin::hdmi::AudioInfoFrames().size();
        EXPECT_EQ(peiConfigHDMIAudioChange(&config(), lock), PE_SUCCESS);
        ExpectTransmitterHasTheChange();
        const auto frames = standin::hdmi::AudioInfoFrames();
        ASSERT_EQ(frames.size(), before + 1);
        EXPECT_EQ(frames.back().display, display_);
        EXPECT_EQ(frames.back().audio.sample_rate, 48000u);
        EXPECT_EQ(frames.back().audio.channel_info & 0xFF, 6u);
        ExpectLocksFree();
    }
}

TEST_F(HdmiAudioChange, FailedDisplayUpdateKeepsTheNewSettings) {
    WexaDisplay = nullptr;
    LogCapture cap;
    EXPECT_EQ(peiConfigHDMIAudioChange(&config(), bdvdMutex_), PE_FAILURE);
    EXPECT_TRUE(cap.contains("peiConfigHDMIAudioChange - bdvd_display_set_hdmi_audio failed")) << cap.text();
    ExpectTransmitterHasTheChange();
    ExpectLocksFree();
}

TEST_F(HdmiAudioChange, TracesOnlyWhileHdmiDebuggingIsOn) {
    {
        LogCapture cap;
        EXPECT_EQ(peiConfigHDMIAudioChange(&config(), bdvdMutex_), PE_SUCCESS);
        EXPECT_FALSE(cap.contains("peiConfigHDMIAudioChange")) << cap.text();
    }
    g_peDebugHdmi = 1;
    LogCapture cap;
    EXPECT_EQ(peiConfigHDMIAudioChange(&config(), bdvdMutex_), PE_SUCCESS);
    EXPECT_TRUE(cap.contains("peiConfigHDMIAudioChange received")) << cap.text();
    EXPECT_TRUE(cap.contains(" task (bdvd_aud_fmt=6, rate=48000, chans=6)")) << cap.text();
    EXPECT_TRUE(cap.contains("peiConfigHDMIAudioChange() - EXIT")) << cap.text();
}

TEST_F(HdmiAudioChange, ExternalDeviceGetsTheChangeInsteadOfTheTransmitter) {
    int device = 0;
    config().extDevice = &device;
    config().extDeviceMutex = OS_SemBCreate(0, 1);
    EXPECT_EQ(peiConfigHDMIAudioChange(&config(), bdvdMutex_), PE_SUCCESS);
    const u32* s = config().extDeviceState;
    EXPECT_EQ(s[kPeExtStateAudioType], 7u);  // DTS as a PE type
    EXPECT_EQ(s[kPeExtStateAudioType + 1], 2u);
    EXPECT_EQ(s[kPeExtStateAudioType + 2], 48000u);
    EXPECT_EQ(s[kPeExtStateAudioType + 4], 6u);
    EXPECT_EQ(s[kPeExtStateAudioType + 5], 3u);
    EXPECT_EQ(s[kPeExtStateAudioType + 7], 1u);
    EXPECT_EQ(standin::hdmi::Settings().audio.coding, static_cast<u32>(bdvd_edid_audio_none));
    EXPECT_TRUE(standin::hdmi::AudioInfoFrames().empty());
    EXPECT_EQ(OS_SemTakeMsec(config().extDeviceMutex, 0), 0);
    OS_SemDelete(config().extDeviceMutex);
    config().extDevice = nullptr;
}

}  // namespace
