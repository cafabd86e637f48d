// The engine object with a configuration handle of its own making (start
// values as the creation gives them, no tasks) and a stand-in stream-control
// block, plus the main and picture-in-picture decode windows and the primary
// decoder, so that window, plane and memory calls reach the stand-in platform
// as they do in the engine.
#pragma once

#include <gtest/gtest.h>

#include <new>

#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_display.h"
#include "decoder/standin_decode.h"
#include "decoder/standin_display.h"
#include "decoder/standin_graphics.h"
#include "recorders/log_capture.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "util/env.h"

// EXPECT_EQ needs this for the plain structs of the interface. All four fields must match exactly,
// with no tolerance for rounding.
inline bool operator==(const _tagPE_ICONFIGURE_RECT& a, const _tagPE_ICONFIGURE_RECT& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
// Lets a failed comparison print as {x,y,width,height}; without it GoogleTest would show the bytes
// of the struct.
inline std::ostream& operator<<(std::ostream& os, const _tagPE_ICONFIGURE_RECT& r) {
    return os << "{" << r.x << "," << r.y << "," << r.width << "," << r.height << "}";
}
inline bool operator==(const bdvd_rect& a, const bdvd_rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
inline std::ostream& operator<<(std::ostream& os, const bdvd_rect& r) {
    return os << "{" << r.x << "," << r.y << "," << r.width << "," << r.height << "}";
}

// The marker stands in all four fields and is distinct from a rectangle of zeros, so SetUp has to
// write it over the zeroed handle.
inline constexpr _tagPE_ICONFIGURE_RECT kUnsetRect{PE_ICONFIGURE_RECT_UNSET, PE_ICONFIGURE_RECT_UNSET,
                                                   PE_ICONFIGURE_RECT_UNSET, PE_ICONFIGURE_RECT_UNSET};
// Values of the parameter that picks the window. Main is 1 and picture-in-picture is 0, so they
// are no order of windows.
inline constexpr u32 kMain = 1, kPip = 0;

// Tests change config_ and strm_ directly and then call the engine through pe_, which reaches both
// blocks by the pointers in peh_. A test that detaches a block or empties a decoder global puts it
// back itself.
class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(standin::decode::ResetForTests());
        // A value inherited from the environment must not reach the engine created next.
        ASSERT_EQ(EnvUnset("MISAUTHORED"), 0);
        ASSERT_EQ(PECreate(&pe_, PE_ICONFIGURE_VIDEO_FORMAT_1080I), PE_SUCCESS);
        peh_ = static_cast<tagPEHANDLE*>(pe_);

        // Built in place in memory from OS_MemAlloc, so plain delete must not be used on it:
        // TearDown calls the destructor and then OS_MemFree. The same holds for the stream-control
        // block.
        config_ = new (OS_MemAlloc(sizeof(tagICONFIGUREHANDLE))) tagICONFIGUREHANDLE{};
        config_->pe = pe_;
        for (auto* r : {&config_->mainWindowPosition, &config_->mainWindowClip, &config_->pipWindowPosition,
                        &config_->pipWindowClip})
            *r = kUnsetRect;
        // These start values are not zero, so the zeroed handle alone would not give them.
        for (u32 p = 0; p < PE_PRESENTATION_PLANE_COUNT; ++p) {
            config_->ssConfig[p].presentationType = 1;
            config_->ssPlaneForce2D[p] = 1;
            config_->metadataOffsetId[p] = 0xFF;
        }
        config_->clearRectSem = OS_SemBCreate(0, 1);
        config_->planeConfigMutex = OS_SemBCreate(0, 1);
        peh_->hIConfigure = config_;

        strm_ = new (OS_MemAlloc(sizeof(tagISTREAMCTRLHANDLE))) tagISTREAMCTRLHANDLE{};
        strm_->hPE = peh_;
        strm_->StreamType = PE_ISTREAMCTRL_STREAM_TYPE_NONE;
        strm_->GraphicsMode = 10;
        // The source sizes that the input size and clip queries answer with. Only a primary
        // decoder is opened below, so queries on a secondary one fail.
        strm_->PrimarySrcWidth = 1920;
        strm_->PrimarySrcHeight = 1080;
        strm_->SecondarySrcWidth = 720;
        strm_->SecondarySrcHeight = 480;
        peh_->hIStreamCtrl = strm_;

        WexaDecode = bdvd_decode_open(bdvd_decode_primary, nullptr, nullptr);
        WexaDecodeWindow = bdvd_decode_window_open(bdvd_decode_window_main, WexaDisplay);
        WexaDecodeWindowScnd = bdvd_decode_window_open(bdvd_decode_window_pip, WexaDisplay);
        // GoogleTest runs TearDown even after a fatal failure here, which is why it checks each
        // pointer before releasing it.
        ASSERT_TRUE(WexaDecode.load() && WexaDecodeWindow.load() && WexaDecodeWindowScnd.load());
    }

    void TearDown() override {
        // exchange leaves the global null as it takes the object, so no later test can find a
        // closed one. The windows go before the decoder.
        if (bdvd_decode_window* w = WexaDecodeWindowScnd.exchange(nullptr)) (void)bdvd_decode_window_close(w);
        if (bdvd_decode_window* w = WexaDecodeWindow.exchange(nullptr)) (void)bdvd_decode_window_close(w);
        if (bdvd_decode* d = WexaDecode.exchange(nullptr)) (void)bdvd_decode_close(d);
        if (peh_) {
            // The engine must let go of both blocks before they are freed, since PEDelete runs on
            // it further down.
            peh_->hIStreamCtrl = nullptr;
            peh_->hIConfigure = nullptr;
        }
        if (strm_) {
            strm_->~tagISTREAMCTRLHANDLE();
            OS_MemFree(strm_);
        }
        if (config_) {
            if (config_->graphicsMemorySurface) (void)PEiConfigureReleaseGraphicsMemory(pe_);
            OS_SemDelete(config_->clearRectSem);
            OS_SemDelete(config_->planeConfigMutex);
            config_->~tagICONFIGUREHANDLE();
            OS_MemFree(config_);
        }
        if (pe_) {
            // A failed EXPECT does not return, so the switches are still put back and the leak
            // check still runs.
            EXPECT_EQ(PEDelete(pe_), PE_SUCCESS);
        }
        // These switches are global to the process; a test's change would otherwise carry over
        // into the next test.
        g_peDebugScaling = 2;
        g_peAllow4x3ForHd = 0;
        (void)EnvUnset("MISAUTHORED");
        // Has to come last, as anything not yet released would count as a leak.
        leaks_.expectNothingLeft();
    }

    // The main display's format, as the output re-configuration would set it.
    static void SetOutputFormat(bdvd_video_format_e format) {
        bdvd_display_settings s{};
        // A failed ASSERT returns from this helper only; the calling test goes on with the old
        // format.
        ASSERT_EQ(bdvd_display_get(WexaDisplay, &s), bdvd_ok);
        s.format = format;
        ASSERT_EQ(bdvd_display_set(WexaDisplay, &s), bdvd_ok);
    }
    static standin::display::WindowRecord Window(u32 primary) {
        return standin::display::Window(primary == kMain ? bdvd_decode_window_main : bdvd_decode_window_pip);
    }
    // Returns a reference into the handle, so a test can write through it as well as read. Any
    // value but kMain picks the picture-in-picture window.
    _tagPE_ICONFIGURE_RECT& StoredPosition(u32 primary) const {
        return primary == kMain ? config_->mainWindowPosition : config_->pipWindowPosition;
    }
    _tagPE_ICONFIGURE_RECT& StoredClip(u32 primary) const {
        return primary == kMain ? config_->mainWindowClip : config_->pipWindowClip;
    }

    OsLeakCheck leaks_;  // taken before SetUp
    void* pe_ = nullptr;
    tagPEHANDLE* peh_ = nullptr;
    tagICONFIGUREHANDLE* config_ = nullptr;
    tagISTREAMCTRLHANDLE* strm_ = nullptr;
};
