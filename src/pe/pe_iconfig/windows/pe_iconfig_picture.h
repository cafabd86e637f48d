// Picture-quality settings of the decode windows: colour adjustments,
// stretches, flesh tone, sharpness, post-processing mode, the deinterlacer
// and filter blocks and the PiP window's luma key. The values live only in the
// platform's window settings; each setter rewrites the record it has just
// read, so geometry and the other setters' members stay as they are.
#pragma once

#include "util/types.h"

// 25 words, caller-owned; the rules per word are in pe_iconfig_picture.cpp.
struct _tagPE_ICONFIGURE_VIDEO_DEINTERLACING {
    u32 word[25];
};
static_assert(sizeof(_tagPE_ICONFIGURE_VIDEO_DEINTERLACING) == 100);

// 120 bytes, caller-owned, little-endian at the offsets of the layout table in
// pe_iconfig_picture.cpp.
struct _tagPE_ICONFIGURE_VIDEO_FILTERING {
    u8 bytes[120];
};
static_assert(sizeof(_tagPE_ICONFIGURE_VIDEO_FILTERING) == 120);

extern "C" {

// ---- single values of the main window ---------------------------------------
u32 PEiConfigureSetVideoQualityDynamicContrastWhiteStretch(void* pe, u32 value);
u32 PEiConfigureGetVideoQualityDynamicContrastWhiteStretch(void* pe, u32* value);
u32 PEiConfigureSetVideoQualityDynamicContrastBlackStretch(void* pe, u32 value);
u32 PEiConfigureGetVideoQualityDynamicContrastBlackStretch(void* pe, u32* value);
u32 PEiConfigureSetVideoQualityBlueStretch(void* pe, u32 value);
u32 PEiConfigureGetVideoQualityBlueStretch(void* pe, u32* value);
u32 PEiConfigureSetVideoQualityGreenStretch(void* pe, u32 value);
u32 PEiConfigureGetVideoQualityGreenStretch(void* pe, u32* value);
u32 PEiConfigureSetVideoQualityAutoFlesh(void* pe, u32 value);
u32 PEiConfigureGetVideoQualityAutoFlesh(void* pe, u32* value);
u32 PEiConfigureSetVideoQualitySaturation(void* pe, i16 value);
u32 PEiConfigureGetVideoQualitySaturation(void* pe, i32* value);
u32 PEiConfigureSetVideoQualityHue(void* pe, i16 value);
u32 PEiConfigureGetVideoQualityHue(void* pe, i32* value);
u32 PEiConfigureSetVideoQualityContrast(void* pe, i16 value);
u32 PEiConfigureGetVideoQualityContrast(void* pe, i32* value);
u32 PEiConfigureSetVideoQualityBrightness(void* pe, i16 value);
u32 PEiConfigureGetVideoQualityBrightness(void* pe, i32* value);
// 0 switches sharpening off; a level beyond 16 bits is logged and truncated.
u32 PEiConfigureSetVideoQualitySharpness(void* pe, i32 value);
u32 PEiConfigureGetVideoQualitySharpness(void* pe, i32* value);
// 0 to 3; the getter answers 4 and PE_FAILURE for any other window value.
u32 PEiConfigureSetVideoQualityPostProcMode(void* pe, i32 mode);
u32 PEiConfigureGetVideoQualityPostProcMode(void* pe, i32* mode);

// ---- blocks: primary non-zero the main window, 0 the PiP window --------------
u32 PEiConfigureSetVideoDeinterlacing(void* pe, u32 primary,
                                      const _tagPE_ICONFIGURE_VIDEO_DEINTERLACING* record);
u32 PEiConfigureGetVideoDeinterlacing(void* pe, u32 primary, _tagPE_ICONFIGURE_VIDEO_DEINTERLACING* record);
u32 PEiConfigureSetVideoFiltering(void* pe, u32 primary, const _tagPE_ICONFIGURE_VIDEO_FILTERING* record);
u32 PEiConfigureGetVideoFiltering(void* pe, u32 primary, _tagPE_ICONFIGURE_VIDEO_FILTERING* record);

// Always the PiP window.
u32 PEiConfigureSetLumaKeying(void* pe, u32 enable, const u8 key[3]);

}  // extern "C"
