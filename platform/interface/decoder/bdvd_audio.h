/* Decoder chip platform: audio outputs, the mixer with its eleven input streams,
 * interactive sounds 2 to 9, and the decoders' audio settings.
 *
 * Outputs: 0 and 1 the two stereo outputs, 2 multichannel, 3 HDMI, 4 SPDIF,
 * 5 all of them. Mixer streams: 0 primary audio, 1 secondary audio, 2 to 9 the
 * sounds (the sound numbers), 10 the eleventh stream. Levels, gains and pans
 * are 32-bit fixed point with 2^30 as 1.0.
 *
 * Everything that happens to the outputs and sounds is reported to the one
 * action callback given at open, on a platform thread, one action at a time.
 * bdvd_audio_output_close withdraws it: once the close has returned the
 * callback is not running and is not called again, so its context may be
 * freed. A close from inside the callback does not wait for itself. */
#ifndef METANAV_DECODER_BDVD_AUDIO_H
#define METANAV_DECODER_BDVD_AUDIO_H

#include "decoder/bdvd.h"
#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_hdmi.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum bdvd_audio_output_e {
    bdvd_audio_output_stereo_a = 0,
    bdvd_audio_output_stereo_b = 1,
    bdvd_audio_output_multichannel = 2,
    bdvd_audio_output_hdmi = 3,
    bdvd_audio_output_spdif = 4,
    bdvd_audio_output_all = 5
} bdvd_audio_output_e;

#define BDVD_AUDIO_MIXER_STREAMS 11u
#define BDVD_AUDIO_SOUND_FIRST 2u
#define BDVD_AUDIO_SOUND_LAST 9u
#define BDVD_AUDIO_UNITY 0x40000000u
#define BDVD_AUDIO_CHANNELS 8u

/* Actions reported to the action callback, with what data points to. */
typedef enum bdvd_audio_output_action_e {
    bdvd_audio_output_action_hdmi_status_change = 0, /* bdvd_audio_output_hdmi_status */
    bdvd_audio_output_action_sound_finished =
        1, /* bdvd_audio_output_sound_event: the sound played to its end */
    bdvd_audio_output_action_sound_stopped = 2, /* bdvd_audio_output_sound_event: the sound was stopped */
    bdvd_audio_output_action_sound_closed = 3,  /* bdvd_audio_output_sound_event */
    bdvd_audio_output_action_buffer_done = 4, /* bdvd_audio_output_sound_event: one pushed buffer consumed */
    bdvd_audio_output_action_none = 5,        /* no data */
    bdvd_audio_output_action_codec_error = 6  /* bdvd_audio_output_codec_error */
} bdvd_audio_output_action_e;

/* The HDMI audio the outputs now send. */
typedef struct bdvd_audio_output_hdmi_status {
    bdvd_hdmi_audio_settings audio; /* to be written into the HDMI output settings */
    u8 defer;                       /* non-zero: apply it from a task, not on the callback's thread */
    u8 reserved[3];
} bdvd_audio_output_hdmi_status;

typedef struct bdvd_audio_output_sound_event {
    u32 sound;     /* the sound number */
    u32 restart;   /* non-zero: the sound asks to be started again */
    void* context; /* buffer done: the buffer-done context given at open */
} bdvd_audio_output_sound_event;

/* The decoded audio stream changed its properties. */
typedef struct bdvd_audio_output_codec_error {
    u8 correction_needed;
    u8 disable_audio; /* the stream cannot be played: audio must be disabled */
    u16 new_format;   /* bdvd_audio_format_e */
    u16 new_channels;
    u32 new_sampling_rate; /* Hz */
    u8 new_flag;           /* compares with bdvd_decode_audio_params.stream_flag */
    u16 previous_format;
    u16 previous_channels;
    u32 previous_sampling_rate;
    u8 previous_flag;
} bdvd_audio_output_codec_error;

typedef void (*bdvd_audio_output_action_fn)(bdvd_audio_output_action_e action, void* data, void* context);

typedef struct bdvd_audio_digital_output {
    u32 mode;     /* digital output mode 0 to 6 */
    u32 pcm_rate; /* PCM down-sampling 0 to 2 */
    u8 disabled;  /* the inverse of the engine's switch */
} bdvd_audio_digital_output;

/* The outputs' configuration, read and written whole. */
typedef struct bdvd_audio_output_config {
    u32 reset_words[2]; /* stream control's reset writes 0 to both */
    bdvd_audio_digital_output spdif;
    u32 spdif_category; /* 0 DVD, 1 and 2 further categories */
    bdvd_audio_digital_output hdmi;
    u32 hdmi_audio_level; /* 1 to 3, derived from the video format */
    u8 speaker_processing;
    u32 size_front; /* 0, 1, 2 (large); one size for both front speakers */
    u32 size_center;
    u32 size_left_surround;
    u32 size_right_surround;
    u32 size_lfe; /* 0 or 2 */
    u32 size_left_back;
    u32 size_right_back;
    u32 distance[8]; /* front left, front right, centre, surrounds, LFE, backs */
    u32 level[8];
    u32 speaker_extra; /* passed through */
    u32 crossover;     /* 0 to 3 */
    u32 stereo_mode;
    u32 neo_mode; /* 0 to 2 */
    u32 neo_param[2];
    u8 mixer_bypass;
    u8 mixer_stream[10][4];   /* per mixer stream 0 to 9: the engine's switches a, c, b, d */
    u8 mixer_other_stream[4]; /* the same for every other stream */
    u32 internal_mixer_mode;  /* stream control's configuration writes 2 */
    u8 internal_mixer_flag;   /* and 1 */
    u8 metadata_processing;
    u32 encoder_format;       /* 0 or 1 */
    u32 encoder_channel_mode; /* 1, 2, 3, 6 or 7 */
    u8 encoder_enable;
    u32 encoder_bit_depth; /* 0 to 2 */
    u8 downmix_switch_a;
    u8 downmix_coefficients_a[32];
    u8 downmix_switch_b;
    u8 downmix_coefficients_b[16];
    u32 aux_word;       /* the speaker test writes 8 and restores it */
    u8 aux_switches[4]; /* the speaker test writes 1, 1, 0, 1 and restores them */
} bdvd_audio_output_config;

typedef struct bdvd_audio_output_open_settings {
    bdvd_audio_output_action_fn action; /* null: no reports */
    void* context;
    bdvd_audio_output_config config;
} bdvd_audio_output_open_settings;

bdvd_result bdvd_audio_output_get_default_config(bdvd_audio_output_config* config);
bdvd_result bdvd_audio_output_open(const bdvd_audio_output_open_settings* settings);
void bdvd_audio_output_close(void);
bdvd_result bdvd_audio_output_get_config(bdvd_audio_output_config* config);
bdvd_result bdvd_audio_output_set_config(const bdvd_audio_output_config* config);
/* Capability bits of the outputs (0x40, 0x20 and 0x04 are the ones the engine reads). */
bdvd_result bdvd_audio_output_get_capabilities(u32* capabilities);

/* What the HDMI sink takes; null withdraws every HDMI audio format. 61 bytes. */
typedef struct bdvd_hdmi_audio_capabilities {
    u8 valid; /* 1: the descriptors apply; 0: no format is supported */
    bdvd_hdmi_audio_descriptor descriptor[BDVD_EDID_AUDIO_FORMAT_COUNT];
} bdvd_hdmi_audio_capabilities;
bdvd_result bdvd_audio_output_set_hdmi_capabilities(const bdvd_hdmi_audio_capabilities* capabilities);

/* reserved: the engine passes 0. */
bdvd_result bdvd_audio_output_set_mute(bdvd_audio_output_e output, bool mute, u32 reserved);
bdvd_result bdvd_audio_output_get_mute(bdvd_audio_output_e output, bool* muted);
bdvd_result bdvd_audio_output_set_volume(bdvd_audio_output_e output, const u32 levels[8]);
bdvd_result bdvd_audio_output_get_volume(bdvd_audio_output_e output, u32 levels[8]);

/* flag: the engine passes true for the programme streams' mute reasons. */
bdvd_result bdvd_audio_output_set_stream_mute(u32 stream, bool mute, bool flag);
bdvd_result bdvd_audio_output_get_stream_mute(u32 stream, bool* muted);
bdvd_result bdvd_audio_output_set_stream_volume(u32 stream, u32 volume);
bdvd_result bdvd_audio_output_get_stream_volume(u32 stream, u32* volume);
bdvd_result bdvd_audio_output_set_stream_pan(u32 stream, i32 balance, i32 fade);
bdvd_result bdvd_audio_output_get_stream_pan(u32 stream, i32* balance, i32* fade);
bdvd_result bdvd_audio_output_set_channel_volume(u32 stream, const u32 levels[8]);
bdvd_result bdvd_audio_output_get_channel_volume(u32 stream, u32 levels[8]);
bdvd_result bdvd_audio_output_set_channel_pan(u32 stream, const u32 first[8], const u32 second[8]);
bdvd_result bdvd_audio_output_get_channel_pan(u32 stream, u32 first[8], u32 second[8]);

/* A sound plays samples from memory (data and size given) or is streamed
 * buffer by buffer (data null, size 0). The buffer-done context comes back
 * with every buffer-done action of the sound. */
typedef struct bdvd_audio_sound_settings {
    const void* data;
    u32 size;
    u8 bits_per_sample;
    u32 sampling_rate; /* Hz */
    u8 channels;
    bool flag;
    void* buffer_done_context;
} bdvd_audio_sound_settings;

typedef struct bdvd_audio_sound_position {
    u32 position; /* the platform's units */
} bdvd_audio_sound_position;

bdvd_result bdvd_audio_output_open_sound(const bdvd_audio_sound_settings* settings, u32 sound);
bdvd_result bdvd_audio_output_close_sound(u32 sound);
/* repeat: 1 plays once, 0x800000 repeats for as long as the sound runs; reserved 0. */
bdvd_result bdvd_audio_output_start_sound(u32 sound, u32 repeat, u32 reserved);
bdvd_result bdvd_audio_output_stop_sound(u32 sound);
bdvd_result bdvd_audio_output_pause_sound(u32 sound);
/* bdvd_err_no_room (and bdvd_err_full): no free slot for the sound now. */
bdvd_result bdvd_audio_output_add_sound_buffer(u32 sound, const void* buffer, u32 size);
bdvd_result bdvd_audio_output_check_sound_buffers(u32 sound, bdvd_buffer_done_info* info);
bdvd_result bdvd_audio_output_set_sound_play_pos(u32 sound, u32 position);
bdvd_result bdvd_audio_output_get_sound_play_pos(u32 sound, bdvd_audio_sound_position* position);

/* Audio serial output lines and their clock. */
bdvd_result bdvd_audio_enable_i2s(bool on);
bdvd_result bdvd_audio_enable_pll(bool on);

/* A decoder's audio settings, read and written whole. */
typedef struct bdvd_decode_audio_settings {
    u32 drc_enable_mode; /* 0 to 2 */
    u8 drc_switch;
    u8 drc_bytes[2];
    u32 drc_op_mode;   /* 0 or 1 */
    u32 dialnorm_mode; /* 0, 1, 255 */
    u8 dialnorm_value;
    u8 downmix_switch;
    u32 downmix_mode;   /* 0 to 2 */
    u32 dual_mono_mode; /* 0 to 3 */
    u32 karaoke_mode;   /* 0 to 3 */
    u8 output_switch;   /* stream control writes 1 on the primary decoder */
    u32 output_mode;    /* and 6 */
} bdvd_decode_audio_settings;

bdvd_result bdvd_decode_audio_get(bdvd_decode* decoder, bdvd_decode_audio_settings* settings);
bdvd_result bdvd_decode_audio_set(bdvd_decode* decoder, const bdvd_decode_audio_settings* settings);

#ifdef __cplusplus
}
#endif

#endif
