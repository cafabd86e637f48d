// The output configuration's development and workaround switches, read from
// the environment while a configuration handle is created (localPESetFlags).
// They are process-wide and only ever switched on: a later creation can add
// switches, never clear one. Written before the handle's tasks start, read
// without a lock afterwards.
#pragma once

#include "util/types.h"

struct tagICONFIGUREHANDLE;

// Boolean switches: 0 off, 1 on.
extern u32 g_peAllowUnsupportedResolution;  // ALLOW_UNSUPPORTED_RESOLUTION
extern u32 g_peFilmUsesNtscOutputTimings;   // pe_film_uses_ntsc_output_timings
extern u32 g_pePrintDisplaySettings;        // pe_print_display_settings
extern u32 g_peConsiderTvPreferredFormat;   // pe_consider_tv_preferred_format
extern u32 g_peEnableVsyncWarning;          // pe_enable_vsync_warning
extern u32 g_peAllow4x3ForHd;               // pe_allow_4x3_for_hd
extern u32 g_peForceNoHdmiAudio;            // pe_force_no_hdmi_audio
extern u32 g_peUse1080p60_3d;               // pe_use_1080p60_3d
extern u32 g_peTvSupports720p60_3d;         // pe_tv_supports_720p60_3d
extern u32 g_peTvSupports720p50_3d;         // pe_tv_supports_720p50_3d

// Trace levels: 2 quiet, 1 on; a topic traces while its level is below 2.
extern int g_peDebugHdmi;     // pe_debug_hdmi
extern int g_peDebugMute;     // pe_debug_mute
extern int g_peDebugScaling;  // pe_debug_scaling
extern int g_peDebugCec;      // pe_debug_cec

inline bool PeTraceHdmi() { return g_peDebugHdmi < 2; }
inline bool PeTraceMute() { return g_peDebugMute < 2; }
inline bool PeTraceScaling() { return g_peDebugScaling < 2; }
inline bool PeTraceCec() { return g_peDebugCec < 2; }

// Reads the switches in their fixed order; a null handle reads nothing.
void localPESetFlags(tagICONFIGUREHANDLE* handle);

// True when the variable is set to exactly "y" (or, with alsoOne, "1").
bool PeSwitchIsOn(const char* name, bool alsoOne = false);
