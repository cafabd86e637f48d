// The output configuration's environment switches. A switch counts as on only
// for the exact value "y" (two of them also for "1"): a value that merely
// begins with 'y' does not count.
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"

#include "util/env.h"
#include "util/log.h"

u32 g_peAllowUnsupportedResolution = 0;
u32 g_peFilmUsesNtscOutputTimings = 0;
u32 g_pePrintDisplaySettings = 0;
u32 g_peConsiderTvPreferredFormat = 0;
u32 g_peEnableVsyncWarning = 0;
u32 g_peAllow4x3ForHd = 0;
u32 g_peForceNoHdmiAudio = 0;
u32 g_peUse1080p60_3d = 0;
u32 g_peTvSupports720p60_3d = 0;
u32 g_peTvSupports720p50_3d = 0;
int g_peDebugHdmi = 2;
int g_peDebugMute = 2;
int g_peDebugScaling = 2;
int g_peDebugCec = 2;

namespace {

constexpr int kTraceOn = 1;

struct FlagSwitch {
    const char* name;
    bool alsoOne;
    u32* flag;
};

// Reading order matters only for the trace switches below, which follow these.
const FlagSwitch kFlags[] = {
    {"ALLOW_UNSUPPORTED_RESOLUTION", true, &g_peAllowUnsupportedResolution},
    {"pe_film_uses_ntsc_output_timings", true, &g_peFilmUsesNtscOutputTimings},
    {"pe_print_display_settings", false, &g_pePrintDisplaySettings},
    {"pe_consider_tv_preferred_format", false, &g_peConsiderTvPreferredFormat},
    {"pe_enable_vsync_warning", false, &g_peEnableVsyncWarning},
    {"pe_allow_4x3_for_hd", false, &g_peAllow4x3ForHd},
    {"pe_force_no_hdmi_audio", false, &g_peForceNoHdmiAudio},
    {"pe_use_1080p60_3d", false, &g_peUse1080p60_3d},
    {"pe_tv_supports_720p60_3d", false, &g_peTvSupports720p60_3d},
    {"pe_tv_supports_720p50_3d", false, &g_peTvSupports720p50_3d},
};

}  // namespace

bool PeSwitchIsOn(const char* name, bool alsoOne) {
    const auto value = EnvGet(name);
    if (!value) return false;
    return *value == "y" || (alsoOne && *value == "1");
}

void localPESetFlags(tagICONFIGUREHANDLE* handle) {
    if (!handle) return;
    // Switches are only ever turned on: a later creation cannot clear them.
    for (const FlagSwitch& s : kFlags)
        if (PeSwitchIsOn(s.name, s.alsoOne)) *s.flag = 1;
    if (PeSwitchIsOn("pe_debug_hdmi")) g_peDebugHdmi = kTraceOn;
    if (PeSwitchIsOn("pe_debug_mute")) {
        AppLogBare("PEiconfig: enabling debug messages related to muting\n");
        g_peDebugMute = kTraceOn;
    }
    if (PeSwitchIsOn("pe_debug_scaling")) {
        AppLogBare("PEiconfig: enabling debug messages related to scaling\n");
        g_peDebugScaling = kTraceOn;
    }
    // Without CEC its trace switch means nothing, and is not read.
    if (PeSwitchIsOn("pe_disable_cec")) return;
    if (PeSwitchIsOn("pe_debug_cec")) g_peDebugCec = kTraceOn;
}
