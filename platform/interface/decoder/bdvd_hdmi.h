/* Decoder chip platform: the HDMI transmitter. Its settings record carries the
 * signal settings, the HDMI audio settings and two pairs of callbacks: hot-plug
 * and disconnect (output side) and CEC connect and disconnect (CEC side). The
 * callbacks run on a platform thread; a sink plugged in while a hot-plug
 * callback is installed raises it once, a sink pulled raises disconnect once.
 * The capabilities record is what the platform decodes from the sink's EDID. */
#ifndef METANAV_DECODER_BDVD_HDMI_H
#define METANAV_DECODER_BDVD_HDMI_H

#include "decoder/bdvd.h"
#include "decoder/bdvd_display.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum bdvd_video_colorimetry_e {
    bdvd_video_colorimetry_auto = 0,
    bdvd_video_colorimetry_hdmi_rgb = 1,
    bdvd_video_colorimetry_dvi_full_range_rgb = 2,
    bdvd_video_colorimetry_itu_r_bt_709 = 3,
    bdvd_video_colorimetry_smpte_170m = 4,
    bdvd_video_colorimetry_xvycc_601 = 5,
    bdvd_video_colorimetry_xvycc_709 = 6
} bdvd_video_colorimetry_e;

typedef enum bdvd_video_color_depth_e {
    bdvd_video_color_depth_24bit = 0,
    bdvd_video_color_depth_30bit = 1,
    bdvd_video_color_depth_36bit = 2
} bdvd_video_color_depth_e;

typedef enum bdvd_pixel_repetition_e {
    bdvd_pixel_repetition_none = 0,
    bdvd_pixel_repetition_2x = 1,
    bdvd_pixel_repetition_4x = 2
} bdvd_pixel_repetition_e;

/* EDID audio formats by slot: codes 1-7 (LPCM to DTS) take slots 0-6, slot 7
 * is the platform's own AVS entry, codes 8-14 (ATRAC to WMA Pro) keep their
 * number; 15 none. */
typedef enum bdvd_edid_audio_format {
    bdvd_edid_audio_pcm = 0,
    bdvd_edid_audio_ac3 = 1,
    bdvd_edid_audio_mpeg1 = 2,
    bdvd_edid_audio_mp3 = 3,
    bdvd_edid_audio_mpeg2 = 4,
    bdvd_edid_audio_aac = 5,
    bdvd_edid_audio_dts = 6,
    bdvd_edid_audio_avs = 7,
    bdvd_edid_audio_atrac = 8,
    bdvd_edid_audio_one_bit = 9,
    bdvd_edid_audio_ac3_plus = 10,
    bdvd_edid_audio_dts_hd = 11,
    bdvd_edid_audio_mat_mlp = 12,
    bdvd_edid_audio_dst = 13,
    bdvd_edid_audio_wma_pro = 14,
    bdvd_edid_audio_none = 15
} bdvd_edid_audio_format;
#define BDVD_EDID_AUDIO_FORMAT_COUNT 15

/* One EDID short audio descriptor as the platform reads it. */
typedef struct bdvd_hdmi_audio_descriptor {
    u8 supported; /* non-zero: the sink takes this format */
    u8 max_channels;
    u8 sample_rates; /* bit 0 32 kHz, 1 44.1, 2 48, 3 88.2, 4 96, 5 176.4, 6 192 */
    u8 byte3;        /* PCM: sample sizes; compressed: bit-rate limit */
} bdvd_hdmi_audio_descriptor;

typedef struct bdvd_hdmi_capabilities {
    u8 is_hdmi; /* 0: a DVI sink */
    u8 ycbcr;
    u8 deep_color_y444; /* the deep colours apply to YCbCr 4:4:4 too */
    u8 xvycc_sd;
    u8 xvycc_hd;
    u8 deep_color_30;
    u8 deep_color_36;
    u16 max_tmds_mhz;                     /* 0 not given */
    u8 formats[BDVD_VIDEO_FORMAT_COUNT];  /* non-zero: the sink takes that display format */
    bdvd_video_format_e preferred_format; /* bdvd_video_format_invalid: none */
    u8 sd_4x3[10];  /* 480i 2x, 480i 4x, 480p, 480p 2x, 480p 4x, 576i 2x, 576i 4x, 576p, 576p 2x, 576p 4x */
    u8 sd_16x9[10]; /* the same timings at 16:9 */
    bdvd_hdmi_audio_descriptor audio[BDVD_EDID_AUDIO_FORMAT_COUNT]; /* entry i for bdvd_edid_audio_format i */
    u8 max_horizontal_size_cm;
    char physical_address[8]; /* "A.B.C.D", hexadecimal digits; "F.F.F.F" none */
} bdvd_hdmi_capabilities;

/* HDMI audio as the audio outputs reported it last. */
typedef struct bdvd_hdmi_audio_settings {
    u32 coding;           /* bdvd_edid_audio_format */
    u32 digital_out_mode; /* 0 to 5, 6 none */
    u32 sample_rate;
    u32 param;        /* passed through */
    u32 channel_info; /* low byte the channel count, the next byte a further value */
    u32 flag;
} bdvd_hdmi_audio_settings;

typedef void (*bdvd_hdmi_callback_fn)(void* context);

typedef struct bdvd_output_hdmi_settings {
    bdvd_hdmi_callback_fn hotplug;
    void* hotplug_context;
    bdvd_hdmi_callback_fn disconnect;
    void* disconnect_context;
    bdvd_hdmi_callback_fn cec_connect;
    void* cec_connect_context;
    bdvd_hdmi_callback_fn cec_disconnect;
    void* cec_disconnect_context;
    bdvd_video_colorimetry_e colorimetry;
    bdvd_video_color_depth_e color_depth;
    bdvd_pixel_repetition_e pixel_repetition;
    bdvd_hdmi_audio_settings audio;
} bdvd_output_hdmi_settings;

/* index: the engine passes 1. Never closed. */
bdvd_output_hdmi* bdvd_output_hdmi_open(u32 index);
bdvd_result bdvd_output_hdmi_get(bdvd_output_hdmi* hdmi, bdvd_output_hdmi_settings* settings);
bdvd_result bdvd_output_hdmi_set(bdvd_output_hdmi* hdmi, const bdvd_output_hdmi_settings* settings);
/* bdvd_ok or bdvd_err_no_preferred_format: valid; bdvd_err_no_edid: no EDID; else failure. */
bdvd_result bdvd_output_hdmi_get_capabilities(bdvd_output_hdmi* hdmi, bdvd_hdmi_capabilities* capabilities);
/* Source Product Description InfoFrame; neither text needs a terminating zero. */
bdvd_result bdvd_output_hdmi_set_spd_info(bdvd_output_hdmi* hdmi, const char vendor[8],
                                          const char description[16]);
/* Non-zero while the platform's hot-plug handling runs. */
int bdvd_output_hdmi_hotplug_handler_active(bdvd_output_hdmi* hdmi);
/* Makes the display put out the HDMI audio of the transmitter's current settings. */
bdvd_result bdvd_display_set_hdmi_audio(bdvd_display* display, bdvd_output_hdmi* hdmi);

#ifdef __cplusplus
}
#endif

#endif
