// An engine object with a bare configuration handle: the platform is up
// (displays, HDMI transmitter, DirectFB) but no configuration task runs, so
// what a video setting does shows in the handle, in the stand-in's records
// and in the "PE_Display" queue, which nobody drains but the test.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cStream.h"
#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_display.h"
#include "decoder/bdvd_hdmi.h"
#include "decoder/standin_decode.h"
#include "decoder/standin_display.h"
#include "decoder/standin_hdmi.h"
#include "recorders/log_capture.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "rigs/pe_config_env.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/display/pe_iconfig_display.h"
#include "pe/pe_iconfig/display/pe_iconfig_reconfig.h"
#include "pe/pe_iconfig/display/pe_iconfig_select.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"

class VideoConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        PeConfigEnv::ResetSwitches();
        ASSERT_TRUE(standin::decode::ResetForTests());
        standin::hdmi::ResetTv();
        ASSERT_EQ(PECreate(&pe_, PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO), PE_SUCCESS);

        h_ = new (OS_MemAlloc(sizeof(tagICONFIGUREHANDLE))) tagICONFIGUREHANDLE{};
        h_->pe = pe_;
        // The start values of the handle's creation that these settings read.
        h_->firstOutputConfigPending = 1;
        h_->videoFormat = PE_ICONFIGURE_VIDEO_STANDBY;
        h_->colorSpace = PE_ICONFIGURE_COLOR_SPACE_XVYCC;
        h_->colorDepth = PE_ICONFIGURE_COLOR_DEPTH_36BIT;
        h_->componentColorSpace = PE_ICONFIGURE_COLOR_SPACE_YCC;
        h_->srcVideoFormat = PE_ICONFIGURE_VIDEO_FORMAT_1080P_23_976;
        h_->lastDisplay0Format = bdvd_video_format_invalid;
        h_->lastHdmiColorimetry = PE_ICONFIGURE_COLORIMETRY_UNRECOGNISED;
        h_->hdmiTxInfo.preferredFormat = PE_ICONFIGURE_VIDEO_FORMAT_INVALID;
        h_->primaryDisplay = 1;
        for (u32 p = 0; p < PE_PRESENTATION_PLANE_COUNT; ++p) {
            h_->ssConfig[p].presentationType = 1;
            h_->ssPlaneForce2D[p] = 1;
            h_->metadataOffsetId[p] = 0xFF;
        }
        h_->cecMutex = OS_SemBCreate(0, 1);
        h_->hdmiOutput = bdvd_output_hdmi_open(1);
        ASSERT_NE(h_->hdmiOutput, nullptr);
        h_->displayQueueBlock = OS_MemAlloc(kPeDisplayMsgSize * kPeDisplayQueueDepth);
        h_->displayQueue = new cStream;
        ASSERT_EQ(h_->displayQueue->Initialize(static_cast<u8*>(h_->displayQueueBlock), kPeDisplayMsgSize,
                                               kPeDisplayQueueDepth, "PE_Display"),
                  0);
        Pe()->hIConfigure = h_;

        savedAwaiting_ = g_awaitingFirstPlaneVisible.load();
        savedSettle_ = g_displaySettleTimeMs;
        // The re-configuration stays a no-op (waiting for the first visible
        // plane), and with the HDMI trace on it names every caller that ran it.
        g_awaitingFirstPlaneVisible.store(1);
        g_peDebugHdmi = 1;
        g_pipScaleTimeMs.store(0);
    }

    void TearDown() override {
        g_awaitingFirstPlaneVisible.store(savedAwaiting_);
        PeConfigEnv::ResetSwitches();
        g_displaySettleTimeMs = savedSettle_;
        g_pipScaleTimeMs.store(0);
        if (!pe_) return;
        CloseWindows();
        Pe()->hIConfigure = nullptr;
        Pe()->hIStreamCtrl = nullptr;
        if (h_) {
            StreamTearDown(h_->displayQueue, static_cast<u8*>(h_->displayQueueBlock));
            OS_SemDelete(h_->cecMutex);
            h_->~tagICONFIGUREHANDLE();
            OS_MemFree(h_);
        }
        EXPECT_EQ(PEDelete(pe_), PE_SUCCESS);
        leaks_.expectNothingLeft();
    }

    tagPEHANDLE* Pe() const { return static_cast<tagPEHANDLE*>(pe_); }

    // A stream-control handle with no tasks: the settings read its state,
    // stream type and graphics mode only.
    tagISTREAMCTRLHANDLE& StreamCtrl() {
        if (!strm_) {
            strm_ = std::make_unique<tagISTREAMCTRLHANDLE>();
            strm_->GraphicsMode.store(10);
            Pe()->hIStreamCtrl = strm_.get();
        }
        return *strm_;
    }

    // The codes of the display messages posted since the last call.
    std::vector<u32> TakeDisplayMessages() {
        std::vector<u32> codes;
        while (u8* m = h_->displayQueue->ReceiveMsg(0)) {
            u32 code = 0;
            std::memcpy(&code, m + offsetof(tagICONFIG_DISPLAY_MSG, code), sizeof code);
            codes.push_back(code);
            h_->displayQueue->ReleaseMsg(m);
        }
        return codes;
    }

    // True when the re-configuration ran for this caller (its entry trace).
    static bool Reconfigured(const LogCapture& log, const std::string& caller) {
        return log.contains("ENTER (caller is " + caller + ",");
    }

    bdvd_display_settings Display0() const {
        bdvd_display_settings d{};
        EXPECT_EQ(bdvd_display_get(WexaDisplay, &d), bdvd_ok);
        return d;
    }
    void SetDisplay0(const bdvd_display_settings& d) const { ASSERT_EQ(bdvd_display_set(WexaDisplay, &d), bdvd_ok); }

    // The decode windows stream control would open on display 0.
    void OpenWindows(bool pip) {
        WexaDecodeWindow.store(bdvd_decode_window_open(bdvd_decode_window_main, WexaDisplay));
        ASSERT_NE(WexaDecodeWindow.load(), nullptr);
        if (pip) {
            WexaDecodeWindowScnd.store(bdvd_decode_window_open(bdvd_decode_window_pip, WexaDisplay));
            ASSERT_NE(WexaDecodeWindowScnd.load(), nullptr);
        }
    }
    void CloseWindows() {
        if (bdvd_decode_window* w = WexaDecodeWindowScnd.exchange(nullptr)) (void)bdvd_decode_window_close(w);
        if (bdvd_decode_window* w = WexaDecodeWindow.exchange(nullptr)) (void)bdvd_decode_window_close(w);
    }

    OsLeakCheck leaks_;  // taken before SetUp
    void* pe_ = nullptr;
    tagICONFIGUREHANDLE* h_ = nullptr;
    std::unique_ptr<tagISTREAMCTRLHANDLE> strm_;

private:
    u32 savedAwaiting_ = 1;
    u32 savedSettle_ = 80;
};
