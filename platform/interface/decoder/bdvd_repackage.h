/* Decoder chip platform: the media repackager. It parses a media container
 * (AVI, ASF, MP4, Matroska, MPEG, MP3, WAV...) into a header record, and turns
 * the container's bytes, pulled through I/O callbacks or fed by the caller,
 * into PES data that it hands back through its event callback. Every callback
 * runs on the thread that is inside one of the repackager's own calls.
 *
 * The header record has a fixed layout of 8472 bytes: it travels inside stream
 * data and the engine checks its size. */
#ifndef METANAV_DECODER_BDVD_REPACKAGE_H
#define METANAV_DECODER_BDVD_REPACKAGE_H

#include "decoder/bdvd.h"
#include "decoder/bkni.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum bdvd_repackage_media_type {
    bdvd_repackage_media_none = 0,
    bdvd_repackage_media_avi = 1,
    bdvd_repackage_media_asf = 2, /* WMA, WMV */
    bdvd_repackage_media_3 = 3,
    bdvd_repackage_media_mp4 = 4,
    bdvd_repackage_media_mkv = 5,
    bdvd_repackage_media_mpeg_6 = 6, /* MPEG files, four kinds: 6, 7, 8, 9 */
    bdvd_repackage_media_mpeg_7 = 7, /* the push device's PES stream */
    bdvd_repackage_media_mpeg_8 = 8, /* the push device's transport stream */
    bdvd_repackage_media_mpeg_9 = 9,
    bdvd_repackage_media_mp3 = 10, /* also the MPEG elementary stream of the push device */
    bdvd_repackage_media_11 = 11,
    bdvd_repackage_media_pcm_wav = 12 /* played without parsing */
} bdvd_repackage_media_type;

typedef enum bdvd_repackage_seek_support {
    bdvd_repackage_seek_0 = 0,
    bdvd_repackage_seek_1 = 1,
    bdvd_repackage_seek_2 = 2
} bdvd_repackage_seek_support;

typedef enum bdvd_repackage_trick_support {
    bdvd_repackage_trick_0 = 0,
    bdvd_repackage_trick_1 = 1,
    bdvd_repackage_trick_2 = 2,
    bdvd_repackage_trick_3 = 3
} bdvd_repackage_trick_support;

typedef enum bdvd_repackage_content_affiliation {
    bdvd_repackage_affiliation_0 = 0,
    bdvd_repackage_affiliation_1 = 1, /* refused while the DivX decoder switch is set */
    bdvd_repackage_affiliation_2 = 2,
    bdvd_repackage_affiliation_3 = 3
} bdvd_repackage_content_affiliation;

typedef enum bdvd_repackage_header_index {
    bdvd_repackage_index_0 = 0,
    bdvd_repackage_index_1 = 1,
    bdvd_repackage_index_2 = 2,
    bdvd_repackage_index_3 = 3,
    bdvd_repackage_index_4 = 4
} bdvd_repackage_header_index;

typedef enum bdvd_repackage_header_segment_type {
    bdvd_repackage_segment_invalid = 0,
    bdvd_repackage_segment_1 = 1,
    bdvd_repackage_segment_2 = 2,
    bdvd_repackage_segment_3 = 3
} bdvd_repackage_header_segment_type;

typedef enum bdvd_repackage_header_data_type {
    bdvd_repackage_data_invalid = 0,
    bdvd_repackage_data_1 = 1
} bdvd_repackage_header_data_type;

typedef enum bdvd_repackage_subtitle_format {
    bdvd_repackage_subtitle_none = 0,
    bdvd_repackage_subtitle_xsub_alpha = 1, /* DivX XSUB bitmaps with alpha */
    bdvd_repackage_subtitle_xsub = 2,       /* DivX XSUB bitmaps */
    bdvd_repackage_subtitle_utf8 = 3,       /* plain UTF-8 text */
    bdvd_repackage_subtitle_ssa_1 = 4,      /* SSA/ASS script, the engine's first kind */
    bdvd_repackage_subtitle_ssa_2 = 5       /* SSA/ASS script, the engine's second kind */
} bdvd_repackage_subtitle_format;

typedef enum bdvd_repackage_header_endianness {
    bdvd_repackage_endianness_0 = 0,
    bdvd_repackage_endianness_1 = 1
} bdvd_repackage_header_endianness;

/* Languages: the host's language numbers for the languages the platform
 * knows (1 to 15, 20, 24, 27, 30, 35, 38, 40, 42, 46, 50 to 54, 62, 67, 68,
 * 75, 76, 80, 83 to 86, 91 to 93, 99, 100, 103, 107, 108, 113, 116, 118, 119,
 * 126, 130, 131, 133, 137); 0 none. */
typedef u32 bdvd_repackage_language_type_e;

typedef enum bdvd_repackage_stream_kind {
    bdvd_repackage_stream_none = 0,
    bdvd_repackage_stream_audio = 1,
    bdvd_repackage_stream_video = 2,
    bdvd_repackage_stream_subtitle = 3,
    bdvd_repackage_stream_other = 4
} bdvd_repackage_stream_kind;

#define BDVD_REPACKAGE_MAX_STREAMS 18
#define BDVD_REPACKAGE_MAX_SEGMENTS 18
#define BDVD_REPACKAGE_MAX_HEADER_DATA 352
#define BDVD_REPACKAGE_SUBTITLE_SETUP_BYTES 144

/* One stream of a container, 200 bytes. */
typedef struct bdvd_repackage_sub_stream_info {
    bdvd_repackage_stream_kind kind;
    u32 stream_number; /* stream number in the container; the PID of a transport stream */
    u32 word_e;
    u32 pes_id;
    u32 pes_sub_stream_id;
    u32 reserved_20;
    u32 word_d;
    u32 word_c;
    u32 audio_word_a; /* audio: the bit rate */
    bdvd_repackage_language_type_e language;
    u8 audio_flag_a;
    u8 reserved_41[7];
    union {
        struct {
            bdvd_audio_format_e format;
            u8 channels;
            u8 bits_per_sample;
            u16 reserved;
            u32 sampling_frequency; /* Hz */
            u8 flag_b;
            u8 reserved_b[3];
            u32 word_c;
            u32 word_b;
            bdvd_repackage_header_endianness endianness;
        } audio;
        struct {
            bdvd_video_codec_e codec;
            u16 value_a;
            u16 value_b;
            u32 frame_rate; /* frames per 1000 seconds */
            bdvd_timestamp_mode_e timestamp_mode;
        } video;
        struct {
            bdvd_repackage_subtitle_format format;
            u16 value_a;
            u16 value_b;
            u8 setup[BDVD_REPACKAGE_SUBTITLE_SETUP_BYTES];
        } subtitle;
    } u;
} bdvd_repackage_sub_stream_info;

typedef struct bdvd_repackage_segment {
    bdvd_repackage_header_segment_type type;
    u32 reserved;
    u64 value[3];
} bdvd_repackage_segment;

typedef struct bdvd_repackage_header_data {
    bdvd_repackage_header_data_type type;
    u32 value[2];
} bdvd_repackage_header_data;

/* The parsed container, 8472 bytes. */
typedef struct bdvd_repackage_header {
    bdvd_repackage_media_type media_type;
    bdvd_playback_stream_type_e stream_type;
    bdvd_repackage_seek_support seek_support;
    bdvd_repackage_trick_support trick_support;
    bdvd_repackage_content_affiliation content_affiliation;
    u32 max_bitrate;
    u32 duration; /* milliseconds */
    u32 word_b;
    u32 word_a;
    bdvd_repackage_header_index index_type;
    u32 stream_count;
    u32 audio_count;
    u32 video_count;
    u32 subtitle_count;
    bdvd_repackage_sub_stream_info streams[BDVD_REPACKAGE_MAX_STREAMS];
    u32 segment_count;
    u32 reserved_3660;
    bdvd_repackage_segment segments[BDVD_REPACKAGE_MAX_SEGMENTS];
    u32 header_data_count;
    bdvd_repackage_header_data header_data[BDVD_REPACKAGE_MAX_HEADER_DATA];
    u32 reserved_8468;
} bdvd_repackage_header;
#define BDVD_REPACKAGE_HEADER_BYTES 8472u

/* Pieces of a subtitle that the repackager hands out in parts. */
typedef enum bdvd_repackage_st_state {
    bdvd_repackage_st_whole = 0,
    bdvd_repackage_st_first = 1,
    bdvd_repackage_st_last = 2,
    bdvd_repackage_st_middle = 3
} bdvd_repackage_st_state;

/* Events of the repackager. */
typedef enum bdvd_repackage_callback_type {
    BDVD_REPACKAGE_INPUT_REQUEST = 0,   /* wants size bytes from offset, byte-swapped by swap_width */
    BDVD_REPACKAGE_OUTPUT_DATA = 1,     /* repackaged PES data; the receiver writes back what it consumed */
    BDVD_REPACKAGE_SUBTITLE_DATA = 2,   /* subtitle data; the receiver writes back what it consumed, or -1 */
    BDVD_REPACKAGE_MEMORY_REQUEST = 3,  /* the receiver writes back memory of size bytes */
    BDVD_REPACKAGE_BUFFER_RELEASED = 4, /* an input buffer (or requested memory) is no longer needed */
    BDVD_REPACKAGE_FINISHED = 5,        /* all data received and handed out */
    BDVD_REPACKAGE_IDLE = 6,            /* nothing to do */
    BDVD_REPACKAGE_INPUT_ERROR = 7      /* the input data were damaged */
} bdvd_repackage_callback_type;

typedef struct bdvd_repackage_callback_params {
    u32 type; /* a bdvd_repackage_callback_type; the receiver also meets numbers it does not know */
    union {
        struct {
            i64 offset;
            u32 size;
            u32 swap_width; /* 0, 16 or 32 */
        } input_request;
        struct {
            const u8* data;
            u32 length;
            u32 consumed;
        } output;
        struct {
            const u8* data;
            u32 length;
            u32 stream; /* stream number; bits 0x10, 0x40 and 0x80 carry no number */
            bdvd_repackage_st_state part;
            i32 consumed;
        } subtitle;
        struct {
            u32 size;
            void* memory;
        } memory_request;
        struct {
            void* data;
            u32 size;
        } buffer_released;
    } u;
} bdvd_repackage_callback_params;

typedef struct bdvd_repackage_api bdvd_repackage_api;
typedef void (*bdvd_repackage_event_fn)(bdvd_repackage_api* repackager,
                                        bdvd_repackage_callback_params* params, void* context);

/* I/O the repackager pulls through: read gives the bytes delivered, seek the
 * new position or -1 (origin 0 start, 1 current, 2 end), bounds 0 or -1. */
typedef struct bdvd_repackage_io {
    u32 (*read)(void* buffer, u32 size, void* context);
    i64 (*seek)(i64 offset, int origin, void* context);
    int (*bounds)(i64* first, i64* last, void* context);
    void* context;
} bdvd_repackage_io;

typedef struct bdvd_repackage_bmedia_open_params {
    bdvd_repackage_event_fn callback;
    void* callback_context;
    bdvd_repackage_media_type media_type;
    bdvd_repackage_io io;                /* all null when the repackager reads file_name itself */
    BKNI_EventObj** data_event;          /* an event of the caller the repackager may set; null none */
    const bdvd_repackage_header* header; /* the header to play with; null: parse it */
    u8 no_seek;                          /* read interval and start position are not applied */
    u32 extra;                           /* passed through from the play request */
    const char* file_name;               /* read by the repackager itself when there are no I/O callbacks */
    u8 track_kind;                       /* one stream of a multiplex: 1 audio, 0 video with its subtitles */
    u32 track_count;
    u32 track_ids[BDVD_REPACKAGE_MAX_STREAMS];
} bdvd_repackage_bmedia_open_params;

typedef struct bdvd_repackage_multiplex_open_params {
    bdvd_repackage_event_fn callback;
    void* callback_context;
} bdvd_repackage_multiplex_open_params;

typedef struct bdvd_repackage_parse_params {
    const char* file_name;
    const bdvd_repackage_io* io;
    bdvd_repackage_media_type stream_type;
} bdvd_repackage_parse_params;

/* A repackager object: every operation returns 0 on success unless noted. */
struct bdvd_repackage_api {
    int (*close)(bdvd_repackage_api* self);
    int (*start)(bdvd_repackage_api* self);
    int (*stop)(bdvd_repackage_api* self);
    /* Non-zero: not taken now (it still holds an unreleased buffer); offer it again later. */
    int (*feed)(bdvd_repackage_api* self, const void* data, u32 length, u32 tag);
    /* 0 idle and waiting for input, 1 busy (call again after a short wait), other: call again at once. */
    int (*process)(bdvd_repackage_api* self, bool end_of_input);
    int (*set_read_interval)(bdvd_repackage_api* self, i32 interval);
    int (*set_position)(bdvd_repackage_api* self, u32 position);
    int (*get_header)(bdvd_repackage_api* self, bdvd_repackage_header* header);
    int (*convert_timestamp)(bdvd_repackage_api* self, u32 input, u32* output);
    int (*add_stream)(bdvd_repackage_api* self, bdvd_repackage_api* stream);
    void* impl; /* the platform's own state */
};

void bdvd_repackage_init_bmedia_open_params(bdvd_repackage_bmedia_open_params* params);
void bdvd_repackage_init_multiplex_open_params(bdvd_repackage_multiplex_open_params* params);
void bdvd_repackage_init_parse_params(bdvd_repackage_parse_params* params);
bdvd_result bdvd_repackage_parse_header(const bdvd_repackage_parse_params* params,
                                        bdvd_repackage_header* header);
bdvd_repackage_api* bdvd_repackage_api_bmedia_open(const bdvd_repackage_bmedia_open_params* params);
bdvd_repackage_api* bdvd_repackage_api_multiplex_open(const bdvd_repackage_multiplex_open_params* params);

#ifdef __cplusplus
}
#endif

#endif
