// The presentation engine's enumerations and attribute records, shared by the
// navigators, stream control and the consumers.
#pragma once

#include "util/types.h"

// Inputs of the engine; they index the consumer and per-input tables.
typedef i32 _tagPE_ISTREAMCTRL_INPUT;
enum : i32 {
    PE_ISTREAMCTRL_INPUT_MAIN = 0,
    PE_ISTREAMCTRL_INPUT_PG = 1,
    PE_ISTREAMCTRL_INPUT_IG = 2,
    PE_ISTREAMCTRL_INPUT_TS = 3,
    PE_ISTREAMCTRL_INPUT_COUNT = 4
};

typedef i32 _tagPE_ISTREAMCTRL_STREAM_TYPE;  // 0..17; 18 none
enum : i32 {
    PE_ISTREAMCTRL_STREAM_TYPE_VCD = 0,
    PE_ISTREAMCTRL_STREAM_TYPE_VCD_2 = 1,
    PE_ISTREAMCTRL_STREAM_TYPE_CDDA = 2,
    PE_ISTREAMCTRL_STREAM_TYPE_3 = 3,  // not accepted by the factory
    PE_ISTREAMCTRL_STREAM_TYPE_BDROM = 4,
    PE_ISTREAMCTRL_STREAM_TYPE_DVD = 5,
    PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR = 6,
    PE_ISTREAMCTRL_STREAM_TYPE_RECONFIGURE = 7,  // re-configure the existing main consumer
    PE_ISTREAMCTRL_STREAM_TYPE_8 = 8,            // not accepted by the factory
    PE_ISTREAMCTRL_STREAM_TYPE_9 = 9,            // not accepted
    PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_PS = 10,    // repackaged media file, repackage type 3
    PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_ES = 11,    // repackaged media file, repackage type 5
    PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_TS = 12,    // repackaged media file, repackage type 2
    PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_SP = 13,    // repackaged media file, repackage type 1
    PE_ISTREAMCTRL_STREAM_TYPE_DIVX = 14,
    PE_ISTREAMCTRL_STREAM_TYPE_ASF = 15,
    PE_ISTREAMCTRL_STREAM_TYPE_ASF_ES = 16,
    PE_ISTREAMCTRL_STREAM_TYPE_BDAV = 17,
    PE_ISTREAMCTRL_STREAM_TYPE_NONE = 18
};

typedef i32 _tagPE_ISTREAMCTRL_VIDEO_TYPE;  // 12 none
enum : i32 {
    PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2 = 0,
    PE_ISTREAMCTRL_VIDEO_TYPE_AVC = 1,
    PE_ISTREAMCTRL_VIDEO_TYPE_VC1 = 2,
    PE_ISTREAMCTRL_VIDEO_TYPE_MPEG1 = 3,
    PE_ISTREAMCTRL_VIDEO_TYPE_DIVX_1 = 4,
    PE_ISTREAMCTRL_VIDEO_TYPE_DIVX_2 = 5,
    PE_ISTREAMCTRL_VIDEO_TYPE_DIVX_3 = 6,
    PE_ISTREAMCTRL_VIDEO_TYPE_DIVX_4 = 7,
    PE_ISTREAMCTRL_VIDEO_TYPE_VC1_2 = 8,
    PE_ISTREAMCTRL_VIDEO_TYPE_DIVX_5 = 9,
    PE_ISTREAMCTRL_VIDEO_TYPE_DIVX_0 = 10,
    PE_ISTREAMCTRL_VIDEO_TYPE_STEREO = 11,  // base and dependent view
    PE_ISTREAMCTRL_VIDEO_TYPE_NONE = 12
};

typedef i32 _tagPE_ISTREAMCTRL_AUDIO_TYPE;  // 26 none
enum : i32 {
    PE_ISTREAMCTRL_AUDIO_TYPE_MPEG1 = 0,
    PE_ISTREAMCTRL_AUDIO_TYPE_MPEG2 = 1,
    PE_ISTREAMCTRL_AUDIO_TYPE_LPCM_DVD = 2,
    PE_ISTREAMCTRL_AUDIO_TYPE_LPCM_BD = 3,
    PE_ISTREAMCTRL_AUDIO_TYPE_4 = 4,
    PE_ISTREAMCTRL_AUDIO_TYPE_AC3 = 5,
    PE_ISTREAMCTRL_AUDIO_TYPE_AC3_PLUS = 6,
    PE_ISTREAMCTRL_AUDIO_TYPE_TRUEHD = 7,
    PE_ISTREAMCTRL_AUDIO_TYPE_DTS = 8,
    PE_ISTREAMCTRL_AUDIO_TYPE_DTS_HD = 9,
    PE_ISTREAMCTRL_AUDIO_TYPE_10 = 10,
    PE_ISTREAMCTRL_AUDIO_TYPE_11 = 11,
    PE_ISTREAMCTRL_AUDIO_TYPE_DTS_HD_MA = 12,
    PE_ISTREAMCTRL_AUDIO_TYPE_13 = 13,
    PE_ISTREAMCTRL_AUDIO_TYPE_DTS_HD_LBR = 14,  // secondary audio
    PE_ISTREAMCTRL_AUDIO_TYPE_DTS_CD = 15,      // DTS on an audio CD (platform format 139)
    PE_ISTREAMCTRL_AUDIO_TYPE_MP3 = 16,
    PE_ISTREAMCTRL_AUDIO_TYPE_17 = 17,
    PE_ISTREAMCTRL_AUDIO_TYPE_AAC = 18,
    PE_ISTREAMCTRL_AUDIO_TYPE_AAC_2 = 19,
    PE_ISTREAMCTRL_AUDIO_TYPE_AAC_PLUS = 20,
    PE_ISTREAMCTRL_AUDIO_TYPE_AAC_PLUS_2 = 21,
    PE_ISTREAMCTRL_AUDIO_TYPE_WMA = 22,
    PE_ISTREAMCTRL_AUDIO_TYPE_PCM = 23,  // plain PCM (WAV files)
    PE_ISTREAMCTRL_AUDIO_TYPE_WMA_2 = 24,
    PE_ISTREAMCTRL_AUDIO_TYPE_25 = 25,
    PE_ISTREAMCTRL_AUDIO_TYPE_NONE = 26
};

typedef i32 _tagPE_ISTREAMCTRL_AUDIO_SAMPLING_FREQUENCY;  // default 7 (48 kHz), 11 none given
enum : i32 {
    PE_ISTREAMCTRL_AUDIO_FS_11025 = 0,
    PE_ISTREAMCTRL_AUDIO_FS_12000 = 1,
    PE_ISTREAMCTRL_AUDIO_FS_16000 = 2,
    PE_ISTREAMCTRL_AUDIO_FS_22050 = 3,
    PE_ISTREAMCTRL_AUDIO_FS_24000 = 4,
    PE_ISTREAMCTRL_AUDIO_FS_32000 = 5,
    PE_ISTREAMCTRL_AUDIO_FS_44100 = 6,
    PE_ISTREAMCTRL_AUDIO_FS_48000 = 7,
    PE_ISTREAMCTRL_AUDIO_FS_96000 = 8,
    PE_ISTREAMCTRL_AUDIO_FS_192000 = 9,
    PE_ISTREAMCTRL_AUDIO_FS_8000 = 10,
    PE_ISTREAMCTRL_AUDIO_FS_NONE = 11
};

typedef i32 _tagPE_ISTREAMCTRL_AUDIO_CHANNELS;  // default 2 (stereo), 11 none given
enum : i32 {
    PE_ISTREAMCTRL_AUDIO_CHANNELS_MONO = 0,
    PE_ISTREAMCTRL_AUDIO_CHANNELS_DUAL_MONO = 1,
    PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO = 2,
    PE_ISTREAMCTRL_AUDIO_CHANNELS_3 = 3,
    PE_ISTREAMCTRL_AUDIO_CHANNELS_4 = 4,
    PE_ISTREAMCTRL_AUDIO_CHANNELS_5 = 5,
    PE_ISTREAMCTRL_AUDIO_CHANNELS_6 = 6,  // 5.1
    PE_ISTREAMCTRL_AUDIO_CHANNELS_7 = 7,
    PE_ISTREAMCTRL_AUDIO_CHANNELS_8 = 8,           // 7.1
    PE_ISTREAMCTRL_AUDIO_CHANNELS_8_B = 9,         // eight channels, second layout
    PE_ISTREAMCTRL_AUDIO_CHANNELS_BY_CODING = 10,  // multichannel by coding type
    PE_ISTREAMCTRL_AUDIO_CHANNELS_NONE = 11
};

typedef i32 _tagPE_ISTREAMCTRL_TIMESTAMP_MODE;
enum : i32 {
    PE_ISTREAMCTRL_TIMESTAMP_MODE_DECODE = 0,  // time stamps in decode order
    PE_ISTREAMCTRL_TIMESTAMP_MODE_DISPLAY = 1  // the platform's second mode
};

typedef i32 _tagPE_ISTREAMCTRL_SYNC_MODE;  // 0, 1, 2
enum : i32 { PE_ISTREAMCTRL_SYNC_MODE_0 = 0, PE_ISTREAMCTRL_SYNC_MODE_1 = 1, PE_ISTREAMCTRL_SYNC_MODE_2 = 2 };

typedef i32 _tagPE_ICONFIGURE_AUDIO_ENDIANNESS_MODE;  // 0, 1: the platform's numbers
enum : i32 { PE_ICONFIGURE_AUDIO_ENDIANNESS_0 = 0, PE_ICONFIGURE_AUDIO_ENDIANNESS_1 = 1 };

typedef i32 _tagPE_VIDEO_FRAME_RATE;
enum : i32 {
    PE_VIDEO_FRAME_RATE_NONE = 0,
    PE_VIDEO_FRAME_RATE_23_976 = 1,
    PE_VIDEO_FRAME_RATE_24 = 2,
    PE_VIDEO_FRAME_RATE_25 = 3,
    PE_VIDEO_FRAME_RATE_29_97 = 4,
    PE_VIDEO_FRAME_RATE_30 = 5,
    PE_VIDEO_FRAME_RATE_50 = 6,
    PE_VIDEO_FRAME_RATE_59_94 = 7,
    PE_VIDEO_FRAME_RATE_60 = 8,
    PE_VIDEO_FRAME_RATE_12 = 9,
    PE_VIDEO_FRAME_RATE_8 = 10,
    PE_VIDEO_FRAME_RATE_COUNT = 11
};

// Video decode memory mode (stream-control command 69): 0..5, the platform's numbers.
typedef i32 _tagPE_VIDEO_DECODE_MEMORY_MODE;
enum : i32 {
    PE_VIDEO_DECODE_MEMORY_MODE_AVC51 = 1,
    PE_VIDEO_DECODE_MEMORY_MODE_MISAUTHORED_31 = 2,  // a BD-ROM disc reported misauthored with code 31
    PE_VIDEO_DECODE_MEMORY_MODE_COUNT = 6
};

typedef i32 _tagPE_VIDEO_DECODE_STATUS;       // 0 decoding, 1 unsupported feature, 2 not available
typedef i32 _tagPE_ISTEAMCTRL_GRAPHICS_MODE;  // 10 no graphics

// Play-rate block: eight words.
struct _tagPE_ISTREAMCTRL_PLAYRATE {
    u32 direction;  // 0 forward, 1 backward
    u32 mode;
    u32 trickFlag;
    u32 skipCount;
    u32 decodeOption;  // handed to the decoder
    u32 frameParam;    // handed to the decoder
    u32 rate;          // thousandths: 1000 normal, 0 still, 1 single step
    u32 trick3D;       // 3D trick-play flag (low byte)
};
static_assert(sizeof(_tagPE_ISTREAMCTRL_PLAYRATE) == 32);

struct _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES {
    u32 samplingFrequency;  // _tagPE_ISTREAMCTRL_AUDIO_SAMPLING_FREQUENCY
    u32 channels;           // _tagPE_ISTREAMCTRL_AUDIO_CHANNELS
    u32 reserved2;
    u32 reserved3;
    u32 rateA;  // copied unchanged
    u32 rateB;  // copied unchanged
    i32 flagA;
    i32 flagB;
    u32 value;  // copied unchanged
};

struct _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES {
    u32 timestampMode;  // _tagPE_ISTREAMCTRL_TIMESTAMP_MODE
};

struct _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES {
    u32 words[42];
};
// The word whose low byte, when set, lets text subtitles take their regions'
// own stereoscopic offsets.
enum : u32 { PE_SUBTITLE_REGION_OFFSET_WORD = 40 };

// Sync record built by the wrappers on their own stack.
struct _tagPE_ISTREAMCTRL_SYNC {
    _tagPE_ISTREAMCTRL_SYNC_MODE mode;
    u32 value;
};

// Dependent view of a stereoscopic video selection, built by the interface
// on its own stack.
struct _tagPE_ISTREAMCTRL_DEPENDENT_VIEW {
    u32 pid;
    _tagPE_ISTREAMCTRL_INPUT input;
};

// Capture and still-image request: the caller's 32-bit pixel buffer must hold
// width x height x 4 bytes.
struct _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE {
    void* buffer;    // destination pixels
    u32 bufferSize;  // bytes
    u16 width;
    u16 height;
};
