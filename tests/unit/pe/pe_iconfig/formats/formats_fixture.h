// What the format, selection, sink-record and HDMI-audio tests share: the
// stand-in platform brought up, a value-initialised configuration handle
// hanging off a minimal PE handle (no tasks), the environment switches this
// area reads put back after every test, and sink records built by hand or
// decoded from the committed EDID fixtures.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "decoder/bdvd.h"
#include "decoder/bdvd_display.h"
#include "decoder/bdvd_hdmi.h"
#include "decoder/hdmi_edid.h"
#include "decoder/standin_hdmi.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_edid.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"

namespace formats_test {

inline std::vector<u8> ReadEdid(const std::string& name) {
    const auto path = std::filesystem::path(METANAV_TEST_DATA_DIR) / "edid" / name;
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The platform's capability record of a committed sink, as the stand-in
// decodes it from the EDID bytes.
inline bdvd_hdmi_capabilities CapsOf(const std::string& edidFile) {
    const auto bytes = ReadEdid(edidFile);
    EXPECT_FALSE(bytes.empty()) << edidFile;
    return standin::edid::Decode(bytes).caps;
}

// A connected HDMI sink listing exactly these PE formats, no preferred one.
inline _tagPE_ICONFIGURE_HDMI_TX_INFO SinkListing(std::initializer_list<u32> formats) {
    _tagPE_ICONFIGURE_HDMI_TX_INFO tx{};
    tx.connected = 1;
    tx.preferredFormat = PE_ICONFIGURE_VIDEO_FORMAT_INVALID;
    for (u32 f : formats) tx.supportedFormats[f] = 1;
    return tx;
}

// The switches of this area, restored when the test ends.
struct SwitchGuard {
    u32 allowUnsupported = g_peAllowUnsupportedResolution;
    u32 filmNtsc = g_peFilmUsesNtscOutputTimings;
    u32 considerPreferred = g_peConsiderTvPreferredFormat;
    u32 use1080p60_3d = g_peUse1080p60_3d;
    u32 tv720p60_3d = g_peTvSupports720p60_3d;
    u32 tv720p50_3d = g_peTvSupports720p50_3d;
    int debugHdmi = g_peDebugHdmi;
    ~SwitchGuard() {
        g_peAllowUnsupportedResolution = allowUnsupported;
        g_peFilmUsesNtscOutputTimings = filmNtsc;
        g_peConsiderTvPreferredFormat = considerPreferred;
        g_peUse1080p60_3d = use1080p60_3d;
        g_peTvSupports720p60_3d = tv720p60_3d;
        g_peTvSupports720p50_3d = tv720p50_3d;
        g_peDebugHdmi = debugHdmi;
    }
};

// The platform up, the HDMI transmitter open, and a configuration handle in
// its creation state for what this area reads: no sink (preferred format
// 23), analogue outputs primary, NTSC, VIDEO_STANDBY.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        standin::hdmi::ResetTv();
        leaks_ = std::make_unique<OsLeakCheck>();
        ASSERT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
        switches_ = std::make_unique<SwitchGuard>();
        g_peAllowUnsupportedResolution = g_peFilmUsesNtscOutputTimings = g_peConsiderTvPreferredFormat = 0;
        g_peUse1080p60_3d = g_peTvSupports720p60_3d = g_peTvSupports720p50_3d = 0;
        g_peDebugHdmi = 2;

        config_ = std::make_unique<tagICONFIGUREHANDLE>();
        config_->hdmiTxInfo.preferredFormat = PE_ICONFIGURE_VIDEO_FORMAT_INVALID;
        config_->primaryDisplay = 1;
        config_->tvType = PE_ICONFIGURE_TV_TYPE_NTSC;
        config_->videoFormat = PE_ICONFIGURE_VIDEO_STANDBY;
        config_->hdmiOutput = bdvd_output_hdmi_open(1);
        ASSERT_NE(config_->hdmiOutput, nullptr);
        config_->cecMutex = OS_SemBCreate(0, 1);
        bdvdMutex_ = OS_SemBCreate(0, 1);
        pe_.hIConfigure = config_.get();
        pe_.semBdvdMutex = bdvdMutex_;
    }
    void TearDown() override {
        OS_SemDelete(config_->cecMutex);
        OS_SemDelete(bdvdMutex_);
        config_.reset();
        switches_.reset();
        bdvd_uninit();
        leaks_->expectNothingLeft();
        standin::hdmi::ResetTv();
    }

    tagICONFIGUREHANDLE& config() { return *config_; }
    void* pe() { return &pe_; }
    // HDMI primary with this sink, as after a hot-plug.
    void ConnectSink(const _tagPE_ICONFIGURE_HDMI_TX_INFO& tx) {
        config_->hdmiTxInfo = tx;
        config_->primaryDisplay = 0;
    }

    u32 bdvdMutex_ = 0;

private:
    std::unique_ptr<OsLeakCheck> leaks_;
    std::unique_ptr<SwitchGuard> switches_;
    std::unique_ptr<tagICONFIGUREHANDLE> config_;
    tagPEHANDLE pe_{};
};

}  // namespace formats_test
