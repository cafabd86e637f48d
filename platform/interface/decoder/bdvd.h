/* Decoder chip platform: life cycle, results, routing and the codes that every
 * area of the platform shares (codecs, audio formats, stream types).
 *
 * The platform does not serialise its callers: the engine holds its own
 * platform mutex around every call or short group of calls. Callbacks that the
 * platform makes run on platform threads and only copy, give semaphores and
 * post messages; the platform must never call back while a caller of the same
 * object is inside one of its functions on another thread and waits for it. */
#ifndef METANAV_DECODER_BDVD_H
#define METANAV_DECODER_BDVD_H

#include <stdbool.h>
#include <stddef.h>

#include "os/os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Results: 0 is success and every other value a failure; the values below are
 * the failures that callers tell apart. */
typedef int bdvd_result;
enum {
    bdvd_ok = 0,
    bdvd_err_failed = 1,              /* any failure without a meaning of its own */
    bdvd_err_no_edid = 4,             /* HDMI capabilities: the sink gave no EDID */
    bdvd_err_no_room = 5,             /* buffer submission: no free slot now, retry after a buffer returns */
    bdvd_err_full = 9,                /* playback submission: no room either */
    bdvd_err_no_preferred_format = 10 /* HDMI capabilities valid, the EDID names no preferred format */
};

/* Why the platform is brought up. */
typedef enum bdvd_init_mode_e {
    bdvd_init_engine = 2,         /* presentation engine start-up */
    bdvd_init_resume_display = 3, /* resume the displays after the first real output configuration */
    bdvd_init_playback_device = 4 /* push playback device bring-up when no engine opened the display */
} bdvd_init_mode_e;

bdvd_result bdvd_init(bdvd_init_mode_e mode);
void bdvd_uninit(void);

/* Routing. A playback channel is opened with an index (an engine input + 1);
 * the decode parameters of a stream name the playback index whose data they
 * decode, and a packet channel opened with the same index filters that
 * playback's data. Index 0 is no playback. */
typedef u32 bdvd_playback_index;
#define BDVD_PLAYBACK_INDEX_NONE 0u

/* How the bytes handed to a playback channel are framed. */
typedef enum bdvd_playback_stream_type_e {
    bdvd_playback_stream_type_none = 0,
    bdvd_playback_stream_type_source_packets = 1, /* 192-byte source packets (BD-ROM, BDAV) */
    bdvd_playback_stream_type_transport = 2,      /* 188-byte transport packets, streams chosen by PID */
    bdvd_playback_stream_type_program = 3,     /* program stream or PES packets, streams chosen by PES id */
    bdvd_playback_stream_type_program_vcd = 4, /* the second Video CD variant */
    bdvd_playback_stream_type_elementary = 5   /* elementary stream or raw samples */
} bdvd_playback_stream_type_e;

/* Video codecs as the decoder parameters and the repackager header carry them. */
typedef enum bdvd_video_codec_e {
    bdvd_video_codec_none = 0,
    bdvd_video_codec_mpeg1 = 1,
    bdvd_video_codec_mpeg2 = 2,
    bdvd_video_codec_divx_a = 3, /* DivX family, the engine's variant 0 */
    bdvd_video_codec_divx_b = 4, /* DivX family, sub-code 1 */
    bdvd_video_codec_divx_c = 5, /* DivX family, sub-codes 2 to 5 */
    bdvd_video_codec_avc = 27,
    bdvd_video_codec_stereo = 32, /* stereoscopic base and dependent view */
    bdvd_video_codec_vc1 = 234,
    bdvd_video_codec_vc1_2 = 235 /* VC-1 family, second type */
} bdvd_video_codec_e;

/* Audio formats of the decoder parameters, the repackager and the outputs. */
typedef enum bdvd_audio_format_e {
    bdvd_audio_format_none = 0,
    bdvd_audio_format_mp3 = 1,
    bdvd_audio_format_mpeg = 3, /* MPEG-1 and MPEG-2 audio up to two channels */
    bdvd_audio_format_wma = 4,
    bdvd_audio_format_wma_2 = 5,    /* WMA, second type */
    bdvd_audio_format_ac3_plus = 6, /* Dolby Digital Plus */
    bdvd_audio_format_truehd = 7,   /* Dolby lossless, as media files report it */
    bdvd_audio_format_8 = 8,        /* the engine's audio type 25 */
    bdvd_audio_format_aac = 15,
    bdvd_audio_format_aac_2 = 17, /* AAC, second type */
    bdvd_audio_format_aac_plus = 18,
    bdvd_audio_format_aac_plus_2 = 19, /* AAC Plus, second type */
    bdvd_audio_format_25 = 25,         /* the engine's audio type 13 */
    bdvd_audio_format_pcm = 32,        /* plain PCM (WAV files) */
    bdvd_audio_format_ac3 = 129,
    bdvd_audio_format_dts = 130,
    bdvd_audio_format_131 = 131, /* the engine's audio type 4 */
    bdvd_audio_format_lpcm_bd = 132,
    bdvd_audio_format_dts_hd = 133, /* DTS-HD high resolution */
    bdvd_audio_format_lpcm_dvd = 134,
    bdvd_audio_format_truehd_bd = 135, /* Dolby lossless as the BD decoder wants it */
    bdvd_audio_format_dts_hd_ma = 136,
    bdvd_audio_format_dts_hd_lbr = 137, /* DTS-HD low bit rate (secondary audio) */
    bdvd_audio_format_138 = 138,        /* the push playback device's audio codec 20 */
    bdvd_audio_format_139 = 139,        /* the engine's audio type 15 */
    bdvd_audio_format_mpeg_mc = 144     /* MPEG audio with three or more channels */
} bdvd_audio_format_e;

/* How video time stamps are ordered. */
typedef enum bdvd_timestamp_mode_e {
    bdvd_timestamp_mode_decode = 0, /* time stamps in decode order */
    bdvd_timestamp_mode_display = 1 /* the platform's second mode */
} bdvd_timestamp_mode_e;

/* Buffers a playback channel or a sound has finished with since the last ask. */
typedef struct bdvd_buffer_done_info {
    u32 done_count;
} bdvd_buffer_done_info;

#ifdef __cplusplus
}
#endif

#endif
