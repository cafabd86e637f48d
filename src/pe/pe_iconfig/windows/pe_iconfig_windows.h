// Video windows and scaling: where the main and the picture-in-picture decode
// windows show which part of the decoded picture, the size and position
// queries of BD-ROM video positioning, the animated scaling effect, the
// graphics-plane rectangles for the TV's aspect ratio, and a few decoder and
// display queries.
//
// Window selector `primary`: 1 the main window (WexaDecodeWindow, decoder
// WexaDecode), any other value the picture-in-picture window
// (WexaDecodeWindowScnd, WexaDecodeScnd).
//
// The handle keeps, per window, the last destination (position) and source
// (clip) rectangle the caller asked for, never the result fitted to the
// screen; all four members 0x7FFFFFFF is unset.
//
// peResetWindowValues and PEiConfigureGetGraphicsRects, which stream control
// calls, are declared in pe_iconfig.h.
//
// Decisions recorded here:
// - The output pointers of PEiConfigureCanScaleSourceWindowToDestination,
//   PEiConfigureGetDisplayMaxHorizontalSize, PEiConfigureGetGraphicsRects and
//   the capability getters are checked (PE_NULL_POINTER) before they are
//   written, although their callers never pass null.
// - PEiConfigureCanScaleSourceWindowToDestination answers PE_FAILURE, with
//   both rectangles untouched, when the output size cannot be read; its
//   position + size sums are unsigned but 64-bit wide, so a negative position
//   cannot wrap back into range.
// - The "Re-initialize ..." lines of the window scaling are trace lines (the
//   scaling switch), like the rest of its progress output.
// - A destination cut at the screen's edges trims the clip by the same share
//   of the clip, in the clip's own units: with a zoomed source one output
//   pixel is less than one window unit, so trimming by output pixels would
//   shift and stretch the picture (or drive the clip width negative). The
//   trimmed clip never goes below 0, and the products are formed in 64 bits
//   (the same result as 32 bits for any size a screen has).
// - A destination of negative width or height is refused with
//   PE_INVALID_PARAM before anything is read or applied; so are scaling
//   factors whose size exceeds INT32_MAX.
#pragma once

#include <atomic>

#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "util/types.h"

extern "C" {

// The main display's output size and two more words of its format settings.
struct _tagPE_ICONFIGURE_VIDEO_OUTPUT_SETTINGS {
    u32 width;
    u32 height;
    u32 more[2];  // passed through
};
static_assert(sizeof(_tagPE_ICONFIGURE_VIDEO_OUTPUT_SETTINGS) == 16);

// The main decoder's audio status as the host sees it.
struct tagZEBU_AUDIO_DECODE_STATUS {
    u32 channelMode;   // 0 mono, 1 stereo, 2 dual mono (from the AC-3 coding mode)
    u32 value;         // the platform's status byte as is; 0 when unknown
    u32 multichannel;  // 1 when the output mode can carry more than two channels
};
static_assert(sizeof(tagZEBU_AUDIO_DECODE_STATUS) == 12);

// ---- setting a window (under the platform mutex) ----
// Either rectangle may be null; a rectangle of four zeros resets that side.
u32 PEiConfigureScaleSourceWindowToDestination(void* pe, u32 primary, const _tagPE_ICONFIGURE_RECT* src,
                                               const _tagPE_ICONFIGURE_RECT* dst);
u32 PEiConfigureSetClipRegion(void* pe, u32 primary, const _tagPE_ICONFIGURE_RECT* src);
u32 PEiConfigureSetVideoPosition(void* pe, u32 primary, i32 x, i32 y);
// The shown size becomes the input size times the factors.
u32 PEiConfigureSetScalingFactors(void* pe, u32 primary, float horizontal, float vertical);
// Animated move to (x, y) and a size of num/den of the output, showing clip.
u32 PEiConfigureSetScalingEffect(void* pe, u32 primary, i32 x, i32 y, u8 numerator, u8 denominator,
                                 const _tagPE_ICONFIGURE_RECT* clip, u8 count);

// ---- queries ----
u32 PEiConfigureGetVideoArea(void* pe, u32 primary, _tagPE_ICONFIGURE_RECT* area);
u32 PEiConfigureGetVideoPosition(void* pe, u32 primary, i32* x, i32* y);
u32 PEiConfigureGetVideoSize(void* pe, u32 primary, u32* width, u32* height);
u32 PEiConfigureGetVideoAreaOnScreen(void* pe, u32 primary, _tagPE_ICONFIGURE_RECT* area);
u32 PEiConfigureGetClipRegion(void* pe, u32 primary, _tagPE_ICONFIGURE_RECT* clip);
u32 PEiConfigureGetInputVideoSize(void* pe, u32 primary, u32* width, u32* height);
u32 PEiConfigureGetVideoOutputSettings(void* pe, _tagPE_ICONFIGURE_VIDEO_OUTPUT_SETTINGS* settings);
u32 PEiConfigureGetScalingFactors(void* pe, u32 primary, float* horizontal, float* vertical);
// 0 when possible; else PE_FAILURE with the offending rectangle corrected.
u32 PEiConfigureCanScaleSourceWindowToDestination(void* pe, u32 primary, _tagPE_ICONFIGURE_RECT* src,
                                                  _tagPE_ICONFIGURE_RECT* dst);
u32 PEiConfigureGetIsPanAndScan(void* pe, u32 primary, u32* panAndScan);
// No handle, no lock.
u32 PEiConfigureGetDecodeStatus(tagZEBU_AUDIO_DECODE_STATUS* status);
// The TV's maximum image width in cm (0 unknown, at most 255).
u32 PEiConfigureGetDisplayMaxHorizontalSize(void* pe, u32* sizeCm);
u32 PEiConfigurePiPLumaKeyMode(void* pe, u32 enable);

// ---- capabilities ----
u32 PEiConfigureGetSupportsArbitraryHorizontalScaling(void* pe, u32 primary, u32* supported, float* minimum,
                                                      float* maximum);
u32 PEiConfigureGetSupportsArbitraryVerticalScaling(void* pe, u32 primary, u32* supported, float* minimum,
                                                    float* maximum);
u32 PEiConfigureGetSupportsClipping(void* pe, u32 primary, u32* supported);
// Writes 0; PE_NOT_IMPLEMENTED.
u32 PEiConfigureGetPositioningCapability(void* pe, u32* capability);
// PE_NOT_IMPLEMENTED; nothing written.
u32 PEiConfigureGetHorizontalScalingFactors(void* pe, u32 primary, float* factors, u32* count);
u32 PEiConfigureGetVerticalScalingFactors(void* pe, u32 primary, float* factors, u32* count);

}  // extern "C"

// Millisecond time (peGetTimeMsec) of the last change of the PiP window; 0
// none. PEiConfigureSetVideoPlaneVisible waits out the settle time from it
// before it shows the PiP window, then clears it.
extern std::atomic<u32> g_pipScaleTimeMs;

// ---- the core, for the functions above; the caller holds the platform mutex ----
u32 peiConfigScaleWindow(void* pe, u32 primary, const _tagPE_ICONFIGURE_RECT* src,
                         const _tagPE_ICONFIGURE_RECT* dst);
u32 peiConfigGetVideoArea(void* pe, u32 primary, _tagPE_ICONFIGURE_RECT* area);
u32 peiConfigGetInputVideoSize(void* pe, u32 primary, u32* width, u32* height);
u32 peiConfigGetVideoOutputSettings(_tagPE_ICONFIGURE_VIDEO_OUTPUT_SETTINGS* settings);
