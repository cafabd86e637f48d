// HDMI hot-plug and disconnect: the handlers against the stand-in's virtual
// TV and audio outputs, the callbacks and the external device's events
// through the display task, and the events the engine object receives.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "decoder/bdvd.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_edid.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_hdmi_audio.h"
#include "reconfig_fixture.h"

namespace reconfig_test {
namespace {

class HotplugTest : public ReconfigFixture {
protected:
    void SetUp() override {
        ReconfigFixture::SetUp();
        FirstRun();
    }
    std::vector<u32> Supported() const {
        std::vector<u32> out;
        for (u32 f = 0; f < 21; ++f)
            if (h()->hdmiTxInfo.supportedFormats[f]) out.push_back(f);
        return out;
    }
    // Waits until the display task has handled everything posted so far and
    // `count` events have arrived.
    bool WaitForEvents(size_t count) {
        return WaitUntil([&] { return events_.size() >= count; });
    }
};

std::vector<u64> Codes(const std::vector<Event>& events) {
    std::vector<u64> out;
    for (const Event& e : events) out.push_back(e.code);
    return out;
}

// What the hot-plug handler makes of each kind of sink.
TEST_F(HotplugTest, HotplugBuildsTheSinkRecordAndTellsTheAudioOutputs) {
    struct Case {
        const char* name;
        std::vector<u8> edid;  // empty: a sink that gives no EDID
        _tagPE_ICONFIGURE_TV_TYPE tv;
        bool forceNoAudio;
        u32 isDVI;
        _tagPE_ICONFIGURE_VIDEO_FORMAT preferred;
        std::vector<u32> formats;        // exactly these (empty: not checked)
        bool audioRecord;                // false: the platform was given a null record
        u8 valid;                        // of the platform record
        bdvd_hdmi_audio_descriptor pcm;  // platform descriptor 0
        u32 pcmInSinkRecord;             // audioFormats[PCM].supported
        const char* log;
    };
    const Case cases[] = {
        {"1080p TV",
         Edid("tv_1080p.edid"),
         PE_ICONFIGURE_TV_TYPE_NTSC,
         false,
         0,
         PE_ICONFIGURE_VIDEO_FORMAT_1080P,
         {},
         true,
         1,
         {1, 2, 0x07, 0x07},
         1,
         nullptr},
        {"DVI monitor",
         Edid("monitor_720p.edid"),
         PE_ICONFIGURE_TV_TYPE_NTSC,
         false,
         1,
         PE_ICONFIGURE_VIDEO_FORMAT_720P,
         {},
         false,
         0,
         {},
         0,
         nullptr},
        {"no EDID, 50 Hz",
         {},
         PE_ICONFIGURE_TV_TYPE_PAL,
         false,
         0,
         PE_ICONFIGURE_VIDEO_FORMAT_INVALID,
         {PE_ICONFIGURE_VIDEO_FORMAT_576P_25, PE_ICONFIGURE_VIDEO_FORMAT_1080I_25,
          PE_ICONFIGURE_VIDEO_FORMAT_720P_50},
         true,
         1,
         {1, 2, 0x07, 1},
         1,
         "NO EDID AVAILABLE, using default values"},
        {"no EDID, 60 Hz",
         {},
         PE_ICONFIGURE_TV_TYPE_PAL_M,
         false,
         0,
         PE_ICONFIGURE_VIDEO_FORMAT_INVALID,
         {PE_ICONFIGURE_VIDEO_FORMAT_480P, PE_ICONFIGURE_VIDEO_FORMAT_1080I, PE_ICONFIGURE_VIDEO_FORMAT_720P},
         true,
         1,
         {1, 2, 0x07, 1},
         1,
         "NO EDID AVAILABLE, using default values"},
        {"HDMI audio forced off",
         Edid("tv_1080p.edid"),
         PE_ICONFIGURE_TV_TYPE_NTSC,
         true,
         0,
         PE_ICONFIGURE_VIDEO_FORMAT_1080P,
         {},
         true,
         0,
         {},
         1,
         "No audio formats supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            PeConfigLock lock(g_bdvdMutex);
            h()->tvType = c.tv;
        }
        g_peForceNoHdmiAudio = c.forceNoAudio ? 1 : 0;
        const u32 audioCalls = standin::audio::HdmiCapabilityCalls();
        const size_t before = events_.size();
        LogCapture cap;
        EXPECT_EQ(HotplugTv(c.edid), PE_SUCCESS);
        g_peForceNoHdmiAudio = 0;
        if (c.log) {
            EXPECT_TRUE(cap.contains(c.log)) << cap.text();
        }

        const _tagPE_ICONFIGURE_HDMI_TX_INFO& info = h()->hdmiTxInfo;
        EXPECT_EQ(info.connected, 1u);
        EXPECT_EQ(info.isDVI, c.isDVI);
        EXPECT_EQ(info.preferredFormat, c.preferred);
        EXPECT_EQ(PEiConfigureGetTVPreferredVidFmt(pe()), c.preferred);
        if (!c.formats.empty()) {
            EXPECT_EQ(Supported(), c.formats);
        }
        EXPECT_EQ(info.audioFormats[1].supported, c.pcmInSinkRecord);
        EXPECT_EQ(h()->primaryDisplay, 0u);

        EXPECT_EQ(standin::audio::HdmiCapabilityCalls(), audioCalls + 1);
        const auto given = standin::audio::HdmiCapabilities();
        ASSERT_EQ(given.has_value(), c.audioRecord);
        if (given) {
            EXPECT_EQ(given->valid, c.valid);
            EXPECT_EQ(given->descriptor[0].supported, c.pcm.supported);
            EXPECT_EQ(given->descriptor[0].max_channels, c.pcm.max_channels);
            EXPECT_EQ(given->descriptor[0].sample_rates, c.pcm.sample_rates);
            EXPECT_EQ(given->descriptor[0].byte3, c.pcm.byte3);
        }

        // The re-configuration's status comes first, then the sink record.
        EXPECT_NE(Display0().hdmi, nullptr) << "HDMI is the primary display";
        const auto events = events_.since(before);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().code, PE_EVENT_HDMI_HOTPLUG);
        EXPECT_EQ(std::memcmp(&events.back().txInfo, &info, sizeof info), 0);
        if (events.size() == 2) {
            EXPECT_EQ(events[0].code, PE_EVENT_DISP_STATUS_CHG);
        }

        ASSERT_EQ(peiConfigHDMIDisconnect(h(), g_bdvdMutex), PE_SUCCESS);
        standin::hdmi::Unplug();
    }
}

// A disconnect keeps the last TV's record but marks it gone; the analog
// outputs become primary and the event carries connected 0.
TEST_F(HotplugTest, DisconnectWithdrawsTheSinkAndKeepsItsRecord) {
    EXPECT_EQ(PEiConfigureGetTVPreferredVidFmt(pe()), PE_ICONFIGURE_VIDEO_FORMAT_INVALID);
    ASSERT_EQ(HotplugTv(Edid("tv_1080p.edid")), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureGetTVPreferredVidFmt(pe()), PE_ICONFIGURE_VIDEO_FORMAT_1080P);
    const size_t before = events_.size();

    standin::hdmi::Unplug();
    EXPECT_EQ(peiConfigHDMIDisconnect(h(), g_bdvdMutex), PE_SUCCESS);
    EXPECT_EQ(h()->hdmiTxInfo.connected, 0u);
    EXPECT_EQ(h()->hdmiTxInfo.supportedFormats[PE_ICONFIGURE_VIDEO_FORMAT_1080P], 1u)
        << "the last TV's formats stay";
    EXPECT_EQ(PEiConfigureGetTVPreferredVidFmt(pe()), PE_ICONFIGURE_VIDEO_FORMAT_INVALID);
    EXPECT_EQ(h()->primaryDisplay, 1u);
    EXPECT_FALSE(standin::audio::HdmiCapabilities().has_value());
    EXPECT_EQ(Display0().hdmi, nullptr);
    EXPECT_EQ(Display0().format, bdvd_video_format_1080i);

    const auto events = events_.since(before);
    ASSERT_EQ(Codes(events), (std::vector<u64>{PE_EVENT_DISP_STATUS_CHG, PE_EVENT_HDMI_HOTPLUG}));
    EXPECT_EQ(events[1].txInfo.connected, 0u);
    EXPECT_EQ(events[1].txInfo.preferredFormat, PE_ICONFIGURE_VIDEO_FORMAT_1080P);
    EXPECT_EQ(events[0].status.hdmiFormat, PE_ICONFIGURE_VIDEO_FORMAT_INVALID);

    EXPECT_EQ(PEiConfigureGetTVPreferredVidFmt(nullptr), PE_ICONFIGURE_VIDEO_FORMAT_INVALID);
}

// With an external video device the disconnect also withdraws the HDMI
// audio from the device's state record: no type, no digital-out mode, the
// fields up to the two channel bytes cleared; the rest of the record stays.
// A handle of its own on the bare platform: in the whole configuration the
// audio outputs answer the withdrawal with an HDMI audio change of their own,
// which rewrites the same record on the display task.
TEST(HotplugExternalDevice, DisconnectTellsTheDeviceThereIsNoHdmiAudio) {
    OsLeakCheck leaks;
    ASSERT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
    ASSERT_EQ(g_awaitingFirstPlaneVisible.load(), 1u) << "the re-configuration stays out of this";
    WexaDisplay = bdvd_display_open(bdvd_display_primary);
    WexaDisplay1 = bdvd_display_open(bdvd_display_secondary);
    ASSERT_TRUE(WexaDisplay && WexaDisplay1);
    auto config = std::make_unique<tagICONFIGUREHANDLE>();
    tagPEHANDLE peHandle{};
    peHandle.hIConfigure = config.get();
    peHandle.semEvent = OS_SemBCreate(0, 1);
    peHandle.semBdvdMutex = OS_SemBCreate(0, 1);
    config->pe = &peHandle;
    config->hdmiTxInfo.connected = 1;
    config->hdmiTxInfo.preferredFormat = PE_ICONFIGURE_VIDEO_FORMAT_1080P;
    config->primaryDisplay = 0;
    int device = 0;  // the hooks of this system give none: any non-null handle will do
    config->extDevice = &device;
    config->extDeviceMutex = OS_SemBCreate(0, 1);
    // What an earlier HDMI audio change left: DTS, 6 channels and more.
    PeExtDeviceStateSetHdmiAudio(config->extDeviceState, {.type = 7,
                                                          .mode = 2,
                                                          .sampleRate = 48000,
                                                          .param = 9,
                                                          .channels = 6,
                                                          .channelsExtra = 3,
                                                          .flag = 1});
    for (u32 w : {0u, 1u, 10u, 15u}) config->extDeviceState[w] = 0xC0DE0000u + w;
    u32 want[16];
    std::memcpy(want, config->extDeviceState, sizeof want);
    want[kPeExtStateAudioType] = PE_ICONFIGURE_EDID_AUDIO_TYPE_NONE;
    want[kPeExtStateAudioType + 1] = PE_ICONFIGURE_AUDIO_DIGITAL_OUT_MODE_NONE;
    for (u32 w = kPeExtStateAudioType + 2; w <= kPeExtStateAudioType + 5; ++w) want[w] = 0;

    EXPECT_EQ(peiConfigHDMIDisconnect(config.get(), peHandle.semBdvdMutex), PE_SUCCESS);
    for (u32 w = 0; w < 16; ++w) EXPECT_EQ(config->extDeviceState[w], want[w]) << "word " << w;
    EXPECT_EQ(OS_SemTakeMsec(config->extDeviceMutex, 0), 0) << "the device's mutex was given back";
    EXPECT_EQ(config->hdmiTxInfo.connected, 0u);
    EXPECT_EQ(config->primaryDisplay, 1u);

    OS_SemDelete(config->extDeviceMutex);
    OS_SemDelete(peHandle.semBdvdMutex);
    OS_SemDelete(peHandle.semEvent);
    config.reset();
    (void)bdvd_display_close(WexaDisplay1);
    (void)bdvd_display_close(WexaDisplay);
    WexaDisplay = WexaDisplay1 = nullptr;
    bdvd_uninit();
    leaks.expectNothingLeft();
}

// Neither a failed capability read nor a failed re-configuration stops the
// handler: the record, the primary display and the event still follow, and
// the handler reports the failure.
TEST_F(HotplugTest, FailuresInsideTheHandlerStillSendTheEvent) {
    struct _IDirectFB* const dfb = pDfb;
    bdvd_output_hdmi* const hdmi = h()->hdmiOutput;
    struct Case {
        const char* name;
        const char* edid;
        std::function<void()> inject;
        const char* log;
        _tagPE_ICONFIGURE_VIDEO_FORMAT preferred;
    };
    const Case cases[] = {
        // Nothing read: no preferred format (a cleared record would read as 480i).
        {"capability read fails", "tv_1080p.edid", [this] { h()->hdmiOutput = nullptr; },
         "bdvd_output_hdmi_get_capabilities failed", PE_ICONFIGURE_VIDEO_FORMAT_INVALID},
        // 720p needs a new graphics mode, which cannot be set without DirectFB.
        {"re-configuration fails", "tv_720p.edid", [] { pDfb = nullptr; },
         "peiConfigAdjustVideoOutputProc failed!", PE_ICONFIGURE_VIDEO_FORMAT_720P},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standin::hdmi::SetTvEdid(Edid(c.edid));
        standin::hdmi::Plug();
        const size_t before = events_.size();
        c.inject();
        u32 result = 0;
        std::string text;
        {
            LogCapture cap;
            result = peiConfigHDMIHotplug(h(), g_bdvdMutex);
            text = cap.text();
        }
        pDfb = dfb;
        h()->hdmiOutput = hdmi;
        EXPECT_EQ(result, PE_FAILURE);
        EXPECT_NE(text.find(c.log), std::string::npos) << text;
        EXPECT_EQ(h()->hdmiTxInfo.connected, 1u);
        EXPECT_EQ(h()->hdmiTxInfo.preferredFormat, c.preferred);
        EXPECT_EQ(h()->primaryDisplay, 0u);
        const auto events = events_.since(before);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().code, PE_EVENT_HDMI_HOTPLUG);
        EXPECT_EQ(events.back().txInfo.connected, 1u);

        ASSERT_EQ(peiConfigHDMIDisconnect(h(), g_bdvdMutex), PE_SUCCESS);
        standin::hdmi::Unplug();
    }
}

_tagPE_ICONFIGURE_HDMI_TX_INFO ExternalRecord() {
    _tagPE_ICONFIGURE_HDMI_TX_INFO r{};
    r.connected = 1;
    r.edidValid = 1;
    r.preferredFormat = PE_ICONFIGURE_VIDEO_FORMAT_720P;
    r.supportedFormats[PE_ICONFIGURE_VIDEO_FORMAT_720P] = 1;
    r.supportedFormats[PE_ICONFIGURE_VIDEO_FORMAT_1080I] = 1;
    r.audioFormats[1] = {1, 2, 0x07, 0x07, 0};   // PCM
    r.audioFormats[2] = {1, 6, 0x07, 0x50, 0};   // AC-3
    r.audioFormats[7] = {2, 6, 0x07, 0xC0, 0};   // "supported" other than 1 does not count
    r.audioFormats[16] = {1, 2, 0x01, 0x00, 0};  // no platform format
    return r;
}

// The external device's record replaces the sink record; its audio formats
// become the platform's descriptors, always valid.
TEST_F(HotplugTest, ExternalHotplugTakesTheDevicesRecord) {
    EXPECT_EQ(peiConfigHDMIExternalHotplug(h(), g_bdvdMutex, nullptr), PE_FAILURE);

    struct Case {
        const char* name;
        _tagPE_ICONFIGURE_HDMI_TX_INFO record;
        _tagPE_ICONFIGURE_TV_TYPE tv;
        std::vector<u32> formats;
        bool audioRecord;
        std::vector<u32> descriptors;  // platform indices marked supported
    };
    _tagPE_ICONFIGURE_HDMI_TX_INFO noEdid{};
    noEdid.connected = 1;
    noEdid.isDVI = 1;  // replaced by the defaults too
    _tagPE_ICONFIGURE_HDMI_TX_INFO dvi = ExternalRecord();
    dvi.isDVI = 1;
    const Case cases[] = {
        {"record with EDID",
         ExternalRecord(),
         PE_ICONFIGURE_TV_TYPE_NTSC,
         {PE_ICONFIGURE_VIDEO_FORMAT_1080I, PE_ICONFIGURE_VIDEO_FORMAT_720P},
         true,
         {0, 1}},
        {"no EDID, 50 Hz",
         noEdid,
         PE_ICONFIGURE_TV_TYPE_PAL_N,
         {PE_ICONFIGURE_VIDEO_FORMAT_576P_25, PE_ICONFIGURE_VIDEO_FORMAT_1080I_25,
          PE_ICONFIGURE_VIDEO_FORMAT_720P_50},
         true,
         {0}},
        {"DVI sink",
         dvi,
         PE_ICONFIGURE_TV_TYPE_NTSC,
         {PE_ICONFIGURE_VIDEO_FORMAT_1080I, PE_ICONFIGURE_VIDEO_FORMAT_720P},
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            PeConfigLock lock(g_bdvdMutex);
            h()->tvType = c.tv;
        }
        const size_t before = events_.size();
        EXPECT_EQ(peiConfigHDMIExternalHotplug(h(), g_bdvdMutex, &c.record), PE_SUCCESS);
        EXPECT_EQ(Supported(), c.formats);
        EXPECT_EQ(h()->hdmiTxInfo.connected, 1u);
        EXPECT_EQ(h()->primaryDisplay, 0u);
        const auto given = standin::audio::HdmiCapabilities();
        ASSERT_EQ(given.has_value(), c.audioRecord);
        if (given) {
            EXPECT_EQ(given->valid, 1);
            std::vector<u32> marked;
            for (u32 i = 0; i < BDVD_EDID_AUDIO_FORMAT_COUNT; ++i)
                if (given->descriptor[i].supported) marked.push_back(i);
            EXPECT_EQ(marked, c.descriptors);
        }
        const auto events = events_.since(before);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().code, PE_EVENT_HDMI_HOTPLUG);
        EXPECT_EQ(std::memcmp(&events.back().txInfo, &h()->hdmiTxInfo, sizeof h()->hdmiTxInfo), 0);
        ASSERT_EQ(peiConfigHDMIDisconnect(h(), g_bdvdMutex), PE_SUCCESS);
    }
    // The first case's AC-3 descriptor, as the device gave it.
    const _tagPE_ICONFIGURE_HDMI_TX_INFO first = ExternalRecord();
    ASSERT_EQ(peiConfigHDMIExternalHotplug(h(), g_bdvdMutex, &first), PE_SUCCESS);
    const auto given = standin::audio::HdmiCapabilities();
    ASSERT_TRUE(given);
    EXPECT_EQ(given->descriptor[1].max_channels, 6);
    EXPECT_EQ(given->descriptor[1].byte3, 0x50);
}

// The external device's events: bad ones are refused, a hot-plug and a
// disconnect reach the display task as messages 3 and 1.
TEST_F(HotplugTest, ExternalDeviceEventsPostDisplayMessages) {
    _tagPE_ICONFIGURE_HDMI_TX_INFO record = ExternalRecord();
    struct Case {
        const char* name;
        tagICONFIGUREHANDLE* handle;
        int event;
        void* data;
        u32 result;
        const char* log;
    };
    const Case refused[] = {
        {"no handle", nullptr, 0, &record, PE_FAILURE, "pContext not found"},
        {"event 3", h(), 3, &record, PE_FAILURE, "PE_EXT_DEVICE_EVENT_INVALID"},
        {"negative event", h(), -1, &record, PE_SUCCESS, "Unknown PE Ext Device event = -1"},
        {"no record", h(), 0, nullptr, PE_FAILURE, "HDMI Hotplug/Disconnect TX information not found!"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        LogCapture cap;
        EXPECT_EQ(peiConfigureExtDeviceEventCallback(c.handle, c.event, c.data), c.result);
        EXPECT_TRUE(cap.contains(c.log)) << cap.text();
    }
    OS_TaskDelayMsec(20);  // the display task would have run anything posted
    EXPECT_EQ(events_.size(), 1u) << "only the first run's status";

    // The device's copy is the message's: the caller may reuse its record at once.
    EXPECT_EQ(peiConfigureExtDeviceEventCallback(h(), 0, &record), PE_SUCCESS);
    std::memset(&record, 0xA5, sizeof record);
    ASSERT_TRUE(WaitForEvents(3));
    auto events = events_.all();
    EXPECT_EQ(events.back().code, PE_EVENT_HDMI_HOTPLUG);
    EXPECT_EQ(events.back().txInfo.connected, 1u);
    EXPECT_EQ(events.back().txInfo.preferredFormat, PE_ICONFIGURE_VIDEO_FORMAT_720P);
    EXPECT_NE(Display0().hdmi, nullptr);

    _tagPE_ICONFIGURE_HDMI_TX_INFO gone{};
    EXPECT_EQ(peiConfigureExtDeviceEventCallback(h(), 0, &gone), PE_SUCCESS);
    ASSERT_TRUE(WaitForEvents(5));
    events = events_.all();
    EXPECT_EQ(events.back().code, PE_EVENT_HDMI_HOTPLUG);
    EXPECT_EQ(events.back().txInfo.connected, 0u);
    // The leak check of the tear-down shows the record copy was freed.
}

// The platform's callbacks only post; the display task runs the handlers.
TEST_F(HotplugTest, PlatformCallbacksReachTheHandlersThroughTheDisplayTask) {
    standin::hdmi::SetTvEdid(Edid("tv_1080p.edid"));
    standin::hdmi::Plug();
    peiConfigHDMIHotplug_cb(h());
    ASSERT_TRUE(WaitForEvents(3));
    EXPECT_EQ(events_.all().back().txInfo.connected, 1u);
    EXPECT_EQ(h()->hdmiState.load(), PE_ICONFIG_HDMI_STATE_CONNECTED);

    standin::hdmi::Unplug();
    peiConfigHDMIDisconnect_cb(h());
    ASSERT_TRUE(WaitForEvents(5));
    EXPECT_EQ(events_.all().back().txInfo.connected, 0u);
    EXPECT_EQ(h()->hdmiState.load(), PE_ICONFIG_HDMI_STATE_DISCONNECTED);

    LogCapture cap;
    peiConfigHDMIHotplug_cb(nullptr);
    peiConfigHDMIDisconnect_cb(nullptr);
    EXPECT_TRUE(cap.contains("peiConfigHDMIHotplug_cb: peSendDisplayMsg failed")) << cap.text();
    EXPECT_TRUE(cap.contains("peiConfigHDMIDisconnect_cb: peSendDisplayMsg failed")) << cap.text();
}

}  // namespace
}  // namespace reconfig_test
