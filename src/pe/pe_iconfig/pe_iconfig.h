// The output configuration (display, HDMI, audio outputs) as the presentation
// engine and its stream control see it: the configuration handle that hangs
// off the PE handle, and the calls they make into it.
//
// Only the video-format conversion is built so far; every other function
// here logs "<name>: not built yet" and returns its failure value until the
// output configuration exists (see docs/design-notes.md, "Not built yet").
//
// Decisions recorded here:
// - peSendDisplayMsg carries its two parameters as uintptr_t: message 11
//   passes the stream-control handle and a decoder-event message, which are
//   pointers on this host.
// - The DirectFB layer configuration travels as const void* pointing to a
//   DFBDisplayLayerConfig, as the platform's graphics header does.
// - PEiConfigureGetGraphicsRects gives both rectangles as four floats
//   (fractions), the form the output configuration computes them in.
// - PEiConfigureAllocateGraphicsMemory returns a pointer (null for none).
#pragma once

#include <stdint.h>

#include "decoder/bdvd_display.h"
#include "util/types.h"

struct _IDirectFBDisplayLayer;

extern "C" {

// The presentation engine's video formats: 0 to 20 real formats, 21 to 23
// markers. A 32-bit value: callers pass numbers the list does not name.
typedef u32 _tagPE_ICONFIGURE_VIDEO_FORMAT;
enum : u32 {
    PE_ICONFIGURE_VIDEO_FORMAT_NTSC = 0,
    PE_ICONFIGURE_VIDEO_FORMAT_NTSC_JAPAN = 1,
    PE_ICONFIGURE_VIDEO_FORMAT_PAL = 2,
    PE_ICONFIGURE_VIDEO_FORMAT_PAL_M = 3,
    PE_ICONFIGURE_VIDEO_FORMAT_PAL_N = 4,
    PE_ICONFIGURE_VIDEO_FORMAT_PAL_Nc = 5,
    PE_ICONFIGURE_VIDEO_FORMAT_SECAM = 6,
    PE_ICONFIGURE_VIDEO_FORMAT_480P = 7,
    PE_ICONFIGURE_VIDEO_FORMAT_576P_25 = 8,
    PE_ICONFIGURE_VIDEO_FORMAT_1080I = 9,
    PE_ICONFIGURE_VIDEO_FORMAT_1080I_25 = 10,
    PE_ICONFIGURE_VIDEO_FORMAT_720P = 11,
    PE_ICONFIGURE_VIDEO_FORMAT_720P_50 = 12,
    PE_ICONFIGURE_VIDEO_FORMAT_720P_24 = 13,
    PE_ICONFIGURE_VIDEO_FORMAT_720P_23_976 = 14,
    PE_ICONFIGURE_VIDEO_FORMAT_1080P = 15,
    PE_ICONFIGURE_VIDEO_FORMAT_1080P_50 = 16,
    PE_ICONFIGURE_VIDEO_FORMAT_1080P_24 = 17,
    PE_ICONFIGURE_VIDEO_FORMAT_1080P_23_976 = 18,
    PE_ICONFIGURE_VIDEO_FORMAT_1080P_29_97 = 19,
    PE_ICONFIGURE_VIDEO_FORMAT_1080P_25 = 20,
    PE_ICONFIGURE_VIDEO_STANDBY = 21,
    PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO = 22,
    PE_ICONFIGURE_VIDEO_FORMAT_INVALID = 23
};

// Graphics planes: 0 video, 1 presentation graphics and text subtitles,
// 2 interactive graphics.
typedef u32 tag_PE_PRESENTATION_PLANE;
enum : u32 { PE_PRESENTATION_PLANE_COUNT = 3 };

// Stereoscopic configuration of one plane.
struct tag_PE_SS_CONFIG {
    u32 presentationType;  // 1: layer stereo type 1; other values type 2; 0 no region offset
    u8 offsetGiven;        // non-zero: offsetValue applies, else the offset sequence
    u8 offsetDirection;
    u32 offsetValue;
};
static_assert(sizeof(tag_PE_SS_CONFIG) == 12);

// Sound parameters handed to the platform sound.
struct _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG {
    void* data;  // samples of a memory sound, or null for a streamed sound
    u32 size;    // 0 for a streamed sound
    u8 bitsPerSample;
    u32 samplingRate;  // Hz
    u8 channels;
    u32 flag;     // a boolean for the platform
    u32 context;  // the caller's, given back in sound events
};

// SPDIF and HDMI digital audio output record.
struct _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG {
    u32 mode;     // 0 to 6
    u32 pcmRate;  // 0, 1 or 2
    u32 enable;   // the platform keeps the inverse
};
static_assert(sizeof(_tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG) == 12);

// Display messages of the output configuration's display task.
typedef u32 tagICONFIG_DISPLAY_MESSAGE;
enum : u32 { PE_DISPMSG_PRESENTATION_START = 11 };

// The configuration handle: only the fields the presentation engine and
// stream control touch so far; the output configuration adds the rest.
struct tagICONFIGUREHANDLE {
    void* pe;          // the PE handle that owns it
    u8 ssMode;         // non-zero while stereoscopic output is on
    u8 ssDisplayFlag;  // view-order flag given when 3D was switched on
    tag_PE_SS_CONFIG ssConfig[PE_PRESENTATION_PLANE_COUNT];
    u8 ssPlaneForce2D[PE_PRESENTATION_PLANE_COUNT];    // plane's stream added as 2D
    u8 metadataOffsetId[PE_PRESENTATION_PLANE_COUNT];  // 255 none
    u8 metadataOffsetIdLocked;
};

// ---- built ------------------------------------------------------------------

// The platform display format of a PE format; 21 (no format) with a log line
// for the formats the platform cannot show (720P_24, 720P_23_976, the
// markers other than VIDEO_STANDBY, anything out of range).
bdvd_video_format_e PE2bdvd_VideoFormat(_tagPE_ICONFIGURE_VIDEO_FORMAT format);

// ---- not built yet ----------------------------------------------------------

// The handle or null.
tagICONFIGUREHANDLE* localPECreateiConfigure(void* peHandle);
// 0; PE_INVALID_HANDLE for null.
u32 localPEDeleteiConfigure(tagICONFIGUREHANDLE* handle);

// Mute reasons: add / remove; PE status.
u32 peAudioMute(void* pe, u32 reasons);
u32 peAudioUnMute(void* pe, u32 reasons);
u32 peAudioReapplyMutes(void* pe);

// Never blocks; PE status.
u32 peSendDisplayMsg(tagICONFIG_DISPLAY_MESSAGE code, tagICONFIGUREHANDLE* handle, uintptr_t p1,
                     uintptr_t p2);

// The block's address (size in: wanted, out: obtained) or 0.
void* PEiConfigureAllocateGraphicsMemory(void* pe, u32* size, u32 cached);
u32 PEiConfigureReleaseGraphicsMemory(void* pe);

u32 PEiConfigureSetSrcVideoFormat(void* pe, _tagPE_ICONFIGURE_VIDEO_FORMAT format);
u32 peSetSrcAspectRatio(void* pe, u8 ratio);
u32 PEiConfigureSetVideoPlaneVisible(void* pe, u32 window, u32 visible);
u32 peResetWindowValues(void* pe, u32 primary);
// config points to a DFBDisplayLayerConfig.
u32 PEiConfigureSetPlaneConfiguration(void* pe, struct _IDirectFBDisplayLayer* layer, const void* config);
u32 PEiConfigureSetMetadataOffsetId(void* pe, tag_PE_PRESENTATION_PLANE plane, u8 id);
// sourceAspect 2 = 4:3, 3 = 16:9; both outputs {x, y, width, height}
// fractions. 0 on success.
u32 PEiConfigureGetGraphicsRects(void* pe, u32 sourceAspect, float src[4], float scr[4]);
u32 PEiConfigureAMGetHDMIOutputConfig(void* pe, _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG* config);
u32 PEiConfigureAMSetHDMIOutputConfig(void* pe, const _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG* config);

}  // extern "C"
