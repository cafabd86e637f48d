// Small entries of the configuration interface that belong to no larger
// area: the host's language-code lookup, pass-through queries of the platform
// (boot reason, board memory, the decoder's diagnostic monitor), the engine's
// millisecond clock, the audio input and capture entries (not supported on
// this player) and the external video device hooks (no such device exists).
//
// Decisions recorded here:
// - The boot-reason, board-memory and diagnostic-monitor entries take an
//   unused pointer that defaults to null: the engine object passes its object
//   or the PE handle, other callers pass nothing.
// - peGetTimeMsec is computed from the OS layer's 64-bit microsecond count in
//   integer arithmetic, so it keeps millisecond resolution and wraps like any
//   u32 millisecond count (after 49.7 days); a single-precision computation
//   would lose the low bits after 2^24 ticks.
// - The sixteen-word external-device state record is passed by value inside
//   a struct (tagPE_EXT_DEVICE_STATE).
#pragma once

#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "util/types.h"

typedef u32 tagPE_AUD_CAPTURE_DATA_SRC;
struct tagPE_AUD_CAPTURE_PARAMS;

// What an external video device tells the configuration (event 0: hot-plug or
// disconnect with a sink record).
typedef u32 (*PE_EXT_DEVICE_EVENT_CALLBACK)(tagICONFIGUREHANDLE* handle, int event, void* data);

struct tagPE_EXT_DEVICE_STATE {
    u32 words[16];
};

// Board memory modes of bdvd_bmem_get_boardram_mode.
enum : u32 { PE_BOARDRAM_512MB = 1, PE_BOARDRAM_384MB = 2, PE_BOARDRAM_256MB = 3 };
// The highest boot reason the engine knows; also what an unknown one becomes.
inline constexpr u32 kPeBootReasonLast = 12;

extern "C" {

// ---- queries ----------------------------------------------------------------

// Three-letter code of a ZEBU_MULTI_LANGUAGE number, or "XX".
const char* PEiConfigureGetLanguageCode(u32 id);
// 0 to 12; an unknown platform reason is logged and gives 12.
u32 PEiConfigureGetBootReason(void* unused = nullptr);
// 512, 384 or 256 (MB); 0 with a log line when the platform does not say.
u32 PEiConfigureGetBMEMConfiguration(void* unused = nullptr);
// Switches the decoder's diagnostic monitor; 0.
u32 PEiConfigureToggleDiagnosticMonitor(void* unused = nullptr);
// Milliseconds since the OS layer's tick count started, wrapping at 2^32.
u32 peGetTimeMsec(void);

// ---- audio input and capture: PE_NOT_IMPLEMENTED, touching nothing ---------------

u32 PEiConfigureAudioInputEnable(void* pe, u32 enable);
u32 PEiConfigureGetAudioInputSettings(void* pe, void* settings);
u32 PEiConfigureSetAudioInputSettings(void* pe, const void* settings);
u32 PEiConfigureAudCaptureBeginOneShotMemCapture(void* pe, void* buffer, u32 size);
u32 PEiConfigureAudCapturePrepareFileCapture(void* pe, const char* path);
u32 PEiConfigureAudCaptureEnable(void* pe, u32 enable);
u32 PEiConfigureGetAudioCaptureSettings(void* pe, tagPE_AUD_CAPTURE_DATA_SRC source,
                                        tagPE_AUD_CAPTURE_PARAMS* params);
u32 PEiConfigureSetAudioCaptureSettings(void* pe, tagPE_AUD_CAPTURE_DATA_SRC source,
                                        tagPE_AUD_CAPTURE_PARAMS* params);
u32 PEiConfigureAudCaptureInit(void* pe);
u32 PEiConfigureAudCaptureShut(void* pe);
u32 PEiConfigureAudCaptureAddBuffer(void* pe, void* buffer, u32 size);
u32 PEiConfigureAudCaptureGetBuffer(void* pe, void** buffer, u32* size);

// ---- external video device hooks: no device exists; each returns 0 -----------

// Stores a null device in *device.
u32 PEiConfigureExternalVideoDeviceInit(void** device, PE_EXT_DEVICE_EVENT_CALLBACK callback,
                                        tagICONFIGUREHANDLE* context);
u32 PEiConfigureExternalVideoDeviceShutdown(void* device);
// The record is not written.
u32 PEiConfigureExternalVideoDeviceGetCapabilities(void* device, u32 capabilities[4]);
u32 PEiConfigureExternalVideoDeviceUpdate(void* device, tagPE_EXT_DEVICE_STATE state);
u32 PEiConfigureExternalVideoDeviceProcessResolution(void* device, _tagPE_ICONFIGURE_VIDEO_FORMAT source,
                                                     _tagPE_ICONFIGURE_VIDEO_FORMAT output);
u32 PEiConfigureExtDeviceSetVideoOutputNotify(void* device, u32 word0, u32 word1, u32 word2);
u32 PEiConfigureExtDeviceSetVideoOutput(void* device, u32 word0, u32 word1, u32 word2);
u32 PEiConfigureExtDeviceDisableVideoOutput(void* device);

}  // extern "C"

// The handle's state record as the update hook takes it.
tagPE_EXT_DEVICE_STATE PeExtDeviceStateOf(const tagICONFIGUREHANDLE* handle);
