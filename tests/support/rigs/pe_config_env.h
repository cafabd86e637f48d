// The output configuration brought up the way the engine does it, for the
// tests of every configuration area: the stand-in platform reset, PECreate,
// PECreateiConfigure (and, on request, stream control), and the reverse on the
// way down, with a check that nothing of the OS layer is left behind.
//
// The configuration's environment switches are process-wide and only ever
// switched on, so the environment puts them back to their start values and
// unsets their variables before and after each use: one test's switch does
// not leak into the next.
//
//   PeConfigEnv env;                       // platform reset, nothing created
//   standin::hdmi::SetTvEdid(...);         // the TV before the engine sees it
//   ASSERT_TRUE(env.Up({.env = {{"pe_debug_hdmi", "y"}}}));
//   ... env.pe(), env.config() ...
//   env.Down();                            // or let the destructor do it
//   env.ExpectNothingLeft();
//
// or derive from PeConfigTest, whose SetUp brings it up with the default
// options (override Options() for others) and whose TearDown takes it down
// and runs the leak check.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "decoder/standin_audio.h"
#include "decoder/standin_bmem.h"
#include "decoder/standin_cec.h"
#include "decoder/standin_decode.h"
#include "decoder/standin_hdmi.h"
#include "decoder/standin_power.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"
#include "util/env.h"
#include "runtime/wait_until.h"

class PeConfigEnv {
public:
    struct Options {
        // Given to PECreate (23: the displays are left as the platform has them).
        _tagPE_ICONFIGURE_VIDEO_FORMAT initialFormat = PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO;
        // Environment variables set before the configuration is created.
        std::vector<std::pair<std::string, std::string>> env;
        // Also create stream control (after the configuration, as the engine does).
        bool streamCtrl = false;
        // Events the test wants to see: registered before the configuration.
        PE_EVENT_CALLBACK events = nullptr;
        u64 eventMask = ~0ull;
        void* eventContext = nullptr;
    };

    // Every variable the configuration reads as a switch.
    static const std::vector<const char*>& SwitchNames() {
        static const std::vector<const char*> names = {"ALLOW_UNSUPPORTED_RESOLUTION",
                                                       "pe_film_uses_ntsc_output_timings",
                                                       "pe_print_display_settings",
                                                       "pe_consider_tv_preferred_format",
                                                       "pe_enable_vsync_warning",
                                                       "pe_allow_4x3_for_hd",
                                                       "pe_force_no_hdmi_audio",
                                                       "pe_use_1080p60_3d",
                                                       "pe_tv_supports_720p60_3d",
                                                       "pe_tv_supports_720p50_3d",
                                                       "pe_debug_hdmi",
                                                       "pe_debug_mute",
                                                       "pe_debug_scaling",
                                                       "pe_disable_cec",
                                                       "pe_debug_cec",
                                                       "pe_play_silence_at_startup"};
        return names;
    }

    // The switch variables back to their start values and unset in the
    // environment. Only while no configuration exists.
    static void ResetSwitches() {
        for (const char* name : SwitchNames()) (void)EnvUnset(name);
        for (u32* flag :
             {&g_peAllowUnsupportedResolution, &g_peFilmUsesNtscOutputTimings, &g_pePrintDisplaySettings,
              &g_peConsiderTvPreferredFormat, &g_peEnableVsyncWarning, &g_peAllow4x3ForHd,
              &g_peForceNoHdmiAudio, &g_peUse1080p60_3d, &g_peTvSupports720p60_3d, &g_peTvSupports720p50_3d})
            *flag = 0;
        for (int* level : {&g_peDebugHdmi, &g_peDebugMute, &g_peDebugScaling, &g_peDebugCec}) *level = 2;
    }

    // Resets the stand-ins (platform records, the TV, the CEC bus, audio,
    // power and board-memory controls) and the switches. The leak check's
    // baseline is taken here.
    PeConfigEnv() {
        ResetSwitches();
        platformReset_ = standin::decode::ResetForTests();
        standin::hdmi::ResetTv();
        standin::cec::ResetBus();
        standin::audio::ResetControls();
        standin::power::ResetControls();
        standin::bmem::ResetControls();
        leaks_ = OsLeakCheck{};
    }
    ~PeConfigEnv() {
        Down();
        ResetSwitches();
    }
    PeConfigEnv(const PeConfigEnv&) = delete;
    PeConfigEnv& operator=(const PeConfigEnv&) = delete;

    // True when everything asked for exists; on false whatever was made has
    // been taken down again.
    [[nodiscard]] bool Up() { return Up(Options{}); }
    [[nodiscard]] bool Up(const Options& options) {
        if (!platformReset_ || pe_) return false;
        for (const auto& [name, value] : options.env)
            if (EnvSet(name.c_str(), value.c_str()) != 0) return false;
        if (PECreate(&pe_, options.initialFormat) != PE_SUCCESS) {
            pe_ = nullptr;
            return false;
        }
        if (options.events) {
            callback_ = options.events;
            if (PERegisterForEvents(pe_, options.events, options.eventMask, options.eventContext) !=
                PE_SUCCESS) {
                Down();
                return false;
            }
        }
        if (PECreateiConfigure(pe_) != PE_SUCCESS) {
            Down();
            return false;
        }
        if (options.streamCtrl && PECreateiStreamCtrl(pe_) != PE_SUCCESS) {
            Down();
            return false;
        }
        return true;
    }

    // Stream control, the configuration and the engine, in the engine's
    // order; each only when it exists.
    void Down() {
        if (!pe_) return;
        auto* h = peHandle();
        if (callback_) (void)PEDetachEvent(pe_, callback_);
        callback_ = nullptr;
        if (h->hIStreamCtrl) (void)PEDeleteiStreamCtrl(pe_);
        (void)PEDeleteiConfigure(pe_);
        (void)PEDelete(pe_);
        pe_ = nullptr;
    }

    void* pe() const { return pe_; }
    tagPEHANDLE* peHandle() const { return static_cast<tagPEHANDLE*>(pe_); }
    tagICONFIGUREHANDLE* config() const { return pe_ ? peHandle()->hIConfigure : nullptr; }

    // After Down(): no task, queue, semaphore, timer, pool, allocation or
    // open file is left of what was made since construction.
    void ExpectNothingLeft() const { leaks_.expectNothingLeft(); }

private:
    bool platformReset_ = false;
    void* pe_ = nullptr;
    PE_EVENT_CALLBACK callback_ = nullptr;
    OsLeakCheck leaks_;
};

// A test whose configuration is up from SetUp to TearDown.
class PeConfigTest : public ::testing::Test {
protected:
    virtual PeConfigEnv::Options Options() { return {}; }
    void SetUp() override { ASSERT_TRUE(env_.Up(Options())); }
    void TearDown() override {
        env_.Down();
        env_.ExpectNothingLeft();
    }

    void* pe() const { return env_.pe(); }
    tagICONFIGUREHANDLE* config() const { return env_.config(); }

    PeConfigEnv env_;
};
