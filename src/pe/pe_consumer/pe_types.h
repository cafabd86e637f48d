// The presentation engine's enumerations and attribute records, shared by the
// navigators, stream control and the consumers.
#pragma once

#include <cstddef>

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

// Container subtitles: 0 and 1 DivX XSUB bitmaps, 2 plain UTF-8 text, 3 and 4
// SSA/ASS scripts, 5 none.
typedef u32 _tagPE_ISTEAMCTRL_SUBTITLE_TYPE;
enum : u32 { PE_ISTREAMCTRL_SUBTITLE_TYPE_NONE = 5 };

enum : u32 { PE_MEDIA_SUBTITLE_SETUP_BYTES = 144, PE_MEDIA_SUBTITLE_FONT_KEY_BYTES = 8 };

// A subtitle stream's attributes: for a media file's stream, the subtitle part
// of its sub-stream record, which the container-subtitle manager takes
// unchanged as its channel set-up block; for a BD text subtitle stream, the
// default record with the region-offset flag set.
struct _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES {
    _tagPE_ISTEAMCTRL_SUBTITLE_TYPE subtitleType;
    u32 subtitleValueA;    // the video's width, 16 bits used
    u32 subtitleValueB;    // the video's height, 16 bits used
    u32 subtitleReserved;  // not converted
    // Carried unchanged; its first PE_MEDIA_SUBTITLE_FONT_KEY_BYTES bytes are
    // the key of the font the stream asks for.
    u8 subtitleSetup[PE_MEDIA_SUBTITLE_SETUP_BYTES];
    // The two kinds of stream read this word differently and never share a
    // record: a media subtitle's set-up block may be read as a string that
    // fills it, so the conversion from the platform ends it with a zero byte
    // here; a BD text subtitle's low byte, when set, lets the regions take
    // their own stereoscopic offsets.
    union {
        u8 subtitleSetupEnd;
        u32 regionOffsetFlag;
    };
    u32 reserved;
};
static_assert(sizeof(_tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES) == 168);
static_assert(offsetof(_tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES, subtitleSetup) == 16);
static_assert(offsetof(_tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES, subtitleSetupEnd) == 160);
static_assert(offsetof(_tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES, regionOffsetFlag) == 40 * 4);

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

// ---- media stream-info records of repackaged media files ----

// Container format of a media file. 3 and 11 name no container of their own:
// the repackager passes them through for formats a product adds.
typedef u32 _tagZEBU_REPACKAGED_MEDIA_FORMAT;
enum : u32 {
    ZEBU_REPACKAGED_MEDIA_NONE = 0,
    ZEBU_REPACKAGED_MEDIA_AVI = 1,
    ZEBU_REPACKAGED_MEDIA_ASF = 2,  // WMA, WMV
    ZEBU_REPACKAGED_MEDIA_3 = 3,
    ZEBU_REPACKAGED_MEDIA_MP4 = 4,
    ZEBU_REPACKAGED_MEDIA_MKV = 5,
    ZEBU_REPACKAGED_MEDIA_MPEG_6 = 6,  // MPEG files: 6, 8, 9, 10
    ZEBU_REPACKAGED_MEDIA_MP3 = 7,
    ZEBU_REPACKAGED_MEDIA_MPEG_8 = 8,
    ZEBU_REPACKAGED_MEDIA_MPEG_9 = 9,
    ZEBU_REPACKAGED_MEDIA_MPEG_10 = 10,
    ZEBU_REPACKAGED_MEDIA_11 = 11,
    ZEBU_REPACKAGED_MEDIA_PCM_WAV = 12,  // played without parsing
    ZEBU_REPACKAGED_MEDIA_COUNT = 13
};

typedef u32 _tagPE_ICONFIGURE_MEDIA_RANDOM_ACCESS_SUPPORT;  // 0..2; 2 seeks by time
typedef u32 _tagPE_ICONFIGURE_MEDIA_TRICK_MODE_SUPPORT;     // 0..3; 2 and 3 fast forward, 3 also backward
typedef u32 _tagPE_ICONFIGURE_MEDIA_CONTENT_AFFILIATION;    // 0..3
enum : u32 { PE_ICONFIGURE_MEDIA_AFFILIATION_DIVX = 1 };
typedef u32 _tagPE_ICONFIGURE_MEDIA_INDEX_TYPE;    // 0..4
typedef u32 _tagPE_ICONFIGURE_MEDIA_SEGMENT_TYPE;  // 1..3; 0 invalid
enum : u32 { PE_ICONFIGURE_MEDIA_SEGMENT_INVALID = 0, PE_ICONFIGURE_MEDIA_SEGMENT_FONT = 3 };
typedef u32 _tagPE_ICONFIGURE_MEDIA_DATA_TYPE;  // 1; 0 invalid
enum : u32 { PE_ICONFIGURE_MEDIA_DATA_INVALID = 0, PE_ICONFIGURE_MEDIA_DATA_1 = 1 };

// The host's language numbers; 0 none.
typedef u32 ZEBU_MULTI_LANGUAGE;

// Kind of a sub-stream; 0 only in a record whose conversion found no kind.
enum : u32 {
    PE_MEDIA_SUB_STREAM_NONE = 0,
    PE_MEDIA_SUB_STREAM_AUDIO = 1,
    PE_MEDIA_SUB_STREAM_VIDEO = 2,
    PE_MEDIA_SUB_STREAM_SUBTITLE = 3,
    PE_MEDIA_SUB_STREAM_OTHER = 4  // no kind-specific part
};

enum : u32 { PE_MEDIA_MAX_SUB_STREAMS = 18, PE_MEDIA_MAX_SEGMENTS = 18, PE_MEDIA_MAX_HEADER_DATA = 10 };

struct _tagPE_ICONFIGURE_MEDIA_AUDIO_INFO {
    _tagPE_ISTREAMCTRL_AUDIO_TYPE audioType;
    _tagPE_ISTREAMCTRL_AUDIO_SAMPLING_FREQUENCY samplingFrequency;
    _tagPE_ISTREAMCTRL_AUDIO_CHANNELS channels;
    u32 audioWordD;  // 4 when it came from the platform; never sent to it
    u32 bitsPerSample;
    u32 audioWordA;  // the bit rate
    u32 audioWordB;
    u32 audioFlagA;  // 0 or 1
    u32 audioFlagB;  // 0 or 1
    u32 audioWordC;
    _tagPE_ICONFIGURE_AUDIO_ENDIANNESS_MODE endianness;
};

struct _tagPE_ICONFIGURE_MEDIA_VIDEO_INFO {
    _tagPE_ISTREAMCTRL_VIDEO_TYPE videoType;
    _tagPE_ISTREAMCTRL_TIMESTAMP_MODE timestampMode;
    u32 videoValueA;  // 16 bits used
    u32 videoValueB;  // 16 bits used
    u32 frameRate;    // whole frames per second, from the platform only
    u32 reserved;
    _tagPE_VIDEO_FRAME_RATE frameRateCode;  // what the platform is given
};

// One elementary stream of a media file, 208 bytes.
struct _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO {
    u32 pesId;  // the PES stream id the repackager gives the stream
    u32 subStreamId;
    u32 streamId;  // stream number in the container
    u32 platformWordC;
    ZEBU_MULTI_LANGUAGE language;
    u32 platformWordD;
    u32 platformWordE;
    u32 reserved7;
    u32 kind;  // PE_MEDIA_SUB_STREAM_*
    u32 reserved9;
    union {
        _tagPE_ICONFIGURE_MEDIA_AUDIO_INFO audio;
        _tagPE_ICONFIGURE_MEDIA_VIDEO_INFO video;
        _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES subtitle;
    };
};
static_assert(sizeof(_tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO) == 208);
static_assert(offsetof(_tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO, kind) == 8 * 4);
static_assert(offsetof(_tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO, audio) == 10 * 4);
static_assert(offsetof(_tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO, audio.bitsPerSample) == 14 * 4);
static_assert(offsetof(_tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO, audio.endianness) == 20 * 4);
static_assert(offsetof(_tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO, video.frameRateCode) == 16 * 4);

struct _tagPE_ICONFIGURE_MEDIA_SEGMENT {
    _tagPE_ICONFIGURE_MEDIA_SEGMENT_TYPE type;  // 3: an attached font {id, offset, size}
    u32 reserved;
    u64 value[3];  // carried unchanged
};
static_assert(sizeof(_tagPE_ICONFIGURE_MEDIA_SEGMENT) == 32);

struct _tagPE_ICONFIGURE_MEDIA_HEADER_DATA {
    _tagPE_ICONFIGURE_MEDIA_DATA_TYPE type;
    u32 value[2];  // carried unchanged
};
static_assert(sizeof(_tagPE_ICONFIGURE_MEDIA_HEADER_DATA) == 12);

// A media file as the engine describes it, 8264 bytes. The file navigators
// copy it whole out of PE_EVENT_MEDIA_HEADER and read its words; the reserved
// words keep the positions they read.
struct _tagPE_ICONFIGURE_MEDIA_STREAM_INFO {
    _tagZEBU_REPACKAGED_MEDIA_FORMAT mediaFormat;  // 0 none
    _tagPE_ISTREAMCTRL_STREAM_TYPE streamType;     // 10..13; 18 invalid
    _tagPE_ICONFIGURE_MEDIA_RANDOM_ACCESS_SUPPORT randomAccess;
    _tagPE_ICONFIGURE_MEDIA_TRICK_MODE_SUPPORT trickModes;
    _tagPE_ICONFIGURE_MEDIA_CONTENT_AFFILIATION contentAffiliation;
    u32 thresholdFlag;  // platformWordA above 524288; never sent to the platform
    _tagPE_ICONFIGURE_MEDIA_INDEX_TYPE indexType;
    u32 platformWordA;
    u32 maxBitrate;
    u32 duration;       // milliseconds
    u32 platformWordB;  // the suggested read block size
    u32 reserved11;
    u32 subStreamCount;
    u32 reserved13;
    _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO subStreams[PE_MEDIA_MAX_SUB_STREAMS];
    u32 unsupportedSubStreamCount;
    u32 reserved3804;
    // Streams the platform found but the engine has no value for; filled
    // only from the platform.
    _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO unsupportedSubStreams[PE_MEDIA_MAX_SUB_STREAMS];
    u32 segmentCount;
    u32 reserved7556;
    _tagPE_ICONFIGURE_MEDIA_SEGMENT segments[PE_MEDIA_MAX_SEGMENTS];
    u32 headerDataCount;
    _tagPE_ICONFIGURE_MEDIA_HEADER_DATA headerData[PE_MEDIA_MAX_HEADER_DATA];
    u32 reserved8260;
};
static_assert(sizeof(_tagPE_ICONFIGURE_MEDIA_STREAM_INFO) == 8264);
static_assert(offsetof(_tagPE_ICONFIGURE_MEDIA_STREAM_INFO, platformWordA) == 7 * 4);
static_assert(offsetof(_tagPE_ICONFIGURE_MEDIA_STREAM_INFO, platformWordB) == 10 * 4);
static_assert(offsetof(_tagPE_ICONFIGURE_MEDIA_STREAM_INFO, subStreamCount) == 12 * 4);
static_assert(offsetof(_tagPE_ICONFIGURE_MEDIA_STREAM_INFO, subStreams) == 14 * 4);
static_assert(offsetof(_tagPE_ICONFIGURE_MEDIA_STREAM_INFO, unsupportedSubStreamCount) == 3800);
static_assert(offsetof(_tagPE_ICONFIGURE_MEDIA_STREAM_INFO, unsupportedSubStreams) == 3808);
static_assert(offsetof(_tagPE_ICONFIGURE_MEDIA_STREAM_INFO, segmentCount) == 7552);
static_assert(offsetof(_tagPE_ICONFIGURE_MEDIA_STREAM_INFO, segments) == 7560);
static_assert(offsetof(_tagPE_ICONFIGURE_MEDIA_STREAM_INFO, headerDataCount) == 8136);
static_assert(offsetof(_tagPE_ICONFIGURE_MEDIA_STREAM_INFO, headerData) == 8140);
