// The output configuration (display, HDMI, audio outputs): the configuration
// handle that hangs off the PE handle, the records and enumerations its areas
// share, and the calls the presentation engine and its stream control make
// into it. Each area declares its own entry points in its own header
// (pe_iconfig_<area>.h).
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

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <mutex>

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
enum : u32 {
    PE_DISPMSG_HDMI_SHUTDOWN = 0,
    PE_DISPMSG_HDMI_DISCONNECT = 1,
    PE_DISPMSG_HDMI_HOTPLUG = 2,
    PE_DISPMSG_HDMI_EXTERNAL_HOTPLUG = 3,
    PE_DISPMSG_HDMI_AUDIO_CHANGE = 8,
    PE_DISPMSG_ADJUST_VIDEO_OUTPUT = 10,
    PE_DISPMSG_PRESENTATION_START = 11
};

// HDMI connection state held by the display task.
enum : u32 {
    PE_ICONFIG_HDMI_STATE_UNREALIZED = 0,
    PE_ICONFIG_HDMI_STATE_DISCONNECTED = 1,
    PE_ICONFIG_HDMI_STATE_CONNECTED = 2
};

// Analogue TV system.
typedef u32 _tagPE_ICONFIGURE_TV_TYPE;
enum : u32 {
    PE_ICONFIGURE_TV_TYPE_NTSC = 0,
    PE_ICONFIGURE_TV_TYPE_NTSC_JAPAN = 1,
    PE_ICONFIGURE_TV_TYPE_PAL = 2,
    PE_ICONFIGURE_TV_TYPE_PAL_M = 3,
    PE_ICONFIGURE_TV_TYPE_PAL_N = 4,
    PE_ICONFIGURE_TV_TYPE_PAL_Nc = 5,
    PE_ICONFIGURE_TV_TYPE_INVALID = 6
};

typedef u32 _tagPE_ICONFIGURE_COLOR_SPACE;
enum : u32 {
    PE_ICONFIGURE_COLOR_SPACE_RGB = 0,
    PE_ICONFIGURE_COLOR_SPACE_YCC = 1,
    PE_ICONFIGURE_COLOR_SPACE_XVYCC = 2,
    PE_ICONFIGURE_COLOR_SPACE_INVALID = 3
};

typedef u32 _tagPE_ICONFIGURE_COLOR_DEPTH;
enum : u32 {
    PE_ICONFIGURE_COLOR_DEPTH_24BIT = 0,
    PE_ICONFIGURE_COLOR_DEPTH_30BIT = 1,
    PE_ICONFIGURE_COLOR_DEPTH_36BIT = 2,
    PE_ICONFIGURE_COLOR_DEPTH_INVALID = 3
};

typedef u32 _tagPE_ICONFIGURE_ASPECT_RATIO;
enum : u32 {
    PE_ICONFIGURE_ASPECT_RATIO_4X3_PANSCAN = 0,
    PE_ICONFIGURE_ASPECT_RATIO_4X3_LETTERBOX = 1,
    PE_ICONFIGURE_ASPECT_RATIO_4X3_LBOX_REMOVED = 2,
    PE_ICONFIGURE_ASPECT_RATIO_16X9 = 3,
    PE_ICONFIGURE_ASPECT_RATIO_16X9_WINDOWBOX = 4
};

typedef u32 _tagPE_ICONFIGURE_COLORIMETRY;
enum : u32 {
    PE_ICONFIGURE_COLORIMETRY_RGB = 0,
    PE_ICONFIGURE_COLORIMETRY_FULL_RANGE_RGB = 1,
    PE_ICONFIGURE_COLORIMETRY_BT709 = 2,
    PE_ICONFIGURE_COLORIMETRY_SMPTE_170M = 3,
    PE_ICONFIGURE_COLORIMETRY_XVYCC_709 = 4,
    PE_ICONFIGURE_COLORIMETRY_XVYCC_601 = 5,
    PE_ICONFIGURE_COLORIMETRY_UNRECOGNISED = 6
};

// Index of the sink record's audioFormats; 17 means no type.
typedef u32 _tagPE_ICONFIGURE_EDID_AUDIO_TYPE;
enum : u32 { PE_ICONFIGURE_EDID_AUDIO_TYPE_COUNT = 17 };

// One audio format of the sink record.
struct _tagPE_ICONFIGURE_EDID_AUDIO {
    u32 supported;  // exactly 1 or 0
    u8 maxChannels;
    u8 sampleRates;  // bit 0 32 kHz ... bit 6 192 kHz
    u8 thirdByte;    // third byte of the short audio descriptor
    u8 reserved;
};
static_assert(sizeof(_tagPE_ICONFIGURE_EDID_AUDIO) == 8);

// The connected HDMI sink, copied byte for byte to the host and into events:
// its layout is fixed.
struct _tagPE_ICONFIGURE_HDMI_TX_INFO {
    u32 connected;
    u32 edidValid;
    u32 isDVI;
    _tagPE_ICONFIGURE_VIDEO_FORMAT preferredFormat;  // 23 none
    u32 supportedFormats[21];                        // per PE format 0 to 20
    _tagPE_ICONFIGURE_EDID_AUDIO audioFormats[PE_ICONFIGURE_EDID_AUDIO_TYPE_COUNT];
    u32 ycbcr;
    u32 xvYCC601;
    u32 xvYCC709;
    u32 deepColor30;
    u32 deepColor36;
    u32 deepColorY444;
    u32 sd4x3[10];  // 480i 2x, 480i 4x, 480p, 480p 2x, 480p 4x, 576i 2x, 576i 4x, 576p, 576p 2x, 576p 4x
    u32 sd16x9[10];
    u16 maxTmdsRate;  // MHz; 0 not given
    u16 reserved1;
    u32 tv3D60;
    u32 tv3D50;
    u16 maxHorizontalSizeCm;
    u16 reserved2;
};
static_assert(sizeof(_tagPE_ICONFIGURE_HDMI_TX_INFO) == 356);
static_assert(offsetof(_tagPE_ICONFIGURE_HDMI_TX_INFO, audioFormats) == 100);
static_assert(offsetof(_tagPE_ICONFIGURE_HDMI_TX_INFO, ycbcr) == 236);
static_assert(offsetof(_tagPE_ICONFIGURE_HDMI_TX_INFO, sd4x3) == 260);
static_assert(offsetof(_tagPE_ICONFIGURE_HDMI_TX_INFO, maxTmdsRate) == 340);
static_assert(offsetof(_tagPE_ICONFIGURE_HDMI_TX_INFO, tv3D60) == 344);
static_assert(offsetof(_tagPE_ICONFIGURE_HDMI_TX_INFO, maxHorizontalSizeCm) == 352);

// A CEC frame as the host and the configuration exchange it.
struct _tagCEC_MESSAGE {
    u8 destination;  // logical address 0 to 15
    u8 initiator;    // set in received messages
    u8 length;       // opcode and operands; 0 for a polling message
    u8 opcode;
    u8 operands[14];
};
static_assert(sizeof(_tagCEC_MESSAGE) == 18);

typedef u32 _tagCEC_EVENT_TYPE;
enum : u32 { CEC_EVENT_INACTIVE = 0, CEC_EVENT_ACTIVE = 1, CEC_EVENT_MESSAGE_RECEIVED = 2 };

typedef void (*PE_CEC_EVENT_CALLBACK)(void* context, _tagCEC_EVENT_TYPE event, _tagCEC_MESSAGE* message);

// {x, y, width, height}; all four 0x7FFFFFFF: unset.
struct _tagPE_ICONFIGURE_RECT {
    i32 x;
    i32 y;
    i32 width;
    i32 height;
};
enum : i32 { PE_ICONFIGURE_RECT_UNSET = 0x7FFFFFFF };

// Display status: the data of PE_EVENT_DISP_STATUS_CHG.
struct _tagPE_ICONFIGURE_DISPLAY_STATUS {
    _tagPE_ICONFIGURE_VIDEO_FORMAT hdmiFormat;  // 23 for an output that is off
    _tagPE_ICONFIGURE_VIDEO_FORMAT componentFormat;
    _tagPE_ICONFIGURE_VIDEO_FORMAT compositeFormat;
    u32 graphicsModeChanged;
    u32 threeD;
};
static_assert(sizeof(_tagPE_ICONFIGURE_DISPLAY_STATUS) == 20);

}  // extern "C"

class cStream;
struct bdvd_output_hdmi;
struct _IDirectFBSurface;

// The configuration handle: one record from OS_MemAlloc, value-initialised
// (all zero) and then given its non-zero start values by the creation. The
// words read by tasks without a lock are atomic.
struct tagICONFIGUREHANDLE {
    void* pe;  // the PE handle that owns it

    // ---- core: tasks, queues, semaphores, timer ----
    u32 displayTask;
    cStream* displayQueue;  // "PE_Display"
    void* displayQueueBlock;
    std::atomic<u32> hdmiState;  // PE_ICONFIG_HDMI_STATE_*
    u32 cecMutex;
    u32 cecTask;
    cStream* cecTaskQueue;  // "PeCecTask"
    void* cecTaskQueueBlock;
    cStream* cecXmitQueue;  // "PeCecXmit"
    void* cecXmitQueueBlock;
    u32 audioActionTask;
    cStream* audioActionQueue;  // "PE_ICONFIG_AUDI"
    void* audioActionQueueBlock;
    u32 audioPollingTask;
    u32 audioPollingWake;  // given by the deletion: the polling task's pause ends with it
    u32 unmuteTimer;
    u32 clearRectSem;
    u32 planeConfigMutex;
    std::atomic<u32> exitFlag;
    bdvd_output_hdmi* hdmiOutput;  // opened once, never closed
    void* extDevice;               // stays null with the hooks of this system
    u32 extDeviceMutex;
    u32 extDeviceCaps[4];
    u32 extDeviceState[16];  // words 0, 2, 3 start at 12, 17, 6

    // ---- video output settings and re-configuration state ----
    u32 videoSettingsChanged;
    u32 firstOutputConfigPending;
    _tagPE_ICONFIGURE_TV_TYPE tvType;
    u8 srcAspectRatio;
    _tagPE_ICONFIGURE_ASPECT_RATIO aspectRatio;
    _tagPE_ICONFIGURE_ASPECT_RATIO requestedAspectRatio;
    _tagPE_ICONFIGURE_VIDEO_FORMAT videoFormat;
    u32 filmMode;
    _tagPE_ICONFIGURE_COLOR_SPACE colorSpace;
    _tagPE_ICONFIGURE_COLOR_DEPTH colorDepth;
    _tagPE_ICONFIGURE_COLOR_SPACE componentColorSpace;
    _tagPE_ICONFIGURE_VIDEO_FORMAT srcVideoFormat;
    u32 srcIs3D;
    u32 osdMode;
    u32 svideoDisabled;
    u32 compositeDisabled;
    u32 componentDisabled;
    bdvd_video_format_e lastDisplay0Format;
    _tagPE_ICONFIGURE_COLORIMETRY lastHdmiColorimetry;
    u32 lastDisplay0ThreeD;
    u32 videoBlanked;
    u32 displaysMutedForChange;
    u32 usePreferredFormat;
    std::atomic<u32> unmuteTimerPending;
    _tagPE_ICONFIGURE_DISPLAY_STATUS lastDisplayStatus;
    u8 ssMode;         // non-zero while stereoscopic output is on
    u8 ssDisplayFlag;  // view-order flag given when 3D was switched on

    // ---- HDMI sink ----
    _tagPE_ICONFIGURE_HDMI_TX_INFO hdmiTxInfo;
    u32 primaryDisplay;      // 0 HDMI primary, 1 analogue primary
    u32 hdmiAudioChange[7];  // copied from the platform's HDMI status change

    // ---- CEC (guarded by cecMutex) ----
    u32 cecState;
    i8 cecAddrIndex;      // -1: logical address 15
    i8 cecAddrStopIndex;  // -1 at creation
    u8 cecPhysAddr[2];    // A.B and C.D nibbles; 0xFF 0xFF none
    u32 cecAcqAddrTimer;
    u32 cecXmitRetryTimer;
    u32 cecXmitTimeoutTimer;
    u32 cecXmitState;
    _tagCEC_MESSAGE cecXmitMsg;
    u8 cecRetryCount;
    PE_CEC_EVENT_CALLBACK cecEventCallback;
    void* cecEventContext;
    std::atomic<u32> cecTaskBusy;
    std::atomic<u32> cecHotPlug;
    u32 cecLastAckTime;
    // The transmit status the task read last; the transmit queue's overflow
    // message prints it (reading the platform's would clear a completion).
    std::atomic<u32> cecLastXmitStatus;

    // ---- windows, planes and stereoscopic configuration ----
    _tagPE_ICONFIGURE_RECT mainWindowPosition;
    _tagPE_ICONFIGURE_RECT mainWindowClip;
    _tagPE_ICONFIGURE_RECT pipWindowPosition;
    _tagPE_ICONFIGURE_RECT pipWindowClip;
    _IDirectFBSurface* graphicsMemorySurface;
    // Written by playback control's engine task (a pop-up menu's stereo
    // settings) while the host's and the stream control's threads read it:
    // read and written whole, under ssConfigLock (PeSsConfigOf, PeSetSsConfig).
    tag_PE_SS_CONFIG ssConfig[PE_PRESENTATION_PLANE_COUNT];
    mutable std::mutex ssConfigLock;
    u8 ssPlaneForce2D[PE_PRESENTATION_PLANE_COUNT];    // plane's stream added as 2D
    u8 metadataOffsetId[PE_PRESENTATION_PLANE_COUNT];  // 255 none
    u8 metadataOffsetIdLocked;

    // ---- audio mute ----
    u32 AudioOutputMute[6];  // the host's request per platform output
    u32 AllOutputMuteMask;
    u32 primaryStreamMuteMask;
    u32 secondaryStreamMuteMask;
    // The callers' own mute of each mixer stream. Written by the callers'
    // threads and read by stream control's task: every access goes through
    // PeStreamMuteState / PeSetStreamMuteState.
    u32 StreamMuteState[11];

    // ---- interactive sounds: one element per mixer stream id 0 to 9 (only 2 to 9 used) ----
    std::atomic<u32> soundState[10];  // 0 closed, 1 open, 2 stopping, 3 paused, 4 playing
    std::atomic<u8> soundChannels[10];
    std::atomic<u32> soundContext[10];
    std::atomic<u32> soundBufferDoneSem[10];  // streamed sounds only; 0 otherwise
    std::atomic<u32> soundRestartPending[10];
    // Platform opens of each sound number, and the platform's closed reports
    // the action task has taken: a report for an earlier use of the number
    // is told from the report for the sound now open.
    u32 soundOpens[10];
    u32 soundClosesSeen[10];
};

inline u32 PeStreamMuteState(const tagICONFIGUREHANDLE& h, u32 stream) {
    return __atomic_load_n(&h.StreamMuteState[stream], __ATOMIC_RELAXED);
}
inline void PeSetStreamMuteState(tagICONFIGUREHANDLE& h, u32 stream, u32 mute) {
    __atomic_store_n(&h.StreamMuteState[stream], mute, __ATOMIC_RELAXED);
}

extern "C" {

// The platform display format of a PE format; 21 (no format) with a log line
// for the formats the platform cannot show (720P_24, 720P_23_976, the
// markers other than VIDEO_STANDBY, anything out of range).
bdvd_video_format_e PE2bdvd_VideoFormat(_tagPE_ICONFIGURE_VIDEO_FORMAT format);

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

// A plane's stereoscopic configuration, taken and stored whole under its lock.
inline tag_PE_SS_CONFIG PeSsConfigOf(const tagICONFIGUREHANDLE& h, u32 plane) {
    std::lock_guard<std::mutex> lock(h.ssConfigLock);
    return h.ssConfig[plane];
}
inline void PeSetSsConfig(tagICONFIGUREHANDLE& h, u32 plane, const tag_PE_SS_CONFIG& config) {
    std::lock_guard<std::mutex> lock(h.ssConfigLock);
    h.ssConfig[plane] = config;
}
