/* Decoder chip platform: the video/audio decoders. A decoder decodes the
 * streams selected on it from the playback named in their parameters, shows
 * its picture in the decode window it is started on, and reports events to the
 * callback given at open, once for every event armed with notify-wait.
 * Presentation times and clocks of the status are 45 kHz values. */
#ifndef METANAV_DECODER_BDVD_DECODE_H
#define METANAV_DECODER_BDVD_DECODE_H

#include "decoder/bdvd.h"
#include "decoder/bdvd_display.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct bdvd_decode bdvd_decode;
/* The audio output connection of a decoder, taken off and put back around a
 * change of the audio stream while it plays. */
typedef struct bdvd_audio_decode bdvd_audio_decode;

/* Decoder numbers of bdvd_decode_open. */
enum {
    bdvd_decode_primary = 1,
    bdvd_decode_secondary = 2 /* picture-in-picture and secondary audio */
};

/* Events. Data word 1 is a value the engine forwards in its own event data;
 * data word 2 is the clip id of the clip concerned (clip complete, decode
 * done, marker). */
typedef enum bdvd_decode_event_e {
    bdvd_decode_event_clip_complete = 2, /* the decoder finished presenting a clip */
    bdvd_decode_event_decode_done = 3,   /* the decoder has run dry (end of decoding) */
    bdvd_decode_event_pts = 4,           /* a new presentation time; the PTS report is valid */
    bdvd_decode_event_audio_presentation_start = 5,
    bdvd_decode_event_video_presentation_start = 6,
    bdvd_decode_event_reserved_7 = 7,   /* armed by the engine, ignored by it */
    bdvd_decode_event_marker = 8,       /* the end-of-clip marker of a post-clip record was reached */
    bdvd_decode_event_rate_reset = 9,   /* the decoder went back to normal play by itself */
    bdvd_decode_event_reserved_10 = 10, /* armed by the engine, refused by it */
    bdvd_decode_event_video_decode_error = 11,
    bdvd_decode_event_media_notice = 12 /* armed for repackaged media; relayed as a stream notice */
} bdvd_decode_event_e;

typedef enum bdvd_decode_notify_action_e {
    bdvd_decode_notify_arm = 1,
    bdvd_decode_notify_cancel = 2
} bdvd_decode_notify_action_e;

/* The decoder's three-word PTS report, valid for the PTS event. */
typedef struct bdvd_decode_pts_report {
    u32 pts;   /* 45 kHz */
    u32 pts_2; /* a second presentation time (second time base); 0xFFFFFFFF none */
    u32 stc;   /* the decoder's system clock, 45 kHz */
} bdvd_decode_pts_report;

/* Event callback, called on a platform thread; data words 3 to 6 carry nothing
 * the engine reads. The result is not used. */
typedef int (*bdvd_decode_notify_fn)(bdvd_decode* decoder, bdvd_decode_event_e event, u32 data1, u32 data2,
                                     u32 data3, u32 data4, u32 data5, u32 data6,
                                     const bdvd_decode_pts_report* pts, void* context);

/* Selection of a video stream. */
typedef struct bdvd_decode_video_params {
    u16 pid;      /* transport streams; 0 for program streams */
    u8 stream_id; /* PES stream id (program streams) or 0 */
    u8 zero_byte; /* always written 0 */
    u8 sub_stream_id;
    bdvd_video_codec_e codec;
    bdvd_playback_index playback_index;
    u32 sync; /* 1, 2 or 3 (the engine's sync modes 0 and 1 give 2, 2 gives 3) */
    u32 stc_offset;
    u32 divx_sub_code; /* 1 to 5, DivX codecs only */
    u32 frame_rate;    /* the engine's frame-rate code, 0 none, 1 to 10 */
    u16 dependent_pid; /* stereoscopic codec only */
    bdvd_playback_index dependent_playback_index;
    bdvd_timestamp_mode_e timestamp_mode;
} bdvd_decode_video_params;

/* Selection of an audio stream; the engine zero-fills it first. */
typedef struct bdvd_decode_audio_params {
    u16 pid;
    u8 stream_id;
    u8 sub_stream_id;
    u8 zero_byte;
    bdvd_audio_format_e format;
    bdvd_playback_index playback_index;
    u32 sync; /* 1, 2 or 3 (sync mode 0 gives 1, 2 gives 3, others 2) */
    u32 stc_offset;
    u32 zero_word;
    u32 sampling_frequency; /* Hz */
    u8 channels;
    u32 rate_a; /* attribute rate values; CD audio gives 1411200 and 352800 */
    u32 rate_b;
    u8 stream_flag; /* the flag a codec-error notice compares */
    u8 flag_a;
    u32 value;
    u8 flag_b;
} bdvd_decode_audio_params;

/* Decoder status. */
typedef struct bdvd_decode_status {
    u32 video_fifo_depth; /* bytes buffered before the video decoder */
    u32 video_fifo_size;
    u32 video_pts;   /* 0 and 0xFFFFFFFF: none */
    u32 video_stc;   /* the decoder's system clock */
    u32 video_pts_2; /* second presentation time; its low byte is handed out as is */
    u32 audio_fifo_depth;
    u32 audio_fifo_size;
    u32 audio_pts;
    u32 audio_stc;
    char audio_channels_text[16]; /* "3/2.1", "2/0.0", "1+1", "undefined"...; no terminating zero */
    u32 source_width;
    u32 source_height;
    u8 pan_scan;                 /* 1: pan-and-scan in effect */
    u32 audio_type;              /* 0 none, 3 MPEG, 0x81 AC-3, 0x86 LPCM, others */
    u32 audio_sampling_rate;     /* Hz */
    u32 ac3_coding_mode;         /* 0 to 7 */
    u32 lpcm_channel_assignment; /* 0 to 11 */
    u32 mpeg_channel_mode;       /* 0 and 1 stereo, 2 dual channel, 3 mono */
    u8 audio_value;              /* handed to the host as is */
    u32 audio_output_mode;       /* 1, 3 and 5 are multichannel-capable */
} bdvd_decode_status;

typedef struct bdvd_video_decode_status {
    u32 state;
    u32 detail;
    u32 support; /* 0 decodable, 512 the stream uses a feature the decoder lacks */
} bdvd_video_decode_status;

/* Play state of a decoder: size first. */
typedef struct bdvd_decode_video_state {
    u32 size;    /* 24 */
    u32 reverse; /* 1 backwards */
    u32 mode;    /* 0 normal, 1 the engine's mode 1, 2 trick */
    u32 run;     /* 1 runs, 0 paused or still */
    u32 param;
    u8 trick; /* 1: a selection of pictures (fast or backward play) */
} bdvd_decode_video_state;
#define BDVD_DECODE_VIDEO_STATE_SIZE 24u

/* Clip information: a pre-clip record announces a clip before its data, a
 * post-clip record ends it (its end-of-clip marker raises the marker event). */
typedef enum bdvd_clip_info_kind_e {
    bdvd_clip_info_video_pre = 1,
    bdvd_clip_info_video_post = 2,
    bdvd_clip_info_audio_pre = 3,
    bdvd_clip_info_audio_post = 4
} bdvd_clip_info_kind_e;

typedef enum bdvd_decode_connection_e {
    bdvd_decode_connection_break = 1, /* the next clip does not follow seamlessly */
    bdvd_decode_connection_seamless = 2
} bdvd_decode_connection_e;

typedef struct bdvd_clip_info {
    bdvd_clip_info_kind_e kind;
    u32 clip_id;
    u32 start; /* pre-clip: presentation window; 0 and 0xFFFFFFFF unbounded */
    u32 stop;
    void* context;                       /* pre-clip: the producer's stream context */
    bdvd_decode_connection_e connection; /* post-clip */
} bdvd_clip_info;

/* Source format as the decoder sees it, or as the engine tells it. */
typedef struct bdvd_video_source_format {
    u32 width;
    u32 height; /* coded height */
    u8 progressive;
    u32 frame_rate_code; /* the engine's frame-rate codes: 1 23.976 ... 8 60, 0 unknown */
} bdvd_video_source_format;

typedef enum bdvd_loader_mode {
    bdvd_loader_normal = 1,
    bdvd_loader_fast = 2 /* the drive can start playback fast */
} bdvd_loader_mode;

/* Video decode memory modes: 1 the AVC level 5.1 mode (extra memory lent by
 * the caller), 5 the mode of stereoscopic players (a larger payload pool). */
typedef u32 bdvd_video_mem_mode;

typedef enum bdvd_decode_flush_target_e {
    bdvd_decode_flush_video = 1,
    bdvd_decode_flush_audio = 2
} bdvd_decode_flush_target_e;

typedef enum bdvd_decode_flush_mode_e {
    bdvd_decode_flush_plunge = 1, /* present what is buffered, then go idle */
    bdvd_decode_flush_discard = 2
} bdvd_decode_flush_mode_e;

bdvd_decode* bdvd_decode_open(u32 index, bdvd_decode_notify_fn callback, void* context);
bdvd_result bdvd_decode_close(bdvd_decode* decoder);
bdvd_result bdvd_decode_start(bdvd_decode* decoder, bdvd_decode_window* window);
bdvd_result bdvd_decode_stop(bdvd_decode* decoder, bool hold_picture);
bdvd_result bdvd_decode_flush(bdvd_decode* decoder, bdvd_decode_flush_target_e target,
                              bdvd_decode_flush_mode_e mode);

bdvd_result bdvd_decode_get_default_video_params(bdvd_decode_video_params* params);
bdvd_result bdvd_decode_select_video_stream(bdvd_decode* decoder, const bdvd_decode_video_params* params);
bdvd_result bdvd_decode_deselect_video_stream(bdvd_decode* decoder);
bdvd_result bdvd_decode_select_audio_stream(bdvd_decode* decoder, const bdvd_decode_audio_params* params);
bdvd_result bdvd_decode_deselect_audio_stream(bdvd_decode* decoder);
bdvd_audio_decode* bdvd_decode_detach_audio(bdvd_decode* decoder);
bdvd_result bdvd_decode_attach_audio(bdvd_decode* decoder, bdvd_audio_decode* output);
bdvd_audio_decode* bdvd_decode_get_audio_decode(u32 index); /* 1: the platform's second audio output */

bdvd_result bdvd_decode_clip_info(bdvd_decode* decoder, const bdvd_clip_info* record);
bdvd_result bdvd_decode_notify_wait(bdvd_decode* decoder, bdvd_decode_event_e event,
                                    bdvd_decode_notify_action_e action, u32 reserved);

/* Time-stamp management; the engine's combinations: (1,1,1,1) and (1,1,2,1)
 * on, (0,0,2,1) off, (1,0,1,1) and (1,1,2,1) around clip transitions. */
bdvd_result bdvd_decode_set_tsm_mode(bdvd_decode* decoder, bool tsm_enable, bool tsm_flag,
                                     u32 discontinuity_mode, u32 tsm_value);

bdvd_result bdvd_decode_set_video_state(bdvd_decode* decoder, const bdvd_decode_video_state* state);
bdvd_result bdvd_decode_get_video_state(bdvd_decode* decoder, bdvd_decode_video_state* state);
bdvd_result bdvd_decode_video_frame_advance(bdvd_decode* decoder);
/* The engine passes 0 and twice its own presentation time. */
bdvd_result bdvd_decode_pause_at_pts(bdvd_decode* decoder, u32 mode, u32 pts);
bdvd_result bdvd_decode_set_still_both_fields(bdvd_decode* decoder, bool on);
bdvd_result bdvd_decode_set_still_single_field(bdvd_decode* decoder, bool on);
/* Blanks the picture until the next picture is decoded. */
bdvd_result bdvd_decode_force_picture_mute(bdvd_decode* decoder);
/* enable false ends an override; ratio 2 4:3, 3 16:9. */
bdvd_result bdvd_override_stream_aspect_ratio(bdvd_decode* decoder, bool enable, u32 ratio);

bdvd_result bdvd_decode_get_status(bdvd_decode* decoder, bdvd_decode_status* status);
bdvd_result bdvd_get_video_decode_status(bdvd_decode* decoder, bdvd_video_decode_status* status);
bdvd_result bdvd_get_video_source_format(bdvd_decode* decoder, bdvd_video_source_format* format);
/* selector 0 the primary video, 1 the secondary. */
bdvd_result bdvd_set_video_source_format(u32 selector, const bdvd_video_source_format* format);

bdvd_result bdvd_decode_set_loader_mode(bdvd_loader_mode mode);
bdvd_video_mem_mode bdvd_decode_get_video_mem_mode(void);
/* extra_bytes may be null; it receives the memory the mode needs beyond the platform's own. */
bool bdvd_decode_is_video_mem_mode_supported(bdvd_video_mem_mode mode, u32* extra_bytes);
bdvd_result bdvd_decode_set_video_mem_mode(bdvd_video_mem_mode mode, void* memory, u32 size);

/* Switches the decoder's diagnostic monitor on or off. */
void bdvd_decode_cdbmon_toggle(void);

#ifdef __cplusplus
}
#endif

#endif
