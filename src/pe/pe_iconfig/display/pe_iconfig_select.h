// Output-format selection: which format each platform display gets, which
// analogue outputs hang off which display, the stereoscopic output format,
// the HDMI signal settings and the aspect handling. These only fill records;
// the output re-configuration reads the displays, calls them and writes the
// results to the platform while holding g_bdvdMutex. Nothing here blocks or
// takes a lock.
#pragma once

#include <atomic>

#include "decoder/bdvd_display.h"
#include "decoder/bdvd_hdmi.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "util/types.h"

// Milliseconds the displays need to settle after a format change, set by every
// selection from the frame-rate class of the chosen HD format (80 at start).
extern std::atomic<u32> g_displaySettleTimeMs;

extern "C" {

// Fills the formats and output handles of both displays and the 3D byte of
// display 0 for the source format. PE status.
u32 peiConfigProcessOutput(void* pe, bdvd_display_settings* display0, bdvd_display_settings* display1,
                           _tagPE_ICONFIGURE_VIDEO_FORMAT source);

// 1 when format1 ranks better than format2 for the source under HDMI Auto, -1
// when format2 does, 0 for equal ranks or a source without frame-rate class.
int peiConfigFormatCompare(_tagPE_ICONFIGURE_VIDEO_FORMAT format1, _tagPE_ICONFIGURE_VIDEO_FORMAT format2,
                           _tagPE_ICONFIGURE_VIDEO_FORMAT source, u32 filmMode);

// Pixel repetition, colour depth and colorimetry of the HDMI output for the
// PE format chosen for display 0. PE status.
u32 peiConfigProcessHDMISettings(void* pe, _tagPE_ICONFIGURE_VIDEO_FORMAT output,
                                 bdvd_output_hdmi_settings* settings,
                                 const _tagPE_ICONFIGURE_ASPECT_RATIO* aspect);

// Aspect ratio and content mode of display 0 for the setting, copied to
// display 1. PE status.
u32 peiConfigProcessAspectRatio(void* pe, _tagPE_ICONFIGURE_ASPECT_RATIO aspect,
                                bdvd_display_settings* display0, bdvd_display_settings* display1);

}  // extern "C"
