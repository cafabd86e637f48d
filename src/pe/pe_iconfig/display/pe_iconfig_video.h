// The video output settings of the output configuration: the setters and
// getters the host, the engine object and the navigators use for the output
// format, TV system, HDMI colour settings, aspect ratio, film mode, analog
// outputs, stereoscopic mode and the capability queries of the BD-ROM
// modules. Setters store under the platform mutex and then re-run the output
// re-configuration on the caller's thread.
//
// PEiConfigureSetVideoPlaneVisible and peSetSrcAspectRatio, which stream
// control calls too, are declared in pe_iconfig.h.
//
// Decisions recorded here:
// - The HDMI video settings keep the word order of the configuration's own
//   description (active, DVI, format, colour space, colorimetry, depth,
//   repetition, 3D); the engine object's reading of words 1 to 7 adapts.
// - The plain getters refuse a null out pointer with PE_NULL_POINTER.
#pragma once

#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "util/types.h"

extern "C" {

// What PEiConfigureGetHDMIVideoSettings reports: eight 32-bit words, the
// host reads them in this order.
struct _tagPE_ICONFIGURE_HDMI_VIDEO_SETTINGS {
    u32 active;      // 1 when display 0 carries the HDMI output; the rest only filled then
    u32 isDVI;       // the sink record's isDVI
    _tagPE_ICONFIGURE_VIDEO_FORMAT format;  // of display 0
    u32 colorSpace;  // 0 RGB, 1 YCC, 2 xvYCC, 3 other
    _tagPE_ICONFIGURE_COLORIMETRY colorimetry;
    u32 colorDepth;         // 0 24 bit, 1 30 bit, 2 36 bit, 3 other
    u32 pixelRepetition;    // 0 none, 1 2x, 2 4x, 3 other
    u32 threeD;             // 1 while display 0 puts out a stereoscopic format
};
static_assert(sizeof(_tagPE_ICONFIGURE_HDMI_VIDEO_SETTINGS) == 32);

// ---- setters: 0, or PE_INVALID_HANDLE / PE_INVALID_PARAMETER /
// PE_INVALID_STATE, or the re-configuration's result ----
u32 PEiConfigureSetVideoOutput(void* pe, _tagPE_ICONFIGURE_VIDEO_FORMAT format);
u32 PEiConfigureSetTVType(void* pe, _tagPE_ICONFIGURE_TV_TYPE type);
u32 PEiConfigureSetColorSpace(void* pe, _tagPE_ICONFIGURE_COLOR_SPACE space);
u32 PEiConfigureSetColorDepth(void* pe, _tagPE_ICONFIGURE_COLOR_DEPTH depth);
u32 PEiConfigureSetComponentColorSpace(void* pe, _tagPE_ICONFIGURE_COLOR_SPACE space);
u32 PEiConfigureSetFilmMode(void* pe, u32 mode);
// deferred non-zero: stored as requested only, applied at the next
// presentation start.
u32 PEiConfigureSetAspectRatio(void* pe, _tagPE_ICONFIGURE_ASPECT_RATIO aspect, u32 deferred);
u32 PEiConfigureEnableAnalogVideo(void* pe, int enable);
// Stored only; no re-configuration.
u32 XXPEiConfigureSetOSDMode(void* pe, int mode);
// mode non-zero: stereoscopic output; flag: the host's view-order flag.
u32 PEiConfigureSetSSMode(void* pe, u8 mode, u8 flag);

// ---- getters ----
// What display 0 really shows (HDMI Auto resolved).
u32 PEiConfigureGetVideoOutput(void* pe, _tagPE_ICONFIGURE_VIDEO_FORMAT* format);
u32 PEiConfigureGetSrcVideoFormat(void* pe, _tagPE_ICONFIGURE_VIDEO_FORMAT* format);
u32 PEiConfigureGetTVType(void* pe, _tagPE_ICONFIGURE_TV_TYPE* type);
u32 PEiConfigureGetColorSpace(void* pe, _tagPE_ICONFIGURE_COLOR_SPACE* space);
u32 PEiConfigureGetColorDepth(void* pe, _tagPE_ICONFIGURE_COLOR_DEPTH* depth);
u32 PEiConfigureGetComponentColorSpace(void* pe, _tagPE_ICONFIGURE_COLOR_SPACE* space);
u32 PEiConfigureGetFilmMode(void* pe, u32* mode);
u32 XXPEiConfigureGetOSDMode(void* pe, int* mode);
u32 PEiConfigureGetSSMode(void* pe, u8* mode);
// The aspect ratio in force for the current output format.
u32 PEiConfigureGetAspectRatio(void* pe, _tagPE_ICONFIGURE_ASPECT_RATIO* aspect);
u32 PEiConfigureGetHDMIVideoSettings(void* pe, _tagPE_ICONFIGURE_HDMI_VIDEO_SETTINGS* settings);

// ---- capabilities for the BD-ROM modules ----
u32 PEiConfigureGetVideoCapability(void* pe, u32* capability);
u32 PEiConfigureGetTextSTCapability(void* pe, u32* capability);
u32 PEiConfigureGetPlayer3DCapability(void* pe, u32* capability);
u32 PEiConfigureGetDisplay3DCapability(void* pe, u32* mask);

}  // extern "C"

// For the display task once it has opened the HDMI output: installs the
// hot-plug callbacks when the video output is on. A switch out of
// VIDEO_STANDBY made before the output was open had nothing to install them
// on. The caller holds the platform mutex (which keeps the video output as it
// is) but not the CEC mutex.
void PeInstallHdmiCallbacksUnlessStandby(tagICONFIGUREHANDLE* h, const char* caller);
